// The station's shared tables of the window layer: one file in the volatile folder, mapped by every process
// of the station, guarded by a robust process-shared mutex (a process that dies holding it does not block
// the others).
//
// Any process of the station can write the file, so nothing read from it is trusted: counts and lengths are
// clamped before use, a cut file is restored by the mapping guard, and tables whose header or lock is not
// what this build wrote are laid out again (see Lock). After that, each process registers itself again at
// its next call.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <vector>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UserStation.h"
#include "UserStationLayout.h"
#include "UserCommon.h"
#include "GuardedMapping.h"
#include "win/station.h"
#include "zelora/log.h"

namespace zelora::win::user {

UserStation& UserStation::The() {
  static UserStation* s = new UserStation;  // never destroyed: used from exit handlers
  return *s;
}

UserStation::UserStation() : own_(new OwnRecords) {
  path_ = station::VolatileDir() + "/" + station::VolatileName("user", "tables");
  const std::string& path = path_;
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    zelora::log::Writef("zelora: cannot open the window tables %s: %s", path.c_str(), strerror(errno));
    abort();
  }
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
    station::Refuse(path, "the window tables are not a private file of this user");
  }
  flock(fd_, LOCK_EX);
  const size_t size = sizeof(Shared);
  // The file only ever grows here; should another process cut it, the mapping guard grows it back.
  if (static_cast<size_t>(st.st_size) < size && ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    zelora::log::Writef("zelora: cannot size the window tables: %s", strerror(errno));
    abort();
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    zelora::log::Writef("zelora: cannot map the window tables: %s", strerror(errno));
    abort();
  }
  detail::GuardMapping(p, size, fd_, 0);
  shared_ = static_cast<Shared*>(p);
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_t model;
  pthread_mutex_init(&model, &a);
  pthread_mutexattr_destroy(&a);
  mutexKind_ = model.__data.__kind;
  pthread_mutex_destroy(&model);
  if (!SaneLocked()) LayOutLocked();
  epoch_ = shared_->epoch;
  flock(fd_, LOCK_UN);
  startTime_ = ProcessStartTime(CurrentPid());
}

bool UserStation::SaneLocked() const {
  return shared_->magic == kStationMagic && shared_->version == kStationVersion &&
         shared_->mutex.__data.__kind == mutexKind_;
}

void UserStation::LayOutLocked() {
  // A new (all-zero) file, one left by another build, or one that was damaged: start over. The registered
  // messages stay with their numbers while the header is this build's (every process holds them as
  // constants); names that are not sound are dropped, and their users put them back (RestoreOwnLocked).
  const uint64_t epoch = shared_->epoch;
  std::vector<AtomRecord> atoms;
  if (shared_->magic == kStationMagic && shared_->version == kStationVersion) {
    const uint32_t count = std::min(shared_->atomCount, kMaxAtoms);
    atoms.assign(shared_->atoms, shared_->atoms + count);
    for (AtomRecord& a : atoms) {
      const bool sound = a.len > 0 && a.len <= kNameChars - 2 && a.name[a.len] == 0 &&
                         std::find(a.name, a.name + a.len, u'\0') == a.name + a.len;
      if (!sound) a = AtomRecord{};
    }
    while (!atoms.empty() && atoms.back().len == 0) atoms.pop_back();
  }
  // The file's pages are given back rather than written with zeros: the tables are some megabytes, of which a
  // station uses a few pages, and zeros written would make every page of them memory of this process and of
  // the system (a fresh file is all holes, and the first process of a session lays it out).
  if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(sizeof(Shared))) != 0)
    std::memset(static_cast<void*>(shared_), 0, sizeof(Shared));
  std::copy(atoms.begin(), atoms.end(), shared_->atoms);
  shared_->atomCount = static_cast<uint32_t>(atoms.size());
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&shared_->mutex, &a);
  pthread_mutexattr_destroy(&a);
  // Differs from every earlier lay-out even when the old value was garbage: each process compares it with the
  // one it saw last to learn that its records must be put back.
  const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  shared_->epoch = ((epoch + 1) ^ (now << 20) ^ static_cast<uint64_t>(CurrentPid())) | 1;
  shared_->serial = 1;
  shared_->nextHookId = 1;
  shared_->version = kStationVersion;
  shared_->magic = kStationMagic;
}

