// The message queue of one thread: messages sent to it, posted messages, input, the quit flag, timers and the
// thread's input state. Its wake descriptor (an eventfd) becomes readable when work arrives.
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "ThreadQueue.h"
#include "HookTable.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/handles.h"

namespace zelora::win::user {
namespace {

// Posted messages a queue holds at most; further posts fail as on the platform.
constexpr size_t kMaxPosted = 10000;

struct QueueTable {
  static QueueTable& The();

  std::mutex mutex;
  std::unordered_map<pid_t, std::weak_ptr<ThreadQueue>> queues;
};

QueueTable& QueueTable::The() {
  static QueueTable* t = new QueueTable;
  return *t;
}

// Owns the calling thread's queue; its destruction at thread exit ends the thread's windows and hooks.
struct CurrentHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~CurrentHolder() {
    if (!queue) return;
    pid_t tid = queue->Tid();
    DestroyThreadWindows(tid);
    HookTable::The().ThreadEnded(tid);
    queue->Shutdown();
    std::lock_guard<std::mutex> lock(QueueTable::The().mutex);
    QueueTable::The().queues.erase(tid);
  }
};

thread_local CurrentHolder tCurrent;

}  // namespace

void ReplySlot::Complete(int status, LRESULT value, std::vector<uint8_t>&& data) {
  result = value;
  payload = std::move(data);
  state.store(status, std::memory_order_release);
  if (waiter) waiter->Wake();
}

ThreadQueue::ThreadQueue(pid_t tid) : tid_(tid) { efd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

ThreadQueue::~ThreadQueue() {
  if (efd_ >= 0) close(efd_);
}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (!tCurrent.queue) {
    auto q = std::make_shared<ThreadQueue>(CurrentTid());
    {
      std::lock_guard<std::mutex> lock(QueueTable::The().mutex);
      QueueTable::The().queues[q->Tid()] = q;
    }
    tCurrent.queue = q;
  }
  return tCurrent.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Find(pid_t tid) {
  if (tCurrent.queue && tCurrent.queue->Tid() == tid) return tCurrent.queue;
  std::lock_guard<std::mutex> lock(QueueTable::The().mutex);
  auto it = QueueTable::The().queues.find(tid);
  return it == QueueTable::The().queues.end() ? nullptr : it->second.lock();
}

std::vector<std::shared_ptr<ThreadQueue>> ThreadQueue::All() {
  std::vector<std::shared_ptr<ThreadQueue>> out;
  std::lock_guard<std::mutex> lock(QueueTable::The().mutex);
  for (auto& [tid, weak] : QueueTable::The().queues) {
    if (auto q = weak.lock()) out.push_back(std::move(q));
  }
  return out;
}

bool ThreadQueue::PushSent(std::shared_ptr<SentItem> item) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!alive) {
      if (item->complete) item->complete(2, 0, {});
      return false;
    }
    item->queuedAt = Now();
    sent.push_back(std::move(item));
  }
  Wake();
  return true;
}

bool ThreadQueue::LeftSentWaiting(uint64_t limitMs) {
  std::lock_guard<std::mutex> lock(mutex);
  return !sent.empty() && Now() - sent.front()->queuedAt > limitMs;
}

bool ThreadQueue::PushPosted(const MSG& msg, bool front, bool foreign, DWORD sender) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!alive) return false;
    if (posted.size() >= kMaxPosted) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    PostedMessage m;
    static_cast<MSG&>(m) = msg;
    m.foreign = foreign;
    m.sender = foreign ? sender : static_cast<DWORD>(CurrentPid());
    // What goes to the front (a key's characters) belongs to what is being handled: it counts as posted before.
    m.order = front ? 0 : ++postedCount;
    if (front) {
      posted.push_front(m);
    } else {
      posted.push_back(m);
    }
  }
  Wake();
  return true;
}

bool ThreadQueue::PushInput(const InputItem& item) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!alive || input.size() >= kMaxPosted) return false;
    input.push_back(item);
  }
  Wake();
  return true;
}

void ThreadQueue::PostQuit(int code) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
    quitCode = code;
  }
  Wake();
}

// Every wake-up adds to the descriptor's count, after the work it announces was queued; the flag only spares
// ClearWake a read when nothing was written. A wake-up is therefore never lost: a count that ClearWake takes was
// written for work queued before it, which the caller's next look at the queue finds, and a count written after
// the read keeps the descriptor readable. (Skipping the write while the flag was still set lost the wake-ups of
// work that arrived while ClearWake was between taking the flag and reading the count: when the caller then
// found nothing to return, for instance because a keyboard hook kept back the key that woke it, the thread slept
// on an empty descriptor and never took the messages sent to it afterwards.)
void ThreadQueue::Wake() {
  uint64_t one = 1;
  ssize_t r = write(efd_, &one, sizeof one);
  (void)r;
  wakePending_.store(true, std::memory_order_release);
  if (epochWaiter.load(std::memory_order_acquire)) NotifySignal();
}

void ThreadQueue::ClearWake() {
  if (wakePending_.exchange(false, std::memory_order_acq_rel)) {
    uint64_t v;
    ssize_t r = read(efd_, &v, sizeof v);
    (void)r;
  }
}

void ThreadQueue::WaitWake(DWORD ms) {
  pollfd p{efd_, POLLIN, 0};
  int timeout = ms == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF));
  while (poll(&p, 1, timeout) < 0 && errno == EINTR) {
  }
}

void ThreadQueue::Shutdown() {
  std::deque<std::shared_ptr<SentItem>> pending;
  {
    std::lock_guard<std::mutex> lock(mutex);
    alive = false;
    pending.swap(sent);
    posted.clear();
    input.clear();
    timers.clear();
  }
  for (auto& item : pending) {
    if (item->complete) item->complete(2, 0, {});
  }
}

}  // namespace zelora::win::user
