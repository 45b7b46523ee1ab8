// IDispatch of the page objects that give no type information, and of those that script reaches through
// their interfaces only (no names, no members by DISPID).
#pragma once

#include "com/com.h"

namespace zelora::html {

inline HRESULT NoTypeInfoCount(UINT* n) {
  if (!n) return E_POINTER;
  *n = 0;
  return S_OK;
}

inline HRESULT NoTypeInfo(ITypeInfo** t) {
  if (t) *t = nullptr;
  return E_NOTIMPL;
}

}  // namespace zelora::html

// GetTypeInfoCount and GetTypeInfo of an object without type information.
#define ZELORA_HTML_NO_TYPE_INFO                                                                              \
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return ::zelora::html::NoTypeInfoCount(n); } \
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** t) override { return ::zelora::html::NoTypeInfo(t); }

// All of IDispatch for an object without type information, names or members by DISPID.
#define ZELORA_HTML_OPAQUE_DISPATCH                                                                        \
  ZELORA_HTML_NO_TYPE_INFO                                                                                 \
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {              \
    return DISP_E_UNKNOWNNAME;                                                                             \
  }                                                                                                        \
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { \
    return DISP_E_MEMBERNOTFOUND;                                                                          \
  }
