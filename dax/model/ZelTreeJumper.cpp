#include "dax/model/ZelTreeJumper.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/NodeProxy.h"
#include "dax/model/TagQuestions.h"

namespace {

long RenderedLength(const CNodeSelector& position) {
  CNodeProxy proxy(position);
  return proxy.Render().GetLength();
}

bool HasLinkFlag(const CNodeSelector& position) {
  CNodeProxy proxy(position);
  return proxy.GetAttributes().Has(CNodeAttributes::kLink);
}

// The length of the page's own text at a position: none for a link's text, and none for the words the component
// says about an element ("end of list box", "end of form 1"), which are no text of the page.
long PageTextLength(CNodeSelector& position) {
  if (!position.IsRenderable()) return 0;
  CNodeProxy proxy(position);
  const CNodeAttributes attributes = proxy.GetAttributes();
  if (attributes.Has(CNodeAttributes::kLink) || attributes.Has(CNodeAttributes::kMetaText)) return 0;
  return proxy.Render().GetLength();
}

bool IsActivatableAt(const CNodeSelector& position) {
  CNodeProxy proxy(position);
  return proxy.IsActivateable(DAXKEY_NONE) == 1;
}

}  // namespace

// ---- The jump table --------------------------------------------------------------------------------------------

CZelTreeJumper::Jump CZelTreeJumper::EntryFor(long unit, long direction) {
  using J = CZelTreeJumper;
  // Rows DAXUNIT 1..7, columns DAXNAVDIRECTION FIRST, PREV10, PREVIOUS, CURRENT, NEXT, NEXT10, LAST.
  static const Jump kTable[7][7] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {&J::JumpFirstHeading, nullptr, &J::JumpPrevHeading, &J::JumpCurrentHeading, &J::JumpNextHeading, nullptr,
       &J::JumpLastHeading},
      {&J::JumpFirstItem, &J::JumpPrev10Items, &J::JumpPrevItem, &J::JumpCurrentItem, &J::JumpNextItem,
       &J::JumpNext10Items, &J::JumpLastItem},
      {&J::JumpFirstLink, nullptr, &J::JumpPrevLink, &J::JumpCurrentLink, &J::JumpNextLink, nullptr,
       &J::JumpLastLink},
      {&J::JumpFirstStructure, nullptr, &J::JumpPrevStructure, &J::JumpCurrentStructure, &J::JumpNextStructure,
       nullptr, &J::JumpLastStructure},
      {&J::JumpFirstTable, nullptr, &J::JumpPrevTable, &J::JumpCurrentTable, &J::JumpNextTable, nullptr,
       &J::JumpLastTable},
      {&J::JumpFirstFormControl, nullptr, &J::JumpPrevFormControl, &J::JumpCurrentFormControl,
       &J::JumpNextFormControl, nullptr, &J::JumpLastFormControl},
  };
  if (unit < DAXUNIT_BLOCK || unit > DAXUNIT_FORMCONTROL || direction < DAXNAV_FIRST || direction > DAXNAV_LAST)
    return nullptr;
  return kTable[unit - 1][direction - 1];
}

void CZelTreeJumper::Require(bool moved, long code, const CNodeSelector& saved) {
  if (moved) return;
  Restore(saved);
  throw CDomException(code);
}

#define DAX_JUMP(name, mover, code)       \
  void CZelTreeJumper::name() {           \
    const CNodeSelector saved(*this);     \
    Require(mover, code, saved);          \
  }

