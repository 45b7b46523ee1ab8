// Whether a process lives: its start time and thread group read from /proc, so that a pid taken over by a
// new process is not taken for the old one; a process asked about again and again, through its pidfd.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "UserCommon.h"

namespace zelora::win::user {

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
  if (pid == CurrentPid()) {
    static const uint64_t own = ProcessStartTime(CurrentPid());
    return startTime == 0 || startTime == own;
  }
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  uint64_t now = ProcessStartTime(pid);
  return now != 0 && (startTime == 0 || now == startTime);
}

bool ProcessAliveCached(pid_t pid, uint64_t startTime) {
  if (pid <= 0 || pid == CurrentPid()) return ProcessAlive(pid, startTime);
  constexpr size_t kMaxSeen = 64;
  struct Seen {
    uint64_t startTime;
    uint64_t checkedAt;
    bool alive;
    int fd;  // the process's pidfd while it is known to live, or -1
  };
  static std::mutex mutex;
  static auto* seen = new std::unordered_map<pid_t, Seen>;
  const uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now().time_since_epoch())
                                                 .count());
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = seen->find(pid);
    if (it != seen->end() && it->second.startTime == startTime) {
      Seen& s = it->second;
      if (s.fd >= 0) {
        pollfd ended{s.fd, POLLIN, 0};
        const int r = poll(&ended, 1, 0);
        if (r == 0) return true;
        close(s.fd);  // it has ended (a pidfd turns readable then), or the pidfd failed: asked anew below
        s.fd = -1;
        if (r > 0) return s.alive = false;
      } else if (now - s.checkedAt < 100) {
        return s.alive;
      }
    }
  }
  bool alive = ProcessAlive(pid, startTime);
  int fd = alive ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  // The pidfd is the process's only if the process is still the one of that start time once it is open.
  if (fd >= 0 && !ProcessAlive(pid, startTime)) {
    close(fd);
    fd = -1;
    alive = false;
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (seen->size() >= kMaxSeen) {  // processes that ended and were not looked up since give their pidfds back
    for (auto it = seen->begin(); it != seen->end();) {
      pollfd ended{it->second.fd, POLLIN, 0};
      if (it->first != pid && (it->second.fd < 0 || poll(&ended, 1, 0) != 0)) {
        if (it->second.fd >= 0) close(it->second.fd);
        it = seen->erase(it);
      } else {
        ++it;
      }
    }
  }
  Seen& s = (*seen)[pid];
  if (s.checkedAt != 0 && s.fd >= 0) close(s.fd);
  s = Seen{startTime, now, alive, fd};
  return alive;
}

}  // namespace zelora::win::user
