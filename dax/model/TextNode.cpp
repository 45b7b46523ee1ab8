#include "dax/model/TextNode.h"

#include <algorithm>

#include "dax/document/TextHighlighter.h"
#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeWalker.h"
#include "dax/model/ZelTxtRange.h"
#include "html/elements.h"
#include "html/page.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

long FindNextLineStart(std::u16string_view text, long offset) {
  const size_t cr = text.find(u'\r', static_cast<size_t>(offset < 0 ? 0 : offset));
  if (cr == std::u16string_view::npos || cr + 1 >= text.size()) return -1;
  return static_cast<long>(cr + 1);
}

long FindLineStartBack(std::u16string_view text, long position) {
  for (long i = std::min<long>(position - 2, static_cast<long>(text.size()) - 1); i >= 0; --i)
    if (text[static_cast<size_t>(i)] == u'\r') return i + 1;
  return 0;
}

namespace {

// Highlighting is on, and the page has a BODY to select in (a frameset page has none).
bool IsHighlighting(CZelDom* dom) {
  return dom && dom->GetCollector() && dom->GetCollector()->IsHighlighting() && dom->GetHighlighter() &&
         dom->GetHighlighter()->HasBody();
}

// Highlights the unit being spoken through the node's text range (made on first use, else reset to its
// pristine place) and moves the point of regard to the node. Moving the point of regard may delete the node
// object that calls this (when it is the one bound to the point of regard), so nothing of it is touched after.
void HighlightText(CNodeSelector* selector, std::unique_ptr<CZelTxtRange>& textRange, long start,
                   const CDaxString& spoken, long offset) {
  if (!textRange || !textRange->Reset()) textRange = std::make_unique<CZelTxtRange>(*selector);
  CZelDom* dom = selector->GetDocument();
  CTextHighlighter::HighlightRange(textRange->GetRange(), dom, start, spoken, offset);
  const CNodeSelector target(*selector);
  dom->SetPOR(target);
}

}  // namespace

namespace {

ComBstr ReadNodeBstr(IHTMLDOMNode* node) {
  ComPtr<IHTMLDOMTextNode> textNode;
  if (!node || FAILED(node->QueryInterface(textNode.Out())) || !textNode) DAX_THROW_HERE();
  ComBstr value;
  if (FAILED(textNode->toString(value.Out()))) DAX_THROW_HERE();
  return value;
}

}  // namespace

CDaxString CTextNode::ReadNodeText(IHTMLDOMNode* node) { return CDaxString(ReadNodeBstr(node)); }

std::u16string_view CTextNode::ViewNodeText(IHTMLDOMNode* node, CDaxString& kept) {
  std::u16string_view view;
  if (node && zelora::html::TextView(node, &view) == S_OK) return view;
  kept = ReadNodeText(node);
  return kept.View();
}

namespace {

// Whether a link's "href" attribute, read as text as getAttribute reads it, has words: in one look over the
// link's attributes, without a string made for the address.
bool HrefHasWords(IHTMLDOMNode* link) {
  ComPtr<IHTMLElement> element;
  if (!link || FAILED(link->QueryInterface(element.Out())) || !element) return false;
  bool found = false;
  bool words = false;
  zelora::html::ForEachAttribute(element, [&](const zelora::html::AttributeView& attribute) {
    if (found || !IsAttributeNamed(attribute.name, u"href")) return;
    found = true;
    words = !attribute.typed && CNodeObject::HasWords(attribute.text);
  });
  return words;
}

}  // namespace

// ---- CTextNode --------------------------------------------------------------------------------------------

bool CTextNode::IsShownBlank(const CNodeSelector& position) {
  if (position.GetTagEnum() != DAX_TEXT || position.IsAtEnd()) return false;
  CDaxString kept;
  const std::u16string_view text = ViewNodeText(position.GetNode(), kept);
  if (text.empty() || text.find_first_not_of(u" \t\n\r\u00A0") != std::u16string_view::npos) return false;
  return position.IsVisible();
}

