// CMsaaWalker: a position in the accessibility tree below a root: moves to children, parent and siblings, in
// document order (children before following siblings), over shown objects only, and searches for the next
// object worth reading or for an object of a role. The walker is its current object, so it can be passed
// wherever an object is expected. Every loop is bounded; running into a bound raises CTovException, so a
// broken or cyclic tree in another application cannot hang the hooked process. Moves answer true when they
// moved as asked; a failed move may leave the walker elsewhere, as each says.
#pragma once

#include "Accessible.h"

class CMsaaWalker : public CAccessible {
 public:
  static constexpr int kDepthLimit = 35;
  static constexpr int kStepLimit = 100;
  static constexpr int kSiblingLimit = 1000;

  CMsaaWalker() = default;
  // Current: the object; root: the window object of its top-level window.
  CMsaaWalker(const CAccessible& object, bool listItems);
  CMsaaWalker(const CAccessible& current, const CAccessible& root, bool listItems);
  CMsaaWalker(const CMsaaWalker&) = default;
  CMsaaWalker& operator=(const CMsaaWalker&) = default;
  ~CMsaaWalker() override;

  virtual bool MoveFirstChild();
  virtual bool MoveLastChild();
  virtual bool MoveToParent();
  virtual bool MoveNextSibling();
  virtual bool MovePreviousSibling();
  virtual bool MovePrevious();
  virtual bool MoveNext();
  // direction: NAVDIR_NEXT (5) forward, NAVDIR_PREVIOUS (6) backward.
  virtual bool FindReadable(long direction);
  virtual bool MoveToFirstReadable();
  virtual bool MoveToLastReadable();
  virtual void SetFlags(bool listItems);
  virtual bool FindAncestorByRole(long role);
  virtual bool FindPreviousByRole(long role);
  virtual bool IsAtRoot();
  virtual bool IsReadable();

  bool Navigate(long direction);
  bool MoveNextShown();
  bool MovePreviousShown();
  bool MoveToShownSibling(long direction);
  bool IsDifferentFrom(const CAccessible& object) const { return !IsSameObject(object); }

  const CAccessible& GetRoot() const { return root_; }

 protected:
  void SetCurrentObject(const CAccessible& object) { static_cast<CAccessible&>(*this) = object; }

 private:
  CAccessible root_;
  bool listItems_ = true;
};
