// CCollectLinksIterator: the list of links (every position the link unit stops at, form controls included,
// in the page's tab sequence) as a work item: one PacketsReady per link, at most 50 per step, and a last one
// with flag 1 and no collection. An item dropped after it began sends flags 5.
#pragma once

#include "dax/com/WorkItem.h"
#include "dax/model/NodeSelector.h"

class CZelDom;
class ICollectorServices;

class CCollectLinksIterator : public CWorkItem {
 public:
  enum State : long { kBeforeFirst = 1, kSending = 2, kDone = 3 };
  static constexpr int kLinksPerStep = 50;

  CCollectLinksIterator(CZelDom* dom, long cookie, ICollectorServices* collector);
  ~CCollectLinksIterator() override;

  long Step() override;
  long Delay() override { return 0; }
  bool IsCollecting() const override { return true; }

 private:
  // The packets of the next link (a new reference); throws CDomException when there is none.
  IDispatch* CollectNextLink();

  CZelDom* dom_;
  long cookie_;
  ICollectorServices* collector_;
  long state_ = kBeforeFirst;
  CNodeSelector position_;
};
