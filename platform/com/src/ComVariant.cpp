#include "com/ptr.h"

namespace zelora::com {

ComVariant::ComVariant(std::u16string_view text) : ComVariant() {
  BSTR b = AllocBstr(text);
  if (b) {
    vt = VT_BSTR;
    bstrVal = b;
  } else {
    vt = VT_ERROR;
    scode = E_OUTOFMEMORY;
  }
}

}  // namespace zelora::com
