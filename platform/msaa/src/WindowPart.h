// A frame part of a window's object: system menu, title bar, menu bar, scroll bars, size grip.
#pragma once

#include "msaa/objectbase.h"

namespace zelora::msaa {

class WindowPart : public AccessibleBase {
 public:
  WindowPart(HWND hwnd, LONG idObject) : AccessibleBase(hwnd), idObject_(idObject) {}

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override;
  HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* out) override;

 protected:
  std::u16string Name() override;
  bool HasName() override { return true; }
  LONG Role() override;
  LONG State() override;
  RECT Location() override;

 private:
  bool Present();
  LONG idObject_;
};

}  // namespace zelora::msaa
