// What the benchmarks that start programs share: a program started with the benchmark's environment and
// reaped when its object goes, and a wait for a condition.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelora::bench {

// Polls `done` every millisecond; false when `timeoutMs` went by first.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A program started for a benchmark: the first word is its path. When the object goes, a program still running
// gets `endSignal` (SIGTERM lets it close as a person's close does), then SIGKILL when it has not ended 10 s
// later, and is reaped.
class SpawnedProgram {
 public:
  explicit SpawnedProgram(std::vector<std::string> args, int endSignal = SIGKILL) : endSignal_(endSignal) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;
  ~SpawnedProgram() {
    if (pid_ <= 0) return;
    kill(pid_, endSignal_);
    if (!Ended(10000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool Started() const { return pid_ > 0; }
  // Whether the program has ended within `timeoutMs` (it runs on otherwise).
  bool Ended(int timeoutMs) {
    WaitUntil(
        [&] {
          if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = 0;
          return pid_ <= 0;
        },
        timeoutMs);
    return pid_ <= 0;
  }

 private:
  pid_t pid_ = 0;
  int endSignal_;
};

}  // namespace zelora::bench
