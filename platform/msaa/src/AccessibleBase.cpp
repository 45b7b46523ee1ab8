// The common ground of this layer's accessible objects.
#include "msaa/objectbase.h"

#include "win/display.h"
#include "win/menus.h"

namespace zelora::msaa {

bool ReadChild(const VARIANT& v, LONG* child) {
  if (v.vt == VT_EMPTY) {
    *child = CHILDID_SELF;
    return true;
  }
  if (v.vt != VT_I4) return false;
  *child = v.lVal;
  return true;
}

HRESULT ReturnText(std::u16string_view text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

void ReturnObject(IAccessible* acc, VARIANT* out) {
  VariantInit(out);
  if (!acc) return;
  out->vt = VT_DISPATCH;
  out->pdispVal = acc;
  acc->AddRef();
}

LONG WindowStateBits(HWND hwnd, bool focusable) {
  LONG state = 0;
  if (!IsWindowVisible(hwnd)) state |= STATE_SYSTEM_INVISIBLE;
  if (!IsWindowEnabled(hwnd)) state |= STATE_SYSTEM_UNAVAILABLE;
  if (focusable) {
    state |= STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == hwnd) state |= STATE_SYSTEM_FOCUSED;
  }
  return state;
}

std::u16string WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::u16string ClassNameOf(HWND hwnd) {
  char16_t name[256] = {};
  const int n = GetClassNameW(hwnd, name, 256);
  return std::u16string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

RECT ScreenRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

RECT ClientScreenRectOf(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(hwnd, nullptr, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool AccessibleBase::Alive() const { return IsWindow(hwnd_); }

HRESULT AccessibleBase::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT AccessibleBase::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT AccessibleBase::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT AccessibleBase::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleBase::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  return S_FALSE;
}
HRESULT AccessibleBase::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return Alive() ? S_OK : E_FAIL;
}
HRESULT AccessibleBase::get_accChild(VARIANT, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_INVALIDARG;
}
HRESULT AccessibleBase::get_accName(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  if (!HasName()) return S_FALSE;
  return ReturnText(Name(), out);
}
HRESULT AccessibleBase::get_accValue(VARIANT, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return DISP_E_MEMBERNOTFOUND;
}
HRESULT AccessibleBase::get_accDescription(VARIANT, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}
HRESULT AccessibleBase::get_accRole(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  out->vt = VT_I4;
  out->lVal = Role();
  return S_OK;
}
HRESULT AccessibleBase::get_accState(VARIANT child, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  out->vt = VT_I4;
  out->lVal = State();
  return S_OK;
}
HRESULT AccessibleBase::get_accHelp(VARIANT, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}
HRESULT AccessibleBase::get_accHelpTopic(BSTR* file, VARIANT, long* topic) {
  if (file) *file = nullptr;
  if (topic) *topic = 0;
  return S_FALSE;
}
HRESULT AccessibleBase::get_accKeyboardShortcut(VARIANT, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}
HRESULT AccessibleBase::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  if (GetFocus() == hwnd_) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
  }
  return S_OK;
}
HRESULT AccessibleBase::get_accSelection(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}
HRESULT AccessibleBase::get_accDefaultAction(VARIANT, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return S_FALSE;
}
HRESULT AccessibleBase::accSelect(long flags, VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  if (flags & SELFLAG_TAKEFOCUS) return SetFocus(hwnd_) || GetFocus() == hwnd_ ? S_OK : S_FALSE;
  return S_FALSE;
}
HRESULT AccessibleBase::accLocation(long* x, long* y, long* w, long* h, VARIANT child) {
  if (!x || !y || !w || !h) return E_POINTER;
  *x = *y = *w = *h = 0;
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  const RECT r = Location();
  *x = r.left;
  *y = r.top;
  *w = r.right - r.left;
  *h = r.bottom - r.top;
  return S_OK;
}
HRESULT AccessibleBase::accNavigate(long, VARIANT, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}
HRESULT AccessibleBase::accHitTest(long, long, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}
HRESULT AccessibleBase::accDoDefaultAction(VARIANT) { return DISP_E_MEMBERNOTFOUND; }
HRESULT AccessibleBase::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }
HRESULT AccessibleBase::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace zelora::msaa
