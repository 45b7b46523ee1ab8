// META: IHTMLMetaElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class MetaElement final : public TagElement<IHTMLMetaElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_httpEquiv(BSTR v) override { return PutText(kAttrHttpEquiv, v); }
  HRESULT STDMETHODCALLTYPE get_httpEquiv(BSTR* p) override { return GetText(kAttrHttpEquiv, p); }
  HRESULT STDMETHODCALLTYPE put_content(BSTR v) override { return PutText(kAttrContent, v); }
  HRESULT STDMETHODCALLTYPE get_content(BSTR* p) override { return GetText(kAttrContent, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeMetaElement(Document* document, NodeId id) { return new (document) MetaElement(id); }

}  // namespace zelora::html
