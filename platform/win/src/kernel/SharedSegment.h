// The memory behind a named kernel object (event, mutex, semaphore, file mapping), shared by every process
// of the station that holds a handle to it.
//
// Lifetime. On the platform a named object disappears with its last handle, so nothing of a past session can
// leak into a new one. Here the object is a file in the station's volatile folder (0600), and:
// - every process that holds the object keeps a shared flock on its file (one descriptor per process: the
//   process reuses its open segment for further handles);
// - opening, creating and closing are serialised by an exclusive flock on the folder's guard file;
// - a creator whose exclusive flock on the file succeeds knows nobody else holds it: the file is a leftover
//   (or new) and is emptied to zeroes before use, and an open-only caller reports it missing;
// - the last closer (its exclusive flock succeeds) removes the file.
// A process that dies releases its flocks, so the objects it alone held start fresh for the next user.
//
// Unnamed file mappings use a private segment (an anonymous memory file) with the same interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

namespace zelora::win::detail {

class SharedSegment {
 public:
  struct Result {
    std::shared_ptr<SharedSegment> segment;  // null on failure
    bool existed = false;                   // the object was held by someone (this process or another)
    DWORD error = ERROR_SUCCESS;
  };

  // Opens the named object of `kind` ("event", "mutex" ...). With `create`, a missing (or leftover) object is
  // made with `size` zero bytes and `init` runs on its mapping while the guard is held, before anyone else can
  // see it; without, a missing object fails with ERROR_FILE_NOT_FOUND. An existing object keeps its size.
  // With `mapWhole` the whole file is mapped read-write (Base()); file mappings map their own views instead.
  // `name` is UTF-8.
  static Result Open(std::string_view kind, const std::string& name, bool create, uint64_t size, bool mapWhole,
                     const std::function<void(void*)>& init = {});
  // A process-private segment of `size` zero bytes.
  static Result Private(uint64_t size);

  ~SharedSegment();
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;

  int Fd() const { return fd_; }
  uint64_t Size() const { return size_; }
  void* Base() const { return base_; }
  bool Named() const { return !path_.empty(); }

 private:
  SharedSegment(int fd, std::string path, uint64_t size, void* base) : fd_(fd), path_(std::move(path)), size_(size), base_(base) {}

  int fd_;
  std::string path_;  // empty for a private segment
  uint64_t size_;
  void* base_;
};

// The shared state of a named event, mutex or semaphore: a `State` at the start of its segment, which begins
// with a `magic` word of its kind.
template <class State>
struct SharedState {
  std::shared_ptr<SharedSegment> segment;  // null on failure
  State* state = nullptr;
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
};

// Opens the named object of `kind` as Open does (`init` makes a new State), then checks that the segment holds
// a State of that kind: a smaller segment or another magic word fails with ERROR_INVALID_HANDLE.
template <class State>
SharedState<State> OpenSharedState(std::string_view kind, const std::string& name, bool create, uint32_t magic,
                                   const std::function<void(void*)>& init) {
  SharedState<State> out;
  auto r = SharedSegment::Open(kind, name, create, sizeof(State), true, init);
  out.existed = r.existed;
  out.error = r.error;
  if (!r.segment) return out;
  auto* state = static_cast<State*>(r.segment->Base());
  if (r.segment->Size() < sizeof(State) || state->magic != magic) {
    out.error = ERROR_INVALID_HANDLE;
    return out;
  }
  out.segment = std::move(r.segment);
  out.state = state;
  return out;
}

// The UTF-8 form of an object name as the station stores it. "Local\" (the session namespace, which is the
// station) is dropped, so "Local\X" and "X" are one object; "Global\X" stays a name of its own.
std::string ObjectName(const char* ansiName);
std::string ObjectName(const char16_t* wideName);

// A platform error code for an errno value.
DWORD ErrorFromErrno(int err);

}  // namespace zelora::win::detail
