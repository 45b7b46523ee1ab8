// The message queue of each thread of the process, and the items it holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "UserCommon.h"

namespace zelora::win::user {

class ThreadQueue;

// The answer slot of a message sent to another thread or process.
struct ReplySlot {
  std::atomic<int> state{0};  // 0 pending, 1 answered, 2 failed
  LRESULT result = 0;
  std::vector<uint8_t> payload;
  std::shared_ptr<ThreadQueue> waiter;  // woken when the state changes
  void Complete(int status, LRESULT value, std::vector<uint8_t>&& data);
};

// Work for a thread that is handled before posted messages: sent messages, WinEvents delivered out of
// context, and internal requests (activation asked for by another process).
struct SentItem {
  enum Kind { kMessage, kWinEvent, kCall } kind = kMessage;
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = false;        // the sender's character set (text messages)
  bool remote = false;         // from another process: lParam/payload were marshalled
  bool fromThisThread = false;
  DWORD senderPid = 0;         // the sending process, checked by the socket service (remote items)
  std::vector<uint8_t> payload;  // WM_COPYDATA block, WM_SETTEXT text
  // Called once with the outcome (status 1 handled, 2 failed); null for notifications.
  std::function<void(int status, LRESULT result, std::vector<uint8_t>&& payload)> complete;
  // WinEvent.
  uint32_t hookId = 0;
  DWORD event = 0;
  LONG idObject = 0, idChild = 0;
  DWORD eventThread = 0, eventTime = 0;
  // Call.
  std::function<void()> call;
  uint64_t queuedAt = 0;  // when it was queued (Now())
};

struct InputItem {
  MSG msg{};
  BYTE vk = 0;
  bool up = false;
  // A key that reached none of the layer's windows (a toolkit pop-up or box took it): it delivers no message,
  // only the key state follows it, in its place among the other input.
  bool stateOnly = false;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  uint64_t due = 0;
  uint64_t order = 0;
  TIMERPROC proc = nullptr;
};

struct Caret {
  HWND hwnd = nullptr;
  int width = 0, height = 0;
  POINT pos{};
  int hideCount = 1;
};

// A posted message, and whether it came from another process.
struct PostedMessage : MSG {
  bool foreign = false;
  DWORD sender = 0;  // the posting process (checked by the socket service for another process's post)
  uint64_t order = 0;  // when it was posted: the queue's count of posts then (0 for one put in front)
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  explicit ThreadQueue(pid_t tid);
  ~ThreadQueue();

  // The queue of the calling thread (created on first use) or of a thread of this process.
  static std::shared_ptr<ThreadQueue> Current();
  static std::shared_ptr<ThreadQueue> Find(pid_t tid);
  static std::vector<std::shared_ptr<ThreadQueue>> All();

  pid_t Tid() const { return tid_; }
  int WakeFd() const { return efd_; }

  bool PushSent(std::shared_ptr<SentItem> item);
  bool PushPosted(const MSG& msg, bool front = false, bool foreign = false, DWORD sender = 0);
  bool PushInput(const InputItem& item);
  void PostQuit(int code);
  void Wake();
  // Consumes a pending wake-up; call before looking at the queue.
  void ClearWake();
  // Waits until woken or `ms` pass (INFINITE allowed).
  void WaitWake(DWORD ms);
  // Marks the queue dead (thread ended): pending sends fail, later pushes are refused.
  void Shutdown();
  // True when a message sent to this thread has waited more than `limitMs` without being taken: the thread is
  // busy elsewhere. A thread idle in its message loop, however long, takes a sent message at once.
  bool LeftSentWaiting(uint64_t limitMs);

  std::mutex mutex;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::deque<PostedMessage> posted;
  uint64_t postedCount = 0;  // posts ever queued here
  std::deque<InputItem> input;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextThreadTimerId = 0x7FFF0000;
  std::atomic<bool> epochWaiter{false};
  bool alive = true;

  // Used by the owning thread only.
  BYTE keys[256] = {};
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  Caret caret;
  int inSend = 0;
  MSG lastRetrieved{};                // the last message taken from the queue, and whether it came from
  bool lastRetrievedForeign = false;  // another process
  DWORD lastRetrievedSender = 0;      // the process that posted it (0 for input and timers)
  int foreignDepth = 0;               // > 0 while a message of another process is being handled
  DWORD foreignSender = 0;            // the process whose message is being handled (while foreignDepth > 0)
  DWORD lastMessageTime = 0;
  std::vector<std::pair<HHOOK, int>> hookChainStack;  // see HookTable

 private:
  pid_t tid_;
  int efd_ = -1;
  std::atomic<bool> wakePending_{false};
};

}  // namespace zelora::win::user
