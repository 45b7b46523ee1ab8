// CNodePosition: a reading position in the page: the component's node (one reference held), a byte offset
// into the line's multibyte text, and the packet's two renderable bounds.
#pragma once

#include "com/com.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CNodePosition {
 public:
  CNodePosition() = default;
  CNodePosition(IDispatch* node, int offset, int start, int end);
  CNodePosition(const CNodePosition& other);
  CNodePosition& operator=(const CNodePosition& other);
  virtual ~CNodePosition();

  // The offset of the blank a page has between two lines where that blank has no line of its own ("<b>red</b>
  // <i>fox</i>"): a position on the line after it, before its first character. A move by character stops there.
  static constexpr int kBlankBefore = -1;

  // The node with a new reference for the caller (null when empty).
  IDispatch* GetNode() const;
  int GetOffset() const { return offset_; }
  // The offset inside the line's text, where the blank before a line counts as the line's first character: the
  // offset the component and the views that show the line's text know the position by.
  int GetOffsetInText() const { return offset_ < 0 ? 0 : offset_; }
  int GetStart() const { return start_; }
  int GetEnd() const { return end_; }

 private:
  IDispatch* node_ = nullptr;
  int offset_ = 0;
  int start_ = 0;
  int end_ = 0;
};

ZELORA_API_END