DAX_JUMP(JumpFirstHeading, FindFirst(&CZelTreeJumper::IsHeading, kEnds), 10)
DAX_JUMP(JumpPrevHeading, FindPrev(&CZelTreeJumper::IsHeading), 9)
DAX_JUMP(JumpCurrentHeading, FindCurrent(&CZelTreeJumper::IsHeading), 4)
DAX_JUMP(JumpNextHeading, FindNext(&CZelTreeJumper::IsHeading, kEnds), 8)
DAX_JUMP(JumpLastHeading, FindLast(&CZelTreeJumper::IsHeading), 10)
DAX_JUMP(JumpFirstItem, FindFirst(&CZelTreeJumper::IsBlockBoundary, kStartsOnly), 10)
DAX_JUMP(JumpPrevItem, FindPrev(&CZelTreeJumper::IsBlockBoundary), 7)
DAX_JUMP(JumpCurrentItem, FindCurrent(&CZelTreeJumper::IsBlockBoundary), 10)
DAX_JUMP(JumpLastItem, FindLast(&CZelTreeJumper::IsBlockBoundary), 10)
DAX_JUMP(JumpCurrentLink, FindEnclosing(&CZelTreeJumper::IsInteractiveTag), 2)
DAX_JUMP(JumpLastLink, FindLastNested(&CZelTreeJumper::IsInteractiveTag), 10)
DAX_JUMP(JumpFirstStructure, FindFirst(&CZelTreeJumper::IsStructureBoundary, kEnds), 10)
DAX_JUMP(JumpPrevStructure, FindPrev(&CZelTreeJumper::IsStructureBoundary), 7)
DAX_JUMP(JumpCurrentStructure, FindCurrent(&CZelTreeJumper::IsStructureBoundary), 10)
DAX_JUMP(JumpNextStructure, FindNext(&CZelTreeJumper::IsStructureBoundary, kEnds), 6)
DAX_JUMP(JumpLastStructure, FindLast(&CZelTreeJumper::IsStructureBoundary), 10)
DAX_JUMP(JumpFirstTable, FindFirst(&CZelTreeJumper::IsTableStart, kStartsOnly), 10)
DAX_JUMP(JumpPrevTable, FindPrevNested(&CZelTreeJumper::IsTableStart), 9)
DAX_JUMP(JumpCurrentTable, FindEnclosing(&CZelTreeJumper::IsTableStart), 3)
DAX_JUMP(JumpNextTable, FindNext(&CZelTreeJumper::IsTableStart, kStartsOnly), 8)
DAX_JUMP(JumpLastTable, FindLastNested(&CZelTreeJumper::IsTableStart), 10)
DAX_JUMP(JumpCurrentFormControl, FindEnclosing(&CZelTreeJumper::IsFormElement), 5)
DAX_JUMP(JumpLastFormControl, FindLastNested(&CZelTreeJumper::IsFormElement), 10)

#undef DAX_JUMP

// The end of a list box that shows its options closes the options' items, not the item the list stands in: the
// next item from there is what follows the list up to the next boundary ("end of list box", then the words
// after the list on its line), and only without such words the item after.
void CZelTreeJumper::JumpNextItem() {
  const CNodeSelector saved(*this);
  if (atEnd_ && GetTagEnum() == DAX_SELECT && HasChildren() && !IsClosedSelect()) {
    CZelTreeJumper after(*this);
    if (after.MoveNext() && !after.Holds(&CZelTreeJumper::IsBlockBoundary) &&
        after.RenderableBeforeNextBoundary(&CZelTreeJumper::IsBlockBoundary)) {
      Restore(after);
      return;
    }
  }
  Require(FindNext(&CZelTreeJumper::IsBlockBoundary, kEnds), 6, saved);
}

void CZelTreeJumper::JumpPrevLink() { PrevInTabSequence(&CZelTreeJumper::IsInteractiveTag); }
void CZelTreeJumper::JumpNextLink() { NextInTabSequence(&CZelTreeJumper::IsInteractiveTag); }
void CZelTreeJumper::JumpPrevFormControl() { PrevInTabSequence(&CZelTreeJumper::IsFormElement); }
void CZelTreeJumper::JumpNextFormControl() { NextInTabSequence(&CZelTreeJumper::IsFormElement); }

void CZelTreeJumper::JumpFirstLink() {
  const CNodeSelector saved(*this);
  if (MoveInTabOrder(&CZelTreeJumper::IsInteractiveTag, DAXNAV_FIRST)) return;
  Restore(saved);
  if (IsInteractiveTag()) return;
  Require(FindFirst(&CZelTreeJumper::IsInteractiveTag, kStartsOnly), 10, saved);
}

