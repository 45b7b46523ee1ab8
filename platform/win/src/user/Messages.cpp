// Posted messages, retrieval and dispatch, waiting for messages, and registered messages.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "HookTable.h"
#include "Keyboard.h"
#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "WindowProcedure.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/handles.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

constexpr DWORD kPostWriteLimitMs = 5000;     // how long a post may wait for a peer's socket to take it

bool RangeIncludes(UINT min, UINT max, UINT msg) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool FilterMatches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (!RangeIncludes(min, max, m.message)) return false;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return m.hwnd == nullptr;
  if (filter) return m.hwnd == filter || IsChild(filter, m.hwnd);
  return true;
}

}  // namespace

namespace zelora::win::user {

bool PostToThread(pid_t tid, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(msg)) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), FALSE;
  MSG m{nullptr, msg, wParam, lParam, TickNow32(), {}};
  if (auto q = ThreadQueue::Find(tid)) return q->PushPosted(m);
  pid_t pid = ProcessOfThread(tid);
  if (pid <= 0) return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;
  if (pid == CurrentPid()) return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;  // a thread without a queue
  EnsureReachable();
  WireMessage w{};
  w.msg = msg;
  w.wParam = wParam;
  w.lParam = lParam;
  w.tid = tid;
  w.time = m.time;
  if (!Messenger::The().SendFrame(pid, FrameType::kPost, &w, sizeof w, nullptr, 0, kPostWriteLimitMs)) {
    return SetLastError(ERROR_INVALID_THREAD_ID), FALSE;
  }
  return TRUE;
}

BOOL PostImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (CarriesPointer(msg)) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), FALSE;
  if (!hwnd) return PostToThread(CurrentTid(), msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (auto& w : UserStation::The().Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary))
      PostImpl(w.hwnd, msg, wParam, lParam);
    return TRUE;
  }
  if (auto w = FindLocalWindow(hwnd)) {
    auto q = w->queue.lock();
    if (!q) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    return q->PushPosted(MSG{hwnd, msg, wParam, lParam, TickNow32(), {}});
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  if (!CrossesAsPost(msg, info.className, lParam)) return SetLastError(ERROR_MESSAGE_SYNC_ONLY), FALSE;
  EnsureReachable();
  WireMessage m{};
  m.hwnd = HandleValue(hwnd);
  m.msg = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.tid = info.tid;
  m.time = TickNow32();
  if (!Messenger::The().SendFrame(info.pid, FrameType::kPost, &m, sizeof m, nullptr, 0, kPostWriteLimitMs)) {
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  }
  return TRUE;
}

}  // namespace zelora::win::user

