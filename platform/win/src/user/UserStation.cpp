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
#include "UserCommon.h"
#include "GuardedMapping.h"
#include "win/station.h"
#include "zelora/log.h"

namespace zelora::win::user {
namespace {

constexpr uint32_t kMagic = 0x5A55534Du;  // "ZUSM"
constexpr uint32_t kVersion = 3;

struct ProcessRecord {
  uint32_t inUse;
  int32_t pid;
  uint64_t startTime;
};

struct WindowRecord {
  uint32_t inUse;
  uint16_t gen;
  uint16_t messageOnly;
  int32_t pid;
  int32_t tid;
  uint32_t process;
  uint32_t parent;
  uint32_t owner;
  uint32_t style;
  uint32_t exStyle;
  int64_t id;
  uint64_t serial;
  uint64_t zorder;
  uint16_t classLen;
  uint16_t titleLen;
  uint32_t titleFull;
  RECT screen;  // window and client rectangles in screen coordinates
  RECT client;
  char16_t cls[kNameChars];
  char16_t title[kNameChars];
};

struct AtomRecord {
  uint16_t len;
  char16_t name[kNameChars - 1];
};

struct HookRecord {
  uint32_t inUse;
  uint32_t id;
  int32_t kind;
  int32_t type;
  int32_t pid;
  int32_t tid;
  uint64_t startTime;
  uint32_t process;
  int32_t filterPid;
  int32_t filterTid;
  uint32_t eventMin, eventMax, flags;
  uint64_t offset;
  uint64_t fileDev, fileIno, fileSize;
  int64_t fileMtimeNs;
  char module[kModulePathBytes];
  char symbol[kSymbolBytes];
};

struct ForegroundRecord {
  uint32_t hwnd;
  int32_t pid;
  int32_t tid;
  uint32_t active, focus, caret;
  RECT caretRect;
};

struct ClipboardRecord {
  int32_t openPid, openTid;
  uint64_t openStart;
  uint32_t openHwnd, owner, sequence, formats;
};

}  // namespace

struct UserStation::Shared {
  uint32_t magic;
  uint32_t version;
  uint64_t epoch;  // counts the times the tables were laid out again
  pthread_mutex_t mutex;
  uint64_t serial;
  std::atomic<uint32_t> hookGen;
  uint32_t nextHookId;
  uint32_t windowHigh;  // slots at or above are unused
  uint32_t atomCount;
  ForegroundRecord foreground;
  ClipboardRecord clipboard;
  std::atomic<uint8_t> asyncKeys[256];
  std::atomic<uint64_t> eventGen;
  POINT cursor;
  ProcessRecord processes[kMaxProcesses];
  HookRecord hooks[kMaxHooks];
  AtomRecord atoms[kMaxAtoms];
  WindowRecord windows[kMaxWindows];
};

// Copies of this process's own records, put back should the tables be laid out again.
struct UserStation::OwnRecords {
  std::map<uint32_t, WindowRecord> windows;  // by slot
  std::map<uint32_t, HookRecord> hooks;      // by id
  std::map<uint32_t, AtomRecord> atoms;      // the registered messages this process uses, by index
};

namespace {

void SetName(char16_t* dst, uint16_t* len, std::u16string_view s, size_t cap) {
  size_t n = std::min(s.size(), cap - 1);
  std::memcpy(dst, s.data(), n * sizeof(char16_t));
  dst[n] = 0;
  *len = static_cast<uint16_t>(n);
}

void CopyPath(char* dst, const std::string& s, size_t cap) {
  size_t n = std::min(s.size(), cap - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

uint32_t EncodeHwnd(uint32_t slot, uint16_t gen) { return (static_cast<uint32_t>(gen) << 16) | ((slot + 1) << 2); }

bool DecodeHwnd(uint32_t h, uint32_t* slot, uint16_t* gen) {
  if (h & 3) return false;
  uint32_t s = (h & 0xFFFF) >> 2;
  if (s == 0 || s > kMaxWindows) return false;
  *slot = s - 1;
  *gen = static_cast<uint16_t>(h >> 16);
  return *gen != 0;
}

}  // namespace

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
  startTime_ = ProcessStartTime(getpid());
}

bool UserStation::SaneLocked() const {
  return shared_->magic == kMagic && shared_->version == kVersion && shared_->mutex.__data.__kind == mutexKind_;
}

void UserStation::LayOutLocked() {
  // A new (all-zero) file, one left by another build, or one that was damaged: start over. The registered
  // messages stay with their numbers while the header is this build's (every process holds them as
  // constants); names that are not sound are dropped, and their users put them back (RestoreOwnLocked).
  const uint64_t epoch = shared_->epoch;
  std::vector<AtomRecord> atoms;
  if (shared_->magic == kMagic && shared_->version == kVersion) {
    const uint32_t count = std::min(shared_->atomCount, kMaxAtoms);
    atoms.assign(shared_->atoms, shared_->atoms + count);
    for (AtomRecord& a : atoms) {
      const bool sound = a.len > 0 && a.len <= kNameChars - 2 && a.name[a.len] == 0 &&
                         std::find(a.name, a.name + a.len, u'\0') == a.name + a.len;
      if (!sound) a = AtomRecord{};
    }
    while (!atoms.empty() && atoms.back().len == 0) atoms.pop_back();
  }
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
  shared_->epoch = ((epoch + 1) ^ (now << 20) ^ static_cast<uint64_t>(getpid())) | 1;
  shared_->serial = 1;
  shared_->nextHookId = 1;
  shared_->version = kVersion;
  shared_->magic = kMagic;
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
    p.pid = getpid();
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
    for (HookRecord& h : shared_->hooks) {
      if (h.inUse) continue;
      record.process = process;
      h = record;
      next = std::max(next, id + 1);
      break;
    }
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
      p.pid = getpid();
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
  for (HookRecord& h : shared_->hooks) {
    if (h.inUse && h.pid == pid) {
      h.inUse = 0;
      hooksChanged = true;
    }
  }
  if (hooksChanged) shared_->hookGen.fetch_add(1);
  if (shared_->foreground.pid == pid) shared_->foreground = ForegroundRecord{};
  if (pid == getpid()) {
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

void UserStation::ReapDeadLocked() {
  for (uint32_t i = 0; i < kMaxProcesses; ++i) {
    ProcessRecord& p = shared_->processes[i];
    if (p.inUse && !ProcessAlive(p.pid, p.startTime)) FreeProcessLocked(i);
  }
  // Hooks or windows of processes that never registered (should not happen) are dropped too.
  shared_->windowHigh = WindowHighLocked();
  while (shared_->windowHigh > 0 && !shared_->windows[shared_->windowHigh - 1].inUse) --shared_->windowHigh;
}

uint64_t UserStation::NextSerial() {
  Lock lock(*this);
  return shared_->serial++;
}

HWND UserStation::AllocWindow(const WindowInfo& info) {
  if (!RegisterProcess()) return nullptr;
  Lock lock(*this);
  shared_->windowHigh = WindowHighLocked();
  uint32_t slot = kMaxWindows;
  for (uint32_t i = 0; i < shared_->windowHigh; ++i) {
    if (!shared_->windows[i].inUse) {
      slot = i;
      break;
    }
  }
  if (slot == kMaxWindows) {
    if (shared_->windowHigh >= kMaxWindows) {
      ReapDeadLocked();
      for (uint32_t i = 0; i < shared_->windowHigh; ++i) {
        if (!shared_->windows[i].inUse) {
          slot = i;
          break;
        }
      }
      if (slot == kMaxWindows) return nullptr;
    } else {
      slot = shared_->windowHigh++;
    }
  }
  WindowRecord& w = shared_->windows[slot];
  uint16_t gen = static_cast<uint16_t>(w.gen + 1);
  if (gen == 0 || gen > 0x7FFF) gen = 1;  // handles stay positive 32-bit values
  w.gen = gen;
  w.pid = info.pid;
  w.tid = info.tid;
  w.process = static_cast<uint32_t>(processSlot_);
  w.parent = HandleValue(info.parent);
  w.owner = HandleValue(info.owner);
  w.style = info.style;
  w.exStyle = info.exStyle;
  w.id = info.id;
  w.messageOnly = info.messageOnly;
  w.serial = shared_->serial++;
  w.zorder = w.serial;
  SetName(w.cls, &w.classLen, info.className, kNameChars);
  SetName(w.title, &w.titleLen, info.title, kNameChars);
  w.titleFull = info.titleLength;
  w.screen = info.screen;
  w.client = info.client;
  w.inUse = 1;
  own_->windows[slot] = w;
  return MakeHwnd(EncodeHwnd(slot, gen));
}

void UserStation::UpdateWindow(const WindowInfo& info) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(info.hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (!w.inUse || w.gen != gen) return;
  w.parent = HandleValue(info.parent);
  w.owner = HandleValue(info.owner);
  w.style = info.style;
  w.exStyle = info.exStyle;
  w.id = info.id;
  SetName(w.title, &w.titleLen, info.title, kNameChars);
  w.titleFull = info.titleLength;
  w.screen = info.screen;
  w.client = info.client;
  if (auto own = own_->windows.find(slot); own != own_->windows.end()) own->second = w;
}

void UserStation::FreeWindow(HWND hwnd) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (w.inUse && w.gen == gen) w.inUse = 0;
  if (auto own = own_->windows.find(slot); own != own_->windows.end() && own->second.gen == gen) own_->windows.erase(own);
  if (shared_->foreground.hwnd == HandleValue(hwnd)) shared_->foreground = ForegroundRecord{};
}

namespace {
WindowInfo ToInfo(const WindowRecord& w, uint32_t slot) {
  WindowInfo i;
  i.hwnd = MakeHwnd(EncodeHwnd(slot, w.gen));
  i.pid = w.pid;
  i.tid = w.tid;
  i.parent = MakeHwnd(w.parent);
  i.owner = MakeHwnd(w.owner);
  i.style = w.style;
  i.exStyle = w.exStyle;
  i.id = static_cast<LONG_PTR>(w.id);
  i.messageOnly = w.messageOnly != 0;
  i.serial = w.serial;
  i.zorder = w.zorder;
  i.className.assign(w.cls, std::min<uint32_t>(w.classLen, kNameChars - 1));
  i.title.assign(w.title, std::min<uint32_t>(w.titleLen, kNameChars - 1));
  i.titleLength = w.titleFull;
  i.screen = w.screen;
  i.client = w.client;
  return i;
}
}  // namespace

namespace {
// Whether another process still runs, looked at most every 100 ms per process.
bool AliveCached(pid_t pid, uint64_t startTime) {
  struct Seen {
    uint64_t startTime;
    uint64_t checkedAt;
    bool alive;
  };
  static std::mutex mutex;
  static auto* seen = new std::unordered_map<pid_t, Seen>;
  const uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = seen->find(pid);
    if (it != seen->end() && it->second.startTime == startTime && now - it->second.checkedAt < 100) {
      return it->second.alive;
    }
  }
  bool alive = ProcessAlive(pid, startTime);
  std::lock_guard<std::mutex> lock(mutex);
  (*seen)[pid] = Seen{startTime, now, alive};
  return alive;
}
}  // namespace

bool UserStation::LookupWindow(HWND hwnd, WindowInfo* out) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return false;
  uint64_t startTime;
  pid_t pid;
  {
    Lock lock(*this);
    const WindowRecord& w = shared_->windows[slot];
    if (!w.inUse || w.gen != gen) return false;
    if (out) *out = ToInfo(w, slot);
    pid = w.pid;
    startTime = shared_->processes[w.process % kMaxProcesses].startTime;
  }
  // A window of a process that died is gone, even before anybody reaped its entry.
  return pid == getpid() || AliveCached(pid, startTime);
}

bool UserStation::IsValidWindow(HWND hwnd) { return LookupWindow(hwnd, nullptr); }

std::vector<WindowInfo> UserStation::Windows(WindowLevel level, WindowKind kind) {
  std::vector<WindowInfo> out;
  {
    Lock lock(*this);
    ReapDeadLocked();
    for (uint32_t i = 0; i < WindowHighLocked(); ++i) {
      const WindowRecord& w = shared_->windows[i];
      if (!w.inUse) continue;
      if (level == WindowLevel::kTopLevel && w.parent != 0) continue;
      if ((w.messageOnly != 0) != (kind == WindowKind::kMessageOnly)) continue;
      out.push_back(ToInfo(w, i));
    }
  }
  std::sort(out.begin(), out.end(), [](const WindowInfo& a, const WindowInfo& b) {
    return a.zorder != b.zorder ? a.zorder > b.zorder : a.serial > b.serial;
  });
  return out;
}

void UserStation::BringToTop(HWND hwnd) {
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(HandleValue(hwnd), &slot, &gen)) return;
  Lock lock(*this);
  WindowRecord& w = shared_->windows[slot];
  if (w.inUse && w.gen == gen) w.zorder = shared_->serial++;
  if (auto own = own_->windows.find(slot); own != own_->windows.end() && own->second.gen == gen) {
    own->second.zorder = w.zorder;
  }
}