void CZelTreeJumper::JumpFirstFormControl() {
  const CNodeSelector saved(*this);
  if (MoveInTabOrder(&CZelTreeJumper::IsFormElement, DAXNAV_FIRST)) return;
  Restore(saved);
  Require(FindFirst(&CZelTreeJumper::IsFormElement, kStartsOnly), 10, saved);
}

void CZelTreeJumper::TenMoves(Jump move) {
  // The first move's failure is the jump's; after it, running out of items ends the series quietly.
  (this->*move)();
  for (int i = 0; i < 9; ++i) {
    try {
      (this->*move)();
    } catch (const CDomException& e) {
      if (e.GetKind() != CDomException::kCode) throw;
      return;
    }
  }
}

void CZelTreeJumper::JumpPrev10Items() { TenMoves(&CZelTreeJumper::JumpPrevItem); }
void CZelTreeJumper::JumpNext10Items() { TenMoves(&CZelTreeJumper::JumpNextItem); }

// ---- Predicates ------------------------------------------------------------------------------------------------

bool CZelTreeJumper::IsTableStart() const { return !atEnd_ && GetTagName() == u"TABLE"; }

bool CZelTreeJumper::IsUntabbedInteractive() const {
  return HoldsWithoutTabIndex(&CNodeSelector::IsInteractiveTag, 5);
}

bool CZelTreeJumper::IsUntabbedFormElement() const { return HoldsWithoutTabIndex(&CNodeSelector::IsFormElement, 5); }

bool CZelTreeJumper::IsControlTag() const {
  switch (GetTagEnum()) {
    case DAX_A: case DAX_AREA: case DAX_BUTTON: case DAX_INPUT: case DAX_OBJECT: case DAX_SELECT: case DAX_TEXTAREA:
      return true;
    default:
      return false;
  }
}

CZelTreeJumper::Predicate CZelTreeJumper::UntabbedOf(Predicate predicate) {
  return predicate == static_cast<Predicate>(&CNodeSelector::IsInteractiveTag) ? &CZelTreeJumper::IsUntabbedInteractive
                                                                             : &CZelTreeJumper::IsUntabbedFormElement;
}

bool CZelTreeJumper::HoldsAtStart(Predicate predicate) {
  const bool end = atEnd_;
  atEnd_ = false;
  const bool holds = Holds(predicate);
  atEnd_ = end;
  return holds;
}

// ---- Renderable settling ---------------------------------------------------------------------------------------

bool CZelTreeJumper::ForwardToRenderable() {
  while (!IsRenderable())
    if (!MoveNext()) throw CDomException(DAXERR_NAV_EndOfPage);
  return true;
}

bool CZelTreeJumper::BackToRenderable() {
  while (!IsRenderable())
    if (!MovePrev()) throw CDomException(DAXERR_NAV_TopOfPage);
  return true;
}

bool CZelTreeJumper::EnterRenderable() {
  if (IsRenderable()) return true;
  atEnd_ = false;
  if (!HasChildren()) return false;
  CNodeSelector elementEnd(*this);
  elementEnd.SetAtEnd(/*atEnd=*/true);
  while (MoveNext()) {
    if (IsEqual(elementEnd)) return false;
    if (IsRenderable()) return true;
  }
  return false;
}

bool CZelTreeJumper::RenderableBeforeNextBoundary(Predicate predicate) {
  for (;;) {
    if (IsRenderable()) return true;
    if (!MoveNext() || Holds(predicate)) break;
  }
  MovePrev();
  return false;
}

bool CZelTreeJumper::IsClosedSelect() const {
  if (GetTagEnum() != DAX_SELECT || !HasChildren()) return false;
  CNodeProxy proxy(*this);
  return !proxy.IsAllowShowChildren();
}

void CZelTreeJumper::SkipClosedList(bool forward) {
  if (!IsClosedSelect()) return;
  if (!atEnd_ && forward) {
    if (MoveLastChild(/*atEnd=*/false) && HasChildren()) atEnd_ = true;
  } else if (atEnd_ && !forward) {
    MoveFirstChild(/*atEnd=*/false);
  }
}

// ---- Generic movers --------------------------------------------------------------------------------------------

