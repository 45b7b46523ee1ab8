// LABEL: IHTMLLabelElement.
#include "Element.h"
#include "ElementClasses.h"

namespace zelora::html {

namespace {

class LabelElement final : public Element, public IHTMLLabelElement {
 public:
  using Element::Element;
  ZELORA_HTML_NODE_UNKNOWN

  HRESULT STDMETHODCALLTYPE put_htmlFor(BSTR v) override { return PutText(kAttrFor, v); }
  HRESULT STDMETHODCALLTYPE get_htmlFor(BSTR* p) override { return GetNullableText(kAttrFor, p); }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IHTMLLabelElement) return static_cast<IHTMLLabelElement*>(this);
    return Element::FindInterface(iid);
  }
};

}  // namespace

NodeObject* MakeLabelElement(Document* document, NodeId id) { return new (std::nothrow) LabelElement(document, id); }

}  // namespace zelora::html