UINT UserStation::RegisterMessage(std::u16string_view name) {
  Lock lock(*this);
  const size_t n = std::min<size_t>(name.size(), kNameChars - 2);
  std::u16string_view key = name.substr(0, n);
  for (uint32_t i = 0; i < shared_->atomCount && i < kMaxAtoms; ++i) {
    const AtomRecord& a = shared_->atoms[i];
    if (EqualNoCase(std::u16string_view(a.name, std::min<size_t>(a.len, kNameChars - 2)), key)) {
      own_->atoms[i] = a;
      return 0xC000 + i;
    }
  }
  if (shared_->atomCount >= kMaxAtoms) return 0;
  AtomRecord& a = shared_->atoms[shared_->atomCount];
  std::memcpy(a.name, key.data(), n * sizeof(char16_t));
  a.name[n] = 0;
  a.len = static_cast<uint16_t>(n);
  own_->atoms[shared_->atomCount] = a;
  return 0xC000 + shared_->atomCount++;
}

uint32_t UserStation::AddHook(const HookInfo& info) {
  if (!RegisterProcess()) return 0;
  Lock lock(*this);
  for (HookRecord& h : shared_->hooks) {
    if (h.inUse) continue;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    h.id = shared_->nextHookId++;
    if (shared_->nextHookId == 0) shared_->nextHookId = 1;
    h.kind = static_cast<int32_t>(info.kind);
    h.type = info.type;
    h.pid = getpid();
    h.tid = info.tid;
    h.startTime = startTime_;
    h.process = static_cast<uint32_t>(processSlot_);
    h.filterPid = info.filterPid;
    h.filterTid = info.filterTid;
    h.eventMin = info.eventMin;
    h.eventMax = info.eventMax;
    h.flags = info.flags;
    h.offset = info.offset;
    h.fileDev = info.fileDev;
    h.fileIno = info.fileIno;
    h.fileSize = info.fileSize;
    h.fileMtimeNs = info.fileMtimeNs;
    CopyPath(h.module, info.modulePath, kModulePathBytes);
    CopyPath(h.symbol, info.symbol, kSymbolBytes);
    h.inUse = 1;
    own_->hooks[h.id] = h;
    shared_->hookGen.fetch_add(1);
    return h.id;
  }
  return 0;
}

