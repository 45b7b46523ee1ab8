// CCollectRangeIterator: the packets of a range of the page (all of it, from the mark to the point of regard,
// or the selection) as a work item, one chunk per step. A chunk holds at least 19 positions and runs on to the
// next block boundary; every chunk goes to the host through PacketsReady (flags 2 first, 1 last). The first
// packet is cut at the start offset (or, with cookie bit 24, only its Start and Length move) and the last at
// the end offset. A collection of the whole page may carry the breaking of its long runs on (LongRunBreaker.h):
// each chunk is broken up just before it is read.
#pragma once

#include <memory>

#include "dax/com/WorkItem.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/model/NodeSelector.h"

class CZelDom;
class ICollectorServices;

class CCollectRangeIterator : public CWorkItem {
 public:
  enum State : long { kBeforeFirst = 1, kSending = 2, kDone = 3 };
  // Cookie bit: the first packet keeps its text; only its Start and Length mark the range's start.
  static constexpr long kKeepFirstText = 0x01000000;

  CCollectRangeIterator(CZelDom* dom, long cookie, ICollectorServices* collector, const CNodeSelector& start,
                        long startOffset, const CNodeSelector& end, long endOffset,
                        std::unique_ptr<CLongRunBreaker> breaker = nullptr);
  ~CCollectRangeIterator() override;

  long Step() override;
  long Delay() override { return 0; }
  bool IsCollecting() const override { return true; }

 private:
  // The next chunk's packets (a new reference, or null) and the new state.
  long NextChunk(IDispatch** collection);

  CZelDom* dom_;
  long cookie_;
  ICollectorServices* collector_;
  CNodeSelector start_;
  CNodeSelector end_;
  long startOffset_;
  long endOffset_;
  long state_ = kBeforeFirst;
  std::unique_ptr<CLongRunBreaker> breaker_;  // null when the range is read as it stands
};
