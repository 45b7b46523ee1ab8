// CFrameMemory: for the last CUrlStampMap::kCapacity pages left through the history or an in-page link, the
// frame that was current, so that coming back to the page makes it current again. One memory for the process,
// shared by every browser core; emptied when the last core goes. Used on the thread that owns the browser
// objects.
#pragma once

#include "dax/com/UrlStampMap.h"
#include "dax/model/DaxString.h"
#include "dax/model/StringPtrMap.h"

class CFrameMemory {
 public:
  static CFrameMemory& The();

  // Remembers the frame index for the address as the newest entry.
  void Save(const CDaxString& address, long frame);
  // The frame index remembered for the address, or false.
  bool Lookup(const CDaxString& address, long* frame) const;
  void Clear();
  long GetCount() const { return indexes_.GetCount(); }
  CUrlStampMap& Stamps() { return stamps_; }

 private:
  CFrameMemory() = default;
  void Forget(const CDaxString& address);

  CStringPtrMap indexes_;  // address -> int frame index
  CUrlStampMap stamps_;    // the same addresses with their stamps
};