namespace {

// Retrieval of one message for the calling thread. Returns true with *out filled. Posted messages queued after
// the post counted `postedUpTo` are left where they are.
bool Retrieve(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, UINT removeFlags, bool unicode,
              uint64_t postedUpTo = UINT64_MAX) {
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  HookTable& hooks = HookTable::The();
  for (;;) {
    hooks.Refresh();
    HandlePendingSent(q);
    bool got = false;
    bool isInput = false;
    bool foreign = false;
    DWORD sender = 0;
    InputItem input;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (it->order <= postedUpTo && FilterMatches(*it, filter, min, max)) {
          *out = *it;
          foreign = it->foreign;
          sender = it->sender;
          if (remove) q.posted.erase(it);
          got = true;
          break;
        }
      }
      if (!got) {
        // Key changes that deliver nothing take effect when their turn in the input comes.
        while (remove && !q.input.empty() && q.input.front().stateOnly) {
          UpdateKeyState(q.keys, q.input.front().vk, q.input.front().up);
          q.input.pop_front();
        }
        for (auto it = q.input.begin(); it != q.input.end(); ++it) {
          if (it->stateOnly) continue;
          // Input goes to the window that has the focus when it is taken (the active one when none has).
          MSG m = it->msg;
          if (!m.hwnd) m.hwnd = q.focus ? q.focus : q.active;
          if (FilterMatches(m, filter, min, max)) {
            input = *it;
            *out = m;
            if (remove) q.input.erase(it);
            got = isInput = true;
            break;
          }
        }
      }
      if (!got && q.quit && RangeIncludes(min, max, WM_QUIT)) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, TickNow32(), {}};
        if (remove) q.quit = false;
        got = true;
      }
      if (!got && RangeIncludes(min, max, WM_TIMER)) {
        const uint64_t now = Now();
        Timer* best = nullptr;
        for (auto& t : q.timers) {
          if (t.due > now) continue;
          if (filter && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && t.hwnd != filter) continue;
          if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && t.hwnd) continue;
          if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
        }
        if (best) {
          *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TickNow32(), {}};
          if (remove) best->due = now + best->period;
          got = true;
        }
      }
    }
    if (!got) return false;
    if (isInput && (out->message >= WM_KEYDOWN && out->message <= WM_SYSKEYUP && out->message != WM_CHAR &&
                    out->message != WM_DEADCHAR)) {
      if (remove) UpdateKeyState(q.keys, input.vk, input.up);
      LRESULT swallow = hooks.Call(WH_KEYBOARD, remove ? HC_ACTION : HC_NOREMOVE, out->wParam,
                                   static_cast<LPARAM>(static_cast<uint32_t>(out->lParam)));
      if (swallow) {
        if (!remove) {
          std::lock_guard<std::mutex> lock(q.mutex);
          for (auto it = q.input.begin(); it != q.input.end(); ++it) {
            if (it->msg.time == input.msg.time && it->msg.message == input.msg.message &&
                it->msg.lParam == input.msg.lParam && it->msg.wParam == input.msg.wParam) {
              q.input.erase(it);
              break;
            }
          }
          UpdateKeyState(q.keys, input.vk, input.up);
        }
        continue;
      }
    }
    if (remove) {
      q.lastRetrieved = *out;
      q.lastRetrievedForeign = foreign;
      q.lastRetrievedSender = sender;
    }
    q.lastMessageTime = out->time;
    hooks.Call(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
    if (!unicode && (out->message == WM_CHAR || out->message == WM_SYSCHAR) && out->wParam > 0x7F) {
      char16_t c = static_cast<char16_t>(out->wParam);
      std::string a = WideToAnsi(std::u16string_view(&c, 1));
      out->wParam = a.empty() ? '?' : static_cast<unsigned char>(a.back());
    }
    return true;
  }
}

BOOL GetImpl(LPMSG msg, HWND hwnd, UINT min, UINT max, bool unicode) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), -1;
  }
  auto q = ThreadQueue::Current();
  for (;;) {
    q->ClearWake();
    if (Retrieve(*q, msg, hwnd, min, max, PM_REMOVE, unicode)) return msg->message != WM_QUIT;
    int due = RangeIncludes(min, max, WM_TIMER) ? TimerDue(*q) : -1;
    // A driven test clock does not advance while we wait: wake up regularly to look at it again.
    q->WaitWake(due < 0 ? INFINITE : static_cast<DWORD>(std::min(due, 50)));
  }
}

BOOL PeekImpl(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags, bool unicode) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  auto q = ThreadQueue::Current();
  q->ClearWake();
  return Retrieve(*q, msg, hwnd, min, max, flags, unicode) ? TRUE : FALSE;
}

LRESULT DispatchImpl(const MSG* msg, bool unicode) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a live timer's own procedure is called: a forged WM_TIMER cannot make us call an address.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (TimerValid(*ThreadQueue::Current(), msg->hwnd, msg->wParam, proc)) {
      proc(msg->hwnd, WM_TIMER, msg->wParam, TickNow32());
    }
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = FindLocalWindow(msg->hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  if (w->tid != CurrentTid()) return SetLastError(ERROR_WINDOW_OF_OTHER_THREAD), 0;
  ThreadQueue& q = *ThreadQueue::Current();
  const MSG& last = q.lastRetrieved;
  ForeignScope scope(q, q.lastRetrievedForeign && last.hwnd == msg->hwnd && last.message == msg->message &&
                            last.lParam == msg->lParam && last.time == msg->time,
                     q.lastRetrievedSender);
  return CallProc(w->proc, w->unicode, msg->hwnd, msg->message, msg->wParam, msg->lParam, unicode);
}

DWORD QueueStatus(ThreadQueue& q) {
  DWORD status = 0;
  std::lock_guard<std::mutex> lock(q.mutex);
  if (!q.posted.empty() || q.quit) status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q.sent.empty()) status |= QS_SENDMESSAGE;
  for (const InputItem& in : q.input) {
    if (in.stateOnly) continue;
    status |= QS_KEY;
    break;
  }
  const uint64_t now = Now();
  for (auto& t : q.timers) {
    if (t.due <= now) status |= QS_TIMER;
  }
  return status;
}

}  // namespace

