// A: IHTMLAnchorElement.
#include "ElementClasses.h"
#include "HyperlinkElement.h"

namespace zelora::html {

namespace {

class AnchorElement final : public HyperlinkElement<IHTMLAnchorElement> {
 public:
  using HyperlinkElement::HyperlinkElement;

  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeAnchorElement(Document* document, NodeId id) { return new (document) AnchorElement(id); }

}  // namespace zelora::html
