// The watcher of this process's children: reaps each one as soon as it ends (so none stays a zombie), records
// its exit code in its state and announces the change to waits on several objects.
#include <algorithm>
#include <cerrno>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "ProcessSupport.h"

namespace zelora::win {
namespace {

class ChildReaper {
 public:
  static ChildReaper& The() {
    static ChildReaper* reaper = new ChildReaper;  // lives as long as the process; its thread never stops
    return *reaper;
  }

  void Watch(const std::shared_ptr<ProcessState>& state) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      watched_.push_back(state);
      for (auto it = known_.begin(); it != known_.end();) it = it->second.expired() ? known_.erase(it) : std::next(it);
      known_[state->pid()] = state;
    }
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {
      // The counter cannot overflow in practice; the watcher re-reads its list on every wake-up anyway.
    }
  }

  std::shared_ptr<ProcessState> Find(pid_t pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = known_.find(pid);
    return it == known_.end() ? nullptr : it->second.lock();
  }

 private:
  ChildReaper() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { std::thread([this] { Run(); }).detach(); }

  void Run() {
    for (;;) {
      std::vector<std::shared_ptr<ProcessState>> list;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        list = watched_;
      }
      std::vector<pollfd> fds{{wake_, POLLIN, 0}};
      for (auto& s : list) fds.push_back({s->pidfd(), POLLIN, 0});
      if (poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) {
        uint64_t count;
        while (read(wake_, &count, sizeof count) > 0) {
        }
      }
      bool changed = false;
      for (size_t i = 0; i < list.size(); ++i) {
        if (!fds[i + 1].revents || !list[i]->Ended()) continue;
        changed = true;
        std::lock_guard<std::mutex> lock(mutex_);
        watched_.erase(std::remove(watched_.begin(), watched_.end(), list[i]), watched_.end());
      }
      if (changed) NotifySignal();
    }
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<ProcessState>> watched_;     // children not yet reaped
  std::map<pid_t, std::weak_ptr<ProcessState>> known_;   // children for OpenProcess
  int wake_;
};

}  // namespace

std::shared_ptr<ProcessState> AdoptChild(pid_t pid) {
  int fd = PidfdOpen(pid);
  auto state = std::make_shared<ProcessState>(pid, fd, true);
  if (fd >= 0) ChildReaper::The().Watch(state);
  return state;
}

std::shared_ptr<ProcessState> FindChild(pid_t pid) { return ChildReaper::The().Find(pid); }

}  // namespace zelora::win
