#include "dax/model/ElementAttributes.h"

#include <algorithm>

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

ComPtr<IHTMLElement> ElementOf(IHTMLDOMNode* node) {
  ComPtr<IHTMLElement> element;
  if (node) node->QueryInterface(element.Out());
  return element;
}

// An attribute's name as the page's methods take it: the string's own BSTR, which they only read, so a name
// asked for at every position is not copied each time; a null string names the empty attribute.
class NameArgument {
 public:
  explicit NameArgument(const CDaxString& name) : own_(name.GetBSTR()) {
    if (!own_) {
      empty_ = ComBstr(u"");
      own_ = empty_.Get();
    }
  }
  operator BSTR() const { return own_; }

 private:
  BSTR own_;
  ComBstr empty_;
};

bool ReadAttribute(IHTMLElement* element, const CDaxString& name, ComVariant& value) {
  return element && SUCCEEDED(element->getAttribute(NameArgument(name), 0, value.Out()));
}

// The text of a VARIANT holding a BSTR, taken over without a copy (the VARIANT is left empty).
CDaxString TakeText(ComVariant& v) {
  CDaxString text(ComBstr::Adopt(v.bstrVal));
  v.vt = VT_EMPTY;
  v.bstrVal = nullptr;
  return text;
}

bool AsLong(const VARIANT& v, long& value) {
  switch (v.vt) {
    case VT_I2:
      value = v.iVal;
      return true;
    case VT_I4:
    case VT_INT:
      value = v.lVal;
      return true;
    default:
      return false;
  }
}

// Border property access by index: the overall properties and side styles are texts, the side widths and
// colours VARIANTs.
using TextGet = HRESULT (STDMETHODCALLTYPE IHTMLCurrentStyle::*)(BSTR*);
using VarGet = HRESULT (STDMETHODCALLTYPE IHTMLCurrentStyle::*)(VARIANT*);
using TextPut = HRESULT (STDMETHODCALLTYPE IHTMLStyle::*)(BSTR);
using VarPut = HRESULT (STDMETHODCALLTYPE IHTMLStyle::*)(VARIANT);

struct BorderProperty {
  TextGet textGet;
  VarGet varGet;
  TextPut textPut;
  VarPut varPut;
};

const BorderProperty& PropertyOf(int index) {
  using C = IHTMLCurrentStyle;
  using S = IHTMLStyle;
  static const BorderProperty kTable[15] = {
      {&C::get_borderStyle, nullptr, &S::put_borderStyle, nullptr},
      {&C::get_borderWidth, nullptr, &S::put_borderWidth, nullptr},
      {&C::get_borderColor, nullptr, &S::put_borderColor, nullptr},
      {&C::get_borderLeftStyle, nullptr, &S::put_borderLeftStyle, nullptr},
      {nullptr, &C::get_borderLeftWidth, nullptr, &S::put_borderLeftWidth},
      {nullptr, &C::get_borderLeftColor, nullptr, &S::put_borderLeftColor},
      {&C::get_borderRightStyle, nullptr, &S::put_borderRightStyle, nullptr},
      {nullptr, &C::get_borderRightWidth, nullptr, &S::put_borderRightWidth},
      {nullptr, &C::get_borderRightColor, nullptr, &S::put_borderRightColor},
      {&C::get_borderTopStyle, nullptr, &S::put_borderTopStyle, nullptr},
      {nullptr, &C::get_borderTopWidth, nullptr, &S::put_borderTopWidth},
      {nullptr, &C::get_borderTopColor, nullptr, &S::put_borderTopColor},
      {&C::get_borderBottomStyle, nullptr, &S::put_borderBottomStyle, nullptr},
      {nullptr, &C::get_borderBottomWidth, nullptr, &S::put_borderBottomWidth},
      {nullptr, &C::get_borderBottomColor, nullptr, &S::put_borderBottomColor},
  };
  return kTable[index];
}

}  // namespace

bool IsAttributeNamed(std::u16string_view written, std::u16string_view lower) {
  return std::equal(written.begin(), written.end(), lower.begin(), lower.end(), [](char16_t a, char16_t b) {
    return (a >= u'A' && a <= u'Z' ? static_cast<char16_t>(a + 32) : a) == b;
  });
}

bool GetElementAttributeString(IHTMLElement* element, const CDaxString& name, CDaxString& value) {
  ComVariant v;
  if (!ReadAttribute(element, name, v) || v.vt != VT_BSTR || !v.bstrVal) return false;
  value = TakeText(v);
  return true;
}

bool GetElementAttributeLong(IHTMLElement* element, const CDaxString& name, long& value) {
  ComVariant v;
  return ReadAttribute(element, name, v) && AsLong(v, value);
}

bool GetNodeAttributeString(IHTMLDOMNode* node, const CDaxString& name, CDaxString& value) {
  return GetElementAttributeString(ElementOf(node), name, value);
}

bool GetNodeAttributeLong(IHTMLDOMNode* node, const CDaxString& name, long& value) {
  return GetElementAttributeLong(ElementOf(node), name, value);
}

bool SetElementAttributeString(IHTMLElement* element, const CDaxString& name, const CDaxString& value) {
  return element && SUCCEEDED(element->setAttribute(NameArgument(name), ComVariant(value.View()), 0));
}

bool SetElementAttributeLong(IHTMLElement* element, const CDaxString& name, long value) {
  if (!element) return false;
  ComVariant v;
  v.vt = VT_INT;
  v.lVal = value;
  try {
    return SUCCEEDED(element->setAttribute(NameArgument(name), v, 0));
  } catch (...) {
    return false;
  }
}

bool GetNodeStyleAttribute(IHTMLDOMNode* node, const CDaxString& name, CDaxString& value) {
  ComPtr<IHTMLElement> element = ElementOf(node);
  ComPtr<IHTMLStyle> style;
  ComVariant v;
  if (!element || FAILED(element->get_style(style.Out())) || !style ||
      FAILED(style->getAttribute(NameArgument(name), 0, v.Out())) || v.vt != VT_BSTR || !v.bstrVal)
    return false;
  value = CDaxString(zelora::com::BstrView(v.bstrVal));
  return true;
}

bool SetNodeStyleAttribute(IHTMLDOMNode* node, const CDaxString& name, const CDaxString& value) {
  ComPtr<IHTMLElement> element = ElementOf(node);
  ComPtr<IHTMLStyle> style;
  return element && SUCCEEDED(element->get_style(style.Out())) && style &&
         SUCCEEDED(style->setAttribute(NameArgument(name), ComVariant(value.View()), 0));
}

bool GetCurrentBorderProperty(IHTMLCurrentStyle* style, int index, CDaxString& value) {
  if (!style || index < 0 || index > 14) return false;
  const BorderProperty& p = PropertyOf(index);
  if (p.textGet) {
    ComBstr text;
    if (FAILED((style->*p.textGet)(text.Out()))) return false;
    value = CDaxString(text.View());
    return true;
  }
  ComVariant v;
  if (FAILED((style->*p.varGet)(v.Out())) || v.vt != VT_BSTR || !v.bstrVal) return false;
  value = CDaxString(zelora::com::BstrView(v.bstrVal));
  return true;
}

bool SetBorderProperty(IHTMLStyle* style, int index, const CDaxString& value) {
  if (!style || index < 0 || index > 14) return false;
  const BorderProperty& p = PropertyOf(index);
  if (p.textPut) return SUCCEEDED((style->*p.textPut)(ComBstr(value.View())));
  return SUCCEEDED((style->*p.varPut)(ComVariant(value.View())));
}
