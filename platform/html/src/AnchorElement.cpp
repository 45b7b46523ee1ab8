// A: IHTMLAnchorElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"
#include "Url.h"

namespace zelora::html {

namespace {

class AnchorElement final : public Element, public IHTMLAnchorElement {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override { return PutText(kAttrHref, v); }
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override { return GetAddress(kAttrHref, p); }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return GetText(kAttrTarget, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE get_hash(BSTR* p) override {
    auto href = Attr(kAttrHref);
    return OutBstr(href ? Url::Hash(doc_->Resolve(*href)) : std::u16string(), p);
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLAnchorElement) return static_cast<IHTMLAnchorElement*>(this);
    return Element::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeAnchorElement(Document* document, NodeId id) { return new (std::nothrow) AnchorElement(document, id); }

}  // namespace zelora::html
