// IHTMLCurrentStyle: an element's cascaded style (see html/dom.h).
#include "StyleObjects.h"
#include "OpaqueDispatch.h"
#include "Out.h"
#include "StyleProperties.h"
#include "StyleSheet.h"

namespace zelora::html {

namespace {

class CurrentStyle final : public com::Implements<IHTMLCurrentStyle> {
 public:
  CurrentStyle(Document* document, NodeId element)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), element_(element) {}

  ZELORA_HTML_OPAQUE_DISPATCH

#define ZELORA_CURRENT_STYLE_Bstr(name, css) \
  HRESULT STDMETHODCALLTYPE get_##name(BSTR* p) override { return OutBstr(Cascaded(css), p); }
#define ZELORA_CURRENT_STYLE_Variant(name, css) \
  HRESULT STDMETHODCALLTYPE get_##name(VARIANT* p) override { return OutVariantText(Cascaded(css), p); }
#define ZELORA_CURRENT_STYLE_MEMBER(name, css, kind) ZELORA_CURRENT_STYLE_##kind(name, css)
  ZELORA_HTML_STYLE_PROPERTIES(ZELORA_CURRENT_STYLE_MEMBER)
#undef ZELORA_CURRENT_STYLE_MEMBER
#undef ZELORA_CURRENT_STYLE_Variant
#undef ZELORA_CURRENT_STYLE_Bstr

  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, LONG, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::u16string css = Css::PropertyName(In(name));
    std::u16string v = css.empty() ? std::u16string() : Cascaded(css);
    if (v.empty()) {
      value->vt = VT_NULL;
      return S_OK;
    }
    return OutVariantText(v, value);
  }

 private:
  // The cascaded value of a property; for the border shorthands, the four sides' values (one when they agree).
  std::u16string Cascaded(std::u16string_view property) {
    if (property == u"border-style" || property == u"border-width" || property == u"border-color")
      return Four(property.substr(7));
    return Value(property);
  }
  std::u16string Value(std::u16string_view property) { return doc_->styles().Value(element_, property); }
  std::u16string Four(std::u16string_view what) {
    std::u16string v[4];
    const char16_t* sides[] = {u"top", u"right", u"bottom", u"left"};
    for (int s = 0; s < 4; ++s) v[s] = Value(std::u16string(u"border-") + sides[s] + u"-" + std::u16string(what));
    if (v[0] == v[1] && v[1] == v[2] && v[2] == v[3]) return v[0];
    return v[0] + u" " + v[1] + u" " + v[2] + u" " + v[3];
  }

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  NodeId element_;
};

}  // namespace

HRESULT MakeCurrentStyle(Document* document, NodeId element, IHTMLCurrentStyle** out) {
  return com::CreateInstanceOf<CurrentStyle>(nullptr, IID_IHTMLCurrentStyle, reinterpret_cast<void**>(out), document,
                                             element);
}

}  // namespace zelora::html
