// The table jumper's grid, its moves and its reading steps. The header search is in ZelTableJumperHeaders.cpp.
#include "dax/model/ZelTableJumper.h"

#include <algorithm>
#include <exception>

#include "com/object.h"
#include "dax/model/DomException.h"
#include "dax/model/ElementAttributes.h"
#include "html/elements.h"
#include "html/page.h"

using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

ComPtr<IUnknown> IdentityOf(IUnknown* object) {
  ComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IID_IUnknown, identity.OutVoid());
  return identity;
}

// The item of a collection as the interface asked for; throws when it is missing.
template <class I>
ComPtr<I> ItemOf(IHTMLElementCollection* items, LONG index) {
  ComPtr<IDispatch> item;
  ComPtr<I> result;
  if (FAILED(items->item(ComVariant(index), ComVariant(), item.Out())) || !item ||
      FAILED(item->QueryInterface(result.Out())) || !result)
    DAX_THROW_HERE();
  return result;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------------------

CZelTableJumper::CZelTableJumper(const CNodeSelector& position) : CZelTreeWalker(position) {
  const bool insideRow = position.IsInsideTR();
  ComPtr<IHTMLDOMNode> startingCell;
  CZelTreeWalker up(position);
  for (;;) {
    const long tag = up.GetTagEnum();
    if (tag == DAX_TABLE) break;
    if ((tag == DAX_TD || tag == DAX_TH) && !startingCell) startingCell = up.GetNode();
    if (!up.MoveParent(/*atEnd=*/false)) throw CDomException(DAXERR_NAV_NoCurrentTable);
  }
  SetNode(up.GetNode());
  atEnd_ = false;
  offset_ = -1;
  ancestors_ = up.GetAncestors();
  BuildGrid(up.GetNode());
  // The slot of the cell the position is in.
  const long starting = startingCell ? FindCellOf(startingCell.Get()) : -1;
  if (starting >= 0 && cells_[static_cast<size_t>(starting)].top >= 0) {
    currentRow_ = cells_[static_cast<size_t>(starting)].top;
    currentColumn_ = cells_[static_cast<size_t>(starting)].left;
  }
  BuildReadingOrder();
  if (!insideRow) MoveTo(0, 0);
}

CZelTableJumper::~CZelTableJumper() = default;

ComPtr<IUnknown> CZelTableJumper::TableOf(const CNodeSelector& position) {
  CZelTreeWalker up(position);
  while (up.GetTagEnum() != DAX_TABLE)
    if (!up.MoveParent(/*atEnd=*/false)) return nullptr;
  return IdentityOf(up.GetNode());
}

bool CZelTableJumper::HasHeaderMarkup(IUnknown* table) {
  bool found = false;
  const HRESULT hr = zelora::html::ForEachTableCell(table, [&](const zelora::html::TableCellFacts& cell) {
    found = cell.th || cell.labelled;
    return !found;
  });
  return found || FAILED(hr);
}

void CZelTableJumper::BuildGrid(IHTMLDOMNode* tableNode) {
  if (FAILED(zelora::html::TableRowNumbers(tableNode, &rowNumber_))) DAX_THROW_HERE();
  table_ = tableNode;
  rowCount_ = static_cast<long>(rowNumber_.size());
  columnCount_ = 0;
  rows_.assign(static_cast<size_t>(rowCount_), {});
  rowStart_.assign(static_cast<size_t>(rowCount_), -1);
  std::vector<bool> pending(static_cast<size_t>(rowCount_), false);
  // Each row's own entry, followed by those of its cells. A row is known by its node's number (which finds the
  // cells of positions); its node, which stands in its filler slots, is taken like a cell's when reading needs it.
  long nextRow = 0;
  auto addRowsTo = [&](long last) {
    for (; nextRow <= last; ++nextRow) {
      rowStart_[static_cast<size_t>(nextRow)] = static_cast<int32_t>(cells_.size());
      cells_.emplace_back();
    }
  };
  // A cell spans only down: the rows above the row of the cell at hand are done. Their slots move into one
  // array, one row after the other, and their room serves the rows below.
  std::vector<int32_t> done;
  std::vector<size_t> doneEnd(static_cast<size_t>(rowCount_), 0);
  long finished = 0;
  auto finishRowsBefore = [&](long row) {
    for (; finished < row; ++finished) {
      std::vector<int32_t>& slots = rows_[static_cast<size_t>(finished)];
      done.insert(done.end(), slots.begin(), slots.end());
      doneEnd[static_cast<size_t>(finished)] = done.size();
      if (slots.capacity() == 0) continue;
      slots.clear();
      spareRows_.emplace_back().swap(slots);
    }
  };
  std::exception_ptr failure;
  const HRESULT hr = zelora::html::ForEachTableCell(tableNode, [&](const zelora::html::TableCellFacts& cell) {
    try {
      if (cell.row >= rowCount_) return false;
      addRowsTo(cell.row);
      finishRowsBefore(cell.row);
      PlaceCell(cell, pending);
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  });
  if (failure) std::rethrow_exception(failure);
  if (FAILED(hr)) DAX_THROW_HERE();
  addRowsTo(rowCount_ - 1);
  finishRowsBefore(rowCount_);
  std::vector<std::vector<int32_t>>().swap(rows_);
  std::vector<std::vector<int32_t>>().swap(spareRows_);
  columnCount_ = 0;
  for (long r = 0; r < rowCount_; ++r) {
    const size_t begin = r > 0 ? doneEnd[static_cast<size_t>(r) - 1] : 0;
    columnCount_ = std::max(columnCount_, static_cast<long>(doneEnd[static_cast<size_t>(r)] - begin));
  }
  // Every row gets the full width, in one array; the slots no cell covers stand for the row itself.
  grid_.assign(static_cast<size_t>(rowCount_) * static_cast<size_t>(columnCount_), -1);
  for (long r = 0; r < rowCount_; ++r) {
    const size_t begin = r > 0 ? doneEnd[static_cast<size_t>(r) - 1] : 0;
    const long length = static_cast<long>(doneEnd[static_cast<size_t>(r)] - begin);
    int32_t* slots = grid_.data() + static_cast<size_t>(r) * static_cast<size_t>(columnCount_);
    for (long c = 0; c < columnCount_; ++c) {
      const int32_t cell = c < length ? done[begin + static_cast<size_t>(c)] : -1;
      slots[c] = cell >= 0 ? cell : rowStart_[static_cast<size_t>(r)];
    }
  }
  IndexRows();
}

void CZelTableJumper::IndexRows() {
  rowByNumber_.clear();
  rowByNumber_.reserve(static_cast<size_t>(rowCount_));
  for (long r = 0; r < rowCount_; ++r)
    rowByNumber_.push_back(uint64_t{rowNumber_[static_cast<size_t>(r)]} << 32 | static_cast<uint32_t>(r));
  std::sort(rowByNumber_.begin(), rowByNumber_.end());
}

long CZelTableJumper::FindCellOf(IHTMLDOMNode* node) const {
  ComPtr<IHTMLDOMNode> parent;
  uint32_t number = 0;
  if (!node || FAILED(node->get_parentNode(parent.Out())) || !parent ||
      !zelora::html::PageNodeNumber(parent.Get(), table_.Get(), &number))
    return -1;
  const auto found = std::lower_bound(rowByNumber_.begin(), rowByNumber_.end(), uint64_t{number} << 32);
  if (found == rowByNumber_.end() || (*found >> 32) != number) return -1;
  const long row = static_cast<long>(*found & 0xFFFFFFFFu);
  ComPtr<IHTMLTableCell> tableCell;
  LONG index = -1;
  if (FAILED(node->QueryInterface(tableCell.Out())) || !tableCell || FAILED(tableCell->get_cellIndex(&index)) ||
      index < 0)
    return -1;
  const size_t entry = static_cast<size_t>(rowStart_[static_cast<size_t>(row)]) + 1 + static_cast<size_t>(index);
  const size_t end = row + 1 < rowCount_ ? static_cast<size_t>(rowStart_[static_cast<size_t>(row) + 1]) : cells_.size();
  if (entry >= end) return -1;
  const Cell& cell = cells_[entry];
  if (!cell.node)
    cell.node = node;
  else if (IdentityOf(cell.node).Get() != IdentityOf(node).Get())
    return -1;
  return static_cast<long>(entry);
}

IHTMLDOMNode* CZelTableJumper::RowNode(long row) const {
  const Cell& entry = cells_[static_cast<size_t>(rowStart_[static_cast<size_t>(row)])];
  if (!entry.node &&
      (FAILED(zelora::html::PageNodeOfNumber(table_.Get(), rowNumber_[static_cast<size_t>(row)], entry.node.Out())) ||
       !entry.node))
    DAX_THROW_HERE();
  return entry.node.Get();
}

IHTMLDOMNode* CZelTableJumper::CellNode(long index) const {
  const Cell& cell = cells_[static_cast<size_t>(index)];
  if (!cell.node) {
    if (cell.top < 0) {
      // A row's own entry: the last row that starts at or before it.
      const auto after = std::upper_bound(rowStart_.begin(), rowStart_.end(), static_cast<int32_t>(index));
      return RowNode(static_cast<long>(after - rowStart_.begin()) - 1);
    }
    // A cell's entry follows its row's (the row of its top-left slot) in the order of the row's cells.
    const long start = rowStart_[static_cast<size_t>(cell.top)];
    ComPtr<IHTMLTableRow> row;
    ComPtr<IHTMLElementCollection> items;
    if (FAILED(RowNode(cell.top)->QueryInterface(row.Out())) || !row || FAILED(row->get_cells(items.Out())) || !items)
      DAX_THROW_HERE();
    cell.node = ItemOf<IHTMLDOMNode>(items, static_cast<LONG>(index - start - 1));
  }
  return cell.node.Get();
}

long CZelTableJumper::RowOffset(long row, long column) const {
  const Cell& cell = cells_[static_cast<size_t>(CellAt(row, column))];
  return cell.top >= 0 ? row - cell.top + 1 : 1;
}

long CZelTableJumper::ColumnOffset(long row, long column) const {
  const Cell& cell = cells_[static_cast<size_t>(CellAt(row, column))];
  return cell.top >= 0 ? column - cell.left + 1 : 1;
}

void CZelTableJumper::Lengthen(long row, long length) {
  std::vector<int32_t>& slots = rows_[static_cast<size_t>(row)];
  if (static_cast<long>(slots.size()) >= length) return;
  // The grid is rows by the longest row: refuse a table whose grid would outgrow the bound.
  if (length > kMaxSlots / std::max(rowCount_, 1L)) throw CDomException(DAXERR_NAV_NoCurrentTable);
  // Rows are mostly as long as the longest so far: room for that at once rather than growing cell by cell.
  columnCount_ = std::max(columnCount_, length);
  if (slots.empty() && slots.capacity() == 0 && !spareRows_.empty()) {
    slots.swap(spareRows_.back());
    spareRows_.pop_back();
  }
  if (slots.capacity() < static_cast<size_t>(length)) slots.reserve(static_cast<size_t>(columnCount_));
  while (static_cast<long>(slots.size()) < length) slots.push_back(-1);  // mostly one slot: no call to grow
}

void CZelTableJumper::PlaceCell(const zelora::html::TableCellFacts& facts, std::vector<bool>& pending) {
  const long r = facts.row;
  if (headerKind_ < 3 && facts.labelled) headerKind_ = 3;
  if (headerKind_ < 2 && facts.th) headerKind_ = 2;
  const long colSpan = std::max<long>(facts.colSpan, 1);
  const long rowSpan = std::max<long>(facts.rowSpan, 1);

  std::vector<int32_t>& slots = rows_[static_cast<size_t>(r)];
  const long length = static_cast<long>(slots.size());
  long start = length;
  long count = colSpan;
  if (pending[static_cast<size_t>(r)]) {
    long firstEmpty = -1;
    for (long c = 0; c < length && firstEmpty < 0; ++c)
      if (slots[static_cast<size_t>(c)] < 0) firstEmpty = c;
    if (firstEmpty < 0) {
      pending[static_cast<size_t>(r)] = false;
    } else {
      start = firstEmpty;
      count = 0;
      for (long c = start; count < colSpan; ++c, ++count)
        if (c < length && slots[static_cast<size_t>(c)] >= 0) break;
      if (start + count >= length) pending[static_cast<size_t>(r)] = false;
    }
  }
  const long last = start + count - 1;
  const long lastRow = std::min<long>(r + rowSpan - 1, rowCount_ - 1);
  const long index = static_cast<long>(cells_.size());
  Cell placed;
  placed.top = static_cast<int32_t>(r);
  placed.left = static_cast<int32_t>(start);
  placed.th = facts.th ? 1 : 0;
  cells_.push_back(std::move(placed));
  for (long row = r; row <= lastRow; ++row) {
    std::vector<int32_t>& cells = rows_[static_cast<size_t>(row)];
    if (static_cast<long>(cells.size()) < last + 1) {
      Lengthen(row, last + 1);
      if (row != r) pending[static_cast<size_t>(row)] = true;
    }
    std::fill(cells.begin() + start, cells.begin() + last + 1, static_cast<int32_t>(index));
  }
}

// ---- Moves --------------------------------------------------------------------------------------------------

CZelTableJumper::Move CZelTableJumper::MoveFor(long direction) {
  using J = CZelTableJumper;
  static const Move kMoves[] = {&J::GoFirst,     &J::GoCurrent,   &J::GoLeft,      &J::GoRight,    &J::GoUp,
                                &J::GoDown,      &J::GoSpanLeft,  &J::GoSpanRight, &J::GoSpanUp,   &J::GoSpanDown,
                                &J::GoEdgeLeft,  &J::GoEdgeRight, &J::GoEdgeUp,    &J::GoEdgeDown, &J::GoPrevious,
                                &J::GoNext,      &J::GoLast};
  if (direction < DAXNAV_ATR_FIRST || direction > DAXNAV_ATR_LAST) return nullptr;
  return kMoves[direction - 1];
}

long CZelTableJumper::DirectionAxis(long direction) {
  switch (direction) {
    case DAXNAV_ATR_LEFT: case DAXNAV_ATR_RIGHT: case DAXNAV_ATR_SPANLEFT: case DAXNAV_ATR_SPANRIGHT:
    case DAXNAV_ATR_EDGELEFT: case DAXNAV_ATR_EDGERIGHT:
      return -1;
    case DAXNAV_ATR_UP: case DAXNAV_ATR_DOWN: case DAXNAV_ATR_SPANUP: case DAXNAV_ATR_SPANDOWN:
    case DAXNAV_ATR_EDGEUP: case DAXNAV_ATR_EDGEDOWN:
      return 1;
    default:
      return 0;
  }
}

void CZelTableJumper::MoveTo(long row, long column) {
  if (row < 0 || row >= rowCount_ || column < 0 || column >= columnCount_) DAX_THROW_HERE();
  const Cell& cell = cells_[static_cast<size_t>(CellAt(row, column))];
  SetNode(CellNode(CellAt(row, column)));
  BuildAncestorStack();
  atEnd_ = cell.top < 0;
  offset_ = -1;
  currentRow_ = row;
  currentColumn_ = column;
}

void CZelTableJumper::StepSlot(long dRow, long dColumn) {
  if (dColumn < 0 && currentColumn_ == 0) throw CDomException(DAXERR_ATR_EdgeLeft);
  if (dColumn > 0 && currentColumn_ >= columnCount_ - 1) throw CDomException(DAXERR_ATR_EdgeRight);
  if (dRow < 0 && currentRow_ == 0) throw CDomException(DAXERR_ATR_EdgeTop);
  if (dRow > 0 && currentRow_ >= rowCount_ - 1) throw CDomException(DAXERR_ATR_EdgeBottom);
  currentRow_ += dRow;
  currentColumn_ += dColumn;
}

void CZelTableJumper::SpanMove(long dRow, long dColumn) {
  const long start = CurrentCell();
  try {
    do {
      StepSlot(dRow, dColumn);
    } while (CurrentCell() == start);
  } catch (const CDomException&) {
    MoveTo(currentRow_, currentColumn_);
    throw;
  }
  MoveTo(currentRow_, currentColumn_);
}

void CZelTableJumper::GoFirst() { MoveTo(0, 0); }
void CZelTableJumper::GoCurrent() { MoveTo(currentRow_, currentColumn_); }
void CZelTableJumper::GoLeft() {
  StepSlot(0, -1);
  MoveTo(currentRow_, currentColumn_);
}
void CZelTableJumper::GoRight() {
  StepSlot(0, 1);
  MoveTo(currentRow_, currentColumn_);
}
void CZelTableJumper::GoUp() {
  StepSlot(-1, 0);
  MoveTo(currentRow_, currentColumn_);
}
void CZelTableJumper::GoDown() {
  StepSlot(1, 0);
  MoveTo(currentRow_, currentColumn_);
}
void CZelTableJumper::GoSpanLeft() { SpanMove(0, -1); }
void CZelTableJumper::GoSpanRight() { SpanMove(0, 1); }
void CZelTableJumper::GoSpanUp() { SpanMove(-1, 0); }
void CZelTableJumper::GoSpanDown() { SpanMove(1, 0); }
void CZelTableJumper::GoEdgeLeft() { MoveTo(currentRow_, 0); }
void CZelTableJumper::GoEdgeRight() { MoveTo(currentRow_, columnCount_ - 1); }
void CZelTableJumper::GoEdgeUp() { MoveTo(0, currentColumn_); }
void CZelTableJumper::GoEdgeDown() { MoveTo(rowCount_ - 1, currentColumn_); }
void CZelTableJumper::GoPrevious() { PrevInTable(&CNodeSelector::IsInsideTR); }
void CZelTableJumper::GoNext() { NextInTable(&CNodeSelector::IsInsideTR); }
void CZelTableJumper::GoLast() { MoveTo(rowCount_ - 1, columnCount_ - 1); }

// ---- Spans, roaming, cells of positions --------------------------------------------------------------------

long CZelTableJumper::CellSpan(HRESULT (STDMETHODCALLTYPE IHTMLTableCell::*get)(LONG*)) const {
  if (!IsRealCell(currentRow_, currentColumn_)) return 1;
  ComPtr<IHTMLTableCell> cell;
  LONG span = 1;
  if (FAILED(CellNode(CurrentCell())->QueryInterface(cell.Out())) || !cell ||
      FAILED(((*cell).*get)(&span)))
    DAX_THROW_HERE();
  return span;
}

long CZelTableJumper::GetCellRowSpan() const { return CellSpan(&IHTMLTableCell::get_rowSpan); }
long CZelTableJumper::GetCellColSpan() const { return CellSpan(&IHTMLTableCell::get_colSpan); }

void CZelTableJumper::SavePosition(long& row, long& column) {
  if (positionSaved_) DAX_THROW_HERE();
  savedRow_ = row = currentRow_;
  savedColumn_ = column = currentColumn_;
  positionSaved_ = true;
}

void CZelTableJumper::RestorePosition() {
  if (!positionSaved_) DAX_THROW_HERE();
  MoveTo(savedRow_, savedColumn_);
  positionSaved_ = false;
  savedRow_ = savedColumn_ = -1;
}

bool CZelTableJumper::FindCellPosition(const CNodeSelector& position, long& row, long& column) const {
  row = column = -1;
  CZelTreeWalker up(position);
  for (;;) {
    const long tag = up.GetTagEnum();
    if (tag == DAX_TD || tag == DAX_TH) {
      const long cell = FindCellOf(up.GetNode());
      if (cell >= 0 && cells_[static_cast<size_t>(cell)].top >= 0) {
        row = cells_[static_cast<size_t>(cell)].top;
        column = cells_[static_cast<size_t>(cell)].left;
        return true;
      }
    }
    if (!up.MoveParent(/*atEnd=*/false)) return false;
  }
}

void CZelTableJumper::MoveToCellOf(const CNodeSelector& position) {
  long row = -1, column = -1;
  if (!FindCellPosition(position, row, column)) DAX_THROW_HERE();
  MoveTo(row, column);
}

void CZelTableJumper::PlaceAt(const CNodeSelector& position) {
  long row = -1, column = -1;
  const bool inCell = FindCellPosition(position, row, column);
  CNodeSelector::operator=(position);
  if (inCell) {
    currentRow_ = row;
    currentColumn_ = column;
  }
}

// ---- Reading steps ------------------------------------------------------------------------------------------
//
// The walk goes through one grid cell at a time, in reading order (row by row, left to right, each cell at its
// top-left slot): inside a cell it takes the walker's steps; from a cell's end it goes on at the next cell's
// start, and back from a cell's start to the previous cell's end. Whatever lies between cells is passed.

void CZelTableJumper::BuildReadingOrder() {
  orderOfCell_.assign(cells_.size(), -1);
  readingOrder_.clear();
  readingOrder_.reserve(cells_.size());
  for (long r = 0; r < rowCount_; ++r)
    for (long c = 0; c < columnCount_; ++c) {
      const long index = CellAt(r, c);
      const Cell& cell = cells_[static_cast<size_t>(index)];
      if (cell.top != r || cell.left != c) continue;  // a filler slot, or not the cell's top-left slot
      if (orderOfCell_[static_cast<size_t>(index)] >= 0) continue;
      orderOfCell_[static_cast<size_t>(index)] = static_cast<int32_t>(readingOrder_.size());
      readingOrder_.push_back(static_cast<int32_t>(index));
    }
}

bool CZelTableJumper::AtCellStart(long cell) const {
  return !atEnd_ && node_ && IdentityOf(node_).Get() == IdentityOf(CellNode(cell)).Get();
}

bool CZelTableJumper::AtCellEnd(long cell) const {
  if (!node_ || IdentityOf(node_).Get() != IdentityOf(CellNode(cell)).Get()) return false;
  return atEnd_ || !HasChildren();
}

void CZelTableJumper::SetSlotOfOrder(long order) {
  const Cell& cell = cells_[static_cast<size_t>(readingOrder_[static_cast<size_t>(order)])];
  currentRow_ = cell.top;
  currentColumn_ = cell.left;
}

void CZelTableJumper::PlaceAtCellStart(long order) {
  SetSlotOfOrder(order);
  MoveTo(currentRow_, currentColumn_);
}

void CZelTableJumper::PlaceAtCellEnd(long order) {
  PlaceAtCellStart(order);
  if (HasChildren()) atEnd_ = true;
}

// The reading-order index of the cell that holds the position; when the position is in no grid cell, the walk
// starts at the current slot's cell (at its start), or for a filler slot at the cell that follows it (-1 - that
// index, so that the caller knows the position was placed rather than found).
long CZelTableJumper::StartingOrder() {
  long row = -1, column = -1;
  if (FindCellPosition(*this, row, column)) {
    const long order = orderOfCell_[static_cast<size_t>(CellAt(row, column))];
    if (order >= 0) return order;
  }
  if (rowCount_ <= 0 || columnCount_ <= 0) DAX_THROW_HERE();
  if (IsRealCell(currentRow_, currentColumn_)) {
    const long order = orderOfCell_[static_cast<size_t>(CurrentCell())];
    PlaceAtCellStart(order);
    return order;
  }
  // A filler slot: the first cell whose top-left slot comes after it.
  const long here = currentRow_ * columnCount_ + currentColumn_;
  for (size_t i = 0; i < readingOrder_.size(); ++i) {
    const Cell& cell = cells_[static_cast<size_t>(readingOrder_[i])];
    if (cell.top * columnCount_ + cell.left > here) return -1 - static_cast<long>(i);
  }
  return -1 - static_cast<long>(readingOrder_.size());
}

bool CZelTableJumper::StepForward(long& order) {
  if (AtCellEnd(readingOrder_[static_cast<size_t>(order)])) {
    if (order + 1 >= static_cast<long>(readingOrder_.size())) return false;
    PlaceAtCellStart(++order);
    return true;
  }
  return MoveNext();
}

bool CZelTableJumper::StepBackward(long& order) {
  if (AtCellStart(readingOrder_[static_cast<size_t>(order)])) {
    if (order == 0) return false;
    PlaceAtCellEnd(--order);
    return true;
  }
  return MovePrev();
}

void CZelTableJumper::NextInTable(Predicate predicate) {
  const CNodeSelector saved(*this);
  const long savedRow = currentRow_, savedColumn = currentColumn_;
  try {
    NextInTableFrom(predicate);
  } catch (...) {
    // Whatever failed on the way, the jumper stays where it was.
    CNodeSelector::operator=(saved);
    currentRow_ = savedRow;
    currentColumn_ = savedColumn;
    throw;
  }
}

void CZelTableJumper::NextInTableFrom(Predicate predicate) {
  auto fail = []() { throw CDomException(DAXERR_NAV_NoNext); };
  long order = StartingOrder();
  bool walk = true;
  if (order < 0) {
    order = -1 - order;
    if (order >= static_cast<long>(readingOrder_.size())) fail();
    PlaceAtCellStart(order);
  } else if ((this->*predicate)()) {
    walk = StepForward(order);
  }
  while (walk) {
    if (!atEnd_ && (this->*predicate)()) {
      if (IsRenderable(1)) {
        SetSlotOfOrder(order);
        return;
      }
      // Inside that element, the first renderable position before its end.
      if (HasChildren()) {
        const ComPtr<IUnknown> identity = IdentityOf(node_);
        while (StepForward(order)) {
          if (IsRenderable(1)) {
            SetSlotOfOrder(order);
            return;
          }
          if (atEnd_ && IdentityOf(node_).Get() == identity.Get()) break;
        }
      }
    }
    walk = StepForward(order);
  }
  fail();
}

void CZelTableJumper::PrevInTable(Predicate predicate) {
  const CNodeSelector saved(*this);
  const long savedRow = currentRow_, savedColumn = currentColumn_;
  try {
    PrevInTableFrom(predicate);
  } catch (...) {
    CNodeSelector::operator=(saved);
    currentRow_ = savedRow;
    currentColumn_ = savedColumn;
    throw;
  }
}

void CZelTableJumper::PrevInTableFrom(Predicate predicate) {
  long order = StartingOrder();
  bool walk = true;
  if (order < 0) {
    order = -1 - order - 1;  // the cell before the filler slot
    if (order < 0)
      walk = false;
    else
      PlaceAtCellEnd(order);
  }
  // The nesting-aware backward search, stepping within the table's cells: the start of the unit that holds
  // the position is passed without stopping (from inside a link, the link's own start is not the previous
  // one); renderable content is credited to the most deeply nested unit level reached so far; the search stops
  // at the start of the nearest earlier unit whose own level holds renderable content.
  long n = 0, foundLevel = 0;
  bool found = false, entered = false, done = false;
  while (walk) {
    if ((entered || n != 0) && (!found || foundLevel < n) && IsRenderable(1)) {
      found = true;
      foundLevel = n;
    }
    if (!atEnd_ && (this->*predicate)()) {
      if (n == foundLevel && found) done = entered || n != 0;
      if (n == 0) entered = true;
      --n;
      if (done) break;
    }
    walk = StepBackward(order);
    if (!walk) break;
    if (atEnd_) {
      CNodeSelector start(*this);
      start.SetAtEnd(/*atEnd=*/false);
      if ((start.*predicate)()) ++n;
    } else if (!HasChildren() && (this->*predicate)()) {
      ++n;
    }
  }
  if (!done) throw CDomException(DAXERR_NAV_NoPrev);
  // From the unit's start, its first renderable position.
  while (!IsRenderable(1))
    if (!StepForward(order)) throw CDomException(DAXERR_NAV_NoPrev);
  SetSlotOfOrder(order);
}
