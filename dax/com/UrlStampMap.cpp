#include "dax/com/UrlStampMap.h"

#include <cstdlib>

bool CUrlStampMap::Record(const CDaxString& address, CDaxString* forgotten) {
  Remove(address);
  stamps_.SetAt(address, CStringPtrMap::NewValue<int>(counter_));
  counter_ = counter_ == kLastStamp ? 0 : counter_ + 1;
  if (stamps_.GetCount() <= kCapacity) return false;
  CDaxString oldest;
  if (!FindOldest(&oldest)) return false;
  Remove(oldest);
  if (forgotten) *forgotten = oldest;
  return true;
}

bool CUrlStampMap::Contains(const CDaxString& address) const {
  void* value = nullptr;
  return stamps_.Lookup(address, value);
}

void CUrlStampMap::RemoveAll() { stamps_.RemoveAll(); }

void CUrlStampMap::Remove(const CDaxString& address) {
  void* value = nullptr;
  if (!stamps_.Lookup(address, value)) return;
  stamps_.RemoveKey(address);
  std::free(value);
}

bool CUrlStampMap::FindOldest(CDaxString* address) {
  const int n = counter_;
  int best = n;
  bool chosen = false;
  for (bool more = stamps_.MoveFirst(); more; more = stamps_.MoveNext()) {
    const int stamp = *static_cast<const int*>(stamps_.GetValueAt());
    const bool beforeWrap = stamp > n;
    const bool nothingBeforeWrapYet = best <= n;
    const bool take = beforeWrap ? (nothingBeforeWrapYet || stamp < best) : (nothingBeforeWrapYet && stamp < best);
    if (take) {
      *address = *stamps_.GetKeyAt();
      best = stamp;
      chosen = true;
    }
  }
  return chosen;
}
