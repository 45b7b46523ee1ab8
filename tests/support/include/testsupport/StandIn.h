// A program a test starts. It is killed and reaped when the test leaves, by whatever path (a failed ASSERT
// returns early), and it dies with the thread that started it, so a test that crashes or is killed leaves
// nothing running that holds the station or the output pipe of whoever runs the tests. `out` names a file for its
// standard output, `in` one (a FIFO, say) for its standard input, opened for reading and writing so that a FIFO
// with no writer yet neither blocks the start nor ends the input.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport/Support.h"

extern char** environ;

namespace zelora::desktop {

class StandIn {
 public:
  explicit StandIn(std::vector<std::string> args, const std::string& out = "", const std::string& in = "") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {  // only async-signal-safe calls from here to exec
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      if (!out.empty()) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
      }
      if (!in.empty()) {
        const int fd = open(in.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 || dup2(fd, 0) < 0) _exit(127);
      }
      execve(argv[0], argv.data(), environ);
      _exit(127);
    }
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  ~StandIn() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  pid_t pid() const { return pid_; }
  // Waits for the program's end (killing it past `timeoutMs`); its exit code, -1 when it had to be killed.
  int Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    const int code = zelora::test::WaitChild(pid_, timeoutMs);
    pid_ = 0;
    return code;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace zelora::desktop
