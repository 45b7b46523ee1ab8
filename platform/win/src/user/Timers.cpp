// Timers.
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
#include "win/handles.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace zelora::win::user {

int TimerDue(ThreadQueue& q) {
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.timers.empty()) return -1;
  const uint64_t now = Now();
  uint64_t best = UINT64_MAX;
  for (auto& t : q.timers) best = std::min(best, t.due);
  return best <= now ? 0 : static_cast<int>(std::min<uint64_t>(best - now, 0x7FFFFFFF));
}

bool TimerValid(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  std::lock_guard<std::mutex> lock(q.mutex);
  for (auto& t : q.timers) {
    if (t.hwnd == hwnd && t.id == id && t.proc == proc) return true;
  }
  return false;
}

void RemoveTimersOfWindow(HWND hwnd) {
  for (auto& q : ThreadQueue::All()) {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
  }
}

}  // namespace zelora::win::user

// Timers.

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    auto w = FindLocalWindow(hwnd);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    if (w->tid != CurrentTid()) return SetLastError(ERROR_ACCESS_DENIED), 0;
    q = w->queue.lock();
    if (!q) return 0;
  } else {
    q = ThreadQueue::Current();
  }
  elapseMs = std::clamp<UINT>(elapseMs, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const uint64_t due = Now() + elapseMs;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
      t.period = elapseMs;
      t.due = due;
      t.proc = proc;
      t.order = ++q->timerOrder;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  Timer t;
  t.hwnd = hwnd;
  t.period = elapseMs;
  t.due = due;
  t.proc = proc;
  t.order = ++q->timerOrder;
  if (hwnd) {
    t.id = id;
  } else {
    t.id = ++q->nextThreadTimerId;
  }
  q->timers.push_back(t);
  q->Wake();
  return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> q;
  if (hwnd) {
    auto w = FindLocalWindow(hwnd);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    q = w->queue.lock();
  } else {
    q = ThreadQueue::Current();
  }
  if (!q) return FALSE;
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      q->timers.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
