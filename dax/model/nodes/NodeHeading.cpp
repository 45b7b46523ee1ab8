#include "dax/model/nodes/NodeHeading.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeOrdinal.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;

CNodeHeading::CNodeHeading(CNodeSelector* selector) : CNodeObject(selector) {
  level_ = selector_->GetTagEnum() - 35;
  if (CZelDom* dom = GetDom(); dom && dom->GetSettings())
    headingText_ = dom->GetSettings()->GetString(selector_->IsAtEnd() ? HEADING_TEXT_AFTER : HEADING_TEXT_BEFORE);
}

CNodeAttributes CNodeHeading::GetPhraseAttributes(DAXCTX context, long phrase) {
  if (!IsJump(context) || phrase != 0) DAX_THROW_HERE();
  return CNodeObject::GetAttributes();
}

CNodeAttributes CNodeHeading::GetAttributes() {
  CNodeAttributes record = CNodeObject::GetAttributes();
  record.Set(CNodeAttributes::kHeader, /*on=*/false);
  return record;
}

long CNodeHeading::GetRenderableCount(DAXCTX context) {
  if (!selector_->IsVisible()) return 0;
  if (IsJump(context)) return 1;
  return headingText_.GetLength() > 0 ? 1 : 0;
}

bool CNodeHeading::IsRenderable() { return selector_->IsVisible() && headingText_.GetLength() > 0; }

CDaxString CNodeHeading::RenderPhrase(DAXCTX context, long phrase) {
  if (IsJump(context) && phrase == 0) {
    CDaxString text;
    text.Format(Message(DaxMessage::HEADING_RENDER).CStr(), level_);
    return text;
  }
  return headingText_;
}

CDaxString CNodeHeading::PrecedingHeading(const CNodeSelector& selector, long, long) {
  static const char16_t* const kTags[] = {u"H1", u"H2", u"H3", u"H4", u"H5", u"H6"};
  CZelDom* dom = selector.GetDocument();
  if (!dom) DAX_THROW_HERE();
  const CNodeOrdinal limit(selector);
  CNodeOrdinal best(/*last=*/false);
  CNodeSelector bestPosition;
  for (const char16_t* tag : kTags) {
    CDaxCollection items(dom->GetHTMLDocument3(), CDaxString(tag));
    for (long i = 0; i < items.GetLength(); ++i, items.MoveNext()) {
      ComPtr<IHTMLDOMNode> node;
      node.Attach(items.GetItemNode());
      if (!node) DAX_THROW_HERE();
      // The heading's own start: nothing of the asking position (its offset in a PRE line, its ancestors) is kept.
      const CNodeSelector cursor(dom, node);
      const CNodeOrdinal at(cursor);
      if (at.Compare(best) > 0 && at.Compare(limit) <= 0) {
        best = at;
        bestPosition = cursor;
      }
    }
  }
  if (best.IsSentinel()) return CDaxString();
  CNodeSelector end(bestPosition);
  end.SetAtEnd(/*atEnd=*/true);
  CDaxString level;
  level.Format(u"%d", bestPosition.GetTagEnum() - 35);
  const CDaxString text = dom->RenderText(bestPosition, end);
  CDaxString result;
  result.FormatMessage(dom->GetSettings() ? dom->GetSettings()->GetMessage(DaxMessage::WAIHx).CStr() : u"", level,
                       text);
  return result;
}