bool UserStation::RemoveHook(uint32_t id, pid_t pid) {
  Lock lock(*this);
  for (HookRecord& h : shared_->hooks) {
    if (h.inUse && h.id == id && h.pid == pid) {
      h.inUse = 0;
      if (pid == getpid()) own_->hooks.erase(id);
      shared_->hookGen.fetch_add(1);
      return true;
    }
  }
  return false;
}

void UserStation::RemoveHooksOfThread(pid_t pid, pid_t tid) {
  Lock lock(*this);
  bool changed = false;
  for (HookRecord& h : shared_->hooks) {
    if (h.inUse && h.pid == pid && h.tid == tid) {
      h.inUse = 0;
      if (pid == getpid()) own_->hooks.erase(h.id);
      changed = true;
    }
  }
  if (changed) shared_->hookGen.fetch_add(1);
}

std::vector<HookInfo> UserStation::Hooks() {
  std::vector<HookInfo> out;
  Lock lock(*this);
  bool changed = false;
  for (HookRecord& h : shared_->hooks) {
    if (!h.inUse) continue;
    if (!ProcessAlive(h.pid, h.startTime)) {
      h.inUse = 0;
      changed = true;
      continue;
    }
    HookInfo i;
    i.id = h.id;
    i.kind = static_cast<HookKind>(h.kind);
    i.type = h.type;
    i.pid = h.pid;
    i.startTime = h.startTime;
    i.tid = h.tid;
    i.filterPid = h.filterPid;
    i.filterTid = h.filterTid;
    i.eventMin = h.eventMin;
    i.eventMax = h.eventMax;
    i.flags = h.flags;
    i.modulePath.assign(h.module, strnlen(h.module, kModulePathBytes));
    i.symbol.assign(h.symbol, strnlen(h.symbol, kSymbolBytes));
    i.offset = h.offset;
    i.fileDev = h.fileDev;
    i.fileIno = h.fileIno;
    i.fileSize = h.fileSize;
    i.fileMtimeNs = h.fileMtimeNs;
    out.push_back(std::move(i));
  }
  if (changed) shared_->hookGen.fetch_add(1);
  // Newest first.
  std::sort(out.begin(), out.end(), [](const HookInfo& a, const HookInfo& b) { return a.id > b.id; });
  return out;
}

