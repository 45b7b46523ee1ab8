// CPdfMsaaWalker: the walker inside the PDF viewer's document view. The view lists its children only through
// AccessibleChildren and does not navigate reliably, so the basic moves work on the list of the current
// object's siblings (full objects only; simple elements are invisible here) and on a stack of the ancestors
// between the root and the current object. The document-order moves and searches of CMsaaWalker run on top.
// Window-role objects are left out of the ancestor path; placing the walker looks through them.
#pragma once

#include <vector>

#include "MsaaWalker.h"
#include "com/ptr.h"

class CPdfMsaaWalker : public CMsaaWalker {
 public:
  // A list larger than this is refused as an allocation failure: no real page has that many objects.
  static constexpr long kMaxChildren = 65536;
  // Ten times the step limit: document pages hold many objects.
  static constexpr int kSearchLimit = 1000;

  // Places the walker at the current object (or, for a simple element, at its containing object).
  CPdfMsaaWalker(const CAccessible& current, const CAccessible& root);
  CPdfMsaaWalker(const CPdfMsaaWalker&) = delete;
  CPdfMsaaWalker& operator=(const CPdfMsaaWalker&) = delete;
  ~CPdfMsaaWalker() override;

  bool MoveFirstChild() override;
  bool MoveLastChild() override;
  bool MoveToParent() override;
  bool MoveNextSibling() override;
  bool MovePreviousSibling() override;
  bool FindReadable(long direction) override;
  // Both start over from the root, so the stack and the list always match the current object.
  bool MoveToFirstReadable() override;
  bool MoveToLastReadable() override;
  bool IsAtRoot() override;

  // The position of the current object in its parent's child list; -1 at the root.
  int GetIndex() const { return index_; }
  int GetDepth() const { return static_cast<int>(ancestors_.size()); }

  // The text the PDF reader takes for an object: the value of the document's read-only text, else the control
  // reader's description.
  static CWideString TextOf(const CAccessible& object);

 private:
  using ChildList = std::vector<zelora::com::ComPtr<IAccessible>>;

  static ChildList GetChildObjects(IAccessible* acc);
  static std::vector<CAccessible> BuildAncestorPath(const CAccessible& object, const CAccessible& root);
  void PlaceInParent(const CAccessible& object);
  void ResetToRoot();
  // The index of the object in the list, or -1.
  static int IndexIn(const ChildList& list, const CAccessible& object);
  void TakeEntry(int index);
  // The first or last of the current object's child objects becomes the current object.
  bool MoveIntoChildren(bool last);

  int index_ = -1;
  ChildList children_;  // empty stands for "no list"
  std::vector<CAccessible> ancestors_;  // root at the front, the current object's parent at the back
};
