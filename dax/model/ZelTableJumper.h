// CZelTableJumper: the cursor of table reading. Built for the table that holds a position, it lays the table
// out as a grid of slots (rows by columns; a cell spanning several rows or columns covers every slot of its
// span; a row shorter than the longest one is filled up with filler slots that stand for the row's TR), keeps
// a current slot and moves over the grid by the seventeen table moves. After every move its own position
// stands on the element of the current slot: a cell's start, or the end of the TR for a filler slot.
//
// The grid is built once, from what the page tells of each cell (no object is made for a row or cell until reading
// needs it), and never follows later changes of the page. A table whose grid would need more than
// kMaxSlots slots (cells may span a thousand columns each) is refused with DAXERR_NAV_NoCurrentTable, as a
// position outside every table is.
//
// The header search (ZelTableJumperHeaders.cpp) finds the header cells that label the current cell from the
// table's own markup: "headers" lists of header-cell ids, "scope" attributes, or else runs of TH cells.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "com/ptr.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/elements.h"
#include "html/page.h"

class CZelTableJumper : public CZelTreeWalker {
 public:
  using Move = void (CZelTableJumper::*)();
  using Predicate = bool (CNodeSelector::*)() const;

  static constexpr long kMaxSlots = 1000000;

  // Builds the grid of the table that holds the position; throws CDomException 3 when no TABLE encloses it
  // or its grid would be too large, the file-and-line form when the DOM refuses a table, row or cell.
  explicit CZelTableJumper(const CNodeSelector& position);
  CZelTableJumper(const CZelTableJumper&) = delete;
  CZelTableJumper& operator=(const CZelTableJumper&) = delete;
  ~CZelTableJumper() override;

  // The move of a DAXNAVATRDIRECTION (1..17); null for any other value.
  static Move MoveFor(long direction);
  // -1 for the horizontal moves, 1 for the vertical ones, 0 for FIRST, CURRENT, PREVIOUS, NEXT and LAST.
  static long DirectionAxis(long direction);

  // Moves to a slot; the file-and-line form of CDomException when it lies outside the grid.
  void MoveTo(long row, long column);

  // ---- The seventeen moves ----
  void GoFirst();
  void GoCurrent();
  void GoLeft();
  void GoRight();
  void GoUp();
  void GoDown();
  void GoSpanLeft();
  void GoSpanRight();
  void GoSpanUp();
  void GoSpanDown();
  void GoEdgeLeft();
  void GoEdgeRight();
  void GoEdgeUp();
  void GoEdgeDown();
  void GoPrevious();
  void GoNext();
  void GoLast();

  // The reading steps through the cells' content: forward to the next renderable position where the predicate
  // holds (throws 8), back to the previous one (throws 9); position and slot are kept on failure. The walk
  // never leaves the grid's cells; the current slot then names the cell that holds the position.
  void NextInTable(Predicate predicate);
  void PrevInTable(Predicate predicate);

  // The table that holds a position (its nearest TABLE) as its object's identity; null outside every table.
  static zelora::com::ComPtr<IUnknown> TableOf(const CNodeSelector& position);
  // Whether a cell of the table is a TH or has a "scope" or "headers" attribute, asked of the page without a
  // grid (true when the page does not answer). Without one, no cell of the table has a header to speak.
  static bool HasHeaderMarkup(IUnknown* table);

  // The current cell's spans as the page gives them (1 for a filler slot).
  long GetCellRowSpan() const;
  long GetCellColSpan() const;
  // Roaming: remembers the current slot (an internal failure when one is remembered already) and goes back to
  // it (an internal failure when none is).
  void SavePosition(long& row, long& column);
  void RestorePosition();
  bool IsPositionSaved() const { return positionSaved_; }
  long SavedRow() const { return savedRow_; }
  long SavedColumn() const { return savedColumn_; }

  // The top-left slot of the grid cell that holds the position (its nearest TD or TH that is a cell of this
  // grid); false (-1, -1) when there is none.
  bool FindCellPosition(const CNodeSelector& position, long& row, long& column) const;
  // FindCellPosition, then MoveTo there; an internal failure when the position is in no cell of the grid.
  void MoveToCellOf(const CNodeSelector& position);
  // Puts the jumper's position at a position of the page, and the current slot on its cell when it is in one.
  void PlaceAt(const CNodeSelector& position);

  long RowCount() const { return rowCount_; }
  long ColumnCount() const { return columnCount_; }
  long CurrentRow() const { return currentRow_; }
  long CurrentColumn() const { return currentColumn_; }
  long HeaderKind() const { return headerKind_; }
  // Whether a slot is covered by a table cell (false for a filler slot), and its 1-based place inside it.
  bool IsRealCell(long row, long column) const { return cells_[static_cast<size_t>(CellAt(row, column))].top >= 0; }
  long RowOffset(long row, long column) const;
  long ColumnOffset(long row, long column) const;

