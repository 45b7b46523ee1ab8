#include "win/handles.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

namespace zelora::win {
namespace {

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;
};

Table& TheTable() {
  static Table* table = new Table;  // never destroyed: handles may be closed from static destructors
  return *table;
}

std::atomic<uint32_t> gEpoch{0};

}  // namespace

KernelObject::~KernelObject() = default;

DWORD KernelObject::TryAcquire() { return WAIT_FAILED; }

DWORD KernelObject::Wait(DWORD ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    uint32_t seen = SignalEpoch();
    DWORD r = TryAcquire();
    if (r != WAIT_TIMEOUT) return r;
    DWORD slice = 5;
    if (ms != INFINITE) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WAIT_TIMEOUT;
      if (left < slice) slice = static_cast<DWORD>(left);
    }
    WaitForSignalChange(seen, slice);
  }
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t h = t.next;
  t.next += 4;
  if (t.next >= static_cast<uintptr_t>(INTPTR_MAX) - 4) t.next = 0x1000;  // not reached in practice
  t.objects.emplace(h, std::move(object));
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> doomed;  // destroyed outside the lock
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return false;
  doomed = std::move(it->second);
  t.objects.erase(it);
  return true;
}

uint32_t SignalEpoch() { return gEpoch.load(std::memory_order_acquire); }

void NotifySignal() {
  gEpoch.fetch_add(1, std::memory_order_acq_rel);
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&gEpoch), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void WaitForSignalChange(uint32_t seen, DWORD ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&gEpoch), FUTEX_WAIT_PRIVATE, seen, ms == INFINITE ? nullptr : &ts,
          nullptr, 0);
}

}  // namespace zelora::win

namespace {
thread_local DWORD tLastError = 0;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

BOOL CloseHandle(HANDLE handle) {
  if (zelora::win::RemoveHandle(handle)) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto obj = zelora::win::LookupHandle(source);
  if (!obj) return FALSE;
  *target = zelora::win::InsertHandle(std::move(obj));
  if (options & DUPLICATE_CLOSE_SOURCE) zelora::win::RemoveHandle(source);
  return TRUE;
}
