// Holds a critical section for the life of a scope.
#pragma once

#include "win/sync.h"

namespace zelora::vek {

class CriticalLock {
 public:
  explicit CriticalLock(CRITICAL_SECTION& section) : section_(&section) { EnterCriticalSection(section_); }
  ~CriticalLock() {
    if (section_) LeaveCriticalSection(section_);
  }
  CriticalLock(const CriticalLock&) = delete;
  CriticalLock& operator=(const CriticalLock&) = delete;
  // Leaves the section before the end of the scope.
  void Release() {
    if (section_) LeaveCriticalSection(section_);
    section_ = nullptr;
  }

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace zelora::vek
