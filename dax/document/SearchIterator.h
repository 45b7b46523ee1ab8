// CSearchIterator: text search in the spoken text of the page as a work item, one bounded chunk of renderable
// positions per step, forward (NEXT), backward (PREVIOUS) or at the point of regard (CURRENT). A match moves
// the point of regard to its start and hands the host the packets of the item(s) that hold it, the matched
// text in packets of its own marked as search result; either way exactly one PacketsReady (flags 3) is raised.
#pragma once

#include <vector>

#include "dax/com/WorkItem.h"
#include "dax/model/DaxString.h"
#include "dax/model/NodeSelector.h"

class CZelDom;
class ICollectorServices;

class CSearchIterator : public CWorkItem {
 public:
  enum State : long { kBeforeFirst = 1, kSearching = 2, kDone = 3 };
  // Positions a chunk gathers at least.
  static constexpr size_t kChunkPositions = 20;

  CSearchIterator(long cookie, CZelDom* dom, ICollectorServices* collector, const CNodeSelector& position,
                  long porOffset, const CDaxString& text, long direction, bool matchCase, bool firstSearch);

  long Step() override;
  long Delay() override { return 0; }
  bool IsCollecting() const override { return true; }

  // The packets of the items from the one holding the match's start to the one holding its end (a new
  // reference); throws CDomException (file and line) on failure.
  IDispatch* MatchPackets(const CNodeSelector& start, long startOffset, const CNodeSelector& end, long endOffset);

 private:
  long SearchChunk(long offset, IDispatch** collection);

  long cookie_;
  CZelDom* dom_;
  ICollectorServices* collector_;
  long porOffset_;
  CDaxString text_;
  long direction_;
  bool matchCase_;
  long state_ = kBeforeFirst;
  CNodeSelector position_;
  // Where the next chunk starts in position_'s text.
  long handOverOffset_ = 0;
};
