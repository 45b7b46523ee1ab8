#include "dax/model/nodes/NodeDD.h"

#include "dax/document/ZelDom.h"
#include "dax/model/ZelTreeWalker.h"

CDaxString CNodeDD::ListTextOf(const CNodeSelector& position) {
  CZelDom* dom = position.GetDocument();
  if (!dom || !dom->GetSettings()) return CDaxString();
  return dom->GetSettings()->GetString(position.IsAtEnd() ? LIST_TEXT_AFTER : LIST_TEXT_BEFORE);
}

CNodeAttributes CNodeDD::MarkerAttributes(CNodeAttributes record) {
  record.Set(CNodeAttributes::kListItem, /*on=*/false);
  record.Set(CNodeAttributes::kMetaText, /*on=*/true);
  return record;
}

CNodeDD::CNodeDD(CNodeSelector* selector) : CNodeObject(selector), listText_(ListTextOf(*selector)) {}

CNodeAttributes CNodeDD::GetAttributes() { return MarkerAttributes(CNodeObject::GetAttributes()); }

// Without an announcement for this side there is nothing to say, whether the element is shown or not.
bool CNodeDD::IsRenderable() { return listText_.GetLength() > 0 && selector_->IsVisible(); }

CDaxString CNodeDD::WhereAmIPart(long terse, long) {
  CZelTreeWalker list(*selector_);
  list.SetAtEnd(/*atEnd=*/false);
  bool found = false;
  while (list.MoveParent(/*atEnd=*/false))
    if (list.GetTagEnum() == DAX_DL) {
      found = true;
      break;
    }
  CDaxString piece;
  if (found) {
    long index = 0, count = 0;
    GetTagIndexIn(list, *selector_, index, count);
    const bool dd = selector_->GetTagEnum() == DAX_DD;
    const long message = dd ? (terse ? 83 : 84) : (terse ? 85 : 86);
    piece.FormatMessage(Message(message).CStr(), index, count);
  }
  piece += HandlersSuffix();
  return piece;
}
