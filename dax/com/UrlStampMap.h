// CUrlStampMap: page addresses with the stamp of their last use, bounded to the kCapacity most recent ones.
//
// Each record takes the map's counter as its stamp; the counter then goes up by one and wraps from kLastStamp
// (0x7FFFFFFE, which is given out) back to 0. Stamps greater than the counter were given before it last
// wrapped, so they are the older ones; within each group the smaller stamp is older. When a record makes the
// map hold more than kCapacity addresses, the oldest goes (on equal stamps the first in key order). Keys are
// compared as exact strings. Used on the thread that owns the browser objects.
#pragma once

#include "dax/model/DaxString.h"
#include "dax/model/StringPtrMap.h"

class CUrlStampMap {
 public:
  static constexpr long kCapacity = 100;
  static constexpr int kLastStamp = 0x7FFFFFFE;

  CUrlStampMap() = default;
  CUrlStampMap(const CUrlStampMap&) = delete;
  CUrlStampMap& operator=(const CUrlStampMap&) = delete;

  // Records the address as the newest. When that pushed the oldest address out, *forgotten is that address
  // and the answer is true.
  bool Record(const CDaxString& address, CDaxString* forgotten);
  bool Contains(const CDaxString& address) const;
  void RemoveAll();
  long GetCount() const { return stamps_.GetCount(); }
  // The stamp the next record takes.
  int GetCounter() const { return counter_; }
  void SetCounter(int counter) { counter_ = counter; }

 private:
  // The address whose stamp is the oldest (false when the map is empty).
  bool FindOldest(CDaxString* address);
  void Remove(const CDaxString& address);

  CStringPtrMap stamps_;  // address -> int stamp
  int counter_ = 0;
};
