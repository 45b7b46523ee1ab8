#include "dax/model/nodes/NodeTABLE.h"

#include <memory>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTableJumper.h"
#include "html/elements.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

namespace {

bool IsBlank(const CDaxString& text) { return text.View().find_first_not_of(u" \t\n\r") == std::u16string_view::npos; }

CDaxString Decimal(long value) {
  const std::string digits = std::to_string(value);
  return CDaxString(std::u16string(digits.begin(), digits.end()));
}

}  // namespace

CNodeTABLE::CNodeTABLE(CNodeSelector* selector) : CNodeObject(selector) {
  ComPtr<IHTMLTable> table;
  ComBstr text;
  if (node_ && SUCCEEDED(node_->QueryInterface(table.Out())) && table && SUCCEEDED(table->get_summary(text.Out())))
    summary_ = CDaxString(text.View());
}

bool CNodeTABLE::Encloses(const CNodeSelector& position) const {
  ComPtr<IUnknown> self, other;
  if (!node_ || FAILED(node_->QueryInterface(IID_IUnknown, self.OutVoid()))) return false;
  CZelTreeWalker up(position);
  do {
    other = nullptr;
    if (up.GetNode() && SUCCEEDED(up.GetNode()->QueryInterface(IID_IUnknown, other.OutVoid())) &&
        other.Get() == self.Get())
      return true;
  } while (up.MoveParent(/*atEnd=*/false));
  return false;
}

bool CNodeTABLE::SummaryAnnounced() const {
  CZelDom* dom = GetDom();
  return dom && dom->GetSettings() && dom->GetSettings()->GetBool(ANNOUNCE_TABLE_SUMMARY);
}

CNodeAttributes CNodeTABLE::GetPhraseAttributes(DAXCTX context, long phrase) {
  if (context != DAXCTX_JUMPTABLE || phrase != 0) DAX_THROW_HERE();
  return GetAttributes();
}

long CNodeTABLE::GetRenderableCount(DAXCTX context) {
  if (!selector_->IsVisible()) return 0;
  if (context == DAXCTX_JUMPTABLE) return 1;
  return SummaryAnnounced() ? 1 : 0;
}

bool CNodeTABLE::IsRenderable() {
  return !IsBlank(summary_) && SummaryAnnounced() && selector_->IsVisible() && !selector_->IsAtEnd();
}

CDaxString CNodeTABLE::RenderPhrase(DAXCTX context, long phrase) {
  if (phrase != 0) DAX_THROW_HERE();
  CDaxString text;
  const bool atStart = !selector_->IsAtEnd();
  if (context == DAXCTX_JUMPTABLE && atStart) {
    long index = 0, count = 0;
    GetTagIndex(*selector_, index, count);
    text.Format(Message(DaxMessage::TABLE_JUMP_TOP).CStr(), index);
  }
  if (SummaryAnnounced() && atStart && !IsBlank(summary_)) {
    CDaxString phraseText;
    phraseText.Format(Message(DaxMessage::TABLE_SUMMARY_ATTRIB).CStr(), summary_);
    if (!IsBlank(text)) text += CDaxString(u"\n");
    text += phraseText;
  }
  return text;
}

CDaxString CNodeTABLE::WhereAmIPart(long terse, long) {
  CZelDom* dom = GetDom();
  if (!dom) return CDaxString();
  // The point of regard is in this table, or the where-am-I starts from the table itself: the headers and the
  // cell of the point of regard when it lies in a cell of this table, else of the table's first cell.
  CNodeSelector from = dom->GetPOR();
  if (!Encloses(from)) from = CNodeSelector(dom, node_);
  auto temporary = std::make_unique<CZelTableJumper>(from);
  long row = -1, column = -1;
  if (temporary->FindCellPosition(from, row, column)) temporary->MoveTo(row, column);
  const CDaxString headers = temporary->GetCellHeaders(0, 0, 0);
  const CZelTableJumper* sizes = dom->GetTableJumper() ? dom->GetTableJumper() : temporary.get();
  const long rows = sizes->RowCount(), columns = sizes->ColumnCount();
  const long currentRow = sizes->CurrentRow() + 1, currentColumn = sizes->CurrentColumn() + 1;
  const bool single = rows == 1 && columns == 1;

  CDaxString text;
  if (!single) {
    if (!IsBlank(headers)) text += CDaxString(headers.View()) + u"\n";
    CDaxString spot;
    spot.FormatMessage(Message(DaxMessage::WAITABLE_SPOT).CStr(), Decimal(currentRow), Decimal(currentColumn));
    text += spot + u"\n";
  }
  long index = 0, count = 0;
  GetTagIndex(*selector_, index, count);
  CDaxString place;
  place.FormatMessage(Message(terse ? DaxMessage::WAITABLE : DaxMessage::WAITABLE_V).CStr(), Decimal(index),
                      Decimal(count));
  text += place;
  if (!terse && !single) {
    CDaxString size;
    if (rows == 1)
      size.Format(Message(DaxMessage::WAITABLE_SIZE_COL).CStr(), columns);
    else if (columns == 1)
      size.Format(Message(DaxMessage::WAITABLE_SIZE_ROW).CStr(), rows);
    else
      size.FormatMessage(Message(DaxMessage::WAITABLE_SIZE_BOTH).CStr(), Decimal(rows), Decimal(columns));
    text += CDaxString(u"\n") + size;
  }
  if (!IsBlank(summary_)) {
    CDaxString s;
    s.Format(Message(DaxMessage::TABLE_SUMMARY_ATTRIB).CStr(), summary_);
    text += CDaxString(u"\n") + s;
  }
  if (HasEventHandlers()) text += CDaxString(u"\n") + Message(DaxMessage::WAIEVENT);
  text.renderStart = 0;
  text.renderEnd = 0;
  return text;
}
