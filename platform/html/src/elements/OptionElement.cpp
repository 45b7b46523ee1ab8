// OPTION: IHTMLOptionElement.
#include "Element.h"
#include "ElementClasses.h"
#include "FormState.h"
#include "Out.h"
#include "Serializer.h"

namespace zelora::html {

namespace {

std::u16string Collapsed(std::u16string_view s) {
  std::u16string r;
  bool space = false;
  for (char16_t c : s) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
      space = !r.empty();
      continue;
    }
    if (space) r.push_back(u' ');
    space = false;
    r.push_back(c);
  }
  return r;
}

class OptionElement final : public TagElement<IHTMLOptionElement> {
 public:
  using TagElement::TagElement;

  HRESULT STDMETHODCALLTYPE put_selected(VARIANT_BOOL v) override {
    FormState::SelectOption(document(), id_, v != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_selected(VARIANT_BOOL* p) override {
    return OutBool(FormState::OptionSelected(document(), id_), p);
  }
  HRESULT STDMETHODCALLTYPE put_value(BSTR v) override { return PutText(kAttrValue, v); }
  HRESULT STDMETHODCALLTYPE get_value(BSTR* p) override {
    auto v = Attr(kAttrValue);
    return OutBstr(v ? *v : Text(), p);
  }
  HRESULT STDMETHODCALLTYPE put_text(BSTR v) override { return put_innerText(v); }
  HRESULT STDMETHODCALLTYPE get_text(BSTR* p) override { return OutBstr(Text(), p); }
  HRESULT STDMETHODCALLTYPE get_index(LONG* p) override {
    NodeId select = FormState::SelectOf(tree(), id_);
    if (select == kNoNode) return OutLong(0, p);
    std::vector<NodeId> options;
    FormState::Options(tree(), select, &options);
    for (size_t i = 0; i < options.size(); ++i)
      if (options[i] == id_) return OutLong(static_cast<LONG>(i), p);
    return OutLong(0, p);
  }

 private:
  std::u16string Text() const { return Collapsed(Serializer::TextContent(tree(), id_)); }
};

}  // namespace

NodeObject* MakeOptionElement(Document* document, NodeId id) { return new (document) OptionElement(id); }

}  // namespace zelora::html
