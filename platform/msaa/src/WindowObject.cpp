// The default window object: the window's frame parts and its client.
#include "WindowObject.h"

#include "ControlObject.h"
#include "com/ptr.h"
#include "win/menus.h"

namespace zelora::msaa {
namespace {

// A part of a window, as AccessibleObjectFromWindow gives it (the window may answer with its own object).
HRESULT ObjectAt(HWND hwnd, LONG idObject, IDispatch** out) {
  IAccessible* acc = nullptr;
  HRESULT hr = ObjectOfWindow(hwnd, idObject, &acc);
  *out = acc;
  return hr;
}

}  // namespace

LONG WindowObject::State() {
  LONG state = WindowStateBits(hwnd_, true);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE));
  if (style & WS_THICKFRAME) state |= STATE_SYSTEM_SIZEABLE;
  if ((style & WS_CAPTION) == WS_CAPTION) state |= STATE_SYSTEM_MOVEABLE;  // a border alone is no caption
  if (IsFloatingList(hwnd_)) state |= STATE_SYSTEM_FLOATING;
  return state;
}

HRESULT WindowObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = nullptr;
  if (!Alive()) return E_FAIL;
  HWND up = GetAncestor(hwnd_, GA_PARENT);
  if (!up || up == GetDesktopWindow()) return S_FALSE;
  return ObjectAt(up, OBJID_CLIENT, parent);
}

HRESULT WindowObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = Alive() ? kFramePartCount : 0;
  return Alive() ? S_OK : E_FAIL;
}

HRESULT WindowObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id < 1 || id > kFramePartCount) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  return ObjectAt(hwnd_, kFrameParts[id - 1], out);
}

HRESULT WindowObject::get_accFocus(VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  HWND focus = GetFocus();
  if (focus && (focus == hwnd_ || IsChild(hwnd_, focus))) {
    com::ComPtr<IDispatch> client;
    if (SUCCEEDED(ObjectAt(hwnd_, OBJID_CLIENT, client.Out()))) {
      out->vt = VT_DISPATCH;
      out->pdispVal = client.Detach();
    }
  }
  return S_OK;
}

HRESULT WindowObject::accNavigate(long dir, VARIANT start, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  LONG id;
  if (!ReadChild(start, &id) || id < 0 || id > kFramePartCount) return E_INVALIDARG;
  if (!Alive()) return E_FAIL;
  LONG part = 0;  // 1-based part to go to
  HWND sibling = nullptr;
  if (id == CHILDID_SELF) {
    switch (dir) {
      case NAVDIR_FIRSTCHILD: part = 1; break;
      case NAVDIR_LASTCHILD: part = kFramePartCount; break;
      case NAVDIR_NEXT: sibling = GetWindow(hwnd_, GW_HWNDNEXT); break;
      case NAVDIR_PREVIOUS: sibling = GetWindow(hwnd_, GW_HWNDPREV); break;
      default: return S_FALSE;
    }
  } else {
    switch (dir) {
      case NAVDIR_NEXT: part = id + 1; break;
      case NAVDIR_PREVIOUS: part = id - 1; break;
      default: return S_FALSE;
    }
  }
  com::ComPtr<IDispatch> found;
  if (sibling) {
    ObjectAt(sibling, OBJID_WINDOW, found.Out());
  } else if (part >= 1 && part <= kFramePartCount) {
    ObjectAt(hwnd_, kFrameParts[part - 1], found.Out());
  }
  if (!found) return S_FALSE;
  out->vt = VT_DISPATCH;
  out->pdispVal = found.Detach();
  return S_OK;
}

HRESULT WindowObject::accHitTest(long x, long y, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  if (!Alive()) return E_FAIL;
  const POINT pt{static_cast<LONG>(x), static_cast<LONG>(y)};
  const RECT client = ClientScreenRectOf(hwnd_);
  if (Contains(client, pt)) {
    com::ComPtr<IDispatch> acc;
    if (SUCCEEDED(ObjectAt(hwnd_, OBJID_CLIENT, acc.Out())) && acc) {
      out->vt = VT_DISPATCH;
      out->pdispVal = acc.Detach();
      return S_OK;
    }
  }
  const RECT whole = ScreenRectOf(hwnd_);
  if (!Contains(whole, pt)) return S_FALSE;
  out->vt = VT_I4;
  out->lVal = CHILDID_SELF;
  return S_OK;
}

}  // namespace zelora::msaa
