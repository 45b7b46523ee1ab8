// AREA: IHTMLAreaElement.
#include "ElementClasses.h"
#include "HyperlinkElement.h"

namespace zelora::html {

namespace {

class AreaElement final : public HyperlinkElement<IHTMLAreaElement> {
 public:
  using HyperlinkElement::HyperlinkElement;

  HRESULT STDMETHODCALLTYPE put_alt(BSTR v) override { return PutText(kAttrAlt, v); }
  HRESULT STDMETHODCALLTYPE get_alt(BSTR* p) override { return GetNullableText(kAttrAlt, p); }
};

}  // namespace

NodeObject* MakeAreaElement(Document* document, NodeId id) { return new (document) AreaElement(id); }

}  // namespace zelora::html
