// CZelTxtRange: a browser text range that covers exactly the text of one position, for the highlight of the
// character or word being spoken. A text node's range lies in the BODY's text (in its BUTTON's content when
// the text is inside a BUTTON) from right after its previous sibling, or the start of its parent, to right
// before its next sibling, or the end of its parent; an INPUT's range is its whole edit text. A pristine copy
// is kept so that the owner can undo the highlighter's moves before every use (Reset).
//
// Used only on the thread that owns the browser objects.
#pragma once

#include "com/ptr.h"
#include "html/dom.h"

class CNodeSelector;

class CZelTxtRange {
 public:
  // Makes the range for a text node or an INPUT and positions it; throws CDomException (file and line) for
  // any other position and when a step of the browser fails.
  explicit CZelTxtRange(const CNodeSelector& position);
  CZelTxtRange(const CZelTxtRange&) = delete;
  CZelTxtRange& operator=(const CZelTxtRange&) = delete;
  virtual ~CZelTxtRange();

  // Positions the working range over the position (see the class comment); throws CDomException.
  void Select(const CNodeSelector& position);
  // The working range (no new reference).
  IHTMLTxtRange* GetRange() const { return range_.Get(); }
  // Makes the working range a fresh copy of the pristine one; false when there is none or the copy fails.
  bool Reset();

 private:
  zelora::com::ComPtr<IHTMLTxtRange> range_;
  zelora::com::ComPtr<IHTMLTxtRange> saved_;
};
