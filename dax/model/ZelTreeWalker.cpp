#include "dax/model/ZelTreeWalker.h"

#include "dax/document/ZelDom.h"
#include "dax/model/DomException.h"
#include "dax/model/TextNode.h"
#include "dax/model/WalkCache.h"
#include "html/page.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;

// The stacks of the document root hold the root's own entry, so entering the root's children adds nothing
// and coming back to the root keeps that one entry: every position's stacks equal freshly built ones.

bool CZelTreeWalker::IsDocumentRoot() const {
  if (!node_) return false;
  if (document_) return node_ == document_->GetRootNode();
  ComPtr<IHTMLDOMNode> parent;
  return SUCCEEDED(node_->get_parentNode(parent.Out())) && !parent;
}

void CZelTreeWalker::MoveToRoot(bool atEnd) {
  if (!document_) return;
  SetNode(document_->GetRootNode());
  offset_ = -1;
  atEnd_ = atEnd;
  BuildAncestorStack();
}

void CZelTreeWalker::MoveToDocumentStart() { MoveToRoot(/*atEnd=*/false); }
void CZelTreeWalker::MoveToDocumentEnd() { MoveToRoot(/*atEnd=*/true); }

bool CZelTreeWalker::HasChildren() const {
  ComPtr<IHTMLDOMNode> child;
  return node_ && SUCCEEDED(node_->get_firstChild(child.Out())) && child;
}

bool CZelTreeWalker::MoveParent(bool atEnd) {
  if (!node_ || IsDocumentRoot()) return false;
  ComPtr<IHTMLDOMNode> parent;
  if (FAILED(node_->get_parentNode(parent.Out())) || !parent) throw CDomException(19);
  ComPtr<IHTMLDOMNode> child(node_);
  const bool childAtEnd = atEnd_;
  const long childOffset = offset_;
  SetNode(parent);
  offset_ = -1;
  atEnd_ = atEnd;
  if (CWalkCache* cache = document_ ? document_->GetWalkCache() : nullptr) {
    bool ofPage = false;
    const long known = cache->EnteredTag(node_, &ofPage);
    if (known >= 0) {
      tag_ = known;
      ofPage_ = ofPage;
    }
  }
  bool stackHolds = false;
  try {
    stackHolds = !IsDocumentRoot() && !ancestors_.Empty() && ancestors_.Back().tag == GetTagEnum();
  } catch (...) {
    SetNode(child);
    atEnd_ = childAtEnd;
    offset_ = childOffset;
    throw;
  }
  if (stackHolds) {
    ancestors_.PopBack();
    return true;
  }
  const CAncestorStack childStack = ancestors_;
  try {
    BuildAncestorStack();
  } catch (...) {
    SetNode(child);
    atEnd_ = childAtEnd;
    offset_ = childOffset;
    ancestors_ = childStack;
    throw CDomException(19);
  }
  return true;
}

bool CZelTreeWalker::MoveFirstChild(bool atEnd) {
  ComPtr<IHTMLDOMNode> child;
  if (!node_ || FAILED(node_->get_firstChild(child.Out())) || !child) return false;
  if (!IsDocumentRoot()) {
    const long parentLanguage = ancestors_.Empty() ? 0 : ancestors_.Back().language;
    ancestors_.PushBack({static_cast<int32_t>(GetTagEnum()), static_cast<int32_t>(OwnLanguageFor(parentLanguage))});
  }
  SetNode(child);
  atEnd_ = atEnd;
  return true;
}

bool CZelTreeWalker::MoveLastChild(bool atEnd) {
  if (!HasChildren() || !MoveFirstChild(atEnd)) return false;
  while (MoveNextSibling(atEnd)) {
  }
  return true;
}

bool CZelTreeWalker::MovePrevSibling(bool atEnd) {
  if (!node_ || IsDocumentRoot()) return false;
  ComPtr<IHTMLDOMNode> sibling;
  if (FAILED(node_->get_previousSibling(sibling.Out())) || !sibling) return false;
  SetNode(sibling);
  atEnd_ = atEnd;
  return true;
}

bool CZelTreeWalker::MoveNextSibling(bool atEnd) {
  if (!node_ || IsDocumentRoot()) return false;
  ComPtr<IHTMLDOMNode> sibling;
  if (FAILED(node_->get_nextSibling(sibling.Out())) || !sibling) return false;
  SetNode(sibling);
  atEnd_ = atEnd;
  return true;
}

bool CZelTreeWalker::ReadText(std::u16string_view& text, CDaxString& kept) const {
  if (zelora::html::TextView(node_, &text) == S_OK) return true;
  ComPtr<IHTMLDOMTextNode> textNode;
  if (FAILED(node_->QueryInterface(textNode.Out())) || !textNode) return false;
  ComBstr value;
  if (FAILED(textNode->toString(value.Out()))) DAX_THROW_HERE();
  kept = CDaxString(std::move(value));
  text = kept.View();
  return true;
}

bool CZelTreeWalker::MoveNext() {
  if (!node_) return false;
  // Every move below either succeeds or leaves the position as it was, also when it throws: only the offset
  // needs putting back (a walk moves on for every position it reads, so it keeps no copy of itself).
  const long savedOffset = offset_;
  try {
    if (offset_ != -1) {
      std::u16string_view text;
      CDaxString kept;
      if (ReadText(text, kept)) {
        const long next = FindNextLineStart(text, offset_);
        if (next != -1) {
          offset_ = next;
          return true;
        }
      }
      offset_ = -1;
    }
    // MoveFirstChild fails exactly when there is no child, as for text, whose tag the walk has mostly read.
    bool moved = !atEnd_ && tag_ != DAX_TEXT && MoveFirstChild(/*atEnd=*/false);
    if (!moved) moved = MoveNextSibling(/*atEnd=*/false);
    if (!moved) moved = MoveParent(/*atEnd=*/true);
    if (!moved) {
      offset_ = savedOffset;
      return false;
    }
    // The ancestor question is a look at the stack's set of tags, cheaper than the node's type.
    if (IsInsidePreformatted() && IsTextNode(node_)) offset_ = 0;
    return true;
  } catch (...) {
    offset_ = savedOffset;
    throw;
  }
}

bool CZelTreeWalker::MovePrev() {
  if (!node_) return false;
  const CNodeSelector saved(*this);
  try {
    if (offset_ == 0) offset_ = -1;
    if (offset_ == -1) {
      bool moved = false;
      if (atEnd_ && HasChildren()) {
        moved = MoveLastChild(/*atEnd=*/false);
        if (moved && HasChildren()) atEnd_ = true;
      } else if (MovePrevSibling(/*atEnd=*/false)) {
        moved = true;
        if (HasChildren()) atEnd_ = true;
      } else {
        moved = MoveParent(/*atEnd=*/false);
      }
      if (!moved) {
        CNodeSelector::operator=(saved);
        return false;
      }
    }
    if (IsInsidePreformatted() && IsTextNode(node_)) {
      std::u16string_view text;
      CDaxString kept;
      if (!ReadText(text, kept)) {
        offset_ = -1;
        return true;
      }
      if (offset_ == -1) offset_ = static_cast<long>(text.size());
      offset_ = FindLineStartBack(text, offset_);
    } else if (offset_ != -1) {
      DAX_THROW_HERE();
    }
    return true;
  } catch (...) {
    CNodeSelector::operator=(saved);
    throw;
  }
}