  // ---- Header search ----
  // The headers to speak after a move: newCell is set when the move reached another cell than the one it
  // started on, or was not a single step, or ended on a filler slot. A threshold of -1 switches that kind of
  // header off; otherwise it is read only when the table has at least that many rows (columns).
  CDaxString GetHeaderText(long direction, bool newCell, long columnThreshold, long rowThreshold);
  // Part 0 everything, 1 the explicit headers only, 2 (3) the row (column) headers of every row (column) the
  // cell spans, 4 (5) the row (column) header of the current row (column).
  CDaxString GetCellHeaders(long part, long columnThreshold, long rowThreshold);
  // The text by which a header cell is named: its abbr, else its spoken text, else its texts and images.
  CDaxString HeaderCellText(const CNodeSelector& cell, bool spoken);
  // Joins a piece to a text with one blank, after it (append) or before it; a blank piece is dropped.
  static void AppendHeader(CDaxString& text, const CDaxString& piece, bool append);
  // An id of a "headers" list as it is compared: every character below '0' removed.
  static CDaxString HeaderId(std::u16string_view id);

 private:
  // A grid of a long table holds one of these for every row and cell, so it is kept small. A row's own entry
  // (the TR that stands in its filler slots) has no top-left slot: top and left are -1. A slot's place inside
  // its cell follows from the cell's top-left slot, so the grid keeps no more than the cell of each slot.
  struct Cell {
    mutable zelora::com::ComPtr<IHTMLDOMNode> node;  // once it is needed
    int32_t top = -1;
    int32_t left : 31;
    uint32_t th : 1;
    Cell() : left(-1), th(0) {}
  };
  class Visited;

  // The cell index of a slot; the grid is rows by columns in one array once built.
  long CellAt(long row, long column) const {
    return grid_[static_cast<size_t>(row) * static_cast<size_t>(columnCount_) + static_cast<size_t>(column)];
  }
  long CurrentCell() const { return CellAt(currentRow_, currentColumn_); }
  long CellSpan(HRESULT (STDMETHODCALLTYPE IHTMLTableCell::*get)(LONG*)) const;
  // Lays the table out from what the page tells of its cells, without an object for each of them.
  void BuildGrid(IHTMLDOMNode* table);
  void PlaceCell(const zelora::html::TableCellFacts& cell, std::vector<bool>& pending);
  void Lengthen(long row, long length);
  // Sorts the rows by their numbers for FindCellOf, once every row is in.
  void IndexRows();
  // The entry of the TD or TH node among the grid's cells (found by its row and its place in the row), -1
  // when it is no cell of this grid.
  long FindCellOf(IHTMLDOMNode* node) const;
  // The node of a cell entry, taken from its row when first asked for (a row's own from the page).
  IHTMLDOMNode* CellNode(long cell) const;
  IHTMLDOMNode* RowNode(long row) const;
  // A single step that fails with its edge code before moving; the selector is not placed.
  void StepSlot(long dRow, long dColumn);
  void SpanMove(long dRow, long dColumn);
  // The reading order of the grid cells: the order index of each cell (-1 for fillers).
  void BuildReadingOrder();
  bool AtCellStart(long cell) const;
  bool AtCellEnd(long cell) const;
  void PlaceAtCellStart(long order);
  void PlaceAtCellEnd(long order);
  long StartingOrder();
  bool StepForward(long& order);
  bool StepBackward(long& order);
  void SetSlotOfOrder(long order);
  // The walks of the reading steps; the entry points put the jumper back when they throw.
  void NextInTableFrom(Predicate predicate);
  void PrevInTableFrom(Predicate predicate);

  // Header finders (ZelTableJumperHeaders.cpp).
  CDaxString RowHeadersByScope(Visited& visited);
  CDaxString ColumnHeadersByScope(Visited& visited);
  CDaxString HeadersByScope(Visited& visited, bool rows);
  CDaxString RowHeadersByTH(Visited& visited);
  CDaxString ColumnHeadersByTH(Visited& visited);
  CDaxString HeadersByTH(Visited& visited, bool rows);
  CDaxString HeadersAttributeText(Visited& visited, int filter);
  void MarkVisited(Visited& visited, long cell) const;
  // One span step left (rows false) or up (rows true) on the grid alone; false at the edge.
  bool SpanStepBack(bool up);
  CNodeSelector CellPosition(long cell) const;
  // The rows and columns a grid cell covers (its top-left slot and its extent on the grid).
  void CellExtent(long cell, long& top, long& left, long& bottom, long& right) const;

  std::vector<int32_t> grid_;
  // The rows while the grid is built, each as long as its cells reach; made into grid_ at full width.
  std::vector<std::vector<int32_t>> rows_;
  std::vector<std::vector<int32_t>> spareRows_;  // the room of rows done while the grid is built
  // Cells grow in blocks rather than by doubling one array, so a long table's grid never holds twice its cells.
  std::deque<Cell> cells_;
  std::vector<int32_t> rowStart_;  // by row: the index of its own entry in cells_, its cells' entries after it
  zelora::com::ComPtr<IHTMLDOMNode> table_;
  std::vector<uint32_t> rowNumber_;  // by row: its node's number in the page
  std::vector<uint64_t> rowByNumber_;  // number << 32 | row, sorted once the grid is built
  std::vector<int32_t> readingOrder_;  // cell indices, row by row, left to right
  std::vector<int32_t> orderOfCell_;   // per cell: its index in readingOrder_, -1 for fillers
  long rowCount_ = -1;
  long columnCount_ = -1;
  long savedRow_ = -1;
  long savedColumn_ = -1;
  long currentRow_ = 0;
  long currentColumn_ = 0;
  bool positionSaved_ = false;
  long headerKind_ = 0;
};
