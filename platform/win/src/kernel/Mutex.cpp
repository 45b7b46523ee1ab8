#include <cerrno>
#include <new>

#include "Futex.h"
#include "MutexObject.h"
#include "ThreadObject.h"

namespace zelora::win::detail {
namespace {

// How long a multi-object wait on a named mutex sleeps at most: the death of an owner in another process is
// announced only to the mutex's own waiters.
constexpr DWORD kNamedMutexPollMs = 100;

void InitState(MutexObject::State* state, bool shared) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_setpshared(&attr, shared ? PTHREAD_PROCESS_SHARED : PTHREAD_PROCESS_PRIVATE);
  pthread_mutex_init(&state->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  state->count = 0;
  state->owner.store(0);
  state->abandonedPending = 0;
  state->magic = MutexObject::kMagic;
}

}  // namespace

MutexObject::MutexObject(State* state, std::shared_ptr<SharedSegment> segment, std::unique_ptr<State> own)
    : state_(state), segment_(std::move(segment)), own_(std::move(own)) {}

MutexObject::~MutexObject() {
  // Owned mutexes are kept alive by their owner's record, so an unnamed one is free here.
  if (own_) pthread_mutex_destroy(&own_->mutex);
}

std::shared_ptr<MutexObject> MutexObject::CreateUnnamed(bool initialOwner) {
  auto own = std::make_unique<State>();
  InitState(own.get(), false);
  State* state = own.get();
  auto mutex = std::make_shared<MutexObject>(state, nullptr, std::move(own));
  if (initialOwner) mutex->TryAcquire();
  return mutex;
}

std::shared_ptr<MutexObject> MutexObject::OpenNamed(const std::string& name, bool create, bool initialOwner,
                                                    bool* existed, DWORD* error) {
  bool lockedAtCreation = false;
  auto init = [&](void* base) {
    auto* state = new (base) State;
    InitState(state, true);
    // Taken before anyone else can open the mutex.
    if (initialOwner) lockedAtCreation = pthread_mutex_lock(&state->mutex) == 0;
  };
  auto r = OpenSharedState<State>("mutex", name, create, kMagic, init);
  *existed = r.existed;
  *error = r.error;
  if (!r.segment) return nullptr;
  auto mutex = std::make_shared<MutexObject>(r.state, std::move(r.segment), nullptr);
  if (lockedAtCreation) mutex->Acquired(0);
  return mutex;
}

DWORD MutexObject::Acquired(int lockResult) {
  switch (lockResult) {
    case 0:
      if (state_->count++ != 0) return WAIT_OBJECT_0;  // a recursive acquisition
      state_->owner.store(CurrentThreadId());
      NoteMutexOwned(state_, shared_from_this());
      if (state_->abandonedPending) {
        state_->abandonedPending = 0;
        return WAIT_ABANDONED;
      }
      return WAIT_OBJECT_0;
    case EOWNERDEAD:
      // The owner ended without releasing: the mutex is ours, and its state is whatever the owner left.
      pthread_mutex_consistent(&state_->mutex);
      state_->count = 1;
      state_->abandonedPending = 0;
      state_->owner.store(CurrentThreadId());
      NoteMutexOwned(state_, shared_from_this());
      return WAIT_ABANDONED;
    case EBUSY:
    case ETIMEDOUT:
      return WAIT_TIMEOUT;
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
  }
}

DWORD MutexObject::TryAcquire() { return Acquired(pthread_mutex_trylock(&state_->mutex)); }

DWORD MutexObject::Wait(DWORD ms) {
  if (ms == 0) return TryAcquire();
  if (ms == INFINITE) return Acquired(pthread_mutex_lock(&state_->mutex));
  Deadline deadline(ms);
  timespec until = deadline.Absolute();
  return Acquired(pthread_mutex_clocklock(&state_->mutex, CLOCK_MONOTONIC, &until));
}

void MutexObject::Unacquire(DWORD how) { ReleaseOnce(how == WAIT_ABANDONED); }

DWORD MutexObject::PollMs() const { return segment_ ? kNamedMutexPollMs : INFINITE; }

bool MutexObject::Release() { return ReleaseOnce(false); }

bool MutexObject::ReleaseOnce(bool stillAbandoned) {
  if (state_->owner.load() != CurrentThreadId()) {
    SetLastError(ERROR_NOT_OWNER);
    return false;
  }
  const bool last = state_->count == 1;
  if (last) {
    state_->count = 0;
    state_->owner.store(0);
    if (stillAbandoned) state_->abandonedPending = 1;  // a wait-all handing back what it took
  } else {
    --state_->count;
  }
  // Keep the object alive past the unlock even when this was the last reference.
  std::shared_ptr<MutexObject> keep = last ? shared_from_this() : nullptr;
  if (pthread_mutex_unlock(&state_->mutex) != 0) {
    SetLastError(ERROR_NOT_OWNER);  // a stale owner entry: the real owner died and nobody took it since
    return false;
  }
  if (last) NoteMutexReleased(state_);
  Announce();
  return true;
}

void MutexObject::AbandonByEndingThread() {
  if (state_->owner.load() != CurrentThreadId()) return;
  uint32_t depth = state_->count;
  state_->count = 0;
  state_->owner.store(0);
  state_->abandonedPending = 1;
  for (uint32_t i = 0; i < depth; ++i) pthread_mutex_unlock(&state_->mutex);
  Announce();
}

void MutexObject::Announce() {
  NotifySignal();
  if (segment_) NotifyStationSignal();
}

}  // namespace zelora::win::detail

using zelora::win::detail::MutexObject;
using zelora::win::detail::ObjectName;

namespace {

HANDLE CreateNamedMutex(const std::string& name, BOOL initialOwner) {
  bool existed = false;
  DWORD error = 0;
  auto m = MutexObject::OpenNamed(name, true, initialOwner != FALSE, &existed, &error);
  if (!m) {
    SetLastError(error);
    return nullptr;
  }
  HANDLE h = zelora::win::InsertHandle(std::move(m));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenNamedMutex(const std::string& name) {
  bool existed = false;
  DWORD error = 0;
  auto m = MutexObject::OpenNamed(name, false, false, &existed, &error);
  if (!m) {
    SetLastError(error);
    return nullptr;
  }
  return zelora::win::InsertHandle(std::move(m));
}

HANDLE CreateUnnamedMutex(BOOL initialOwner) {
  HANDLE h = zelora::win::InsertHandle(MutexObject::CreateUnnamed(initialOwner != FALSE));
  SetLastError(ERROR_SUCCESS);
  return h;
}

// CreateMutexA/W and OpenMutexA/W.
template <class Name>
HANDLE Create(BOOL initialOwner, Name name) {
  if (!name || !*name) return CreateUnnamedMutex(initialOwner);
  return CreateNamedMutex(ObjectName(name), initialOwner);
}

template <class Name>
HANDLE Open(Name name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenNamedMutex(ObjectName(name));
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) { return Create(initialOwner, name); }
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) { return Create(initialOwner, name); }
HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) { return Open(name); }
HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) { return Open(name); }

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = zelora::win::LookupHandleAs<MutexObject>(mutex);
  if (!m) return FALSE;
  return m->Release() ? TRUE : FALSE;
}
