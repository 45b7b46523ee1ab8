#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Futex.h"
#include "win/sync.h"

namespace zelora::win::detail {
namespace {

using Objects = std::vector<std::shared_ptr<KernelObject>>;

DWORD Failed(DWORD error) {
  SetLastError(error);
  return WAIT_FAILED;
}

DWORD TryAny(const Objects& objects) {
  for (size_t i = 0; i < objects.size(); ++i) {
    DWORD r = objects[i]->TryAcquire();
    if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
    if (r == WAIT_ABANDONED) return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    if (r != WAIT_TIMEOUT) return Failed(ERROR_INVALID_HANDLE);
  }
  return WAIT_TIMEOUT;
}

// Takes every object or none: what was taken is handed back when a later object is not signalled.
DWORD TryAll(const Objects& objects) {
  std::vector<DWORD> taken;
  taken.reserve(objects.size());
  for (const auto& object : objects) {
    DWORD r = object->TryAcquire();
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
      taken.push_back(r);
      continue;
    }
    for (size_t j = taken.size(); j-- > 0;) objects[j]->Unacquire(taken[j]);
    return r == WAIT_TIMEOUT ? WAIT_TIMEOUT : Failed(ERROR_INVALID_HANDLE);
  }
  auto abandoned = std::find(taken.begin(), taken.end(), static_cast<DWORD>(WAIT_ABANDONED));
  if (abandoned != taken.end()) return WAIT_ABANDONED_0 + static_cast<DWORD>(abandoned - taken.begin());
  return WAIT_OBJECT_0;
}

DWORD WaitMany(const Objects& objects, bool waitAll, DWORD ms) {
  bool station = false;
  DWORD poll = INFINITE;
  for (const auto& o : objects) {
    station = station || o->StationWide();
    poll = std::min(poll, o->PollMs());
  }
  if (station && !StationSignalsAvailable()) poll = std::min<DWORD>(poll, 5);
  std::optional<StationWaitScope> scope;
  if (station) scope.emplace();

  Deadline deadline(ms);
  for (;;) {
    const uint32_t seen = station ? StationSignalEpoch() : SignalEpoch();
    DWORD r = waitAll ? TryAll(objects) : TryAny(objects);
    if (r != WAIT_TIMEOUT) return r;
    DWORD slice = std::min(poll, deadline.Left());
    if (slice == 0) return WAIT_TIMEOUT;
    if (station) {
      WaitForStationSignalChange(seen, slice);
    } else {
      WaitForSignalChange(seen, slice);
    }
  }
}

}  // namespace
}  // namespace zelora::win::detail

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = zelora::win::LookupHandle(handle);
  if (!object) return WAIT_FAILED;
  DWORD r = object->Wait(milliseconds);
  if (r == WAIT_FAILED) SetLastError(ERROR_INVALID_HANDLE);
  return r;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  using namespace zelora::win::detail;
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) return Failed(ERROR_INVALID_PARAMETER);
  Objects objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = zelora::win::LookupHandle(handles[i]);
    if (!object) return WAIT_FAILED;
    if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      return Failed(ERROR_INVALID_PARAMETER);  // one object twice cannot be taken "all at once"
    }
    objects.push_back(std::move(object));
  }
  if (count == 1) return WaitForSingleObject(handles[0], milliseconds);
  return WaitMany(objects, waitAll != FALSE, milliseconds);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL) {
  return WaitForSingleObject(handle, milliseconds);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL) {
  return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
}