CTextNode::CTextNode(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLDOMTextNode> textNode;
  if (!node_ || FAILED(node_->QueryInterface(textNode.Out())) || !textNode) DAX_THROW_HERE();
}

CDaxString CTextNode::ReadText() const {
  // The text the DOM handed out is this node's own: its no-break spaces become spaces where it lies.
  ComBstr text = ReadNodeBstr(node_);
  std::replace(text.Get(), text.Get() + text.Length(), u'\u00A0', u' ');
  return CDaxString(std::move(text));
}

CTextNode::~CTextNode() = default;

bool CTextNode::FindOption(CNodeSelector& option) const {
  if (!selector_->IsAncestorTag(DAX_OPTION)) return false;
  CZelTreeWalker walker(*selector_);
  while (walker.MoveParent(/*atEnd=*/false))
    if (walker.GetTagEnum() == DAX_OPTION) {
      option = walker;
      return true;
    }
  DAX_THROW_HERE();
}

bool CTextNode::IsRenderable() {
  if (!selector_->IsVisible()) return false;
  if (selector_->IsAncestorTag(DAX_OPTION)) {
    CNodeSelector option;
    FindOption(option);
    CNodeProxy proxy(option);
    if (!proxy.IsRenderable() || !selector_->AncestorAllowsChildren(DAX_OPTION)) return false;
  }
  CZelDom* dom = GetDom();
  if (dom) {
    const CQuickSummary& summary = dom->GetQuickSummary();
    if (summary.values[CQuickSummary::kHasTextArea] && selector_->IsAncestorTag(DAX_TEXTAREA)) return false;
    if (summary.values[CQuickSummary::kHasRuby] && selector_->IsAncestorTag(DAX_RUBY)) return false;
    if (summary.values[CQuickSummary::kHasAbbr] && dom->GetSettings() &&
        dom->GetSettings()->GetBool(TXT_VIEW_ABBREV_EXPAND) &&
        (selector_->IsAncestorTag(DAX_ACRONYM) || selector_->IsInsideAbbr()))
      return false;
  }
  // Looked at where the page keeps it: a no-break space is a blank here, as in the text spoken.
  CDaxString kept;
  return ViewNodeText(node_, kept).find_first_not_of(u" \t\n\r\u00A0") != std::u16string_view::npos;
}

long CTextNode::GetRenderableCount(DAXCTX context) {
  if (!selector_->IsVisible()) return 0;
  if (context == DAXCTX_PLAY && selector_->IsAncestorTag(DAX_OPTION)) {
    CNodeSelector option;
    FindOption(option);
    ComPtr<IHTMLOptionElement> element;
    VARIANT_BOOL selected = VARIANT_FALSE;
    if (FAILED(option.GetNode()->QueryInterface(element.Out())) || FAILED(element->get_selected(&selected)))
      return 0;
    return selected == VARIANT_TRUE && IsRenderable() ? 1 : 0;
  }
  return IsRenderable() ? 1 : 0;
}

CDaxString CTextNode::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  if (context == DAXCTX_PLAY && selector_->IsAncestorTag(DAX_OPTION)) return CDaxString();
  return Render();
}

