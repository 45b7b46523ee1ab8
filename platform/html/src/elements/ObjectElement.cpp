// OBJECT and APPLET: IHTMLObjectElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class ObjectElement final : public TagElement<IHTMLObjectElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_data(BSTR v) override { return PutText(kAttrData, v); }
  HRESULT STDMETHODCALLTYPE get_data(BSTR* p) override { return GetText(kAttrData, p); }
  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override { return PutText(kAttrType, v); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return GetText(kAttrType, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
};

}  // namespace

NodeObject* MakeObjectElement(Document* document, NodeId id) { return new (document) ObjectElement(id); }

}  // namespace zelora::html