bool CZelTreeJumper::FindNext(Predicate predicate, Boundary boundary) {
  const CNodeSelector saved(*this);
  SkipClosedList(/*forward=*/true);
  if (!MoveNext()) {
    Restore(saved);
    return false;
  }
  for (;;) {
    if (Holds(predicate) && (boundary == kEnds || !atEnd_)) {
      if (boundary == kEnds ? RenderableBeforeNextBoundary(predicate) : EnterRenderable()) return true;
    }
    if (!MoveNext()) {
      Restore(saved);
      return false;
    }
  }
}

bool CZelTreeJumper::FindFirst(Predicate predicate, Boundary boundary) {
  const CNodeSelector saved(*this);
  MoveToDocumentStart();
  if (FindNext(predicate, boundary)) return true;
  Restore(saved);
  return false;
}

bool CZelTreeJumper::FindCurrent(Predicate predicate) {
  const CNodeSelector saved(*this);
  for (;;) {
    if (Holds(predicate)) {
      try {
        return ForwardToRenderable();
      } catch (const CDomException& e) {
        if (e.GetKind() != CDomException::kCode) throw;
        Restore(saved);
        return false;
      }
    }
    if (!MovePrev()) {
      Restore(saved);
      return false;
    }
  }
}

bool CZelTreeJumper::FindEnclosing(Predicate predicate) {
  const CNodeSelector saved(*this);
  atEnd_ = false;
  for (;;) {
    if (Holds(predicate)) {
      try {
        return ForwardToRenderable();
      } catch (const CDomException& e) {
        if (e.GetKind() != CDomException::kCode) throw;
        Restore(saved);
        return false;
      }
    }
    if (!MoveParent(/*atEnd=*/false)) {
      Restore(saved);
      return false;
    }
  }
}

bool CZelTreeJumper::FindPrev(Predicate predicate) {
  const CNodeSelector saved(*this);
  if (atEnd_ && IsClosedSelect()) {
    atEnd_ = false;
    return true;
  }
  if (!FindCurrent(predicate)) {
    Restore(saved);
    return false;
  }
  do {
    if (!MovePrev()) {
      Restore(saved);
      return false;
    }
  } while (!IsRenderable());
  if (FindCurrent(predicate)) return true;
  Restore(saved);
  return false;
}

bool CZelTreeJumper::FindLast(Predicate predicate) {
  const CNodeSelector saved(*this);
  MoveToDocumentEnd();
  while (!IsRenderable()) {
    if (!MovePrev()) {
      Restore(saved);
      return false;
    }
  }
  if (FindCurrent(predicate)) return true;
  Restore(saved);
  return false;
}

bool CZelTreeJumper::FindPrevNested(Predicate predicate) {
  const CNodeSelector saved(*this);
  long n = 0, foundLevel = 0;
  bool found = false, entered = false, done = false;
  SkipClosedList(/*forward=*/false);
  bool stepped = true;
  while (stepped) {
    if ((entered || n != 0) && (!found || foundLevel < n) && IsRenderable()) {
      found = true;
      foundLevel = n;
    }
    if (!atEnd_ && Holds(predicate)) {
      if (n == foundLevel && found) done = entered || n != 0;
      if (n == 0) entered = true;
      --n;
      if (done) break;
    }
    if (GetTagEnum() == DAX_SELECT) SkipClosedList(/*forward=*/false);
    stepped = MovePrev();
    if (stepped) {
      if (atEnd_) {
        if (HoldsAtStart(predicate)) ++n;
      } else if (!HasChildren() && Holds(predicate)) {
        ++n;
      }
    }
  }
  if (done) {
    try {
      return ForwardToRenderable();
    } catch (const CDomException& e) {
      if (e.GetKind() != CDomException::kCode) throw;
    }
  }
  Restore(saved);
  return false;
}

bool CZelTreeJumper::FindLastNested(Predicate predicate) {
  const CNodeSelector saved(*this);
  MoveToDocumentEnd();
  long n = 0, foundLevel = 0;
  bool found = false, done = false;
  do {
    if ((!found || foundLevel < n) && IsRenderable()) {
      found = true;
      foundLevel = n;
    }
    if (atEnd_) {
      if (HoldsAtStart(predicate)) ++n;
    } else if (Holds(predicate)) {
      done = n == foundLevel && found;
      --n;
      if (done) break;
    }
  } while (MovePrev());
  if (done) {
    try {
      return ForwardToRenderable();
    } catch (const CDomException& e) {
      if (e.GetKind() != CDomException::kCode) throw;
    }
  }
  Restore(saved);
  return false;
}

