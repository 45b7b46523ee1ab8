// The default window object of a window (OBJID_WINDOW) and its frame parts.
#pragma once

#include "ControlObject.h"
#include "msaa/objectbase.h"

namespace zelora::msaa {

// The object ids of the window object's children, in their order (child id = index + 1).
constexpr LONG kFrameParts[] = {OBJID_SYSMENU, OBJID_TITLEBAR, OBJID_MENU,    OBJID_CLIENT,
                                OBJID_VSCROLL, OBJID_HSCROLL,  OBJID_SIZEGRIP};
constexpr LONG kFramePartCount = static_cast<LONG>(sizeof kFrameParts / sizeof kFrameParts[0]);

class WindowObject : public AccessibleBase {
 public:
  explicit WindowObject(HWND hwnd) : AccessibleBase(hwnd) {}

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override;

 protected:
  std::u16string Name() override { return WindowObjectName(hwnd_); }
  bool HasName() override { return true; }
  LONG Role() override { return ROLE_SYSTEM_WINDOW; }
  LONG State() override;
  RECT Location() override { return ScreenRectOf(hwnd_); }
};

}  // namespace zelora::msaa
