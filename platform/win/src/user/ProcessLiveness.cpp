// Whether a process lives: its start time and thread group read from /proc, so that a pid taken over by a
// new process is not taken for the old one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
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

}  // namespace zelora::win::user
