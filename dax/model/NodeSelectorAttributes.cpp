// The selector's attributes, inline style and highlight: reads and writes on the position's element, and the
// highlight border with the element's own border saved and put back.
#include "dax/model/NodeSelector.h"

#include "dax/com/HighlightColor.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/TagQuestions.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"

using zelora::com::ComPtr;

bool CNodeSelector::GetAttributeString(const CDaxString& name, CDaxString& value) const {
  return GetNodeAttributeString(node_, name, value);
}

bool CNodeSelector::SetAttribute(const CDaxString& name, const CDaxString& value) const {
  ComPtr<IHTMLElement> element;
  GetElement(element.Out());
  return SetElementAttributeString(element, name, value);
}

bool CNodeSelector::GetStyleAttribute(const CDaxString& name, CDaxString& value) const {
  return GetNodeStyleAttribute(node_, name, value);
}

bool CNodeSelector::SetStyleAttribute(const CDaxString& name, const CDaxString& value) const {
  return SetNodeStyleAttribute(node_, name, value);
}

bool CNodeSelector::GetAttributeLong(const CDaxString& name, long& value) const {
  return GetNodeAttributeLong(node_, name, value);
}

bool CNodeSelector::SetAttributeLong(const CDaxString& name, long value) const {
  ComPtr<IHTMLElement> element;
  GetElement(element.Out());
  return SetElementAttributeLong(element, name, value);
}

bool CNodeSelector::GetAttributeBool(const CDaxString& name, bool& value) const {
  long number = 0;
  if (!GetAttributeLong(name, number)) return false;
  value = number == 1;
  return true;
}

bool CNodeSelector::SetAttributeBool(const CDaxString& name, bool value) const {
  return SetAttributeLong(name, value ? 1 : 0);
}

namespace {
// The expandos that keep an element's own border while the highlight is drawn, by border property index.
const char16_t* SavedBorderName(int index) {
  static constexpr const char16_t* kNames[] = {
      u"ORVDAX_HLS_STYLE_LEFT",  u"ORVDAX_HLS_WIDTH_LEFT",  u"ORVDAX_HLS_COLOR_LEFT",
      u"ORVDAX_HLS_STYLE_RIGHT", u"ORVDAX_HLS_WIDTH_RIGHT", u"ORVDAX_HLS_COLOR_RIGHT",
      u"ORVDAX_HLS_STYLE_TOP",   u"ORVDAX_HLS_WIDTH_TOP",   u"ORVDAX_HLS_COLOR_TOP",
      u"ORVDAX_HLS_STYLE_BOTTOM", u"ORVDAX_HLS_WIDTH_BOTTOM", u"ORVDAX_HLS_COLOR_BOTTOM"};
  return kNames[index - 3];
}
}  // namespace

void CNodeSelector::HighlightElement(bool on) const {
  static const CDaxString kHighlight(u"highlight");
  bool current = false;
  if (GetAttributeBool(kHighlight, current) && current == on) return;
  ComPtr<IHTMLElement2> e2;
  ComPtr<IHTMLCurrentStyle> computed;
  ComPtr<IHTMLElement> element;
  ComPtr<IHTMLStyle> style;
  if (!node_ || FAILED(node_->QueryInterface(e2.Out())) || FAILED(e2->get_currentStyle(computed.Out())) || !computed ||
      FAILED(GetElement(element.Out())) || FAILED(element->get_style(style.Out())) || !style)
    return;
  if (on) {
    for (int side = 0; side < 4; ++side) {
      const int first = 3 + side * 3;
      CDaxString sideStyle, width, color;
      const bool haveStyle = GetCurrentBorderProperty(computed, first, sideStyle);
      if (haveStyle) SetElementAttributeString(element, CDaxString(SavedBorderName(first)), sideStyle);
      if (GetCurrentBorderProperty(computed, first + 1, width))
        SetElementAttributeString(element, CDaxString(SavedBorderName(first + 1)), width);
      if (GetCurrentBorderProperty(computed, first + 2, color) && !(sideStyle == u"inset") &&
          !(sideStyle == u"outset"))
        SetElementAttributeString(element, CDaxString(SavedBorderName(first + 2)), color);
    }
    SetBorderProperty(style, 1, CDaxString(u"2px"));
    SetBorderProperty(style, 0, CDaxString(u"dashed"));
    SetBorderProperty(style, 2, CHighlightColor::The());
  } else {
    SetBorderProperty(style, 2, CDaxString(u"buttonhighlight"));
    SetBorderProperty(style, 1, CDaxString(u"medium"));
    SetBorderProperty(style, 0, CDaxString(u"none"));
    for (int index = 3; index <= 14; ++index) {
      CDaxString saved;
      if (GetElementAttributeString(element, CDaxString(SavedBorderName(index)), saved))
        SetBorderProperty(style, index, saved);
    }
  }
  SetAttributeBool(kHighlight, on);
}

void CNodeSelector::UnhighlightElement(const CNodeSelector& highlighted) const {
  if (!IsEqual(highlighted) && !IsAncestorTag(highlighted.GetTagEnum())) {
    highlighted.HighlightElement(/*on=*/false);
    return;
  }
  CZelTreeWalker walker(*this);
  do {
    if (walker.IsEqual(highlighted)) return;
  } while (walker.MoveParent(/*atEnd=*/false));
  highlighted.HighlightElement(/*on=*/false);
}

void CNodeSelector::RemoveHighlight() const {
  if (IsHighlighted()) HighlightElement(/*on=*/false);
}

bool CNodeSelector::IsHighlighted() const {
  bool on = false;
  return GetAttributeBool(CDaxString(u"highlight"), on) && on;
}