CNodeSelector CZelTreeJumper::FindAncestor(Predicate predicate) const {
  CZelTreeJumper probe(*this);
  probe.atEnd_ = false;
  for (;;) {
    if (probe.Holds(predicate)) return CNodeSelector(probe);
    if (!probe.MoveParent(/*atEnd=*/false)) throw CDomException(DAXERR_NAV_NoCurrent);
  }
}

CNodeSelector CZelTreeJumper::FindBackward(Predicate predicate) const {
  CZelTreeJumper probe(*this);
  for (;;) {
    if (probe.Holds(predicate)) return CNodeSelector(probe);
    if (!probe.MovePrev()) throw CDomException(DAXERR_NAV_NoCurrent);
  }
}

// ---- Tab sequence ----------------------------------------------------------------------------------------------

bool CZelTreeJumper::MoveInTabOrder(Predicate predicate, long direction) {
  CZelDom* dom = GetDocument();
  if (!dom) return false;
  const CNodeSelector entry(*this);
  CNodeSelector candidate(*this);
  if (!dom->MoveInTabList(candidate, direction)) return false;
  const long onward = direction == DAXNAV_FIRST ? static_cast<long>(DAXNAV_NEXT)
                      : direction == DAXNAV_LAST ? static_cast<long>(DAXNAV_PREVIOUS) : direction;
  for (;;) {
    CZelTreeJumper probe(candidate);
    if (!probe.IsDisabled() && probe.Holds(predicate) && probe.EnterRenderable()) {
      Restore(probe);
      return !IsEqual(entry);
    }
    if (!dom->MoveInTabList(candidate, onward)) return false;
  }
}

bool CZelTreeJumper::IsOutsideUnit(Predicate predicate) const {
  if (Holds(predicate)) return false;
  const bool links = predicate == static_cast<Predicate>(&CNodeSelector::IsInteractiveTag);
  CZelTreeJumper probe(*this);
  for (;;) {
    const long tag = probe.GetTagEnum();
    if (links ? IsInteractiveTagEnum(tag) : IsFormElementTagEnum(tag)) return !(!probe.atEnd_ && probe.Holds(predicate));
    if (!probe.MovePrev()) return true;
  }
}

bool CZelTreeJumper::FindControlAbove(Predicate predicate, CNodeSelector& found) const {
  CZelTreeJumper probe(*this);
  probe.atEnd_ = false;
  for (;;) {
    if (probe.Holds(predicate) && probe.IsControlTag()) {
      found = probe;
      return true;
    }
    if (!probe.MoveParent(/*atEnd=*/false)) return false;
  }
}

void CZelTreeJumper::NextInTabSequence(Predicate predicate) {
  const CNodeSelector saved(*this);
  const Predicate untabbed = UntabbedOf(predicate);
  // Inside an open option list: on to the next option, else out to the end of the list.
  if (GetTagEnum() == DAX_OPTION || (GetTagEnum() == DAX_TEXT && IsAncestorTag(DAX_OPTION))) {
    CZelTreeJumper next(*this);
    if (next.FindNext(predicate, kStartsOnly)) {
      if (next.GetTagEnum() == DAX_OPTION) {
        Restore(next);
        return;
      }
      MoveParent(/*atEnd=*/true);
    }
  }
  if (GetTagEnum() == DAX_SELECT && HasChildren()) {
    if (!atEnd_ && !IsClosedSelect()) {
      CNodeSelector selectEnd(*this);
      selectEnd.SetAtEnd(/*atEnd=*/true);
      for (;;) {
        if (!MoveNext()) Require(/*moved=*/false, DAXERR_NAV_NoNext, saved);
        if (GetTagEnum() == DAX_OPTION && !atEnd_) return;
        if (IsEqual(selectEnd)) return;
      }
    }
    if (atEnd_) {
      CNodeProxy list(*this);
      list.EnableShowChildren(/*show=*/false);
      atEnd_ = false;
    }
  }
  const bool outside = IsOutsideUnit(predicate);
  CZelTreeJumper current(*this);
  if (!current.FindCurrent(predicate)) {
    if (MoveInTabOrder(predicate, DAXNAV_FIRST)) return;
    Require(FindNext(predicate, kStartsOnly), DAXERR_NAV_NoNext, saved);
    return;
  }
  if (outside) {
    Require(FindNext(predicate, kStartsOnly), DAXERR_NAV_NoNext, saved);
    return;
  }
  CNodeSelector control;
  if (current.FindControlAbove(predicate, control) && control.GetTabIndex() > 0) {
    Restore(control);
    if (MoveInTabOrder(predicate, DAXNAV_NEXT)) return;
    Require(FindFirst(untabbed, kStartsOnly), DAXERR_NAV_NoNext, saved);
    return;
  }
  Require(FindNext(untabbed, kStartsOnly), DAXERR_NAV_NoNext, saved);
}

