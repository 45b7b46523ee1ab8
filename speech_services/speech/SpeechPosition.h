// CSpeechPosition: the node and bounds of a page line queued for speech, so that returning marks can move the
// reading position. It keeps the line start and the last offset reached as 32-bit values: a mark carries only
// the low 16 bits of an offset, widened here to the first offset at or after the last one with those bits.
#pragma once

#include "com/com.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSpeechPosition {
 public:
  CSpeechPosition(IDispatch* node, int start, int end, int lineStart);
  ~CSpeechPosition();
  CSpeechPosition(const CSpeechPosition&) = delete;
  CSpeechPosition& operator=(const CSpeechPosition&) = delete;

  IDispatch* Node() const { return node_; }
  int Start() const { return start_; }
  int End() const { return end_; }
  // The full offset of a mark's 16-bit item.
  int Widen(int item);

 private:
  IDispatch* node_;
  int start_;
  int end_;
  int last_;
};

ZELORA_API_END
