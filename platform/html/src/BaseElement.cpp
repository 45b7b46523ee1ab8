// BASE: IHTMLBaseElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class BaseElement final : public Element, public IHTMLBaseElement {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override { return PutText(kAttrHref, v); }
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override { return GetText(kAttrHref, p); }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return GetText(kAttrTarget, p); }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLBaseElement) return static_cast<IHTMLBaseElement*>(this);
    return Element::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeBaseElement(Document* document, NodeId id) { return new (std::nothrow) BaseElement(document, id); }

}  // namespace zelora::html
