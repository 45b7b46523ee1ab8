// The caption finder of the form controls (static operations of CNodeINPUT).
#include <vector>

#include "dax/document/ZelDom.h"
#include "dax/model/DaxCollection.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeINPUT.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/ZelTreeWalker.h"
#include "msaa/accessible.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;

namespace {

bool IsTextLike(long tag) { return tag == DAX_TEXT || tag == DAX_IMG; }
bool IsControl(long tag) { return tag == DAX_BUTTON || tag == DAX_INPUT || tag == DAX_SELECT || tag == DAX_TEXTAREA; }

void AppendJoined(CDaxString& result, const CDaxString& piece) {
  if (result.HasText()) result += CDaxString(u"; ");
  result += piece;
}

enum class Stop { kBlock, kRow };

bool Step(CZelTreeWalker& p, bool forward) { return forward ? p.MoveNext() : p.MovePrev(); }

bool Stops(CZelTreeWalker& p, Stop stop) {
  return stop == Stop::kBlock ? p.IsBlockBoundary() : p.GetTagEnum() == DAX_TR;
}

// One step, then on while the position says nothing (flag 0), stopping also at a block boundary or a TR.
void Skip(CZelTreeWalker& p, bool forward, Stop stop) {
  if (!Step(p, forward)) return;
  while (!p.IsRenderable(0) && !Stops(p, stop))
    if (!Step(p, forward)) return;
}

// On until a block boundary or something spoken that is not text.
void WalkOn(CZelTreeWalker& p, bool forward) {
  do {
    if (!Step(p, forward)) return;
  } while (!p.IsBlockBoundary() && !(p.IsRenderable(1) && !IsTextLike(p.GetTagEnum())));
}

// A guess taken from the text next to the control: after (forward) or before it.
CDaxString TextNextTo(CZelTreeWalker& p, bool forward) {
  if (p.IsRenderable(1) && IsTextLike(p.GetTagEnum()))
    return forward ? CNodeINPUT::TextAfter(p) : CNodeINPUT::TextBefore(p);
  return CDaxString();
}

// The cell above the control's cell in its nearest table, over spans. False when there is none (the first
// row, a control outside a cell, or a table too large to lay out).
bool CellAbove(const CNodeSelector& control, CNodeSelector& above) {
  CZelTreeWalker cell(control);
  while (cell.GetTagEnum() != DAX_TD && cell.GetTagEnum() != DAX_TH)
    if (!cell.MoveParent(/*atEnd=*/false)) return false;
  CZelTreeWalker table(cell);
  while (table.GetTagEnum() != DAX_TABLE)
    if (!table.MoveParent(/*atEnd=*/false)) return false;
  ComPtr<IHTMLTable> tableElement;
  ComPtr<IHTMLElementCollection> rows;
  LONG rowCount = 0;
  if (FAILED(table.GetNode()->QueryInterface(tableElement.Out())) || !tableElement ||
      FAILED(tableElement->get_rows(rows.Out())) || !rows || FAILED(rows->get_length(&rowCount)))
    DAX_THROW_HERE();
  // The grid of cells, row by row; a slot holds the index of its cell in `cells`, -1 when empty.
  constexpr size_t kSlotLimit = 1000000;
  std::vector<ComPtr<IHTMLDOMNode>> cells;
  std::vector<std::vector<long>> grid(static_cast<size_t>(rowCount));
  size_t slots = 0;
  long ownRow = -1, ownColumn = -1;
  for (LONG r = 0; r < rowCount; ++r) {
    ComPtr<IDispatch> item;
    ComPtr<IHTMLTableRow> row;
    ComPtr<IHTMLElementCollection> rowCells;
    LONG cellCount = 0;
    if (FAILED(rows->item(ComVariant(static_cast<LONG>(r)), ComVariant(), item.Out())) || !item ||
        FAILED(item->QueryInterface(row.Out())) || !row || FAILED(row->get_cells(rowCells.Out())) || !rowCells ||
        FAILED(rowCells->get_length(&cellCount)))
      DAX_THROW_HERE();
    size_t column = 0;
    for (LONG c = 0; c < cellCount; ++c) {
      ComPtr<IDispatch> cellItem;
      ComPtr<IHTMLTableCell> tableCell;
      ComPtr<IHTMLDOMNode> cellNode;
      LONG rowSpan = 1, colSpan = 1;
      if (FAILED(rowCells->item(ComVariant(static_cast<LONG>(c)), ComVariant(), cellItem.Out())) || !cellItem ||
          FAILED(cellItem->QueryInterface(tableCell.Out())) || !tableCell ||
          FAILED(cellItem->QueryInterface(cellNode.Out())) || !cellNode)
        DAX_THROW_HERE();
      tableCell->get_rowSpan(&rowSpan);
      tableCell->get_colSpan(&colSpan);
      rowSpan = std::max<LONG>(1, std::min<LONG>(rowSpan, rowCount - r));
      colSpan = std::max<LONG>(1, colSpan);
      std::vector<long>& line = grid[static_cast<size_t>(r)];
      while (column < line.size() && line[column] >= 0) ++column;
      const long index = static_cast<long>(cells.size());
      cells.push_back(cellNode);
      if (CNodeSelector(control.GetDocument(), cellNode).IsEqual(CNodeSelector(control.GetDocument(), cell.GetNode())))
        ownRow = r, ownColumn = static_cast<long>(column);
      for (LONG dr = 0; dr < rowSpan; ++dr) {
        std::vector<long>& target = grid[static_cast<size_t>(r + dr)];
        const size_t end = column + static_cast<size_t>(colSpan);
        if (target.size() < end) {
          slots += end - target.size();
          if (slots > kSlotLimit) return false;
          target.resize(end, -1);
        }
        for (size_t k = column; k < end; ++k) target[k] = index;
      }
      column += static_cast<size_t>(colSpan);
    }
  }
  if (ownRow < 0) return false;
  const long own = grid[static_cast<size_t>(ownRow)][static_cast<size_t>(ownColumn)];
  for (long r = ownRow - 1; r >= 0; --r) {
    const std::vector<long>& line = grid[static_cast<size_t>(r)];
    if (static_cast<size_t>(ownColumn) >= line.size()) continue;
    const long index = line[static_cast<size_t>(ownColumn)];
    if (index < 0 || index == own) continue;
    above = CNodeSelector(control.GetDocument(), cells[static_cast<size_t>(index)]);
    above.BuildAncestorStack();
    return true;
  }
  return false;
}

// Whether the control is the first thing in its own cell: one step back lands on a TD or a TH.
bool FirstInCell(const CNodeSelector& control, bool untilControl) {
  CZelTreeWalker back(control);
  back.SetAtEnd(/*atEnd=*/false);
  if (!untilControl) return back.MovePrev() && (back.GetTagEnum() == DAX_TD || back.GetTagEnum() == DAX_TH);
  while (back.MovePrev()) {
    const long tag = back.GetTagEnum();
    if (tag == DAX_TD || tag == DAX_TH) return true;
    if (IsControl(tag)) return false;
  }
  return false;
}

}  // namespace

