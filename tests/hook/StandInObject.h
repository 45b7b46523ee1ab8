// A configurable accessible object for the hook library's tests: each property is a field the test sets, with
// the HRESULT its call answers.
#pragma once

#include <string>
#include <variant>

#include "com/object.h"
#include "msaa/objectbase.h"

namespace hooktest {

class StandInObject : public zelora::msaa::AccessibleBase {
 public:
  explicit StandInObject(HWND hwnd) : AccessibleBase(hwnd) {}

  HRESULT nameResult = S_OK;
  std::u16string name = u"Name";
  HRESULT valueResult = S_OK;
  std::u16string value;
  std::variant<LONG, std::u16string> role = LONG{ROLE_SYSTEM_PUSHBUTTON};
  HRESULT roleResult = S_OK;
  LONG state = 0;
  bool locates = true;
  RECT where{10, 20, 110, 60};

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR* out) override {
    *out = nullptr;
    if (FAILED(nameResult)) return nameResult;
    zelora::msaa::ReturnText(name, out);
    return nameResult;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* out) override {
    *out = nullptr;
    if (FAILED(valueResult)) return valueResult;
    zelora::msaa::ReturnText(value, out);
    return valueResult;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT* out) override {
    VariantInit(out);
    if (FAILED(roleResult)) return roleResult;
    if (auto* number = std::get_if<LONG>(&role)) {
      out->vt = VT_I4;
      out->lVal = *number;
    } else {
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocString(std::get<std::u16string>(role).c_str());
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT* out) override {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT) override {
    *x = *y = *w = *h = 0;
    if (!locates) return E_FAIL;
    *x = where.left;
    *y = where.top;
    *w = where.right - where.left;
    *h = where.bottom - where.top;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    *count = 0;
    return S_OK;
  }

 protected:
  LONG Role() override { return ROLE_SYSTEM_PUSHBUTTON; }
};

}  // namespace hooktest