uint32_t UserStation::HookGeneration() const { return shared_->hookGen.load(std::memory_order_acquire); }

ForegroundInfo UserStation::Foreground() {
  Lock lock(*this);
  const ForegroundRecord& f = shared_->foreground;
  ForegroundInfo i;
  if (!f.hwnd) return i;
  uint32_t slot;
  uint16_t gen;
  if (!DecodeHwnd(f.hwnd, &slot, &gen)) return i;
  const WindowRecord& w = shared_->windows[slot];
  if (!w.inUse || w.gen != gen) return i;
  const ProcessRecord& p = shared_->processes[w.process % kMaxProcesses];
  if (!p.inUse || p.pid != w.pid || !ProcessAlive(p.pid, p.startTime)) return i;
  i.hwnd = MakeHwnd(f.hwnd);
  i.pid = f.pid;
  i.tid = f.tid;
  i.active = MakeHwnd(f.active);
  i.focus = MakeHwnd(f.focus);
  i.caret = MakeHwnd(f.caret);
  i.caretRect = f.caretRect;
  return i;
}

void UserStation::SetForeground(const ForegroundInfo& info) {
  Lock lock(*this);
  ForegroundRecord& f = shared_->foreground;
  f.hwnd = HandleValue(info.hwnd);
  f.pid = info.pid;
  f.tid = info.tid;
  f.active = HandleValue(info.active);
  f.focus = HandleValue(info.focus);
  f.caret = HandleValue(info.caret);
  f.caretRect = info.caretRect;
}

