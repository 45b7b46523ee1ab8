// Events. The state is one futex word: bit 0 is "signalled", the bits above count the SetEvent and
// PulseEvent calls, so that a manual-reset event releases every thread that was waiting when it was set,
// even if it is reset again before they run.
#include <atomic>
#include <climits>
#include <new>

#include "Futex.h"
#include "SharedSegment.h"
#include "win/sync.h"

namespace zelora::win::detail {
namespace {

class EventObject : public KernelObject {
 public:
  struct State {
    uint32_t magic;
    uint32_t manualReset;
    std::atomic<uint32_t> word;
    std::atomic<uint32_t> waiters;  // threads sleeping in Wait (an estimate across dead processes)
  };
  static constexpr uint32_t kMagic = 0x5a45564e;  // "ZEVN"

  static void Init(State* s, bool manualReset, bool initialState) {
    s->manualReset = manualReset ? 1 : 0;
    s->word.store(initialState ? 1 : 0);
    s->waiters.store(0);
    s->magic = kMagic;
  }

  EventObject(State* state, std::shared_ptr<SharedSegment> segment, std::unique_ptr<State> own)
      : state_(state), segment_(std::move(segment)), own_(std::move(own)), shared_(segment_ != nullptr) {}

  DWORD TryAcquire() override {
    uint32_t w = state_->word.load();
    for (;;) {
      if (!(w & 1)) return WAIT_TIMEOUT;
      if (state_->manualReset) return WAIT_OBJECT_0;
      if (state_->word.compare_exchange_weak(w, w & ~1u)) return WAIT_OBJECT_0;
    }
  }

  DWORD Wait(DWORD ms) override {
    Deadline deadline(ms);
    const uint32_t begin = state_->word.load();
    for (;;) {
      if (TryAcquire() == WAIT_OBJECT_0) return WAIT_OBJECT_0;
      uint32_t w = state_->word.load();
      if (w & 1) continue;  // set again meanwhile
      // A manual-reset event set or pulsed since the wait began has released this waiter.
      if (state_->manualReset && (w >> 1) != (begin >> 1)) return WAIT_OBJECT_0;
      DWORD left = deadline.Left();
      if (left == 0) return WAIT_TIMEOUT;
      state_->waiters.fetch_add(1);
      FutexWait(&state_->word, w, left, shared_);
      state_->waiters.fetch_sub(1);
    }
  }

  void Unacquire(DWORD) override {
    if (!state_->manualReset) Set();
  }
  DWORD PollMs() const override { return INFINITE; }
  bool StationWide() const override { return shared_; }
  const char* Kind() const override { return "event"; }

  void Set() {
    uint32_t w = state_->word.load();
    while (!state_->word.compare_exchange_weak(w, (w | 1u) + 2u)) {
    }
    Wake();
  }

  void Reset() { state_->word.fetch_and(~1u); }

  void Pulse() {
    if (!state_->manualReset) {
      // One waiter takes the event; with nobody waiting it ends reset.
      if (state_->waiters.load() != 0) {
        Set();
      } else {
        Reset();
      }
      return;
    }
    uint32_t w = state_->word.load();
    while (!state_->word.compare_exchange_weak(w, (w & ~1u) + 2u)) {
    }
    Wake();
  }

 private:
  void Wake() {
    if (state_->waiters.load() != 0) FutexWake(&state_->word, state_->manualReset ? INT_MAX : 1, shared_);
    NotifySignal();
    if (shared_) NotifyStationSignal();
  }

  State* state_;
  std::shared_ptr<SharedSegment> segment_;
  std::unique_ptr<State> own_;
  bool shared_;
};

HANDLE EventCreateUnnamed(BOOL manualReset, BOOL initialState) {
  auto own = std::make_unique<EventObject::State>();
  EventObject::Init(own.get(), manualReset != FALSE, initialState != FALSE);
  EventObject::State* state = own.get();
  HANDLE h = InsertHandle(std::make_shared<EventObject>(state, nullptr, std::move(own)));
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE EventOpenNamed(const std::string& name, bool create, BOOL manualReset, BOOL initialState) {
  auto init = [&](void* base) {
    EventObject::Init(new (base) EventObject::State, manualReset != FALSE, initialState != FALSE);
  };
  auto r = OpenSharedState<EventObject::State>("event", name, create, EventObject::kMagic, init);
  if (!r.segment) {
    SetLastError(r.error);
    return nullptr;
  }
  HANDLE h = InsertHandle(std::make_shared<EventObject>(r.state, std::move(r.segment), nullptr));
  if (create) SetLastError(r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

// CreateEventA/W and OpenEventA/W.
template <class Name>
HANDLE EventCreate(BOOL manualReset, BOOL initialState, Name name) {
  if (!name || !*name) return EventCreateUnnamed(manualReset, initialState);
  return EventOpenNamed(ObjectName(name), true, manualReset, initialState);
}

template <class Name>
HANDLE EventOpen(Name name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return EventOpenNamed(ObjectName(name), false, FALSE, FALSE);
}

template <class F>
BOOL WithEvent(HANDLE event, F f) {
  auto e = LookupHandleAs<EventObject>(event);
  if (!e) return FALSE;
  f(*e);
  return TRUE;
}

}  // namespace
}  // namespace zelora::win::detail

using namespace zelora::win::detail;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return EventCreate(manualReset, initialState, name);
}
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return EventCreate(manualReset, initialState, name);
}
HANDLE OpenEventA(DWORD, BOOL, LPCSTR name) { return EventOpen(name); }
HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) { return EventOpen(name); }

BOOL SetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Set(); });
}
BOOL ResetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Reset(); });
}
BOOL PulseEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.Pulse(); });
}
