// LI: IHTMLLIElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

class LIElement final : public TagElement<IHTMLLIElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_value(LONG v) override { return PutLong(kAttrValue, v); }
  HRESULT STDMETHODCALLTYPE get_value(LONG* p) override { return OutLong(LongAttr(kAttrValue, 0), p); }
  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override { return PutText(kAttrType, v); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return GetText(kAttrType, p); }
};

}  // namespace

NodeObject* MakeLIElement(Document* document, NodeId id) { return new (document) LIElement(id); }

}  // namespace zelora::html
