// CVisitedUrlList: the addresses of the pages shown in this process (the last CUrlStampMap::kCapacity of
// them), by which links to them are announced as visited. One list for the process, shared by every browser
// core; emptied when the last core goes. Used on the thread that owns the browser objects.
#pragma once

#include "dax/com/UrlStampMap.h"
#include "dax/model/DaxString.h"

class CVisitedUrlList {
 public:
  static CVisitedUrlList& The();

  void Add(const CDaxString& address) { map_.Record(address, nullptr); }
  bool Contains(const CDaxString& address) const { return map_.Contains(address); }
  void Clear() { map_.RemoveAll(); }
  CUrlStampMap& Map() { return map_; }

 private:
  CVisitedUrlList() = default;
  CUrlStampMap map_;
};