CDaxString CNodeINPUT::ControlCaption(const CNodeSelector& position, bool first) {
  CDaxString result;
  result += FindControlLabel(position, DAX_FIELDSET, first);
  result += FindOwnLabel(position);
  return result;
}

CDaxString CNodeINPUT::FindControlLabel(const CNodeSelector& position, long tag, bool first) {
  if (!position.IsAncestorTag(tag)) return CDaxString();
  CZelTreeWalker container(position);
  while (container.GetTagEnum() != tag)
    if (!container.MoveParent(/*atEnd=*/false)) return CDaxString();
  CNodeSelector end(container);
  end.SetAtEnd(/*atEnd=*/true);
  CNodeSelector control(position);
  control.SetAtEnd(/*atEnd=*/false);
  bool ok = !first;
  if (first) {
    CZelTreeWalker walker(end);
    if (walker.MoveFirstChild(/*atEnd=*/false)) {
      do {
        if (walker.IsFormElement()) {
          ok = walker.IsEqual(control);
          break;
        }
      } while (!walker.IsEqual(end) && walker.MoveNext());
    }
  }
  if (!ok) return CDaxString();
  CNodeProxy proxy(end);
  return proxy.GetLabel() + u": ";
}

CDaxString CNodeINPUT::FindOwnLabel(const CNodeSelector& position) {
  const long tag = position.GetTagEnum();
  if (tag == DAX_BUTTON || tag == DAX_INPUT || tag == DAX_LABEL || tag == DAX_SELECT) {
    CDaxString label = FindLabelElement(position);
    if (label.HasText() || tag == DAX_BUTTON) return label;
  }
  return FindLabelText(position);
}

