// The kernel object of a thread, and the per-thread record behind GetCurrentThreadId, GetCurrentThread and
// the mutexes a thread owns.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "win/sync.h"

namespace zelora::win::detail {

class MutexObject;

class ThreadObject : public KernelObject {
 public:
  // A thread about to be started by CreateThread (its id is known once it runs).
  ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended);
  // The record of a thread that is already running (one not started by CreateThread, such as the main thread).
  explicit ThreadObject(DWORD runningThreadId);

  DWORD TryAcquire() override;
  DWORD Wait(DWORD ms) override;
  DWORD PollMs() const override { return INFINITE; }  // the thread's end calls NotifySignal
  const char* Kind() const override { return "thread"; }

  DWORD Id() const { return tid_.load(); }
  bool Finished() const { return finished_.load() != 0; }
  DWORD ExitCode() const { return exitCode_.load(); }
  int Priority() const { return priority_.load(); }
  void SetPriority(int priority) { priority_.store(priority); }
  // Returns the previous suspend count.
  DWORD Resume();

  // Used by the thread itself.
  void Started(DWORD tid);
  void WaitStarted();
  void WaitUntilResumed();
  DWORD Run() { return start_(parameter_); }
  void SetPendingExitCode(DWORD code) { pendingExitCode_ = code; }
  void Finish();

 private:
  LPTHREAD_START_ROUTINE start_ = nullptr;
  LPVOID parameter_ = nullptr;
  std::atomic<uint32_t> started_{0};
  std::atomic<uint32_t> suspendCount_{0};
  std::atomic<uint32_t> finished_{0};
  std::atomic<DWORD> tid_{0};
  std::atomic<DWORD> exitCode_{STILL_ACTIVE};
  std::atomic<int> priority_{THREAD_PRIORITY_NORMAL};
  DWORD pendingExitCode_ = 0;  // written only by the thread itself
};

// The calling thread's kernel thread id (cached per thread).
DWORD CurrentThreadId();

// The mutexes the calling thread owns (keyed by their state), kept alive while owned and abandoned when the
// thread ends without releasing them.
void NoteMutexOwned(const void* key, std::shared_ptr<MutexObject> mutex);
void NoteMutexReleased(const void* key);

}  // namespace zelora::win::detail
