// BASE: IHTMLBaseElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class BaseElement final : public TagElement<IHTMLBaseElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override { return PutText(kAttrHref, v); }
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override { return GetText(kAttrHref, p); }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return GetText(kAttrTarget, p); }
};

}  // namespace

NodeObject* MakeBaseElement(Document* document, NodeId id) { return new (document) BaseElement(id); }

}  // namespace zelora::html
