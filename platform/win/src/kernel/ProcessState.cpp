// The state behind process handles: liveness through a pidfd, reaping and exit codes of children.
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProcessSupport.h"
#include "win/process.h"

namespace zelora::win {
namespace {

// What a process's exit code reads as when Linux cannot tell it (a process that is not our child).
constexpr DWORD kUnknownExitCode = 1;

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR && timeoutMs == 0);
  return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace

ProcessState::ProcessState(pid_t pid, int pidfd, bool child)
    : pid_(pid), pidfd_(pidfd), child_(child), code_(STILL_ACTIVE) {
  if (pidfd_ < 0) {
    ended_ = true;
    code_ = kUnknownExitCode;
  }
}

ProcessState::~ProcessState() {
  if (pidfd_ >= 0) close(pidfd_);
}

bool ProcessState::self() const { return pid_ == getpid(); }

bool ProcessState::Ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return true;
  if (self()) return false;
  if (child_) {
    siginfo_t info{};
    int r;
    do {
      r = waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) {
      if (info.si_pid == 0) return false;  // still running
      ended_ = true;
      if (info.si_code == CLD_EXITED) code_ = static_cast<DWORD>(info.si_status);
      else code_ = terminateCode_ ? *terminateCode_ : static_cast<DWORD>(128 + info.si_status);
      return true;
    }
    // Reaped elsewhere (or children are reaped automatically): only the pidfd can tell.
  }
  if (!Readable(pidfd_, 0)) return false;
  ended_ = true;
  code_ = terminateCode_ ? *terminateCode_ : kUnknownExitCode;
  return true;
}

bool ProcessState::WaitEnded(DWORD ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  for (;;) {
    if (Ended()) return true;
    int slice = -1;
    if (ms != INFINITE) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      slice = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    if (pidfd_ < 0) return Ended();
    pollfd p{pidfd_, POLLIN, 0};
    poll(&p, 1, slice);  // woken by the end of the process; EINTR and timeouts loop
  }
}

DWORD ProcessState::ExitCode() {
  Ended();
  std::lock_guard<std::mutex> lock(mutex_);
  return code_;
}

bool ProcessState::Terminate(DWORD code) {
  if (Ended()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  terminateCode_ = code;
  if (PidfdSendSignal(pidfd_, SIGKILL) != 0 && errno != ESRCH) return false;
  return true;
}

DWORD ProcessObject::TryAcquire() { return state_->Ended() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }

DWORD ProcessObject::Wait(DWORD ms) { return state_->WaitEnded(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }

}  // namespace zelora::win