void CZelTreeJumper::PrevInTabSequence(Predicate predicate) {
  const CNodeSelector saved(*this);
  if (GetTagEnum() == DAX_SELECT && atEnd_ && HasChildren()) {
    const bool open = !IsClosedSelect();
    CNodeSelector selectStart(*this);
    selectStart.SetAtEnd(/*atEnd=*/false);
    for (;;) {
      if (!MovePrev()) Require(/*moved=*/false, DAXERR_NAV_NoPrev, saved);
      if (IsEqual(selectStart)) return;
      if (open && !atEnd_ && GetTagEnum() == DAX_OPTION) return;
    }
  }
  if (GetTagEnum() == DAX_OPTION || (GetTagEnum() == DAX_TEXT && IsAncestorTag(DAX_OPTION))) {
    CZelTreeJumper option(*this);
    while (option.GetTagEnum() != DAX_OPTION && option.MoveParent(/*atEnd=*/false)) {
    }
    option.atEnd_ = false;
    if (option.FindPrevNested(predicate)) {
      if (option.GetTagEnum() == DAX_SELECT) {
        CNodeProxy list(option);
        list.EnableShowChildren(/*show=*/false);
        Restore(option);
        return;
      }
      if (option.GetTagEnum() == DAX_TEXT && option.IsAncestorTag(DAX_OPTION)) {
        while (option.GetTagEnum() != DAX_OPTION && option.MoveParent(/*atEnd=*/false)) {
        }
      }
      if (option.GetTagEnum() == DAX_OPTION) {
        Restore(option);
        return;
      }
    }
  }
  const bool outside = IsOutsideUnit(predicate);
  Require(FindCurrent(predicate), DAXERR_NAV_NoPrev, saved);
  if (outside) return;
  CNodeSelector control;
  if (FindControlAbove(predicate, control)) {
    Restore(control);
    if (control.GetTabIndex() > 0) {
      Require(MoveInTabOrder(predicate, DAXNAV_PREVIOUS), DAXERR_NAV_NoPrev, saved);
      return;
    }
  }
  if (FindPrevNested(UntabbedOf(predicate))) return;
  if (MoveInTabOrder(predicate, DAXNAV_LAST)) return;
  Require(/*moved=*/false, DAXERR_NAV_NoPrev, saved);
}

// ---- Blocks ----------------------------------------------------------------------------------------------------

bool CZelTreeJumper::IsInShortRun(long threshold) {
  if (IsActivatableAt(*this)) return true;
  if (IsRenderable() && RenderedLength(*this) >= threshold) return false;
  CZelTreeJumper run(*this);
  if (run.FindPrevNested(&CZelTreeJumper::IsInteractiveTag)) {
    try {
      run.Restore(run.FindAncestor(&CZelTreeJumper::IsInteractiveTag));
      if (run.HasChildren()) run.atEnd_ = true;
      run.MoveNext();
    } catch (const CDomException& e) {
      if (e.GetKind() != CDomException::kCode) throw;
    }
  } else {
    run.MoveToDocumentStart();
  }
  while (!run.IsRenderable())
    if (!run.MoveNext()) return true;
  long sum = 0;
  for (;;) {
    if (run.IsRenderable()) {
      CNodeProxy proxy(run);
      if (proxy.IsActivateable(DAXKEY_NONE) == 1) break;
      if (!proxy.GetAttributes().Has(CNodeAttributes::kLink)) sum += proxy.Render().GetLength();
    }
    if (!run.MoveNext()) break;
  }
  return sum < threshold;
}

