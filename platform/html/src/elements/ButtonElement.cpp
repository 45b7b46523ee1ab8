// BUTTON: IHTMLButtonElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

class ButtonElement final : public TagElement<IHTMLButtonElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override {
    auto t = Attr(kAttrType);
    std::u16string lower = t ? LowerAscii(*t) : std::u16string();
    if (lower != u"reset" && lower != u"button") lower = u"submit";
    return OutBstr(lower, p);
  }
  HRESULT STDMETHODCALLTYPE put_value(BSTR v) override { return PutText(kAttrValue, v); }
  HRESULT STDMETHODCALLTYPE get_value(BSTR* p) override { return GetText(kAttrValue, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE put_disabled(VARIANT_BOOL v) override { return PutFlag(kAttrDisabled, v); }
  HRESULT STDMETHODCALLTYPE get_disabled(VARIANT_BOOL* p) override { return GetFlag(kAttrDisabled, p); }
  HRESULT STDMETHODCALLTYPE get_form(IHTMLFormElement** p) override { return OutForm(p); }
  HRESULT STDMETHODCALLTYPE createTextRange(IHTMLTxtRange** range) override { return MakeTextRange(range); }
};

}  // namespace

NodeObject* MakeButtonElement(Document* document, NodeId id) { return new (document) ButtonElement(id); }

}  // namespace zelora::html
