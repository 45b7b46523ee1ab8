#include "dax/com/DocCompleteWorkItem.h"

#include "dax/com/BrowserEventSink.h"

CDocCompleteWorkItem::CDocCompleteWorkItem(CBrowserEventSink* sink) : sink_(sink) { sink_->AddRef(); }

CDocCompleteWorkItem::~CDocCompleteWorkItem() { sink_->Release(); }

long CDocCompleteWorkItem::Step() {
  sink_->CompleteDocument();
  return kFinished;
}
