// LABEL: IHTMLLabelElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class LabelElement final : public TagElement<IHTMLLabelElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_htmlFor(BSTR v) override { return PutText(kAttrFor, v); }
  HRESULT STDMETHODCALLTYPE get_htmlFor(BSTR* p) override { return GetNullableText(kAttrFor, p); }
};

}  // namespace

NodeObject* MakeLabelElement(Document* document, NodeId id) { return new (document) LabelElement(id); }

}  // namespace zelora::html
