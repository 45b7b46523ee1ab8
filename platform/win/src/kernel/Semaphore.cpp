#include <atomic>
#include <climits>
#include <new>

#include "Futex.h"
#include "SharedSegment.h"
#include "win/sync.h"

namespace zelora::win::detail {
namespace {

class SemaphoreObject : public KernelObject {
 public:
  struct State {
    uint32_t magic;
    uint32_t maximum;
    std::atomic<uint32_t> count;
    std::atomic<uint32_t> waiters;
  };
  static constexpr uint32_t kMagic = 0x5a53454d;  // "ZSEM"

  static void Init(State* s, LONG initial, LONG maximum) {
    s->maximum = static_cast<uint32_t>(maximum);
    s->count.store(static_cast<uint32_t>(initial));
    s->waiters.store(0);
    s->magic = kMagic;
  }

  SemaphoreObject(State* state, std::shared_ptr<SharedSegment> segment, std::unique_ptr<State> own)
      : state_(state), segment_(std::move(segment)), own_(std::move(own)), shared_(segment_ != nullptr) {}

  DWORD TryAcquire() override {
    uint32_t c = state_->count.load();
    for (;;) {
      if (c == 0) return WAIT_TIMEOUT;
      if (state_->count.compare_exchange_weak(c, c - 1)) return WAIT_OBJECT_0;
    }
  }

  DWORD Wait(DWORD ms) override {
    Deadline deadline(ms);
    for (;;) {
      if (TryAcquire() == WAIT_OBJECT_0) return WAIT_OBJECT_0;
      DWORD left = deadline.Left();
      if (left == 0) return WAIT_TIMEOUT;
      state_->waiters.fetch_add(1);
      FutexWait(&state_->count, 0, left, shared_);
      state_->waiters.fetch_sub(1);
    }
  }

  void Unacquire(DWORD) override { Post(1, nullptr); }
  DWORD PollMs() const override { return INFINITE; }
  bool StationWide() const override { return shared_; }
  const char* Kind() const override { return "semaphore"; }

  bool Post(uint32_t n, uint32_t* previous) {
    uint32_t c = state_->count.load();
    do {
      if (n > state_->maximum - c) return false;
    } while (!state_->count.compare_exchange_weak(c, c + n));
    if (previous) *previous = c;
    if (state_->waiters.load() != 0) FutexWake(&state_->count, n > INT_MAX ? INT_MAX : static_cast<int>(n), shared_);
    NotifySignal();
    if (shared_) NotifyStationSignal();
    return true;
  }

 private:
  State* state_;
  std::shared_ptr<SharedSegment> segment_;
  std::unique_ptr<State> own_;
  bool shared_;
};

bool ValidCounts(LONG initial, LONG maximum) { return maximum > 0 && initial >= 0 && initial <= maximum; }

HANDLE CreateUnnamed(LONG initial, LONG maximum) {
  auto own = std::make_unique<SemaphoreObject::State>();
  SemaphoreObject::Init(own.get(), initial, maximum);
  SemaphoreObject::State* state = own.get();
  HANDLE h = InsertHandle(std::make_shared<SemaphoreObject>(state, nullptr, std::move(own)));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE OpenNamed(const std::string& name, bool create, LONG initial, LONG maximum) {
  auto init = [&](void* base) { SemaphoreObject::Init(new (base) SemaphoreObject::State, initial, maximum); };
  auto r = OpenSharedState<SemaphoreObject::State>("semaphore", name, create, SemaphoreObject::kMagic, init);
  if (!r.segment) {
    SetLastError(r.error);
    return nullptr;
  }
  HANDLE h = InsertHandle(std::make_shared<SemaphoreObject>(r.state, std::move(r.segment), nullptr));
  if (create) SetLastError(r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

template <class Name>
HANDLE SemaphoreCreate(LONG initial, LONG maximum, Name name) {
  if (!ValidCounts(initial, maximum)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!name || !*name) return CreateUnnamed(initial, maximum);
  return OpenNamed(ObjectName(name), true, initial, maximum);
}

template <class Name>
HANDLE SemaphoreOpen(Name name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenNamed(ObjectName(name), false, 0, 1);
}

}  // namespace
}  // namespace zelora::win::detail

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  return zelora::win::detail::SemaphoreCreate(initialCount, maximumCount, name);
}
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  return zelora::win::detail::SemaphoreCreate(initialCount, maximumCount, name);
}
HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR name) { return zelora::win::detail::SemaphoreOpen(name); }
HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name) { return zelora::win::detail::SemaphoreOpen(name); }

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  auto s = zelora::win::LookupHandleAs<zelora::win::detail::SemaphoreObject>(semaphore);
  if (!s) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint32_t previous = 0;
  if (!s->Post(static_cast<uint32_t>(releaseCount), &previous)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = static_cast<LONG>(previous);
  return TRUE;
}
