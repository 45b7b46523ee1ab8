// CCollectAccesskeysIterator: the list of the page's access keys as a work item that finishes in one step:
// one PacketsReady per key (a packet with the key and what its element says), then one with flag 1 alone.
#pragma once

#include "dax/com/WorkItem.h"
#include "dax/model/DaxString.h"
#include "dax/model/NodeSelector.h"

class CZelDom;
class ICollectorServices;

class CCollectAccesskeysIterator : public CWorkItem {
 public:
  enum State : long { kBeforeFirst = 1, kSending = 2, kDone = 3 };

  CCollectAccesskeysIterator(CZelDom* dom, long cookie, ICollectorServices* collector);

  long Step() override;
  long Delay() override { return 0; }
  bool IsCollecting() const override { return true; }

 private:
  // The collection with the packet of the element at the position (a new reference).
  IDispatch* Walk();

  CZelDom* dom_;
  long cookie_;
  ICollectorServices* collector_;
  long state_ = kBeforeFirst;
  CNodeSelector position_;
  CDaxString key_;
};
