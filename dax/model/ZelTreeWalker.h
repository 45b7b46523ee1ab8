// CZelTreeWalker: a node selector that moves through the page in document order. It stops at the start and
// at the end of every element (an element without children only at its start), once at every text node, and
// inside PRE and XMP at every line of a text node (the selector's offset is the line's start). The walk never
// leaves the document's root element. Every move keeps the ancestor stacks in step; a move that fails leaves
// the position as it was.
#pragma once

#include "dax/model/NodeSelector.h"

class CZelTreeWalker : public CNodeSelector {
 public:
  CZelTreeWalker() = default;
  explicit CZelTreeWalker(const CNodeSelector& position) : CNodeSelector(position) {}

  bool IsDocumentRoot() const;
  void MoveToDocumentStart();
  void MoveToDocumentEnd();
  bool HasChildren() const;
  // Throws CDomException 19 (position kept) when the node below the root has lost its parent.
  bool MoveParent(bool atEnd);
  bool MoveFirstChild(bool atEnd);
  bool MoveLastChild(bool atEnd);
  bool MovePrevSibling(bool atEnd);
  bool MoveNextSibling(bool atEnd);
  bool MoveNext();
  bool MovePrev();
  // IsEqual, answered without a call where both tags are known: a page has one object per node, so two of its
  // nodes are the same only as the same pointer.
  bool IsAt(const CZelTreeWalker& other) const {
    if (document_ != other.document_ || atEnd_ != other.atEnd_ || offset_ != other.offset_) return false;
    if (node_ == other.node_) return true;
    if (tag_ >= 0 && ofPage_ && other.tag_ >= 0 && other.ofPage_) return false;
    return IsEqual(other);
  }

 private:
  void MoveToRoot(bool atEnd);
  // Text of the current PRE/XMP text node (the page's own, or read into `kept` for a node of no page of
  // ours); false (offset -1) when it has no text interface.
  bool ReadText(std::u16string_view& text, CDaxString& kept) const;
};
