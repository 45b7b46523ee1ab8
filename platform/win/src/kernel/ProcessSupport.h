// Processes inside the layer: the state behind process handles, the child watcher, and program launching
// (not a public header).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "win/handles.h"

namespace zelora::win {

// pidfd system calls (called directly: the C library's declarations of this release lack C linkage).
inline int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
inline int PidfdSendSignal(int pidfd, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// What the layer knows about one process: alive or ended, and how it ended.
class ProcessState {
 public:
  // `pidfd` is owned (closed with the state); -1 when the process was already gone.
  ProcessState(pid_t pid, int pidfd, bool child);
  ~ProcessState();
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  pid_t pid() const { return pid_; }
  int pidfd() const { return pidfd_; }
  bool child() const { return child_; }
  bool self() const;

  // Non-blocking: whether the process has ended (a child is reaped here).
  bool Ended();
  // Blocks up to `ms` (INFINITE allowed) until the process has ended.
  bool WaitEnded(DWORD ms);
  // STILL_ACTIVE while running.
  DWORD ExitCode();
  // Kills the process (SIGKILL); its exit code becomes `code`. False when it had already ended.
  bool Terminate(DWORD code);

 private:
  const pid_t pid_;
  const int pidfd_;
  const bool child_;
  std::mutex mutex_;
  bool ended_ = false;
  DWORD code_;
  std::optional<DWORD> terminateCode_;
};

// A process handle or the handle of its main thread: signalled when the process has ended.
class ProcessObject : public KernelObject {
 public:
  ProcessObject(std::shared_ptr<ProcessState> state, bool thread) : state_(std::move(state)), thread_(thread) {}
  DWORD TryAcquire() override;
  DWORD Wait(DWORD ms) override;
  const char* Kind() const override { return thread_ ? "thread" : "process"; }
  const std::shared_ptr<ProcessState>& state() const { return state_; }

 private:
  std::shared_ptr<ProcessState> state_;
  bool thread_;
};

// Takes a child just started: watched (reaped when it ends) and found again by FindChild.
std::shared_ptr<ProcessState> AdoptChild(pid_t pid);
// The state of a child started by this layer that is still known, or null.
std::shared_ptr<ProcessState> FindChild(pid_t pid);

// Starting a program with posix_spawn.
struct LaunchRequest {
  std::string program;                                // Linux path
  std::vector<std::string> argv;                      // UTF-8
  std::optional<std::vector<std::string>> environment;  // NAME=value; else the current environment
  std::string directory;                              // Linux path; empty: the layer's current directory
  int showWindow = -1;                                // ZELORA_SHOW_WINDOW for the child; -1: none
  int stdio[3] = {-1, -1, -1};                        // descriptors for the child's 0, 1, 2
};
// Starts the program; false with the layer's error set.
bool Launch(const LaunchRequest& request, pid_t& pid);

// The Linux path of a program named by the system (see process.h), or "" with the error set.
std::string FindProgram(std::string_view systemName);
// A bare program name searched in PATH (absolute folders only), or "".
std::string FindInPath(const std::string& name);

}  // namespace zelora::win
