#include "com/ptr.h"

namespace zelora::com {

HRESULT ComBstr::Append(std::u16string_view more) {
  if (more.empty()) return b_ ? S_OK : (b_ = AllocBstr(u"")) ? S_OK : E_OUTOFMEMORY;
  std::u16string joined(View());
  joined.append(more);
  BSTR fresh = AllocBstr(joined);
  if (!fresh) return E_OUTOFMEMORY;
  Attach(fresh);
  return S_OK;
}

}  // namespace zelora::com
