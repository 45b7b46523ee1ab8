// The browser object of a frame (a FRAME or IFRAME): IWebBrowser2 over that frame. Its events are raised on
// the control's connection point; it has none of its own.
#pragma once

#include <memory>

#include "BrowserCore.h"

namespace zelora::html {

com::ComPtr<IWebBrowser2> MakeFrameBrowser(std::weak_ptr<BrowserCore> core, std::weak_ptr<Frame> frame);

}  // namespace zelora::html
