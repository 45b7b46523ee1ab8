#include "dax/com/FrameMemory.h"

#include <cstdlib>

CFrameMemory& CFrameMemory::The() {
  static CFrameMemory memory;
  return memory;
}

void CFrameMemory::Forget(const CDaxString& address) {
  void* value = nullptr;
  if (!indexes_.Lookup(address, value)) return;
  indexes_.RemoveKey(address);
  std::free(value);
}

void CFrameMemory::Save(const CDaxString& address, long frame) {
  Forget(address);
  indexes_.SetAt(address, CStringPtrMap::NewValue<int>(static_cast<int>(frame)));
  CDaxString forgotten;
  if (stamps_.Record(address, &forgotten)) Forget(forgotten);
}

bool CFrameMemory::Lookup(const CDaxString& address, long* frame) const {
  void* value = nullptr;
  if (!indexes_.Lookup(address, value) || !value) return false;
  *frame = *static_cast<const int*>(value);
  return true;
}

void CFrameMemory::Clear() {
  indexes_.RemoveAll();
  stamps_.RemoveAll();
}
