// CDocCompleteWorkItem: the rebuild of a page whose loading was stopped, run by the browser core as a work
// item: one step that makes the browser-control sink take the page as complete and rebuild the documents.
#pragma once

#include "dax/com/WorkItem.h"

class CBrowserEventSink;

class CDocCompleteWorkItem : public CWorkItem {
 public:
  // Holds a reference to the sink.
  explicit CDocCompleteWorkItem(CBrowserEventSink* sink);
  ~CDocCompleteWorkItem() override;

  long Step() override;
  long Delay() override { return 0; }
  bool NeedsDocuments() const override { return false; }

 private:
  CBrowserEventSink* sink_;
};
