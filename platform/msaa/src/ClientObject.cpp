// The default client object.
#include "ClientObject.h"

#include "ControlObject.h"
#include "com/ptr.h"

namespace zelora::msaa {
namespace {

HRESULT WindowObjectOf(HWND hwnd, VARIANT* out) {
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(hwnd, OBJID_WINDOW, &acc);
  if (FAILED(hr) || !acc) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = acc;
  return S_OK;
}

}  // namespace

std::vector<HWND> ChildWindows(HWND hwnd) {
  std::vector<HWND> children;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c && children.size() < 100000; c = GetWindow(c, GW_HWNDNEXT)) {
    children.push_back(c);
  }
  return children;
}

namespace {

// A dialog placed as a child window beside a tab control is a page of a property sheet.
bool IsPropertyPage(HWND hwnd) {
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return false;
  for (HWND sibling : ChildWindows(GetParent(hwnd))) {
    if (ClassIs(sibling, u"systabcontrol32")) return true;
  }
  return false;
}

}  // namespace

LONG ClientObject::Role() {
  if (ClassNameOf(hwnd_) != u"#32770") return ROLE_SYSTEM_CLIENT;
  return IsPropertyPage(hwnd_) ? ROLE_SYSTEM_PROPERTYPAGE : ROLE_SYSTEM_DIALOG;
}

HRESULT ClientObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!Alive()) return E_FAIL;
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(hwnd_, OBJID_WINDOW, &acc);
  *parent = acc;
  return hr;
}

HRESULT ClientObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!Alive()) return E_FAIL;
  *count = static_cast<long>(ChildWindows(hwnd_).size());
  return S_OK;
}

HRESULT ClientObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id < 1) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  const auto children = ChildWindows(hwnd_);
  if (static_cast<size_t>(id) > children.size()) return E_INVALIDARG;
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(children[static_cast<size_t>(id) - 1], OBJID_WINDOW, &acc);
  *out = acc;
  return hr;
}

HRESULT ClientObject::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  HWND focus = GetFocus();
  if (!focus) return S_FALSE;
  if (focus == hwnd_) {
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }
  if (!IsChild(hwnd_, focus)) return S_FALSE;
  HWND direct = focus;  // the child of this window that holds the focus
  while (direct && GetAncestor(direct, GA_PARENT) != hwnd_) direct = GetAncestor(direct, GA_PARENT);
  return direct ? WindowObjectOf(direct, out) : S_FALSE;
}

HRESULT ClientObject::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(start, &id) || id < 0) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  const auto children = ChildWindows(hwnd_);
  const LONG to = NavigateAmongChildren(dir, id, static_cast<LONG>(children.size()));
  if (!to) return S_FALSE;
  return WindowObjectOf(children[static_cast<size_t>(to) - 1], out);
}

HRESULT ClientObject::accHitTest(long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  const POINT pt{static_cast<LONG>(x), static_cast<LONG>(y)};
  if (!Contains(Location(), pt)) return S_FALSE;
  for (HWND c : ChildWindows(hwnd_)) {
    if (IsWindowVisible(c) && Contains(ScreenRectOf(c), pt)) return WindowObjectOf(c, out);
  }
  out->vt = VT_I4;
  out->lVal = CHILDID_SELF;
  return S_OK;
}

}  // namespace zelora::msaa
