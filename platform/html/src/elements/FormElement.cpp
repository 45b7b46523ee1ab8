// FORM: IHTMLFormElement.
#include "Element.h"
#include "ElementClasses.h"
#include "ElementCollection.h"
#include "Out.h"

namespace zelora::html {

namespace {

class FormElement final : public TagElement<IHTMLFormElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_action(BSTR v) override { return PutText(kAttrAction, v); }
  HRESULT STDMETHODCALLTYPE get_action(BSTR* p) override { return GetText(kAttrAction, p); }
  HRESULT STDMETHODCALLTYPE put_method(BSTR v) override { return PutText(kAttrMethod, v); }
  HRESULT STDMETHODCALLTYPE get_method(BSTR* p) override {
    auto m = Attr(kAttrMethod);
    return OutBstr(m && EqualsNoCase(*m, u"post") ? u"post" : u"get", p);
  }
  HRESULT STDMETHODCALLTYPE put_encoding(BSTR v) override { return PutText(kAttrEnctype, v); }
  HRESULT STDMETHODCALLTYPE get_encoding(BSTR* p) override {
    auto e = Attr(kAttrEnctype);
    std::u16string lower = e ? LowerAscii(*e) : std::u16string();
    if (lower != u"multipart/form-data" && lower != u"text/plain") lower = u"application/x-www-form-urlencoded";
    return OutBstr(lower, p);
  }
  HRESULT STDMETHODCALLTYPE put_target(BSTR v) override { return PutText(kAttrTarget, v); }
  HRESULT STDMETHODCALLTYPE get_target(BSTR* p) override { return GetText(kAttrTarget, p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE get_elements(IDispatch** p) override {
    return ElementCollection::Create(document(), ElementCollection::Kind::kFormControls, id_, p);
  }
  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override {
    std::vector<NodeId> items;
    ElementCollection::Collect(document(), ElementCollection::Kind::kFormControls, id_, &items);
    return OutLong(static_cast<LONG>(items.size()), p);
  }
  HRESULT STDMETHODCALLTYPE submit() override {
    if (PageHost* h = document()->host()) return h->Submit(this);
    return S_OK;
  }
};

}  // namespace

NodeObject* MakeFormElement(Document* document, NodeId id) { return new (document) FormElement(id); }

}  // namespace zelora::html
