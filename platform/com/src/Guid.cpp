// GUID text forms.
#include <cstdio>
#include <cstring>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/runtime.h"

namespace zelora::com {

std::string GuidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::u16string GuidToWide(const GUID& g) {
  std::string s = GuidToString(g);
  return std::u16string(s.begin(), s.end());
}

}  // namespace zelora::com

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
  if (!buffer || cchMax < 39) return 0;
  std::u16string s = zelora::com::GuidToWide(guid);
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(OLECHAR));
  return static_cast<int>(s.size() + 1);
}

static HRESULT TaskString(REFGUID guid, LPOLESTR* result) {
  if (!result) return E_INVALIDARG;
  *result = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*result) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *result, 39);
  return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* result) { return TaskString(clsid, result); }

HRESULT StringFromIID(REFIID iid, LPOLESTR* result) { return TaskString(iid, result); }

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  if (!text) {
    *iid = IID_NULL;
    return S_OK;
  }
  auto g = zelora::com::ParseGuid(std::u16string_view(text));
  if (!g) return E_INVALIDARG;
  *iid = *g;
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  std::u16string_view view(text);
  if (auto g = zelora::com::ParseGuid(view); g && view.size() == 38) {
    *clsid = *g;
    return S_OK;
  }
  if (!view.empty() && view.front() != u'{' && SUCCEEDED(CLSIDFromProgID(text, clsid))) return S_OK;
  *clsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}
