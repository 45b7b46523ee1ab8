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

  // The node with a new reference for the caller (null when empty).
  IDispatch* GetNode() const;
  int GetOffset() const { return offset_; }
  int GetStart() const { return start_; }
  int GetEnd() const { return end_; }

 private:
  IDispatch* node_ = nullptr;
  int offset_ = 0;
  int start_ = 0;
  int end_ = 0;
};

ZELORA_API_END