CDaxString CTextNode::Render() {
  CDaxString result;
  if (selector_->IsAncestorTag(DAX_SUP)) result += Message(147);
  const long prefix = result.GetLength();
  CDaxString text = ReadText();
  const long length = text.GetLength();
  CDaxString spoken = WithEventAnnouncement(std::move(text));
  const long start = prefix + spoken.renderStart;
  // The result's bounds are set last, so without a prefix the spoken text itself becomes the result.
  if (prefix == 0)
    result = std::move(spoken);
  else
    result.Append(spoken.View());
  CZelDom* dom = GetDom();
  if (dom && dom->GetSettings() && dom->GetSettings()->GetBool(ACCESSKEY_ANNOUNCEMENT)) {
    // Only a text inside a LABEL, a LEGEND or a link speaks a key, and most texts are inside none: one look at
    // the ancestors tells which to ask.
    bool label = false, legend = false, link = false;
    const CAncestorStack& ancestors = selector_->GetAncestors();
    for (long i = 0; i < ancestors.Size(); ++i) {
      label = label || ancestors[i].tag == DAX_LABEL;
      legend = legend || ancestors[i].tag == DAX_LEGEND;
      link = link || ancestors[i].tag == DAX_A;
    }
    CDaxString key;
    if (((label && selector_->GetAccessKey(key, DAX_LABEL)) || (legend && selector_->GetAccessKey(key, DAX_LEGEND)) ||
         (link && selector_->GetAccessKey(key, DAX_A))) &&
        HasWords(key)) {
      CDaxString announcement;
      announcement.Format(Message(155).CStr(), key);
      result += announcement;
    }
  }
  result.renderStart = RenderBound(start);
  result.renderEnd = RenderBound(start + length);
  return result;
}

CNodeAttributes CTextNode::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  bool link = record.Has(CNodeAttributes::kLink);
  if (link && selector_->IsAncestorTag(DAX_A)) {
    // Inside a link, only a link that names an address counts.
    static const CDaxString kHref(u"href");
    CDaxString href;
    long anchorTag = DAX_A;
    ComPtr<IHTMLDOMNode> anchor = selector_->AncestorByStack([](long tag) { return tag == DAX_A; }, &anchorTag);
    if (anchor) {
      link = HrefHasWords(anchor.Get());
    } else {
      CZelTreeWalker walker(*selector_);
      while (walker.MoveParent(/*atEnd=*/false))
        if (walker.GetTagEnum() == DAX_A) break;
      link = walker.GetAttributeString(kHref, href) && HasWords(href);
    }
  }
  const bool final = IsDisabled() ? false : (link || AnnounceEvents(/*force=*/true));
  record.Set(CNodeAttributes::kLink, final);
  return record;
}

void CTextNode::Highlight(long offset) {
  CZelDom* dom = GetDom();
  if (selector_->IsAncestorTag(DAX_OPTION) || !selector_->IsOwnNodeVisible() || !IsHighlighting(dom)) return;
  const CDaxString text = ReadText();
  if (text.GetLength() == 0) return;
  dom->GetPOR().RemoveHighlight();
  HighlightText(selector_, textRange_, CTextHighlighter::RangeUnits(text.View(), offset), text, offset);
}

// ---- CNodeMulti -------------------------------------------------------------------------------------------

CNodeMulti::CNodeMulti(CNodeSelector* selector) : CNodeObject(selector) {
  CDaxString kept;
  const std::u16string_view view = CTextNode::ViewNodeText(node_, kept);
  const size_t at = static_cast<size_t>(std::clamp<long>(selector_->GetOffset(), 0, static_cast<long>(view.size())));
  const size_t end = std::min(view.find(u'\r', at), view.size());
  text_ = CDaxString(view.substr(at, end - at));
  lineUnits_ = CTextHighlighter::RangeUnits(view, static_cast<long>(at));
  lineAfterCr_ = at > 0 && at < view.size() && view[at - 1] == u'\r' && view[at] == u'\n';
}

CNodeMulti::~CNodeMulti() = default;

bool CNodeMulti::IsRenderable() {
  return selector_->IsVisible() && !selector_->IsAncestorTag(DAX_TEXTAREA) && HasWords(text_);
}

CDaxString CNodeMulti::Render() {
  CDaxString result(text_.View());
  return result;
}

void CNodeMulti::Highlight(long offset) {
  CZelDom* dom = GetDom();
  if (!IsHighlighting(dom) || text_.GetLength() == 0) return;
  long start = lineUnits_ + CTextHighlighter::RangeUnits(text_.View(), offset);
  if (lineAfterCr_ && offset > 0) --start;  // the line feed went with the CR before the line
  HighlightText(selector_, textRange_, start, text_, offset);
}
