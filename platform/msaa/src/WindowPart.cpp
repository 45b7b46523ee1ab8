// Frame parts of a window: present or invisible according to the window's style and menu.
#include "WindowPart.h"

#include "ControlObject.h"

#include "WindowObject.h"
#include "com/ptr.h"
#include "win/display.h"
#include "win/menus.h"

namespace zelora::msaa {
namespace {

constexpr int kBarSize = 16;  // scroll bars and grip of the layer's frames

LONG PartIndex(LONG idObject) {  // 1-based position among the window object's children
  for (LONG i = 0; i < kFramePartCount; ++i) {
    if (kFrameParts[i] == idObject) return i + 1;
  }
  return 0;
}

}  // namespace

bool WindowPart::Present() {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
  switch (idObject_) {
    case OBJID_SYSMENU: return (style & WS_SYSMENU) && (style & WS_CAPTION) == WS_CAPTION;
    case OBJID_TITLEBAR: return (style & WS_CAPTION) == WS_CAPTION;
    case OBJID_MENU: return !(style & WS_CHILD) && GetMenu(hwnd_) != nullptr;
    case OBJID_VSCROLL: return (style & WS_VSCROLL) != 0;
    case OBJID_HSCROLL: return (style & WS_HSCROLL) != 0;
    case OBJID_SIZEGRIP: return (style & WS_VSCROLL) && (style & WS_HSCROLL);
    default: return false;
  }
}

std::u16string WindowPart::Name() {
  switch (idObject_) {
    case OBJID_SYSMENU: return u"System";
    case OBJID_TITLEBAR: return TitleText(hwnd_);
    case OBJID_MENU: return u"Application";
    case OBJID_VSCROLL: return u"Vertical";
    case OBJID_HSCROLL: return u"Horizontal";
    default: return {};
  }
}

LONG WindowPart::Role() {
  switch (idObject_) {
    case OBJID_SYSMENU:
    case OBJID_MENU: return ROLE_SYSTEM_MENUBAR;
    case OBJID_TITLEBAR: return ROLE_SYSTEM_TITLEBAR;
    case OBJID_VSCROLL:
    case OBJID_HSCROLL: return ROLE_SYSTEM_SCROLLBAR;
    default: return ROLE_SYSTEM_GRIP;
  }
}

LONG WindowPart::State() {
  if (!Present()) return STATE_SYSTEM_INVISIBLE;
  return WindowStateBits(hwnd_, false);
}

RECT WindowPart::Location() {
  if (!Present()) return RECT{};
  const RECT w = ScreenRectOf(hwnd_);
  const RECT c = ClientScreenRectOf(hwnd_);
  switch (idObject_) {
    case OBJID_SYSMENU: return RECT{w.left, w.top, w.left + std::min(kBarSize, c.top - w.top), c.top};
    case OBJID_TITLEBAR:
    case OBJID_MENU: return RECT{w.left, w.top, w.right, c.top};
    case OBJID_VSCROLL: return RECT{c.right - kBarSize, c.top, c.right, c.bottom - kBarSize};
    case OBJID_HSCROLL: return RECT{c.left, c.bottom - kBarSize, c.right - kBarSize, c.bottom};
    default: return RECT{c.right - kBarSize, c.bottom - kBarSize, c.right, c.bottom};
  }
}

HRESULT WindowPart::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!Alive()) return E_FAIL;
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(hwnd_, OBJID_WINDOW, &acc);
  *parent = acc;
  return hr;
}

HRESULT WindowPart::get_accValue(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (idObject_ != OBJID_TITLEBAR) return DISP_E_MEMBERNOTFOUND;
  return ReturnText(TitleText(hwnd_), out);
}

HRESULT WindowPart::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}

HRESULT WindowPart::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(start, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  LONG to = PartIndex(idObject_);
  if (dir == NAVDIR_NEXT) {
    ++to;
  } else if (dir == NAVDIR_PREVIOUS) {
    --to;
  } else {
    return S_FALSE;
  }
  if (to < 1 || to > kFramePartCount) return S_FALSE;
  IAccessible* acc = nullptr;
  if (FAILED(ObjectOfWindow(hwnd_, kFrameParts[to - 1], &acc)) || !acc) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = acc;
  return S_OK;
}

}  // namespace zelora::msaa
