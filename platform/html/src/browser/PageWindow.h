// The page window of a browser control: a window of the window layer with the class name
// "Internet Explorer_Server". Its procedure hands load results (a posted message), resizing, keys and mouse
// buttons and the commands of its context menus to the control's engine.
#pragma once

#include <memory>

#include "win/user.h"

namespace zelora::html {

class BrowserCore;

class PageWindow {
 public:
  static constexpr const char16_t* kClassName = u"Internet Explorer_Server";
  // The message that tells the window's thread that the engine's inbox has work.
  static constexpr UINT kInboxMessage = WM_USER + 0x2A1;
  // The timer that tells, while a page loads, that it still loads (BrowserCore::OnLoadingTick).
  static constexpr UINT_PTR kLoadingTimer = 0x2A1;

  // A child of parent filling its client area, or a hidden top-level window when parent is null.
  static HWND Create(HWND parent, std::weak_ptr<BrowserCore> core);
  static void Destroy(HWND window);
};

}  // namespace zelora::html