void UserStation::Repair(bool lockIsGarbage, uint64_t seenEpoch) {
  flock(fd_, LOCK_EX);
  if (!SaneLocked() || (lockIsGarbage && shared_->epoch == seenEpoch)) {
    zelora::log::Write("zelora: the window tables were damaged; they are laid out again");
    LayOutLocked();
  }
  flock(fd_, LOCK_UN);
}

namespace {
// How long a process of the station may hold the lock before the others take its hold for a fault.
constexpr int kLockPatienceMs = 5000;

// Whether a process maps the file at `path`.
bool MapsFile(pid_t pid, const std::string& path) {
  char maps[48];
  snprintf(maps, sizeof maps, "/proc/%d/maps", static_cast<int>(pid));
  FILE* f = fopen(maps, "re");
  if (!f) return false;
  char line[4096];
  bool found = false;
  while (!found && fgets(line, sizeof line, f)) {
    const char* at = strstr(line, path.c_str());
    found = at && (at[path.size()] == '\n' || at[path.size()] == '\0' || at[path.size()] == ' ');
  }
  fclose(f);
  return found;
}
}  // namespace

bool UserStation::HolderIsOfStation() const {
  const int tid = shared_->mutex.__data.__lock & 0x3FFFFFFF;  // the owner's thread id, as robust lists keep it
  const pid_t pid = tid > 0 ? ProcessOfThread(tid) : 0;
  if (pid <= 0) return false;
  for (const ProcessRecord& p : shared_->processes) {
    if (p.inUse && p.pid == pid) return ProcessAlive(pid, p.startTime);
  }
  return MapsFile(pid, path_);
}

UserStation::Lock::Lock(UserStation& s) : station_(s) {
  int heldMs = 0;  // how long a process of the station has held the lock against this one
  for (;;) {
    const uint64_t seenEpoch = s.shared_->epoch;
    if (!s.SaneLocked()) s.Repair(false, seenEpoch);
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 1;
    int r = pthread_mutex_timedlock(&s.shared_->mutex, &deadline);
    if (r == EOWNERDEAD) {
      // The owner died in the middle of an update. Records are written field by field with the in-use mark
      // last, so the tables stay readable; dead entries are reaped by the next scan.
      pthread_mutex_consistent(&s.shared_->mutex);
      r = 0;
    }
    if (r == 0) {
      if (s.SaneLocked()) break;
      pthread_mutex_unlock(&s.shared_->mutex);
      continue;
    }
    // A wait is fine while a live process of the station holds the lock, for a while. A lock word that names
    // none (any other thread of the system, such as 1), that the library rejects, or a hold that never ends
    // was written by something else, or is a fault, and would block every process of the station for good.
    if (r == ETIMEDOUT && heldMs < kLockPatienceMs && s.HolderIsOfStation()) {
      heldMs += 1000;
      continue;
    }
    s.Repair(true, seenEpoch);
    heldMs = 0;
  }
  if (s.shared_->epoch != s.epoch_) {
    s.epoch_ = s.shared_->epoch;
    s.RestoreOwnLocked();
  }
}

void UserStation::RestoreOwnLocked() {
  // The tables were laid out again: this process puts back its own record, windows and hooks, with the same
  // handles and ids, from the copies it keeps.
  processSlot_ = -1;
  if (own_->windows.empty() && own_->hooks.empty() && own_->atoms.empty()) return;
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& p = shared_->processes[i];
    if (p.inUse) continue;
    p.pid = CurrentPid();
    p.startTime = startTime_;
    p.inUse = 1;
    processSlot_ = static_cast<int32_t>(i);
    break;
  }
  const uint32_t process = static_cast<uint32_t>(processSlot_.load());
  for (auto& [slot, record] : own_->windows) {
    record.process = process;
    shared_->windows[slot] = record;
    shared_->windowHigh = std::max(WindowHighLocked(), slot + 1);
    shared_->serial = std::max(shared_->serial, record.zorder + 1);
  }
  uint32_t next = 0;
  for (auto& [id, record] : own_->hooks) {
    const uint32_t slot = FreeHookSlotLocked();
    if (slot == kMaxHooks) break;
    record.process = process;
    shared_->hooks[slot] = record;
    next = std::max(next, id + 1);
  }
  if (next > shared_->nextHookId) shared_->nextHookId = next;
  shared_->hookGen.fetch_add(1);
  // The registered messages this process uses keep their numbers (another process's name in the place
  // cannot be helped).
  for (const auto& [index, atom] : own_->atoms) {
    AtomRecord& a = shared_->atoms[index];
    if (a.len == 0 || (a.len == atom.len && std::equal(atom.name, atom.name + atom.len, a.name))) a = atom;
    shared_->atomCount = std::max(std::min(shared_->atomCount, kMaxAtoms), index + 1);
  }
}

