// Small helpers for the out parameters of the DOM's COM methods.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/com.h"

namespace zelora::html {

inline HRESULT OutBstr(std::u16string_view s, BSTR* p) {
  if (!p) return E_POINTER;
  *p = com::AllocBstr(s);
  return *p ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR for an absent value.
inline HRESULT OutOptionalBstr(const std::optional<std::u16string>& s, BSTR* p) {
  if (!p) return E_POINTER;
  if (!s) {
    *p = nullptr;
    return S_OK;
  }
  return OutBstr(*s, p);
}

inline HRESULT OutBool(bool v, VARIANT_BOOL* p) {
  if (!p) return E_POINTER;
  *p = v ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

inline HRESULT OutLong(LONG v, LONG* p) {
  if (!p) return E_POINTER;
  *p = v;
  return S_OK;
}

inline HRESULT OutVariantText(std::u16string_view s, VARIANT* p) {
  if (!p) return E_POINTER;
  VariantInit(p);
  p->bstrVal = com::AllocBstr(s);
  if (!p->bstrVal) return E_OUTOFMEMORY;
  p->vt = VT_BSTR;
  return S_OK;
}

inline std::u16string_view In(BSTR b) { return com::BstrView(b); }

// The text of a VARIANT that carries a value to store as text (VT_NULL and VT_EMPTY give an empty text).
inline std::u16string VariantText(const VARIANT& v) {
  if (v.vt == VT_BSTR) return std::u16string(com::BstrView(v.bstrVal));
  if (v.vt == VT_EMPTY || v.vt == VT_NULL) return {};
  com::ComVariant s;
  if (FAILED(VariantChangeType(&s, &v, VARIANT_ALPHABOOL, VT_BSTR))) return {};
  return std::u16string(com::BstrView(s.bstrVal));
}

// An integer parsed as HTML does: blanks, a sign and digits; nullopt when there are no digits.
inline std::optional<long long> ParseInteger(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r' || s[i] == u'\f')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return std::nullopt;
  long long v = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    if (v < 100000000000LL) v = v * 10 + (s[i] - u'0');
    ++i;
  }
  return negative ? -v : v;
}

}  // namespace zelora::html
