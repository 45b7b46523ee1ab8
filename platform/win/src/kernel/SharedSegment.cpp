#include "SharedSegment.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "GuardedMapping.h"
#include "win/station.h"
#include "win/text.h"

namespace zelora::win::detail {
namespace {

// This process's open named segments by path, so that every handle of the process shares one descriptor
// (and so one flock) and one mapping.
struct SegmentTable {
  static SegmentTable& The();

  std::mutex mutex;
  std::map<std::string, std::weak_ptr<SharedSegment>> open;
};

SegmentTable& SegmentTable::The() {
  static SegmentTable* r = new SegmentTable;  // never destroyed: handles may be closed from static destructors
  return *r;
}

int LockRetry(int fd, int op) {
  int r;
  do r = flock(fd, op);
  while (r != 0 && errno == EINTR);
  return r;
}

// The station-wide guard: held exclusively while an object is opened, created or closed.
class Guard {
 public:
  Guard() {
    std::string path = station::VolatileDir() + "/guard.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0 && LockRetry(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Guard() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The platform refuses a mapping larger than memory and paging file together; so does this layer, before
// trying to reserve it.
bool WithinCommitLimit(uint64_t size) {
  struct sysinfo si;
  if (sysinfo(&si) != 0) return true;
  const uint64_t limit = (static_cast<uint64_t>(si.totalram) + si.totalswap) * si.mem_unit;
  return size <= limit;
}

std::string Strip(std::string name) {
  static const std::string local = "Local\\";
  if (name.compare(0, local.size(), local) == 0) name.erase(0, local.size());
  return name;
}

}  // namespace

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM:
    case EFBIG: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_HANDLE;
  }
}

std::string ObjectName(const char* ansiName) { return Strip(AnsiToUtf8(ansiName)); }
std::string ObjectName(const char16_t* wideName) { return Strip(WideToUtf8(wideName)); }

SharedSegment::Result SharedSegment::Open(std::string_view kind, const std::string& name, bool create,
                                          uint64_t size, bool mapWhole, const std::function<void(void*)>& init) {
  Result result;
  const std::string path = station::VolatileDir() + "/" + station::VolatileName(kind, name);
  SegmentTable& reg = SegmentTable::The();
  std::lock_guard<std::mutex> lock(reg.mutex);
  if (auto it = reg.open.find(path); it != reg.open.end()) {
    if (auto live = it->second.lock()) {
      result.segment = std::move(live);
      result.existed = true;
      return result;
    }
  }

  Guard guard;
  if (!guard.Ok()) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
  if (fd < 0) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  auto fail = [&](DWORD error, bool unlinkFile) {
    if (unlinkFile) unlink(path.c_str());
    close(fd);
    result.error = error;
    return result;
  };
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    return fail(ERROR_ACCESS_DENIED, false);
  }

  // Nobody else holds the object when the exclusive lock is granted: every holder keeps a shared one.
  const bool fresh = LockRetry(fd, LOCK_EX | LOCK_NB) == 0;
  if (fresh) {
    if (!create) return fail(ERROR_FILE_NOT_FOUND, true);  // a leftover of processes that are gone
    if (size == 0) return fail(ERROR_INVALID_PARAMETER, true);
    if (!WithinCommitLimit(size)) return fail(ERROR_NOT_ENOUGH_MEMORY, true);
    if (ftruncate(fd, 0) != 0) return fail(ErrorFromErrno(errno), true);
    // Reserve the memory now, so that running out shows here as an error and not later as SIGBUS.
    if (int e = posix_fallocate(fd, 0, static_cast<off_t>(size)); e != 0) {
      return fail(e == ENOSPC ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(e), true);
    }
  }
  if (LockRetry(fd, LOCK_SH | LOCK_NB) != 0) return fail(ErrorFromErrno(errno), fresh);
  if (fstat(fd, &st) != 0 || st.st_size <= 0) return fail(ERROR_INVALID_HANDLE, fresh);
  const uint64_t actual = static_cast<uint64_t>(st.st_size);

  void* base = nullptr;
  if (mapWhole) {
    base = mmap(nullptr, actual, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return fail(ErrorFromErrno(errno), fresh);
    GuardMapping(base, actual, fd, 0);
  }
  if (fresh && init) init(base);
  result.segment.reset(new SharedSegment(fd, path, actual, base));
  result.existed = !fresh;
  reg.open[path] = result.segment;
  return result;
}

SharedSegment::Result SharedSegment::Private(uint64_t size) {
  Result result;
  if (size == 0) {
    result.error = ERROR_INVALID_PARAMETER;
    return result;
  }
  if (!WithinCommitLimit(size)) {
    result.error = ERROR_NOT_ENOUGH_MEMORY;
    return result;
  }
  int fd = memfd_create("zelora-mapping", MFD_CLOEXEC);
  if (fd < 0) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  // Private memory is taken as it is touched, like any anonymous memory of the process.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    result.error = ErrorFromErrno(errno);
    close(fd);
    return result;
  }
  result.segment.reset(new SharedSegment(fd, std::string(), size, nullptr));
  return result;
}

SharedSegment::~SharedSegment() {
  if (base_) {
    UnguardMapping(base_);
    munmap(base_, size_);
  }
  if (path_.empty()) {
    close(fd_);
    return;
  }
  {
    Guard guard;
    // The last holder may take the lock exclusively. (A failed attempt may drop our shared lock, which is
    // released with the descriptor anyway.)
    if (guard.Ok() && LockRetry(fd_, LOCK_EX | LOCK_NB) == 0) unlink(path_.c_str());
    close(fd_);
  }
  SegmentTable& reg = SegmentTable::The();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.open.find(path_);
  if (it != reg.open.end() && it->second.expired()) reg.open.erase(it);
}

}  // namespace zelora::win::detail