void UserStation::UpdateForegroundThread(pid_t tid, HWND active, HWND focus, HWND caret, const RECT* caretRect) {
  Lock lock(*this);
  ForegroundRecord& f = shared_->foreground;
  if (f.pid != getpid() || f.tid != tid) return;
  f.active = HandleValue(active);
  f.focus = HandleValue(focus);
  f.caret = HandleValue(caret);
  if (caretRect) f.caretRect = *caretRect;
}

void UserStation::SetAsyncKey(BYTE vk, bool down) {
  shared_->asyncKeys[vk].store(down ? 0x80 : 0, std::memory_order_relaxed);
}

bool UserStation::AsyncKeyDown(BYTE vk) { return shared_->asyncKeys[vk].load(std::memory_order_relaxed) & 0x80; }

POINT UserStation::CursorPos() {
  Lock lock(*this);
  return shared_->cursor;
}

void UserStation::SetCursorPos(POINT p) {
  Lock lock(*this);
  shared_->cursor = p;
}

void UserStation::BumpEventGeneration() { shared_->eventGen.fetch_add(1, std::memory_order_acq_rel); }
uint64_t UserStation::EventGeneration() const { return shared_->eventGen.load(std::memory_order_acquire); }

void UserStation::WithClipboard(const std::function<void(ClipboardState&)>& fn) {
  Lock lock(*this);
  ClipboardRecord& c = shared_->clipboard;
  if (c.openPid && !ProcessAlive(c.openPid, c.openStart)) {
    c.openPid = 0;
    c.openTid = 0;
    c.openHwnd = 0;
  }
  ClipboardState s;
  s.openPid = c.openPid;
  s.openTid = c.openTid;
  s.openHwnd = MakeHwnd(c.openHwnd);
  s.owner = MakeHwnd(c.owner);
  s.sequence = c.sequence;
  s.formats = c.formats;
  fn(s);
  if (s.openPid != c.openPid) c.openStart = s.openPid ? ProcessStartTime(s.openPid) : 0;
  c.openPid = s.openPid;
  c.openTid = s.openTid;
  c.openHwnd = HandleValue(s.openHwnd);
  c.owner = HandleValue(s.owner);
  c.sequence = s.sequence;
  c.formats = s.formats;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The start of the file /proc/<id>/<name> as a string in `buf`; false when it cannot be read.
template <size_t N>
bool ReadProcFile(pid_t id, const char* name, char (&buf)[N]) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(id), name);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, buf, N - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  return true;
}

}  // namespace

