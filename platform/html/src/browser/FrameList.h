// The FRAME and IFRAME elements of a document in document order (without making objects for its other
// elements).
#pragma once

#include <vector>

#include "html/document.h"

namespace zelora::html {

class FrameList {
 public:
  static std::vector<com::ComPtr<IHTMLElement>> Of(IHTMLDocument2* document);
};

}  // namespace zelora::html
