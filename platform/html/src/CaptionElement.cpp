// CAPTION: IHTMLTableCaption.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class CaptionElement final : public Element, public IHTMLTableCaption {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLTableCaption) return static_cast<IHTMLTableCaption*>(this);
    return Element::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeCaptionElement(Document* document, NodeId id) { return new (std::nothrow) CaptionElement(document, id); }

}  // namespace zelora::html
