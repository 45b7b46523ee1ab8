// SELECT: IHTMLSelectElement.
#include "Element.h"
#include "ElementClasses.h"
#include "ElementCollection.h"
#include "FormState.h"
#include "Out.h"

namespace zelora::html {

namespace {

class SelectElement final : public TagElement<IHTMLSelectElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_multiple(VARIANT_BOOL v) override { return PutFlag(kAttrMultiple, v); }
  HRESULT STDMETHODCALLTYPE get_multiple(VARIANT_BOOL* p) override { return GetFlag(kAttrMultiple, p); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* p) override {
    return OutLong(static_cast<LONG>(FormState::OptionsOf(document(), id_).size()), p);
  }
  HRESULT STDMETHODCALLTYPE put_selectedIndex(LONG v) override {
    std::vector<NodeId> options;
    FormState::Options(tree(), id_, &options);
    for (size_t i = 0; i < options.size(); ++i) tree().State(options[i]).Extras().selected = static_cast<LONG>(i) == v ? 1 : 0;
    tree().Touch();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_selectedIndex(LONG* p) override {
    const std::vector<NodeId> options = FormState::OptionsOf(document(), id_);
    for (size_t i = 0; i < options.size(); ++i)
      if (FormState::OptionSelected(document(), options[i])) return OutLong(static_cast<LONG>(i), p);
    return OutLong(-1, p);
  }
  HRESULT STDMETHODCALLTYPE get_options(IDispatch** p) override {
    return ElementCollection::Create(document(), ElementCollection::Kind::kOptions, id_, p);
  }
  HRESULT STDMETHODCALLTYPE item(VARIANT name, VARIANT index, IDispatch** pdisp) override {
    if (!pdisp) return E_POINTER;
    *pdisp = nullptr;
    // An option by its number, as a reader going through them asks: from the options the document keeps.
    if (name.vt == VT_I4) {
      const std::vector<NodeId>& options = FormState::OptionsOf(document(), id_);
      if (name.lVal < 0 || static_cast<size_t>(name.lVal) >= options.size()) return S_OK;
      return document()->Out(options[static_cast<size_t>(name.lVal)], pdisp);
    }
    com::ComPtr<IDispatch> options;
    HRESULT hr = get_options(options.Out());
    if (FAILED(hr)) return hr;
    com::ComPtr<IHTMLElementCollection> c = options.As<IHTMLElementCollection>();
    return c ? c->item(name, index, pdisp) : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE get_form(IHTMLFormElement** p) override { return OutForm(p); }
  HRESULT STDMETHODCALLTYPE put_name(BSTR v) override { return PutText(kAttrName, v); }
  HRESULT STDMETHODCALLTYPE get_name(BSTR* p) override { return GetText(kAttrName, p); }
  HRESULT STDMETHODCALLTYPE put_disabled(VARIANT_BOOL v) override { return PutFlag(kAttrDisabled, v); }
  HRESULT STDMETHODCALLTYPE get_disabled(VARIANT_BOOL* p) override { return GetFlag(kAttrDisabled, p); }
  HRESULT STDMETHODCALLTYPE get_type(BSTR* p) override {
    return OutBstr(tree().HasAttr(id_, kAttrMultiple) ? u"select-multiple" : u"select-one", p);
  }
  HRESULT STDMETHODCALLTYPE put_onchange(VARIANT v) override { return PutHandler(u"onchange", v); }
  HRESULT STDMETHODCALLTYPE get_onchange(VARIANT* p) override { return GetHandler(u"onchange", p); }
};

}  // namespace

NodeObject* MakeSelectElement(Document* document, NodeId id) { return new (document) SelectElement(id); }

}  // namespace zelora::html