namespace zelora::win::user {

int QueueWakeFd() { return ThreadQueue::Current()->WakeFd(); }

int NextTimerDueMs() { return TimerDue(*ThreadQueue::Current()); }

namespace {
std::atomic<PreTranslateHook> gPreTranslate{nullptr};
}  // namespace

void SetPreTranslateHook(PreTranslateHook hook) { gPreTranslate.store(hook); }

bool MessageFromOtherProcess() { return ThreadQueue::Current()->foreignDepth > 0; }

bool ProcessPendingMessages(int budget, int* exitCode) {
  auto q = ThreadQueue::Current();
  q->ClearWake();
  // A turn takes the messages posted before it began. What its handlers post meanwhile waits for the next turn,
  // after the event loop's own work (the toolkit's input among it; the post woke the queue again): a handler that
  // posts its next step at once, as a page that loads another as soon as it is shown, never keeps the user's keys
  // out of the queue.
  uint64_t postedUpTo = 0;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    postedUpTo = q->postedCount;
  }
  for (int i = 0; i < budget; ++i) {
    MSG msg;
    if (!Retrieve(*q, &msg, nullptr, 0, 0, PM_REMOVE, /*unicode=*/false, postedUpTo)) return true;
    if (msg.message == WM_QUIT) {
      if (exitCode) *exitCode = static_cast<int>(msg.wParam);
      return false;
    }
    if (PreTranslateHook hook = gPreTranslate.load()) {
      // The filter may run a nested loop; what it handles from another process is still marked as such.
      const bool foreign = q->lastRetrievedForeign;
      ForeignScope scope(*q, foreign, q->lastRetrievedSender);
      if (hook(&msg)) continue;
    }
    TranslateMessage(&msg);
    DispatchImpl(&msg, /*unicode=*/false);
  }
  q->Wake();  // more may be waiting: come back after the event loop's other work
  return true;
}

}  // namespace zelora::win::user

// ---------------------------------------------------------------------------------------------------------

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostImpl(hwnd, msg, wParam, lParam); }
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostImpl(hwnd, msg, wParam, lParam); }

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(static_cast<pid_t>(threadId), msg, wParam, lParam);
}
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PostToThread(static_cast<pid_t>(threadId), msg, wParam, lParam);
}


BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetImpl(msg, hwnd, filterMin, filterMax, /*unicode=*/false);
}
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetImpl(msg, hwnd, filterMin, filterMax, /*unicode=*/true);
}
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekImpl(msg, hwnd, filterMin, filterMax, removeFlags, /*unicode=*/false);
}
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekImpl(msg, hwnd, filterMin, filterMax, removeFlags, /*unicode=*/true);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  auto q = ThreadQueue::Current();
  char16_t chars[4];
  int n;
  if (msg->wParam == VK_PACKET || ((static_cast<uint64_t>(msg->lParam) >> 48) & 1)) {
    // The character rides with the key (injected Unicode input, or the toolkit's own text for the key).
    chars[0] = static_cast<char16_t>((static_cast<uint64_t>(msg->lParam) >> 32) & 0xFFFF);
    n = chars[0] ? 1 : 0;
  } else {
    n = KeyToChars(static_cast<UINT>(msg->wParam), q->keys, chars, 4);
  }
  const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The characters come next, before anything else that is queued.
  for (int i = n - 1; i >= 0; --i) {
    q->PushPosted(MSG{msg->hwnd, charMsg, chars[i], static_cast<LPARAM>(static_cast<uint32_t>(msg->lParam)),
                      msg->time, msg->pt},
                  true);
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) { return DispatchImpl(msg, /*unicode=*/false); }
LRESULT DispatchMessageW(const MSG* msg) { return DispatchImpl(msg, /*unicode=*/true); }

void PostQuitMessage(int exitCode) { ThreadQueue::Current()->PostQuit(exitCode); }

BOOL WaitMessage() {
  auto q = ThreadQueue::Current();
  for (;;) {
    q->ClearWake();
    HandlePendingSent(*q);
    if (QueueStatus(*q) & (QS_POSTMESSAGE | QS_KEY | QS_TIMER)) return TRUE;
    int due = TimerDue(*q);
    q->WaitWake(due < 0 ? INFINITE : static_cast<DWORD>(std::min(due, 50)));
  }
}

DWORD GetQueueStatus(UINT flags) {
  DWORD s = QueueStatus(*ThreadQueue::Current()) & flags;
  return MAKELONG(s, s);
}

BOOL InSendMessage() { return ThreadQueue::Current()->inSend > 0; }

