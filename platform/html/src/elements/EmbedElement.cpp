// EMBED: IHTMLEmbedElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class EmbedElement final : public TagElement<IHTMLEmbedElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_src(BSTR v) override { return PutText(kAttrSrc, v); }
  HRESULT STDMETHODCALLTYPE get_src(BSTR* p) override { return GetText(kAttrSrc, p); }
  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override { return PutText(kAttrType, v); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return GetText(kAttrType, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeEmbedElement(Document* document, NodeId id) { return new (document) EmbedElement(id); }

}  // namespace zelora::html
