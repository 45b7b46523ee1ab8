// A mutex: a robust, recursive POSIX mutex, process-shared for a named mutex (its state lives in the named
// object's segment, see SharedSegment.h), process-private otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>

#include "SharedSegment.h"
#include "win/handles.h"

namespace zelora::win::detail {

class MutexObject : public KernelObject, public std::enable_shared_from_this<MutexObject> {
 public:
  struct State {
    uint32_t magic;
    uint32_t count;                // recursion depth, written only by the owner
    std::atomic<uint32_t> owner;   // owner's thread id, 0 when free
    uint32_t abandonedPending;     // report WAIT_ABANDONED to the next owner
    pthread_mutex_t mutex;
  };
  static constexpr uint32_t kMagic = 0x5a4d5458;  // "ZMTX"

  // An unnamed mutex, owned by the calling thread when `initialOwner`.
  static std::shared_ptr<MutexObject> CreateUnnamed(bool initialOwner);
  // A named mutex of the station (`name` UTF-8). Sets *existed; null on failure with *error.
  static std::shared_ptr<MutexObject> OpenNamed(const std::string& name, bool create, bool initialOwner,
                                                bool* existed, DWORD* error);

  DWORD TryAcquire() override;
  DWORD Wait(DWORD ms) override;
  void Unacquire(DWORD how) override;
  DWORD PollMs() const override;
  bool StationWide() const override { return segment_ != nullptr; }
  const char* Kind() const override { return "mutex"; }

  // ReleaseMutex; false (ERROR_NOT_OWNER) when the calling thread does not own it.
  bool Release();
  // Called on the owning thread as it ends: hands the mutex on as abandoned.
  void AbandonByEndingThread();

  MutexObject(State* state, std::shared_ptr<SharedSegment> segment, std::unique_ptr<State> own);
  ~MutexObject() override;

 private:
  DWORD Acquired(int lockResult);
  bool ReleaseOnce(bool stillAbandoned);
  void Announce();

  State* state_;
  std::shared_ptr<SharedSegment> segment_;  // named mutexes
  std::unique_ptr<State> own_;               // unnamed mutexes
};

}  // namespace zelora::win::detail