void CZelTreeJumper::JumpNextBlock(long threshold) {
  const CNodeSelector saved(*this);
  if (!IsInShortRun(threshold)) {
    Require(FindNext(&CZelTreeJumper::IsInteractiveTag, kStartsOnly), DAXERR_NAV_NoNext, saved);
    return;
  }
  for (;;) {
    if (!atEnd_ && (GetTagEnum() == DAX_SELECT || GetTagEnum() == DAX_A)) {
      while (!IsSelectOrLinkEnd())
        if (!MoveNext()) Require(/*moved=*/false, DAXERR_NAV_NoNext, saved);
    }
    if (PageTextLength(*this) >= threshold) break;
    if (!MoveNext()) Require(/*moved=*/false, DAXERR_NAV_NoNext, saved);
  }
  // The cursor stands on the long text; with no interactive element before it the block is the page's start.
  CZelTreeJumper before(*this);
  if (!before.FindPrevNested(&CZelTreeJumper::IsInteractiveTag)) MoveToDocumentStart();
  try {
    ForwardToRenderable();
  } catch (const CDomException& e) {
    if (e.GetKind() != CDomException::kCode) throw;
    Require(/*moved=*/false, DAXERR_NAV_NoNext, saved);
  }
}

void CZelTreeJumper::JumpPrevBlock(long threshold) {
  const CNodeSelector saved(*this);
  if (!IsInShortRun(threshold)) {
    Require(FindPrevNested(&CZelTreeJumper::IsInteractiveTag), DAXERR_NAV_NoPrev, saved);
    return;
  }
  if (!IsActivatableAt(*this)) Require(FindPrevNested(&CZelTreeJumper::IsInteractiveTag), DAXERR_NAV_NoPrev, saved);
  MovePrev();
  bool longRun = false;
  if (GetTagEnum() == DAX_SELECT || GetTagEnum() == DAX_OPTION || IsAncestorTag(DAX_SELECT)) {
    while (GetTagEnum() != DAX_SELECT && MoveParent(/*atEnd=*/false)) {
    }
    atEnd_ = false;
    if (MoveFirstChild(/*atEnd=*/false)) {
      while (GetTagEnum() != DAX_OPTION || atEnd_) {
        if (!MoveNext() || (GetTagEnum() == DAX_SELECT && atEnd_)) break;
      }
      if (GetTagEnum() == DAX_OPTION && !atEnd_) longRun = true;
    }
  }
  long remainder = threshold;
  for (;;) {
    if (IsRenderable() && !HasLinkFlag(*this))
      remainder -= RenderedLength(*this);
    else if (IsActivatableAt(*this))
      remainder = threshold;
    if (atEnd_ && GetTagEnum() == DAX_SELECT) {
      atEnd_ = false;
      remainder = 0;
    }
    if (remainder <= 0 || !MovePrev()) break;
  }
  if (longRun) {
    // No link after a long run is the plain "no previous block", not an internal failure.
    Require(FindNext(&CZelTreeJumper::IsInteractiveTag, kStartsOnly), DAXERR_NAV_NoPrev, saved);
    return;
  }
  if (remainder > 0) Require(/*moved=*/false, DAXERR_NAV_NoPrev, saved);
  if (IsActivatableAt(*this)) {
    if (GetTagEnum() != DAX_SELECT) MoveNext();
  } else {
    for (;;) {
      if (HoldsAtStart(&CZelTreeJumper::IsInteractiveTag)) {
        MoveNext();
        break;
      }
      if (!MovePrev()) break;
    }
  }
  try {
    ForwardToRenderable();
  } catch (const CDomException& e) {
    if (e.GetKind() != CDomException::kCode) throw;
    Require(/*moved=*/false, DAXERR_NAV_NoPrev, saved);
  }
}
