#include "dax/model/nodes/NodeLI.h"

#include <algorithm>
#include <string>

#include "dax/document/ZelDom.h"
#include "dax/model/nodes/NodeDD.h"
#include "dax/model/NodeList.h"
#include "dax/model/ZelTreeWalker.h"

using zelora::com::ComPtr;

namespace {
// The nearest enclosing OL or UL of a position (a walker at its start); false when there is none.
bool NearestList(const CNodeSelector& item, CZelTreeWalker& list) {
  list = CZelTreeWalker(item);
  list.SetAtEnd(/*atEnd=*/false);
  while (list.MoveParent(/*atEnd=*/false)) {
    const long tag = list.GetTagEnum();
    if (tag == DAX_OL || tag == DAX_UL) return true;
  }
  return false;
}
}  // namespace

CNodeLI::CNodeLI(CNodeSelector* selector) : CNodeObject(selector), listText_(CNodeDD::ListTextOf(*selector)) {
  if (!selector_->IsAtEnd() && selector_->IsAncestorTag(DAX_OL)) ReadNumber(*selector_);
}

void CNodeLI::ReadNumber(const CNodeSelector& item) {
  // Only an item whose own list is an OL has a number: the items of a UL inside an OL are not numbered.
  CZelTreeWalker list;
  if (!NearestList(item, list) || list.GetTagEnum() != DAX_OL) return;
  for (int read = 0; read < 2; ++read) {
    long number = 0;
    if (item.GetAttributeLong(CDaxString(u"OrvZelNumber"), number)) {
      number_ = number;
      long type = 0;
      letters_ = item.GetAttributeLong(CDaxString(u"OrvZelLIType"), type) && type == 1;
    }
    if (number_ > 0 || read == 1) break;
    CNodeList::NumberItems(list.GetNode());
  }
}

CNodeAttributes CNodeLI::GetAttributes() { return CNodeDD::MarkerAttributes(CNodeObject::GetAttributes()); }

bool CNodeLI::IsRenderable() {
  return selector_->IsVisible() && (listText_.GetLength() > 0 || number_ > 0);
}

CDaxString CNodeLI::Render() {
  CDaxString result(listText_.View());
  if (number_ > 0) {
    std::u16string marker;
    long n = number_;
    if (letters_) {
      while (n > 0) {
        marker.push_back(static_cast<char16_t>(u'A' + (n - 1) % 26));
        n = (n - 1) / 26;
      }
    } else {
      while (n > 0) {
        marker.push_back(static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
      }
    }
    std::reverse(marker.begin(), marker.end());
    marker += u". ";
    result += CDaxString(marker);
  }
  result.renderStart = 0;
  result.renderEnd = 0;
  return result;
}

CDaxString CNodeLI::WhereAmIPart(long terse, long) {
  CDaxString piece;
  CZelTreeWalker list;
  if (NearestList(*selector_, list)) {
    // The position among the items of the item's own list.
    const auto items = CNodeList::OwnItems(list.GetNode());
    const long count = static_cast<long>(items.size());
    long index = count;
    for (long i = 0; i < count; ++i)
      if (items[static_cast<size_t>(i)].Get() == node_) {
        index = i + 1;
        break;
      }
    piece.FormatMessage(Message(terse ? 109 : 110).CStr(), index, count);
  }
  piece += HandlersSuffix();
  return piece;
}