CDaxString CNodeINPUT::FindLabelText(const CNodeSelector& position) {
  // From version 6 on the browser control names its controls itself (from their ARIA names, LABELs and title).
  CDaxString label = BrowserMajorVersion() < 6 ? FindLabelElement(position) : GetAccessibleName(position);
  if (label.HasText()) return label;
  ComPtr<IHTMLElement> element;
  ComBstr title;
  if (FAILED(position.GetElement(element.Out())) || !element || FAILED(element->get_title(title.Out())))
    DAX_THROW_HERE();
  if (CDaxString(title.View()).HasText()) return CDaxString(title.View());
  const long tag = position.GetTagEnum();
  if (tag == DAX_TEXTAREA || tag == DAX_SELECT || tag == DAX_LABEL) return CDaxString();
  if (tag != DAX_INPUT) DAX_THROW_HERE();
  ComPtr<IHTMLInputElement> input;
  if (FAILED(position.GetNode()->QueryInterface(input.Out())) || !input) DAX_THROW_HERE();
  ComBstr typeText;
  if (FAILED(input->get_type(typeText.Out()))) DAX_THROW_HERE();
  const long type = TypeNumber(LowerCase(typeText.View()));
  if (type == kText || type == kPassword || type == kFile) label = GuessTextFieldLabel(position);
  else if (type == kCheckbox || type == kRadio) label = GuessCheckLabel(position);
  return label.HasText() ? label : CDaxString();
}

CDaxString CNodeINPUT::FindLabelElement(const CNodeSelector& position) {
  CDaxString result;
  CZelDom* dom = position.GetDocument();
  if (position.IsAncestorTag(DAX_LABEL)) {
    CZelTreeWalker label(position);
    while (label.GetTagEnum() != DAX_LABEL || label.IsEqual(position))
      if (!label.MoveParent(/*atEnd=*/false)) return result;
    CNodeSelector start(label);
    start.SetAtEnd(/*atEnd=*/false);
    CNodeSelector end(label);
    end.SetAtEnd(/*atEnd=*/true);
    CZelTreeWalker before(position);
    before.SetAtEnd(/*atEnd=*/false);
    before.MovePrev();
    const CDaxString text1 = Trimmed(dom->RenderTextRange(start, before));
    if (text1.HasText()) result = text1;
    CZelTreeWalker after(position);
    after.SetAtEnd(/*atEnd=*/true);
    after.MoveNext();
    const CDaxString text2 = Trimmed(dom->RenderTextRange(after, end));
    if (text2.HasText()) AppendJoined(result, text2);
    return result;
  }
  CDaxString id;
  if (position.GetAttributeString(CDaxString(u"id"), id) && id.HasText()) {
    CDaxCollection labels(dom->GetHTMLDocument3(), CDaxString(u"LABEL"));
    for (bool more = true; more; more = labels.MoveNext()) {
      ComPtr<IHTMLDOMNode> node;
      node.Attach(labels.GetItemNode());
      if (!node) break;
      ComPtr<IHTMLLabelElement> labelElement;
      ComBstr htmlFor;
      if (FAILED(node->QueryInterface(labelElement.Out())) || !labelElement ||
          FAILED(labelElement->get_htmlFor(htmlFor.Out())))
        DAX_THROW_HERE();
      if (htmlFor.View() != id.View()) continue;
      CZelTreeWalker start(CNodeSelector(dom, node));
      start.BuildAncestorStack();
      if (!start.HasChildren()) continue;
      CNodeSelector end(start);
      end.SetAtEnd(/*atEnd=*/true);
      const CDaxString text = Trimmed(dom->RenderText(start, end));
      if (text.HasText()) AppendJoined(result, text);
    }
    return result;
  }
  if (position.GetTagEnum() == DAX_LABEL && CZelTreeWalker(position).HasChildren()) {
    CNodeSelector start(position);
    start.SetAtEnd(/*atEnd=*/false);
    CNodeSelector end(position);
    end.SetAtEnd(/*atEnd=*/true);
    const CDaxString text = Trimmed(dom->RenderTextRange(start, end));
    if (text.HasText()) result = text;
  }
  return result;
}

