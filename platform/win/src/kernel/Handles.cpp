#include "win/handles.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>

#include "GuardedMapping.h"
#include "win/station.h"

namespace zelora::win {
namespace {

struct HandleTable {
  static HandleTable& The();

  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;
};

HandleTable& HandleTable::The() {
  static HandleTable* table = new HandleTable;  // never destroyed: handles may be closed from static destructors
  return *table;
}

std::atomic<uint32_t> gEpoch{0};
std::atomic<uint32_t> gEpochWaiters{0};
std::atomic<uint32_t> gStationWaiters{0};

const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, DWORD ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, ms == INFINITE ? nullptr : &ts, nullptr, 0);
}

// The station-wide epoch: a page in a file of the volatile folder, mapped once per process; word 0 is the
// epoch, word 1 counts the sleepers of all processes (one that died leaves it too high, which only costs a
// needless wake-up call). Its values have no meaning across sessions, so the file is never reset or removed.
std::atomic<uint32_t>* StationWord() {
  static std::atomic<uint32_t>* word = []() -> std::atomic<uint32_t>* {
    std::string path = zelora::station::VolatileDir() + "/signal.epoch";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    struct stat st;
    void* p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size >= 4096 || ftruncate(fd, 4096) == 0)) {
      p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    // The descriptor stays open for the guard, which restores the page should the file be cut.
    if (p != MAP_FAILED) detail::GuardMapping(p, 4096, fd, 0);
    else close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<std::atomic<uint32_t>*>(p);
  }();
  return word;
}

}  // namespace

KernelObject::~KernelObject() = default;

DWORD KernelObject::TryAcquire() { return WAIT_FAILED; }
void KernelObject::Unacquire(DWORD) {}
DWORD KernelObject::PollMs() const { return 5; }
bool KernelObject::StationWide() const { return false; }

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
  HandleTable& t = HandleTable::The();
  std::lock_guard<std::mutex> lock(t.mutex);
  uintptr_t h = t.next;
  t.next += 4;
  if (t.next >= static_cast<uintptr_t>(INTPTR_MAX) - 4) t.next = 0x1000;  // not reached in practice
  t.objects.emplace(h, std::move(object));
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return CurrentThreadObject();
  HandleTable& t = HandleTable::The();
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
  HandleTable& t = HandleTable::The();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return false;
  doomed = std::move(it->second);
  t.objects.erase(it);
  return true;
}

uint32_t SignalEpoch() { return gEpoch.load(std::memory_order_acquire); }

// The waiter counts spare the wake-up system call when nobody sleeps; both sides use sequentially consistent
// operations, so a waiter that registers after the check sees the new epoch and does not sleep.
void NotifySignal() {
  gEpoch.fetch_add(1, std::memory_order_seq_cst);
  if (gEpochWaiters.load(std::memory_order_seq_cst) != 0) Futex(&gEpoch, FUTEX_WAKE_PRIVATE, INT_MAX, 0);
  if (gStationWaiters.load(std::memory_order_seq_cst) != 0) NotifyStationSignal();
}

void WaitForSignalChange(uint32_t seen, DWORD ms) {
  gEpochWaiters.fetch_add(1, std::memory_order_seq_cst);
  Futex(&gEpoch, FUTEX_WAIT_PRIVATE, seen, ms);
  gEpochWaiters.fetch_sub(1, std::memory_order_seq_cst);
}

bool StationSignalsAvailable() { return StationWord() != nullptr; }

uint32_t StationSignalEpoch() {
  auto* w = StationWord();
  return w ? w->load(std::memory_order_seq_cst) : 0;
}

void NotifyStationSignal() {
  if (auto* w = StationWord()) {
    w->fetch_add(1, std::memory_order_seq_cst);
    if (w[1].load(std::memory_order_seq_cst) != 0) Futex(w, FUTEX_WAKE, INT_MAX, 0);
  }
}

void WaitForStationSignalChange(uint32_t seen, DWORD ms) {
  if (auto* w = StationWord()) {
    w[1].fetch_add(1, std::memory_order_seq_cst);
    Futex(w, FUTEX_WAIT, seen, ms);
    w[1].fetch_sub(1, std::memory_order_seq_cst);
  } else if (ms != INFINITE) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
  }
}

StationWaitScope::StationWaitScope() { gStationWaiters.fetch_add(1, std::memory_order_seq_cst); }
StationWaitScope::~StationWaitScope() { gStationWaiters.fetch_sub(1, std::memory_order_seq_cst); }

}  // namespace zelora::win

namespace {
thread_local DWORD tLastError = 0;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

BOOL CloseHandle(HANDLE handle) {
  if (handle == zelora::win::kCurrentThreadPseudo) return TRUE;  // closing a pseudo handle does nothing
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
