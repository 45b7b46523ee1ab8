// The default client object of a window (OBJID_CLIENT): its child windows, in z-order, are its children.
#pragma once

#include <vector>

#include "msaa/objectbase.h"

namespace zelora::msaa {

class ClientObject : public AccessibleBase {
 public:
  explicit ClientObject(HWND hwnd) : AccessibleBase(hwnd) {}

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override;

 protected:
  std::u16string Name() override { return WindowText(hwnd_); }
  bool HasName() override { return true; }
  LONG Role() override;
  LONG State() override { return WindowStateBits(hwnd_, true); }
  RECT Location() override { return ClientScreenRectOf(hwnd_); }
};

}  // namespace zelora::msaa