CDaxString CNodeINPUT::GetAccessibleName(const CNodeSelector& position) {
  ComPtr<IServiceProvider> services;
  ComPtr<IAccessible> accessible;
  ComBstr name;
  IHTMLDOMNode* node = position.GetNode();
  if (!node || FAILED(node->QueryInterface(IID_IServiceProvider, services.OutVoid())) || !services ||
      FAILED(services->QueryService(IID_IAccessible, IID_IAccessible, accessible.OutVoid())) || !accessible ||
      FAILED(accessible->get_accName(ComVariant(static_cast<LONG>(CHILDID_SELF)), name.Out())) || !name.Get())
    return CDaxString();
  return CDaxString(name.View());
}

CDaxString CNodeINPUT::TextAfter(const CNodeSelector& start) {
  CZelTreeWalker w(start);
  while (!w.IsBlockBoundary() && !(w.IsRenderable(1) && !IsTextLike(w.GetTagEnum())))
    if (!w.MoveNext()) break;
  if (!IsTextLike(w.GetTagEnum()) && !w.IsEqual(start)) w.MovePrev();
  while (!w.IsRenderable(0) && !w.IsEqual(start))
    if (!w.MovePrev()) break;
  return start.GetDocument()->RenderText(start, w);
}

CDaxString CNodeINPUT::TextBefore(const CNodeSelector& end) {
  CZelTreeWalker w(end);
  long tag = w.GetTagEnum();
  if (!w.IsBlockBoundary()) {
    while (!w.IsRenderable(1) || IsTextLike(tag)) {
      if (!w.MovePrev()) break;
      tag = w.GetTagEnum();
      if (w.IsBlockBoundary()) break;
    }
  }
  if (!IsTextLike(tag)) w.MoveNext();
  while (!w.IsRenderable(0))
    if (!w.MoveNext()) break;
  return end.GetDocument()->RenderText(w, end);
}

