// The table jumper's header search: the header cells that label the current cell, found on the grid from the
// table's "headers" lists, its "scope" attributes or its runs of TH cells, and the texts they are read by.
// A search moves only the current slot and always puts it back, whatever happens on the way.
#include <unordered_set>

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTableJumper.h"

namespace {

bool IsBlankHeader(const CDaxString& text) { return text.View().find_first_not_of(u" \t\r\n") == std::u16string_view::npos; }

}  // namespace

// The header cells already read within one search. A header cell is marked as a whole (every slot it
// covers), so the cells themselves are kept: the search costs nothing per slot of a large grid.
class CZelTableJumper::Visited {
 public:
  bool Is(long cell) const { return cells_.count(cell) != 0; }
  void Set(long cell) { cells_.insert(cell); }

 private:
  std::unordered_set<long> cells_;
};

namespace {

// Puts the current slot back when a search ends, by return or by exception.
class SlotGuard {
 public:
  SlotGuard(long& row, long& column) : row_(row), column_(column), savedRow_(row), savedColumn_(column) {}
  ~SlotGuard() {
    row_ = savedRow_;
    column_ = savedColumn_;
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  long& row_;
  long& column_;
  long savedRow_;
  long savedColumn_;
};

}  // namespace

CDaxString CZelTableJumper::HeaderId(std::u16string_view id) {
  std::u16string kept;
  for (char16_t c : id)
    if (c >= u'0') kept.push_back(c);
  return CDaxString(kept);
}

void CZelTableJumper::AppendHeader(CDaxString& text, const CDaxString& piece, bool append) {
  if (IsBlankHeader(piece)) return;
  if (text.GetLength() == 0)
    text = piece;
  else if (append)
    text = text + u" " + piece;
  else
    text = piece + u" " + text;
}

CNodeSelector CZelTableJumper::CellPosition(long cell) const {
  return CNodeSelector(document_, CellNode(cell));
}

void CZelTableJumper::CellExtent(long cell, long& top, long& left, long& bottom, long& right) const {
  top = cells_[static_cast<size_t>(cell)].top;
  left = cells_[static_cast<size_t>(cell)].left;
  bottom = top;
  right = left;
  while (bottom + 1 < rowCount_ && CellAt(bottom + 1, left) == cell) ++bottom;
  while (right + 1 < columnCount_ && CellAt(top, right + 1) == cell) ++right;
}

void CZelTableJumper::MarkVisited(Visited& visited, long cell) const { visited.Set(cell); }

bool CZelTableJumper::SpanStepBack(bool up) {
  const long start = CurrentCell();
  do {
    if (up ? currentRow_ == 0 : currentColumn_ == 0) return false;
    (up ? currentRow_ : currentColumn_) -= 1;
  } while (CurrentCell() == start);
  return true;
}

CDaxString CZelTableJumper::HeaderCellText(const CNodeSelector& cell, bool spoken) {
  CDaxString abbr;
  if (cell.GetAttributeString(CDaxString(u"abbr"), abbr) && !IsBlankHeader(abbr)) return abbr;
  CZelTreeWalker end(cell);
  end.SetAtEnd(end.HasChildren());
  if (spoken && cell.GetDocument()) return cell.GetDocument()->RenderText(cell, end);
  CDaxString text;
  CZelTreeWalker walker(cell);
  for (;;) {
    const long tag = walker.GetTagEnum();
    if ((tag == DAX_TEXT || (tag == DAX_IMG && !walker.IsAtEnd())) && !walker.IsAncestorTag(DAX_TEXTAREA) &&
        !walker.IsAncestorTag(DAX_OPTION) && walker.IsRenderable(1)) {
      CNodeProxy proxy(walker);
      const CDaxString piece = proxy.Render();
      if (piece.GetLength() > 0) text = text.GetLength() > 0 ? text + u" " + piece : CDaxString(piece.View());
    }
    if (walker.IsEqual(end) || !walker.MoveNext()) break;
  }
  return text;
}

CDaxString CZelTableJumper::HeadersAttributeText(Visited& visited, int filter) {
  const long cell = CurrentCell();
  CDaxString list;
  if (!GetNodeAttributeString(CellNode(cell), CDaxString(u"headers"), list))
    return CDaxString();
  long top = currentRow_, left = currentColumn_, bottom = currentRow_, right = currentColumn_;
  if (cells_[static_cast<size_t>(cell)].top >= 0) CellExtent(cell, top, left, bottom, right);
  CDaxString text;
  const std::u16string_view all = list.View();
  size_t from = 0;
  while (from <= all.size()) {
    size_t to = all.find(u' ', from);
    if (to == std::u16string_view::npos) to = all.size();
    const CDaxString id = HeaderId(all.substr(from, to - from));
    from = to + 1;
    if (id.GetLength() == 0 || !document_) continue;
    CNodeSelector header;
    try {
      header = document_->GetHeaderCellById(id);
    } catch (const CDomException& e) {
      if (e.GetKind() == CDomException::kCode && e.GetCode() == DAXERR_HTMLIDNotFound) continue;
      throw;
    }
    long row = -1, column = -1;
    const bool inGrid = FindCellPosition(header, row, column);
    if (inGrid && visited.Is(CellAt(row, column))) continue;
    bool take = false;
    switch (filter) {
      case 0: take = true; break;
      case 1: take = !inGrid || ((row < top || row > bottom) && (column < left || column > right)); break;
      case 2: take = inGrid && column >= left && column <= right; break;
      case 3: take = inGrid && row >= top && row <= bottom; break;
      case 4: take = inGrid && column == currentColumn_; break;
      case 5: take = inGrid && row == currentRow_; break;
      default: break;
    }
    if (!take) continue;
    AppendHeader(text, HeaderCellText(header, /*spoken=*/true), /*append=*/true);
    if (inGrid) MarkVisited(visited, CellAt(row, column));
  }
  return text;
}

CDaxString CZelTableJumper::HeadersByScope(Visited& visited, bool rows) {
  CDaxString text = HeadersAttributeText(visited, rows ? 5 : 4);
  if (IsBlankHeader(text)) text = CDaxString();
  if (headerKind_ == 0) return text;
  SlotGuard guard(currentRow_, currentColumn_);
  const CDaxString wanted(rows ? u"row" : u"col");
  while (SpanStepBack(!rows)) {
    const long cell = CurrentCell();
    if (!IsRealCell(currentRow_, currentColumn_)) continue;
    CDaxString scope;
    if (!GetNodeAttributeString(CellNode(cell), CDaxString(u"scope"), scope) || !(scope == wanted)) continue;
    if (visited.Is(cell)) continue;
    AppendHeader(text, HeaderCellText(CellPosition(cell), /*spoken=*/true), /*append=*/false);
    MarkVisited(visited, cell);
  }
  return text;
}

CDaxString CZelTableJumper::RowHeadersByScope(Visited& visited) { return HeadersByScope(visited, /*rows=*/true); }
CDaxString CZelTableJumper::ColumnHeadersByScope(Visited& visited) { return HeadersByScope(visited, /*rows=*/false); }

CDaxString CZelTableJumper::HeadersByTH(Visited& visited, bool rows) {
  CDaxString text;
  SlotGuard guard(currentRow_, currentColumn_);
  bool seen = false;
  while (SpanStepBack(!rows)) {
    const long cell = CurrentCell();
    const bool th = IsRealCell(currentRow_, currentColumn_) && cells_[static_cast<size_t>(cell)].th;
    if (!th) {
      if (seen) break;
      continue;
    }
    seen = true;
    if (visited.Is(cell)) continue;
    MarkVisited(visited, cell);
    AppendHeader(text, HeaderCellText(CellPosition(cell), /*spoken=*/false), /*append=*/false);
    const CDaxString own = HeadersAttributeText(visited, 0);
    if (!IsBlankHeader(own)) {
      AppendHeader(text, own, /*append=*/false);
      break;
    }
  }
  return text;
}

CDaxString CZelTableJumper::RowHeadersByTH(Visited& visited) { return HeadersByTH(visited, /*rows=*/true); }
CDaxString CZelTableJumper::ColumnHeadersByTH(Visited& visited) { return HeadersByTH(visited, /*rows=*/false); }

CDaxString CZelTableJumper::GetCellHeaders(long part, long columnThreshold, long rowThreshold) {
  if (rowCount_ <= 0 || columnCount_ <= 0 || !IsRealCell(currentRow_, currentColumn_)) return CDaxString();
  Visited visited;
  SlotGuard guard(currentRow_, currentColumn_);
  const long cell = CurrentCell();
  long top, left, bottom, right;
  CellExtent(cell, top, left, bottom, right);
  CDaxString (CZelTableJumper::*rowFinder)(Visited&) = &CZelTableJumper::RowHeadersByScope;
  CDaxString (CZelTableJumper::*columnFinder)(Visited&) = &CZelTableJumper::ColumnHeadersByScope;
  if (headerKind_ == 2) {
    rowFinder = &CZelTableJumper::RowHeadersByTH;
    columnFinder = &CZelTableJumper::ColumnHeadersByTH;
    if (cells_[static_cast<size_t>(cell)].th) columnThreshold = rowThreshold = -1;
  }
  CDaxString text;
  if (part == 0 || part == 1) {
    text = HeadersAttributeText(visited, 1);
    if (IsBlankHeader(text)) text = CDaxString();
  }
  const long here = currentRow_, hereColumn = currentColumn_;
  if (rowThreshold != -1 && rowCount_ >= rowThreshold) {
    if (part == 0 || part == 2) {
      for (long r = top; r <= bottom; ++r) {
        currentRow_ = r;
        currentColumn_ = left;
        AppendHeader(text, (this->*rowFinder)(visited), /*append=*/true);
      }
    } else if (part == 4) {
      AppendHeader(text, (this->*rowFinder)(visited), /*append=*/true);
    }
  }
  currentRow_ = here;
  currentColumn_ = hereColumn;
  if (columnThreshold != -1 && columnCount_ >= columnThreshold) {
    if (part == 0 || part == 3) {
      for (long c = left; c <= right; ++c) {
        currentRow_ = top;
        currentColumn_ = c;
        AppendHeader(text, (this->*columnFinder)(visited), /*append=*/true);
      }
    } else if (part == 5) {
      AppendHeader(text, (this->*columnFinder)(visited), /*append=*/true);
    }
  }
  return text;
}

CDaxString CZelTableJumper::GetHeaderText(long direction, bool newCell, long columnThreshold, long rowThreshold) {
  const bool horizontal = DirectionAxis(direction) < 1;
  if (direction == DAXNAV_ATR_CURRENT) return GetCellHeaders(0, columnThreshold, rowThreshold);
  if (!newCell) return GetCellHeaders(horizontal ? 5 : 4, columnThreshold, rowThreshold);
  const CDaxString explicitText = GetCellHeaders(1, columnThreshold, rowThreshold);
  const CDaxString lineText = GetCellHeaders(horizontal ? 3 : 2, columnThreshold, rowThreshold);
  if (IsBlankHeader(lineText)) return explicitText;
  if (IsBlankHeader(explicitText)) return lineText;
  return explicitText + u" " + lineText;
}
