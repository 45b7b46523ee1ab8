// INPUT: IHTMLInputElement.
#include "Element.h"
#include "ElementClasses.h"
#include "FormState.h"
#include "Out.h"

namespace zelora::html {

namespace {

class InputElement final : public TagElement<IHTMLInputElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_type(BSTR v) override { return PutText(kAttrType, v); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override { return OutBstr(FormState::InputType(tree(), id_), p); }
  HRESULT STDMETHODCALLTYPE put_value(BSTR v) override {
    tree().State(id_).Extras().value = std::make_unique<std::u16string>(In(v));
    tree().Touch();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_value(BSTR* p) override {
    if (ElementState* s = tree().FindState(id_))
      if (s->ExtrasOrNone().value) return OutBstr(*s->ExtrasOrNone().value, p);
    auto v = Attr(kAttrValue);
    if (v) return OutBstr(*v, p);
    std::u16string type = FormState::InputType(tree(), id_);
    return OutBstr(type == u"checkbox" || type == u"radio" ? u"on" : u"", p);
  }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE put_disabled(VARIANT_BOOL v) override { return PutFlag(kAttrDisabled, v); }
  HRESULT STDMETHODCALLTYPE get_disabled(VARIANT_BOOL* p) override { return GetFlag(kAttrDisabled, p); }
  HRESULT STDMETHODCALLTYPE get_form(IHTMLFormElement** p) override { return OutForm(p); }
  HRESULT STDMETHODCALLTYPE put_size(LONG v) override { return PutLong(kAttrSize, v); }
  HRESULT STDMETHODCALLTYPE get_size(LONG* p) override {
    LONG v = LongAttr(kAttrSize, 20);
    return OutLong(v > 0 ? v : 20, p);
  }
  HRESULT STDMETHODCALLTYPE put_maxLength(LONG v) override { return PutLong(kAttrMaxlength, v); }
  HRESULT STDMETHODCALLTYPE get_maxLength(LONG* p) override {
    LONG v = LongAttr(kAttrMaxlength, 2147483647);
    return OutLong(v >= 0 ? v : 2147483647, p);
  }
  HRESULT STDMETHODCALLTYPE put_readOnly(VARIANT_BOOL v) override { return PutFlag(kAttrReadonly, v); }
  HRESULT STDMETHODCALLTYPE get_readOnly(VARIANT_BOOL* p) override { return GetFlag(kAttrReadonly, p); }
  HRESULT STDMETHODCALLTYPE put_checked(VARIANT_BOOL v) override {
    FormState::Check(document(), id_, v != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_checked(VARIANT_BOOL* p) override { return OutBool(FormState::Checked(document(), id_), p); }
  HRESULT STDMETHODCALLTYPE put_alt(BSTR v) override { return PutText(kAttrAlt, v); }
  HRESULT STDMETHODCALLTYPE get_alt(BSTR* p) override { return GetNullableText(kAttrAlt, p); }
  HRESULT STDMETHODCALLTYPE put_src(BSTR v) override { return PutText(kAttrSrc, v); }
  HRESULT STDMETHODCALLTYPE get_src(BSTR* p) override { return GetAddress(kAttrSrc, p); }
  HRESULT STDMETHODCALLTYPE put_onchange(VARIANT v) override { return PutHandler(u"onchange", v); }
  HRESULT STDMETHODCALLTYPE get_onchange(VARIANT* p) override { return GetHandler(u"onchange", p); }
  HRESULT STDMETHODCALLTYPE createTextRange(IHTMLTxtRange** range) override { return MakeTextRange(range); }
};

}  // namespace

NodeObject* MakeInputElement(Document* document, NodeId id) { return new (document) InputElement(id); }

}  // namespace zelora::html
