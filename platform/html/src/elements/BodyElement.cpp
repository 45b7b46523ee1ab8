// BODY: IHTMLBodyElement.
#include "Element.h"
#include "ElementClasses.h"
#include "TextRange.h"

namespace zelora::html {

namespace {

class BodyElement final : public TagElement<IHTMLBodyElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE createTextRange(IHTMLTxtRange** range) override {
    return html::MakeTextRange(document(), id_, range);
  }
};

}  // namespace

NodeObject* MakeBodyElement(Document* document, NodeId id) { return new (document) BodyElement(id); }

}  // namespace zelora::html
