// IHTMLStyle: an element's inline style (see html/dom.h).
#include "StyleObjects.h"

#include "OpaqueDispatch.h"
#include "Out.h"
#include "StyleSheet.h"

namespace zelora::html {

namespace {

class InlineStyle final : public com::Implements<IHTMLStyle> {
 public:
  InlineStyle(Document* document, NodeId element)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), element_(element) {}

  ZELORA_HTML_OPAQUE_DISPATCH

  HRESULT STDMETHODCALLTYPE put_display(BSTR v) override { return Put(u"display", In(v)); }
  HRESULT STDMETHODCALLTYPE get_display(BSTR* p) override { return GetText(u"display", p); }
  HRESULT STDMETHODCALLTYPE put_visibility(BSTR v) override { return Put(u"visibility", In(v)); }
  HRESULT STDMETHODCALLTYPE get_visibility(BSTR* p) override { return GetText(u"visibility", p); }
  HRESULT STDMETHODCALLTYPE put_color(VARIANT v) override { return Put(u"color", VariantText(v)); }
  HRESULT STDMETHODCALLTYPE get_color(VARIANT* p) override { return GetVariant(u"color", p); }
  HRESULT STDMETHODCALLTYPE put_backgroundColor(VARIANT v) override {
    return Put(u"background-color", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_backgroundColor(VARIANT* p) override { return GetVariant(u"background-color", p); }
  HRESULT STDMETHODCALLTYPE put_borderColor(BSTR v) override { return Put(u"border-color", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderColor(BSTR* p) override { return GetText(u"border-color", p); }
  HRESULT STDMETHODCALLTYPE put_borderTopColor(VARIANT v) override { return Put(u"border-top-color", VariantText(v)); }
  HRESULT STDMETHODCALLTYPE get_borderTopColor(VARIANT* p) override { return GetVariant(u"border-top-color", p); }
  HRESULT STDMETHODCALLTYPE put_borderRightColor(VARIANT v) override {
    return Put(u"border-right-color", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderRightColor(VARIANT* p) override { return GetVariant(u"border-right-color", p); }
  HRESULT STDMETHODCALLTYPE put_borderBottomColor(VARIANT v) override {
    return Put(u"border-bottom-color", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderBottomColor(VARIANT* p) override {
    return GetVariant(u"border-bottom-color", p);
  }
  HRESULT STDMETHODCALLTYPE put_borderLeftColor(VARIANT v) override {
    return Put(u"border-left-color", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderLeftColor(VARIANT* p) override { return GetVariant(u"border-left-color", p); }
  HRESULT STDMETHODCALLTYPE put_borderWidth(BSTR v) override { return Put(u"border-width", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderWidth(BSTR* p) override { return GetText(u"border-width", p); }
  HRESULT STDMETHODCALLTYPE put_borderTopWidth(VARIANT v) override { return Put(u"border-top-width", VariantText(v)); }
  HRESULT STDMETHODCALLTYPE get_borderTopWidth(VARIANT* p) override { return GetVariant(u"border-top-width", p); }
  HRESULT STDMETHODCALLTYPE put_borderRightWidth(VARIANT v) override {
    return Put(u"border-right-width", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderRightWidth(VARIANT* p) override { return GetVariant(u"border-right-width", p); }
  HRESULT STDMETHODCALLTYPE put_borderBottomWidth(VARIANT v) override {
    return Put(u"border-bottom-width", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderBottomWidth(VARIANT* p) override {
    return GetVariant(u"border-bottom-width", p);
  }
  HRESULT STDMETHODCALLTYPE put_borderLeftWidth(VARIANT v) override {
    return Put(u"border-left-width", VariantText(v));
  }
  HRESULT STDMETHODCALLTYPE get_borderLeftWidth(VARIANT* p) override { return GetVariant(u"border-left-width", p); }
  HRESULT STDMETHODCALLTYPE put_borderStyle(BSTR v) override { return Put(u"border-style", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderStyle(BSTR* p) override { return GetText(u"border-style", p); }
  HRESULT STDMETHODCALLTYPE put_borderTopStyle(BSTR v) override { return Put(u"border-top-style", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderTopStyle(BSTR* p) override { return GetText(u"border-top-style", p); }
  HRESULT STDMETHODCALLTYPE put_borderRightStyle(BSTR v) override { return Put(u"border-right-style", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderRightStyle(BSTR* p) override { return GetText(u"border-right-style", p); }
  HRESULT STDMETHODCALLTYPE put_borderBottomStyle(BSTR v) override { return Put(u"border-bottom-style", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderBottomStyle(BSTR* p) override { return GetText(u"border-bottom-style", p); }
  HRESULT STDMETHODCALLTYPE put_borderLeftStyle(BSTR v) override { return Put(u"border-left-style", In(v)); }
  HRESULT STDMETHODCALLTYPE get_borderLeftStyle(BSTR* p) override { return GetText(u"border-left-style", p); }

  HRESULT STDMETHODCALLTYPE put_cssText(BSTR v) override {
    StyleDeclarations& d = Decls();
    d.css.clear();
    Css::ParseDeclarations(In(v), &d.css);
    Commit();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_cssText(BSTR* p) override { return OutBstr(Decls().CssText(), p); }

  HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value, LONG) override {
    std::u16string css = Css::PropertyName(In(name));
    if (!css.empty()) return Put(css, VariantText(value));
    if (In(name).empty()) return E_INVALIDARG;
    StyleDeclarations& d = Decls();
    std::u16string key = Css::OtherKey(In(name));
    std::u16string text = VariantText(value);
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
    if (!css.empty()) return OutVariantText(Decls().Get(css), value);
    std::u16string key = Css::OtherKey(In(name));
    for (const Declaration& x : Decls().other)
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
          removed = true;
          break;
        }
      }
    }
    if (success) *success = removed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

 private:
  StyleDeclarations& Decls() {
    ElementState& s = doc_->tree().State(element_);
    if (!s.inlineStyle) {
      s.inlineStyle = std::make_unique<StyleDeclarations>();
      auto text = doc_->tree().AttrText(element_, kAttrStyle);
      if (text) Css::ParseDeclarations(*text, &s.inlineStyle->css);
    }
    return *s.inlineStyle;
  }
  void Commit() {
    Tree& t = doc_->tree();
    std::u16string css = Decls().CssText();
    if (css.empty())
      t.RemoveAttr(element_, kAttrStyle, u"style", false);
    else
      t.SetAttrText(element_, kAttrStyle, css);
    t.Touch();
  }
  HRESULT Put(std::u16string_view property, std::u16string_view value) {
    Decls().Set(property, value);
    Commit();
    return S_OK;
  }
  HRESULT GetText(std::u16string_view property, BSTR* p) { return OutBstr(Decls().Get(property), p); }
  HRESULT GetVariant(std::u16string_view property, VARIANT* p) { return OutVariantText(Decls().Get(property), p); }

  com::ComPtr<IHTMLDocument2> keep_;
  Document* doc_;
  NodeId element_;
};

}  // namespace

HRESULT MakeInlineStyle(Document* document, NodeId element, IHTMLStyle** out) {
  return com::CreateInstanceOf<InlineStyle>(nullptr, IID_IHTMLStyle, reinterpret_cast<void**>(out), document, element);
}

}  // namespace zelora::html