UserStation::Lock::~Lock() { pthread_mutex_unlock(&station_.shared_->mutex); }

bool UserStation::RegisterProcess() {
  std::lock_guard<std::mutex> local(localMutex_);
  if (processSlot_ >= 0) return true;
  Lock lock(*this);
  ReapDeadLocked();
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& p = shared_->processes[i];
    if (!p.inUse) {
      p.pid = CurrentPid();
      p.startTime = startTime_;
      p.inUse = 1;
      processSlot_ = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

void UserStation::UnregisterProcess() {
  std::lock_guard<std::mutex> local(localMutex_);
  if (processSlot_ < 0) return;
  Lock lock(*this);
  FreeProcessLocked(static_cast<uint32_t>(processSlot_));
  processSlot_ = -1;
}

void UserStation::FreeProcessLocked(uint32_t slot) {
  ProcessRecord& p = shared_->processes[slot];
  const int32_t pid = p.pid;
  for (uint32_t i = 0; i < WindowHighLocked(); ++i) {
    WindowRecord& w = shared_->windows[i];
    if (w.inUse && w.pid == pid) w.inUse = 0;
  }
  bool hooksChanged = false;
  for (uint32_t i = 0; i < HookHighLocked(); ++i) {
    HookRecord& h = shared_->hooks[i];
    if (h.inUse && h.pid == pid) {
      h.inUse = 0;
      hooksChanged = true;
    }
  }
  if (hooksChanged) {
    LowerHookHighLocked();
    shared_->hookGen.fetch_add(1);
  }
  if (shared_->foreground.pid == pid) shared_->foreground = ForegroundRecord{};
  if (pid == CurrentPid()) {
    own_->windows.clear();
    own_->hooks.clear();
  }
  if (shared_->clipboard.openPid == pid) {
    shared_->clipboard.openPid = 0;
    shared_->clipboard.openTid = 0;
    shared_->clipboard.openHwnd = 0;
  }
  p.inUse = 0;
  p.pid = 0;
}

void UserStation::ReapDead() {
  Lock lock(*this);
  ReapDeadLocked();
}

uint32_t UserStation::WindowHighLocked() const { return std::min(shared_->windowHigh, kMaxWindows); }

uint32_t UserStation::HookHighLocked() const { return std::min(shared_->hookHigh, kMaxHooks); }

uint32_t UserStation::FreeHookSlotLocked() {
  const uint32_t high = HookHighLocked();
  for (uint32_t i = 0; i < high; ++i)
    if (!shared_->hooks[i].inUse) return i;
  if (high == kMaxHooks) return kMaxHooks;
  shared_->hookHigh = high + 1;
  return high;
}

void UserStation::LowerHookHighLocked() {
  uint32_t high = HookHighLocked();
  while (high > 0 && !shared_->hooks[high - 1].inUse) --high;
  shared_->hookHigh = high;
}

void UserStation::ReapDeadLocked() {
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& p = shared_->processes[i];
    if (p.inUse && !ProcessAliveCached(p.pid, p.startTime)) FreeProcessLocked(i);
  }
  // Hooks or windows of processes that never registered (should not happen) are dropped too.
  shared_->windowHigh = WindowHighLocked();
  while (shared_->windowHigh > 0 && !shared_->windows[shared_->windowHigh - 1].inUse) --shared_->windowHigh;
}

uint64_t UserStation::NextSerial() {
  Lock lock(*this);
  return shared_->serial++;
}

}  // namespace zelora::win::user
