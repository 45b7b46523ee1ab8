// BUTTON, and the SUMMARY of a DETAILS, the button that opens and closes it: IHTMLButtonElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

// A SUMMARY is a button of type "button" of no form: a click on it opens its DETAILS or closes it again (the
// page's default action, PageSite).
class ButtonElement final : public TagElement<IHTMLButtonElement> {
 public:
  ButtonElement(NodeId id, bool summary) : TagElement(id), summary_(summary) {}

  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override {
    if (summary_) return OutBstr(u"button", p);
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
  HRESULT STDMETHODCALLTYPE get_form(IHTMLFormElement** p) override {
    if (!summary_) return OutForm(p);
    if (!p) return E_POINTER;
    *p = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE createTextRange(IHTMLTxtRange** range) override { return MakeTextRange(range); }

 private:
  const bool summary_;
};

}  // namespace

NodeObject* MakeButtonElement(Document* document, NodeId id) { return new (document) ButtonElement(id, false); }
NodeObject* MakeSummaryElement(Document* document, NodeId id) { return new (document) ButtonElement(id, true); }

}  // namespace zelora::html
