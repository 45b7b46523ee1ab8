// CWorkItem: the base of the component's time-sliced jobs (continuous reading, search, the collecting
// requests, the re-reading of a completed page). The browser core holds at most one pending and one running
// item, steps the running one from IDaxBrowser::Run until its time slice is used up, and deletes each item
// through the virtual destructor; a caller hands an item over with ICollectorServices::QueueWorkItem and keeps
// no reference to it.
//
// The virtual operations keep the component's slot order: destructor, Step, Delay, GetBrowser,
// MarshalBrowser, IsCollecting. GetBrowser and MarshalBrowser carry the browser object to another apartment
// through a stream; no item of the component uses them (every item reports through the core on the thread that
// calls Run), but they stay in the base. The base destructor releases the stream and the browser pointer when
// they are held, so a marshalled browser that was never taken out is not leaked.
#pragma once

#include "com/com.h"
#include "dax/com/OrvDaxLib.h"

class CWorkItem {
 public:
  // Results of Step.
  enum : long { kMoreWork = 2, kFinished = 3 };

  CWorkItem() = default;
  CWorkItem(const CWorkItem&) = delete;
  CWorkItem& operator=(const CWorkItem&) = delete;
  virtual ~CWorkItem();

  // Does a bounded part of the work: kMoreWork or kFinished. May throw CDomException.
  virtual long Step() = 0;
  // Milliseconds the host should wait before the next Run once this item has stepped (0: at once).
  virtual long Delay() = 0;
  // The browser object: on the first call, when none is held and a stream is, unmarshalled from the stream
  // (which is used up); then the kept pointer. Borrowed (the item keeps its reference); null when nothing was
  // marshalled.
  virtual IDaxBrowser* GetBrowser();
  // Marshals the browser's IDaxBrowser into a new stream for a later GetBrowser.
  virtual HRESULT MarshalBrowser(IUnknown* browser);
  // True for the collecting and search items, false for the play item. Nothing in the component asks.
  virtual bool IsCollecting() const { return false; }
  // Whether the item steps only while the core has documents (the re-reading of a stopped page makes them).
  virtual bool NeedsDocuments() const { return true; }

 protected:
  IStream* stream_ = nullptr;
  IDaxBrowser* browser_ = nullptr;
};
