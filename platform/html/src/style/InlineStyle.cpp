// IHTMLStyle: an element's inline style (see html/dom.h).
#include "StyleObjects.h"

#include "OpaqueDispatch.h"
#include "Out.h"
#include "StyleProperties.h"
#include "StyleSheet.h"

namespace zelora::html {

namespace {

class InlineStyle final : public com::Implements<IHTMLStyle> {
 public:
  InlineStyle(Document* document, NodeId element)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), element_(element) {}

  ZELORA_HTML_OPAQUE_DISPATCH

#define ZELORA_INLINE_STYLE_Bstr(name, css)                                                  \
  HRESULT STDMETHODCALLTYPE put_##name(BSTR v) override { return Put(css, In(v)); } \
  HRESULT STDMETHODCALLTYPE get_##name(BSTR* p) override { return GetText(css, p); }
#define ZELORA_INLINE_STYLE_Variant(name, css)                                                      \
  HRESULT STDMETHODCALLTYPE put_##name(VARIANT v) override { return Put(css, VariantText(v)); } \
  HRESULT STDMETHODCALLTYPE get_##name(VARIANT* p) override { return GetVariant(css, p); }
#define ZELORA_INLINE_STYLE_MEMBER(name, css, kind) ZELORA_INLINE_STYLE_##kind(name, css)
  ZELORA_HTML_STYLE_PROPERTIES(ZELORA_INLINE_STYLE_MEMBER)
#undef ZELORA_INLINE_STYLE_MEMBER
#undef ZELORA_INLINE_STYLE_Variant
#undef ZELORA_INLINE_STYLE_Bstr

  HRESULT STDMETHODCALLTYPE put_cssText(BSTR v) override {
    StyleDeclarations& d = Decls();
    d.css.clear();
    Css::ParseDeclarations(In(v), &d.css);
    Commit();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_cssText(BSTR* p) override {
    return Read([&](const StyleDeclarations& d) { return OutBstr(d.CssText(), p); });
  }

  HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value, LONG) override {
    std::u16string css = Css::PropertyName(In(name));
    if (!css.empty()) return Put(css, VariantText(value));
    if (In(name).empty()) return E_INVALIDARG;
    StyleDeclarations& d = Decls();
    std::u16string key = Css::OtherKey(In(name));
    std::u16string text = VariantText(value);
    doc_->tree().ExpandoWritten(element_);
    for (Declaration& x : d.other) {
      if (x.property == key) {
        x.value = text;
        return S_OK;
      }
    }
    d.other.push_back({key, text, false});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, LONG, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::u16string css = Css::PropertyName(In(name));
    if (!css.empty()) return Read([&](const StyleDeclarations& d) { return OutVariantText(d.Get(css), value); });
    // Any other name is an expando of the style object, which only a write through it keeps (the style
    // attribute's text holds CSS properties alone): nothing to parse for it.
    std::u16string key = Css::OtherKey(In(name));
    if (ElementState* s = doc_->tree().FindState(element_); s && s->ExtrasOrNone().inlineStyle)
      for (const Declaration& x : s->extras->inlineStyle->other)
        if (x.property == key) return OutVariantText(x.value, value);
    value->vt = VT_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name, LONG, VARIANT_BOOL* success) override {
    bool removed = false;
    std::u16string css = Css::PropertyName(In(name));
    StyleDeclarations& d = Decls();
    if (!css.empty()) {
      removed = d.Remove(css);
      if (removed) Commit();
    } else {
      std::u16string key = Css::OtherKey(In(name));
      for (size_t i = 0; i < d.other.size(); ++i) {
        if (d.other[i].property == key) {
          d.other.erase(d.other.begin() + static_cast<std::ptrdiff_t>(i));
          doc_->tree().ExpandoWritten(element_);
          removed = true;
          break;
        }
      }
    }
    if (success) *success = removed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  // The declarations for a read: the element's own once a write made them, else its style attribute's parsed
  // for this read alone, so that reading keeps nothing for the element.
  template <class F>
  HRESULT Read(F&& f) {
    if (ElementState* s = doc_->tree().FindState(element_); s && s->ExtrasOrNone().inlineStyle)
      return f(static_cast<const StyleDeclarations&>(*s->extras->inlineStyle));
    StyleDeclarations parsed;
    if (auto text = doc_->tree().AttrText(element_, kAttrStyle)) Css::ParseDeclarations(*text, &parsed.css);
    return f(static_cast<const StyleDeclarations&>(parsed));
  }
  StyleDeclarations& Decls() {
    ElementExtras& s = doc_->tree().State(element_).Extras();
    if (!s.inlineStyle) {
      s.inlineStyle = std::make_unique<StyleDeclarations>();
      auto text = doc_->tree().AttrText(element_, kAttrStyle);
      if (text) Css::ParseDeclarations(*text, &s.inlineStyle->css);
    }
    return *s.inlineStyle;
  }
  // Writes the declarations back to the style attribute. A change of the borders only cannot change the
  // page's rendered text (a view then redraws the border without laying the page out again).
  void Commit(bool render = true) {
    Tree& t = doc_->tree();
    std::u16string css = Decls().CssText();
    if (css.empty())
      t.RemoveAttr(element_, kAttrStyle, u"style", false, render);
    else
      t.SetAttr(element_, kAttrStyle, u"style", com::ComVariant(css), render);
    if (render) t.Touch();
  }
  HRESULT Put(std::u16string_view property, std::u16string_view value) {
    Decls().Set(property, value);
    Commit(property.substr(0, 7) != u"border-" && property != u"border");
    return S_OK;
  }
  HRESULT GetText(std::u16string_view property, BSTR* p) {
    return Read([&](const StyleDeclarations& d) { return OutBstr(d.Get(property), p); });
  }
  HRESULT GetVariant(std::u16string_view property, VARIANT* p) {
    return Read([&](const StyleDeclarations& d) { return OutVariantText(d.Get(property), p); });
  }

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  NodeId element_;
};

}  // namespace

HRESULT MakeInlineStyle(Document* document, NodeId element, IHTMLStyle** out) {
  return com::CreateInstanceOf<InlineStyle>(nullptr, IID_IHTMLStyle, reinterpret_cast<void**>(out), document, element);
}

}  // namespace zelora::html
