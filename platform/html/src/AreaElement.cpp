// AREA: IHTMLAreaElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"
#include "Url.h"

namespace zelora::html {

namespace {

class AreaElement final : public Element, public IHTMLAreaElement {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

  HRESULT STDMETHODCALLTYPE put_href(BSTR v) override { return PutText(kAttrHref, v); }
  HRESULT STDMETHODCALLTYPE get_href(BSTR* p) override { return GetAddress(kAttrHref, p); }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return GetText(kAttrTarget, p); }
  HRESULT STDMETHODCALLTYPE put_alt(BSTR v) override { return PutText(kAttrAlt, v); }
  HRESULT STDMETHODCALLTYPE get_alt(BSTR* p) override { return GetNullableText(kAttrAlt, p); }
  HRESULT STDMETHODCALLTYPE get_hash(BSTR* p) override {
    auto href = Attr(kAttrHref);
    return OutBstr(href ? Url::Hash(doc_->Resolve(*href)) : std::u16string(), p);
  }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLAreaElement) return static_cast<IHTMLAreaElement*>(this);
    return Element::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeAreaElement(Document* document, NodeId id) { return new (std::nothrow) AreaElement(document, id); }

}  // namespace zelora::html
