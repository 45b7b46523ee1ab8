// OL: IHTMLOListElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

class OListElement final : public TagElement<IHTMLOListElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_start(LONG v) override { return PutLong(kAttrStart, v); }
  HRESULT STDMETHODCALLTYPE get_start(LONG* p) override { return OutLong(LongAttr(kAttrStart, 1), p); }
  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override { return PutText(kAttrType, v); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return GetText(kAttrType, p); }
};

}  // namespace

NodeObject* MakeOListElement(Document* document, NodeId id) { return new (document) OListElement(id); }

}  // namespace zelora::html
