// CAPTION: IHTMLTableCaption.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class CaptionElement final : public TagElement<IHTMLTableCaption> {
 public:
  using TagElement::TagElement;
};

}  // namespace

NodeObject* MakeCaptionElement(Document* document, NodeId id) { return new (document) CaptionElement(id); }

}  // namespace zelora::html