uint64_t ProcessStartTime(pid_t pid) {
  char buf[1024];
  if (!ReadProcFile(pid, "stat", buf)) return 0;
  // The command name may hold blanks and parentheses: fields start after the last ')'.
  char* p = strrchr(buf, ')');
  if (!p) return 0;
  // Tokens after it: [0] is field 3 (the state), [19] is field 22 (the start time).
  int index = 0;
  char* save = nullptr;
  for (char* t = strtok_r(p + 1, " ", &save); t; t = strtok_r(nullptr, " ", &save), ++index) {
    if (index == 0 && (*t == 'Z' || *t == 'X')) return 0;  // a zombie is dead for our purposes
    if (index == 19) return strtoull(t, nullptr, 10) + 1;  // never 0 for a live process
  }
  return 0;
}

pid_t ProcessOfThread(pid_t tid) {
  char buf[2048];
  if (!ReadProcFile(tid, "status", buf)) return 0;
  const char* t = strstr(buf, "\nTgid:");
  return t ? static_cast<pid_t>(atoi(t + 6)) : 0;
}

bool ProcessAlive(pid_t pid, uint64_t startTime) {
  if (pid <= 0) return false;
  if (pid == getpid()) {
    static const uint64_t own = ProcessStartTime(getpid());
    return startTime == 0 || startTime == own;
  }
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  uint64_t now = ProcessStartTime(pid);
  return now != 0 && (startTime == 0 || now == startTime);
}

}  // namespace zelora::win::user