CDaxString CNodeINPUT::GuessTextFieldLabel(const CNodeSelector& control) {
  CDaxString label;
  {  // Before, in the same block.
    CZelTreeWalker p(control);
    p.SetAtEnd(/*atEnd=*/false);
    Skip(p, /*forward=*/false, Stop::kBlock);
    label = TextNextTo(p, /*forward=*/false);
    if (label.HasText()) return label;
  }
  {  // After, when the text ends the block.
    CZelTreeWalker p(control);
    p.SetAtEnd(/*atEnd=*/true);
    Skip(p, /*forward=*/true, Stop::kBlock);
    label = TextNextTo(p, /*forward=*/true);
    WalkOn(p, /*forward=*/true);
    if (!p.IsBlockBoundary()) label = CDaxString();
    if (label.HasText()) return label;
  }
  {  // Before, within the row, unless another control stands before the text.
    CZelTreeWalker p(control);
    Skip(p, /*forward=*/false, Stop::kRow);
    label = TextNextTo(p, /*forward=*/false);
    if (!p.IsBlockBoundary()) {
      WalkOn(p, /*forward=*/false);
      if (IsControl(p.GetTagEnum())) label = CDaxString();
    }
    if (label.HasText()) return label;
  }
  if (control.IsAncestorTag(DAX_TABLE) && control.IsAncestorTag(DAX_TD)) {  // The same cell.
    CZelTreeWalker p(control);
    while (p.MovePrev() && p.GetTagEnum() != DAX_TD) {
      if (p.GetTagEnum() != DAX_TEXT) continue;
      CNodeProxy text(p);
      label = text.Render();
      if (label.HasText()) return label;
    }
    label = CDaxString();
  }
  if (control.IsAncestorTag(DAX_TABLE)) {  // The cell above, when the field is the first thing in its cell.
    CNodeSelector above;
    if (CellAbove(control, above)) {
      CZelTreeWalker p(above);
      p.SetAtEnd(/*atEnd=*/false);
      Skip(p, /*forward=*/true, Stop::kBlock);
      if (!p.IsBlockBoundary() && p.IsRenderable(0)) label = TextAfter(p);
      WalkOn(p, /*forward=*/true);
      if (IsControl(p.GetTagEnum()) || !FirstInCell(control, /*untilControl=*/true)) label = CDaxString();
      if (label.HasText()) return label;
    }
  }
  return CDaxString();
}

CDaxString CNodeINPUT::GuessCheckLabel(const CNodeSelector& control) {
  CDaxString label;
  {  // After.
    CZelTreeWalker p(control);
    p.SetAtEnd(/*atEnd=*/true);
    Skip(p, /*forward=*/true, Stop::kBlock);
    label = TextNextTo(p, /*forward=*/true);
    if (TextIsNotBlank(label)) return label;
  }
  {  // Before, when the text starts the block.
    CZelTreeWalker p(control);
    p.SetAtEnd(/*atEnd=*/false);
    Skip(p, /*forward=*/false, Stop::kBlock);
    label = TextNextTo(p, /*forward=*/false);
    if (!p.IsBlockBoundary()) {
      WalkOn(p, /*forward=*/false);
      if (!p.IsBlockBoundary()) label = CDaxString();
    }
    if (TextIsNotBlank(label)) return label;
  }
  for (bool forward : {true, false}) {  // After, then before, within the row.
    CZelTreeWalker p(control);
    Skip(p, forward, Stop::kRow);
    label = TextNextTo(p, forward);
    if (!p.IsBlockBoundary()) {
      WalkOn(p, forward);
      if (IsControl(p.GetTagEnum())) label = CDaxString();
    }
    if (TextIsNotBlank(label)) return label;
  }
  if (control.IsAncestorTag(DAX_TABLE)) {  // The cell above.
    CNodeSelector above;
    if (CellAbove(control, above)) {
      CZelTreeWalker p(above);
      p.SetAtEnd(/*atEnd=*/false);
      bool moved = p.MoveNext();
      while (moved && (!p.IsRenderable(0) || p.GetTagEnum() == DAX_FORM)) moved = p.MoveNext();
      label = CDaxString();
      if (moved && p.IsRenderable(0) && p.GetTagEnum() != DAX_FORM) label = TextAfter(p);
      WalkOn(p, /*forward=*/true);
      if (IsControl(p.GetTagEnum()) || !FirstInCell(control, /*untilControl=*/false)) label = CDaxString();
      if (TextIsNotBlank(label)) return label;
    }
  }
  return CDaxString();
}