DWORD GetRetrievedMessageSenderProcessId() { return ThreadQueue::Current()->lastRetrievedSender; }

DWORD GetHandledMessageSenderProcessId() {
  const ThreadQueue& q = *ThreadQueue::Current();
  return q.foreignDepth > 0 ? q.foreignSender : GetCurrentProcessId();
}

LONG GetMessageTime() { return static_cast<LONG>(ThreadQueue::Current()->lastMessageTime); }

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wakeMask, DWORD flags) {
  if (count > 64 || (count && !handles)) return SetLastError(ERROR_INVALID_PARAMETER), WAIT_FAILED;
  std::vector<std::shared_ptr<KernelObject>> objects;
  bool stationWide = false;
  DWORD poll = 50;  // the queue's own descriptor wakes us for messages; this only bounds the sleep
  for (DWORD i = 0; i < count; ++i) {
    auto o = LookupHandle(handles[i]);
    if (!o) return WAIT_FAILED;
    stationWide = stationWide || o->StationWide();
    poll = std::min(poll, o->PollMs());
    objects.push_back(std::move(o));
  }
  stationWide = stationWide && StationSignalsAvailable();
  const bool waitAll = (flags & MWMO_WAITALL) != 0;
  auto q = ThreadQueue::Current();
  const uint64_t start = Now();
  // Objects of other processes signal the station epoch; in-process ones (and the queue) bump it too while
  // this scope lives.
  std::unique_ptr<StationWaitScope> scope;
  if (stationWide) scope = std::make_unique<StationWaitScope>();
  // From here on, work queued for this thread also bumps the epoch the wait sleeps on.
  struct EpochWaiter {
    ThreadQueue& q;
    bool on;
    ~EpochWaiter() {
      if (on) q.epochWaiter.store(false);
    }
  } waiter{*q, count > 0};
  if (waiter.on) q->epochWaiter.store(true);
  for (;;) {
    const uint32_t seen = stationWide ? StationSignalEpoch() : SignalEpoch();
    q->ClearWake();
    // Messages: whatever the queue holds now counts (it never misses one that arrived earlier).
    const bool input = (QueueStatus(*q) & wakeMask) != 0;
    if (!waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        DWORD r = objects[i]->TryAcquire();
        if (r == WAIT_FAILED) return WAIT_FAILED;
        if (r == WAIT_OBJECT_0) return WAIT_OBJECT_0 + i;
        if (r == WAIT_ABANDONED) return WAIT_ABANDONED_0 + i;
      }
      if (input) return WAIT_OBJECT_0 + count;
    } else if (input) {
      // All objects and input: every object is taken, or none (what was taken is handed back).
      std::vector<std::pair<DWORD, DWORD>> taken;
      bool all = true;
      for (DWORD i = 0; i < count && all; ++i) {
        DWORD r = objects[i]->TryAcquire();
        if (r == WAIT_FAILED) all = false;
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
          taken.push_back({i, r});
        } else {
          all = false;
        }
      }
      if (all) return WAIT_OBJECT_0 + count;
      for (auto& [i, how] : taken) objects[i]->Unacquire(how);
    }
    DWORD slice = count ? poll : 50;
    if (ms != INFINITE) {
      uint64_t elapsed = Now() - start;
      if (elapsed >= ms) return WAIT_TIMEOUT;
      slice = static_cast<DWORD>(std::min<uint64_t>(slice, ms - elapsed));
    }
    if (wakeMask & QS_TIMER) {
      int due = TimerDue(*q);
      if (due >= 0) slice = std::min<DWORD>(slice, static_cast<DWORD>(due));
    }
    if (count) {
      if (stationWide) {
        WaitForStationSignalChange(seen, slice);
      } else {
        WaitForSignalChange(seen, slice);
      }
    } else {
      q->WaitWake(slice);
    }
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, ms, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

namespace {
UINT RegisterImpl(std::u16string name) {
  if (name.empty()) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  static std::mutex mutex;
  static auto* cache = new std::unordered_map<std::u16string, UINT>;
  std::u16string key = Fold(name);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
  }
  UINT id = UserStation::The().RegisterMessage(name);
  if (!id) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
  std::lock_guard<std::mutex> lock(mutex);
  (*cache)[key] = id;
  return id;
}
}  // namespace

UINT RegisterWindowMessageA(LPCSTR name) { return RegisterImpl(FromAnsi(name)); }
UINT RegisterWindowMessageW(LPCWSTR name) { return RegisterImpl(FromWide(name)); }
