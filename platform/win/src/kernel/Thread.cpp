#include <algorithm>
#include <cerrno>
#include <climits>
#include <pthread.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Futex.h"
#include "MutexObject.h"
#include "ThreadObject.h"

namespace zelora::win::detail {
namespace {

thread_local DWORD tThreadId = 0;

// After fork the child's only thread has a new id.
void ForgetThreadId() { tThreadId = 0; }
const int gAtFork = pthread_atfork(nullptr, nullptr, ForgetThreadId);

// What the layer knows about the calling thread. Constructed first on threads started by CreateThread, so
// it is destroyed last among their thread-local objects: the thread's mutexes are abandoned and its handle
// signalled only when everything else of the thread is gone.
struct ThreadRecord {
  std::shared_ptr<ThreadObject> self;
  std::vector<std::pair<const void*, std::shared_ptr<MutexObject>>> owned;

  ~ThreadRecord() {
    auto stillOwned = std::move(owned);
    owned.clear();
    for (auto& entry : stillOwned) entry.second->AbandonByEndingThread();
    stillOwned.clear();
    if (self) self->Finish();
  }
};

thread_local ThreadRecord tRecord;

void* Trampoline(void* arg) {
  auto* handoff = static_cast<std::shared_ptr<ThreadObject>*>(arg);
  std::shared_ptr<ThreadObject> self = std::move(*handoff);
  delete handoff;
  tRecord.self = self;
  self->Started(CurrentThreadId());
  self->WaitUntilResumed();
  self->SetPendingExitCode(self->Run());
  return nullptr;
}

bool ValidPriority(int p) {
  switch (p) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

}  // namespace

ThreadObject::ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
    : start_(start), parameter_(parameter), suspendCount_(suspended ? 1 : 0) {}

ThreadObject::ThreadObject(DWORD runningThreadId) : started_(1), tid_(runningThreadId) {}

DWORD ThreadObject::TryAcquire() { return Finished() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }

DWORD ThreadObject::Wait(DWORD ms) {
  Deadline deadline(ms);
  for (;;) {
    if (Finished()) return WAIT_OBJECT_0;
    DWORD left = deadline.Left();
    if (left == 0) return WAIT_TIMEOUT;
    FutexWait(&finished_, 0, left, false);
  }
}

DWORD ThreadObject::Resume() {
  uint32_t count = suspendCount_.load();
  while (count > 0 && !suspendCount_.compare_exchange_weak(count, count - 1)) {
  }
  if (count == 1) FutexWake(&suspendCount_, INT_MAX, false);
  return count;
}

void ThreadObject::Started(DWORD tid) {
  tid_.store(tid);
  started_.store(1);
  FutexWake(&started_, INT_MAX, false);
}

void ThreadObject::WaitStarted() {
  while (started_.load() == 0) FutexWait(&started_, 0, INFINITE, false);
}

void ThreadObject::WaitUntilResumed() {
  for (uint32_t c = suspendCount_.load(); c != 0; c = suspendCount_.load()) FutexWait(&suspendCount_, c, INFINITE, false);
}

void ThreadObject::Finish() {
  exitCode_.store(pendingExitCode_);
  finished_.store(1);
  FutexWake(&finished_, INT_MAX, false);
  NotifySignal();
}

DWORD CurrentThreadId() {
  if (tThreadId == 0) tThreadId = static_cast<DWORD>(gettid());
  return tThreadId;
}

void NoteMutexOwned(const void* key, std::shared_ptr<MutexObject> mutex) {
  tRecord.owned.emplace_back(key, std::move(mutex));
}

void NoteMutexReleased(const void* key) {
  auto& owned = tRecord.owned;
  auto it = std::find_if(owned.begin(), owned.end(), [key](const auto& e) { return e.first == key; });
  if (it != owned.end()) owned.erase(it);
}

}  // namespace zelora::win::detail

namespace zelora::win {

std::shared_ptr<KernelObject> CurrentThreadObject() {
  auto& self = detail::tRecord.self;
  if (!self) self = std::make_shared<detail::ThreadObject>(detail::CurrentThreadId());
  return self;
}

}  // namespace zelora::win

using zelora::win::detail::ThreadObject;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>(start, parameter, (flags & CREATE_SUSPENDED) != 0);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  auto* handoff = new std::shared_ptr<ThreadObject>(thread);
  pthread_t id;
  int rc = pthread_create(&id, &attr, zelora::win::detail::Trampoline, handoff);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete handoff;
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  thread->WaitStarted();
  if (threadId) *threadId = thread->Id();
  return zelora::win::InsertHandle(std::move(thread));
}

DWORD ResumeThread(HANDLE thread) {
  auto t = zelora::win::LookupHandleAs<ThreadObject>(thread);
  if (!t) return static_cast<DWORD>(-1);
  return t->Resume();
}

void ExitThread(DWORD exitCode) {
  auto self = std::static_pointer_cast<ThreadObject>(zelora::win::CurrentThreadObject());
  self->SetPendingExitCode(exitCode);
  self.reset();
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto t = zelora::win::LookupHandleAs<ThreadObject>(thread);
  if (!t) return FALSE;
  *exitCode = t->ExitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() { return zelora::win::detail::CurrentThreadId(); }

DWORD GetThreadId(HANDLE thread) {
  auto t = zelora::win::LookupHandleAs<ThreadObject>(thread);
  return t ? t->Id() : 0;
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (!zelora::win::detail::ValidPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto t = zelora::win::LookupHandleAs<ThreadObject>(thread);
  if (!t) return FALSE;
  t->SetPriority(priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto t = zelora::win::LookupHandleAs<ThreadObject>(thread);
  return t ? t->Priority() : THREAD_PRIORITY_ERROR_RETURN;
}
