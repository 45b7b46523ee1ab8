// IHTMLCurrentStyle: an element's cascaded style (see html/dom.h).
#include "StyleObjects.h"
#include "OpaqueDispatch.h"
#include "Out.h"
#include "StyleSheet.h"

namespace zelora::html {

namespace {

class CurrentStyle final : public com::Implements<IHTMLCurrentStyle> {
 public:
  CurrentStyle(Document* document, NodeId element)
      : keep_(static_cast<IHTMLDocument2*>(document)), doc_(document), element_(element) {}

  ZELORA_HTML_OPAQUE_DISPATCH

  HRESULT STDMETHODCALLTYPE get_display(BSTR* p) override { return OutBstr(Value(u"display"), p); }
  HRESULT STDMETHODCALLTYPE get_visibility(BSTR* p) override { return OutBstr(Value(u"visibility"), p); }
  HRESULT STDMETHODCALLTYPE get_color(VARIANT* p) override { return OutVariantText(Value(u"color"), p); }
  HRESULT STDMETHODCALLTYPE get_backgroundColor(VARIANT* p) override {
    return OutVariantText(Value(u"background-color"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderColor(BSTR* p) override { return OutBstr(Four(u"color"), p); }
  HRESULT STDMETHODCALLTYPE get_borderTopColor(VARIANT* p) override {
    return OutVariantText(Value(u"border-top-color"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderRightColor(VARIANT* p) override {
    return OutVariantText(Value(u"border-right-color"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderBottomColor(VARIANT* p) override {
    return OutVariantText(Value(u"border-bottom-color"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderLeftColor(VARIANT* p) override {
    return OutVariantText(Value(u"border-left-color"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderWidth(BSTR* p) override { return OutBstr(Four(u"width"), p); }
  HRESULT STDMETHODCALLTYPE get_borderTopWidth(VARIANT* p) override {
    return OutVariantText(Value(u"border-top-width"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderRightWidth(VARIANT* p) override {
    return OutVariantText(Value(u"border-right-width"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderBottomWidth(VARIANT* p) override {
    return OutVariantText(Value(u"border-bottom-width"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderLeftWidth(VARIANT* p) override {
    return OutVariantText(Value(u"border-left-width"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderStyle(BSTR* p) override { return OutBstr(Four(u"style"), p); }
  HRESULT STDMETHODCALLTYPE get_borderTopStyle(BSTR* p) override { return OutBstr(Value(u"border-top-style"), p); }
  HRESULT STDMETHODCALLTYPE get_borderRightStyle(BSTR* p) override {
    return OutBstr(Value(u"border-right-style"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderBottomStyle(BSTR* p) override {
    return OutBstr(Value(u"border-bottom-style"), p);
  }
  HRESULT STDMETHODCALLTYPE get_borderLeftStyle(BSTR* p) override { return OutBstr(Value(u"border-left-style"), p); }

  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, LONG, VARIANT* value) override {
    if (!value) return E_POINTER;
    VariantInit(value);
    std::u16string css = Css::PropertyName(In(name));
    std::u16string v;
    if (css == u"border-style" || css == u"border-width" || css == u"border-color")
      v = Four(std::u16string_view(css).substr(7));
    else if (!css.empty())
      v = Value(css);
    if (v.empty()) {
      value->vt = VT_NULL;
      return S_OK;
    }
    return OutVariantText(v, value);
  }

 private:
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
