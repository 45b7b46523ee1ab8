// CZelTreeJumper: the cursor that moves by reading units (items, headings, links, structures, tables, form
// controls, blocks). It is a tree walker: every jump is built from the walker's single steps by a few generic
// movers driven by a predicate on the position. A mover answers true when it moved and false after putting
// the position back where it was; the jump entries throw the DAXERR code of their (unit, direction) pair when
// their mover fails. Links and form controls follow the page's tab sequence (the document's tab-order list
// first, then document order). A jumper is a local object of one operation: the caller copies a position in,
// lets it move and takes the position out on success.
#pragma once

#include "dax/model/ZelTreeWalker.h"

class CZelTreeJumper : public CZelTreeWalker {
 public:
  using Predicate = bool (CZelTreeJumper::*)() const;
  using Jump = void (CZelTreeJumper::*)();

  CZelTreeJumper() = default;
  explicit CZelTreeJumper(const CNodeSelector& position) : CZelTreeWalker(position) {}

  // The jump table entry for a DAXUNIT (1..7) and DAXNAVDIRECTION (1..7); null for a pair without a move
  // (BLOCK, and PREV10 or NEXT10 of every unit but ITEM) and for values outside the table.
  static Jump EntryFor(long unit, long direction);

  // ---- The jump table ----
  void JumpFirstHeading();
  void JumpPrevHeading();
  void JumpCurrentHeading();
  void JumpNextHeading();
  void JumpLastHeading();
  void JumpFirstItem();
  void JumpPrev10Items();
  void JumpPrevItem();
  void JumpCurrentItem();
  void JumpNextItem();
  void JumpNext10Items();
  void JumpLastItem();
  void JumpFirstLink();
  void JumpPrevLink();
  void JumpCurrentLink();
  void JumpNextLink();
  void JumpLastLink();
  void JumpFirstStructure();
  void JumpPrevStructure();
  void JumpCurrentStructure();
  void JumpNextStructure();
  void JumpLastStructure();
  void JumpFirstTable();
  void JumpPrevTable();
  void JumpCurrentTable();
  void JumpNextTable();
  void JumpLastTable();
  void JumpFirstFormControl();
  void JumpPrevFormControl();
  void JumpCurrentFormControl();
  void JumpNextFormControl();
  void JumpLastFormControl();

  // Blocks: runs of text between activatable elements; a run shorter than the threshold belongs to the links
  // around it. Throw 8 (next) and 9 (previous) with the position kept.
  void JumpNextBlock(long threshold);
  void JumpPrevBlock(long threshold);

  // Settling on renderable content: forward (throws 6 at the document end) or back (throws 7 at its start).
  bool ForwardToRenderable();
  bool BackToRenderable();

  // The nearest ancestor-or-self (at its start) where the predicate holds, and the nearest position at or
  // before this one where it holds; both throw 1 when there is none. The jumper does not move.
  CNodeSelector FindAncestor(Predicate predicate) const;
  CNodeSelector FindBackward(Predicate predicate) const;

  // ---- Predicates ----
  // The start of a TABLE element.
  bool IsTableStart() const;
  // The predicate holds, and neither the position nor its four nearest ancestors has a tab index.
  bool IsUntabbedInteractive() const;
  bool IsUntabbedFormElement() const;
  // A, AREA, BUTTON, INPUT, OBJECT, SELECT or TEXTAREA.
  bool IsControlTag() const;

  // ---- Generic movers ----
  enum Boundary { kEnds, kStartsOnly };
  bool FindNext(Predicate predicate, Boundary boundary);
  bool FindFirst(Predicate predicate, Boundary boundary);
  bool FindCurrent(Predicate predicate);
  bool FindEnclosing(Predicate predicate);
  bool FindPrev(Predicate predicate);
  bool FindLast(Predicate predicate);
  bool FindPrevNested(Predicate predicate);
  bool FindLastNested(Predicate predicate);
  bool EnterRenderable();

 private:
  bool Holds(Predicate predicate) const { return (this->*predicate)(); }
  // The predicate tested at the element's start when the position is its end.
  bool HoldsAtStart(Predicate predicate);
  bool RenderableBeforeNextBoundary(Predicate predicate);
  bool IsClosedSelect() const;
  void SkipClosedList(bool forward);
  bool MoveInTabOrder(Predicate predicate, long direction);
  bool IsOutsideUnit(Predicate predicate) const;
  static Predicate UntabbedOf(Predicate predicate);
  // The nearest of the position and its parents where the predicate and IsControlTag hold.
  bool FindControlAbove(Predicate predicate, CNodeSelector& found) const;
  void NextInTabSequence(Predicate predicate);
  void PrevInTabSequence(Predicate predicate);
  bool IsInShortRun(long threshold);
  void Restore(const CNodeSelector& saved) { CNodeSelector::operator=(saved); }
  void TenMoves(Jump move);
  void Require(bool moved, long code, const CNodeSelector& saved);
};
