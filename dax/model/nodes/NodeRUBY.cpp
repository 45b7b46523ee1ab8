#include "dax/model/nodes/NodeRUBY.h"

#include "dax/document/ZelDom.h"
#include "dax/model/ZelTreeWalker.h"

bool CNodeRUBY::IsRenderable() { return selector_->IsVisible() && !selector_->IsAtEnd(); }

CDaxString CNodeRUBY::Render() {
  CZelDom* dom = GetDom();
  if (!dom) return CDaxString();
  std::u16string base, ruby;
  CZelTreeWalker walker(*selector_);
  walker.SetAtEnd(/*atEnd=*/false);
  CNodeSelector end(walker);
  if (walker.HasChildren()) end.SetAtEnd(/*atEnd=*/true);
  while (!walker.IsEqual(end) && walker.MoveNext()) {
    const long tag = walker.GetTagEnum();
    const bool isBase = tag == DAX_TEXT || tag == DAX_RB || tag == DAX_RBC;
    const bool isRuby = tag == DAX_RT || tag == DAX_RTC;
    if (!isBase && !isRuby && tag != DAX_RP) continue;
    CNodeSelector nodeEnd(walker);
    if (tag != DAX_TEXT && walker.HasChildren()) nodeEnd.SetAtEnd(/*atEnd=*/true);
    CDaxString text = dom->RenderTextRange(walker, nodeEnd);
    static_cast<CNodeSelector&>(walker) = nodeEnd;
    if (tag == DAX_RP || !HasWords(text)) continue;
    text.TrimRight(u" \t\n\r");
    (isBase ? base : ruby).append(text.View()).append(u" ");
  }
  CDaxString rubyPart;
  rubyPart.Format(Message(143).CStr(), CDaxString(ruby));
  switch (dom->GetSettings()->GetInt(ANNOUNCE_RUBY_TEXT_VAL)) {
    case 0:
      return CDaxString(base) + rubyPart;
    case 1:
      return rubyPart + CDaxString(base);
    case 2:
      return CDaxString(ruby);
    case 3:
      return CDaxString(base);
    default:
      return CDaxString();
  }
}
