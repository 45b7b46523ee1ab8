// CPlayIterator: continuous reading of a page as a work item. Each step renders the next stretch of the page
// (whole items, at least about one second of speech at the play rate) into a packet collection, hands it to
// the host through PacketsReady (flags 2 on the first batch, 0 afterwards) and asks the core to wait for the
// time the host needs to speak it. At the end of the page it raises Error DAXERR_NAV_EndOfPage and finishes.
// Playing never moves the point of regard.
#pragma once

#include <memory>

#include "com/ptr.h"
#include "dax/com/WorkItem.h"
#include "dax/model/NodeSelector.h"

class CZelDom;
class CZelTableJumper;
class ICollectorServices;

class CPlayIterator : public CWorkItem {
 public:
  enum State : long { kBeforeFirst = 1, kReading = 2, kDone = 3 };

  CPlayIterator(CZelDom* dom, long cookie, ICollectorServices* collector, long fromWhere,
                const CNodeSelector& position, long porOffset);
  ~CPlayIterator() override;

  long Step() override;
  long Delay() override { return delay_; }

  // The batch limit and the speaking time of a batch at a play rate (a rate below 1 reads as 2700).
  static long LimitFor(long rate);
  static long SpeakingTime(long characters, long rate);

 private:
  enum class Mode { kCurrentItem, kNextItem };
  IDispatch* FirstBatch(long limit);
  IDispatch* RenderBatch(CNodeSelector& position, Mode mode, long limit);
  static long TotalLength(IDispatch* batch);
  static bool InPage(const CNodeSelector& position);
  // The page's script took out the node the reading stands at (a clock wrote its time anew): the reading goes on
  // from the last packet read that is still in the page, so that what took the node's place is read next.
  void PlaceAfterChange();
  // The headers of the table cell that holds the cursor (empty when there is none to be had).
  CDaxString CellHeaders(const CNodeSelector& cursor, long columnThreshold, long rowThreshold);

  CZelDom* dom_;
  long cookie_;
  ICollectorServices* collector_;
  long fromWhere_;
  CNodeSelector position_;
  long porOffset_;
  long state_ = kBeforeFirst;
  long delay_ = 0;
  // The table of the last cell read (kept while reading stays in that table).
  std::unique_ptr<CZelTableJumper> tableJumper_;
  // The last table found to have no header markup: its cells are read without laying out its grid.
  zelora::com::ComPtr<IUnknown> headerlessTable_;
  zelora::com::ComPtr<IDispatch> lastBatch_;  // the packets read last
};
