// TEXTAREA: IHTMLTextAreaElement.
#include "Element.h"
#include "ElementClasses.h"
#include "Out.h"

namespace zelora::html {

namespace {

// Line breaks (CR LF, LF or CR) as CR LF.
std::u16string CrLf(std::u16string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      r.append(u"\r\n");
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (s[i] == u'\n') {
      r.append(u"\r\n");
    } else {
      r.push_back(s[i]);
    }
  }
  return r;
}

class TextAreaElement final : public TagElement<IHTMLTextAreaElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return OutBstr(u"textarea", p); }
  HRESULT STDMETHODCALLTYPE put_value(BSTR v) override {
    tree().State(id_).Extras().value = std::make_unique<std::u16string>(CrLf(In(v)));
    tree().Touch();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_value(BSTR* p) override {
    if (ElementState* s = tree().FindState(id_))
      if (s->ExtrasOrNone().value) return OutBstr(*s->ExtrasOrNone().value, p);
    return OutBstr(DescendantText(), p);
  }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE put_disabled(VARIANT_BOOL v) override { return PutFlag(kAttrDisabled, v); }
  HRESULT STDMETHODCALLTYPE get_disabled(VARIANT_BOOL* p) override { return GetFlag(kAttrDisabled, p); }
  HRESULT STDMETHODCALLTYPE get_form(IHTMLFormElement** p) override { return OutForm(p); }
  HRESULT STDMETHODCALLTYPE put_readOnly(VARIANT_BOOL v) override { return PutFlag(kAttrReadonly, v); }
  HRESULT STDMETHODCALLTYPE get_readOnly(VARIANT_BOOL* p) override { return GetFlag(kAttrReadonly, p); }
  HRESULT STDMETHODCALLTYPE createTextRange(IHTMLTxtRange** range) override { return MakeTextRange(range); }
};

}  // namespace

NodeObject* MakeTextAreaElement(Document* document, NodeId id) {
  return new (document) TextAreaElement(id);
}

}  // namespace zelora::html
