// Focus and activation.
#include <cstring>
#include <unistd.h>

#include "Focus.h"
#include "HookTable.h"
#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace zelora::win::user {

HWND SetFocusImpl(ThreadQueue& q, HWND hwnd) {
  HWND old = q.focus;
  if (old == hwnd) return old;
  if (hwnd) {
    HWND root = RootOf(hwnd);
    if (q.active != root) ActivateLocal(root, Activation::kLocal);
    if (q.focus == hwnd) return old;
    old = q.focus;
  }
  if (old && IsWindow(old))
    DeliverSent(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0, true, Sender::kThisThread);
  q.focus = hwnd && IsWindow(hwnd) ? hwnd : nullptr;
  if (q.focus) {
    DeliverSent(q.focus, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0, true, Sender::kThisThread);
    RaiseEvent(EVENT_OBJECT_FOCUS, q.focus, OBJID_CLIENT, CHILDID_SELF);
  }
  PublishThreadState(q);
  return old;
}

void PublishThreadState(ThreadQueue& q) {
  RECT caretRect{q.caret.pos.x, q.caret.pos.y, q.caret.pos.x + q.caret.width, q.caret.pos.y + q.caret.height};
  UserStation::The().UpdateForegroundThread(q.Tid(), q.active, q.focus, q.caret.hwnd, &caretRect);
}

void ActivateLocal(HWND hwnd, Activation activation) {
  const bool foreground = activation == Activation::kForeground;
  auto q = ThreadQueue::Current();
  auto w = FindLocalWindow(hwnd);
  if (!w || w->tid != q->Tid()) return;
  HWND old = q->active;
  if (foreground) {
    // The thread that had the foreground, in this process or another, loses its active window.
    const ForegroundInfo before = UserStation::The().Foreground();
    if (before.hwnd && before.hwnd != hwnd && !(before.pid == getpid() && before.tid == q->Tid())) {
      DeactivateElsewhere(before, hwnd);
    }
    ForegroundInfo f;
    f.hwnd = hwnd;
    f.pid = getpid();
    f.tid = q->Tid();
    f.active = hwnd;
    f.focus = q->focus;
    UserStation::The().SetForeground(f);
  }
  UserStation::The().BringToTop(hwnd);
  if (foreground) RaiseEvent(EVENT_SYSTEM_FOREGROUND, hwnd, OBJID_WINDOW, CHILDID_SELF);
  if (old != hwnd) {
    if (old && IsWindow(old)) {
      DeliverSent(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd), true,
                  Sender::kThisThread);
    }
    q->active = hwnd;
    DeliverSent(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old), true, Sender::kThisThread);
  }
  PublishThreadState(*q);
}

void DeactivateLocal(HWND hwnd, HWND next) {
  auto q = ThreadQueue::Current();
  if (q->active != hwnd || !IsWindow(hwnd)) return;
  q->active = nullptr;
  DeliverSent(hwnd, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(next), true, Sender::kOther);
  PublishThreadState(*q);
}

void DeactivateElsewhere(const ForegroundInfo& before, HWND next) {
  HWND old = before.active ? before.active : before.hwnd;
  if (before.pid == getpid()) {
    auto w = FindLocalWindow(old);
    auto target = w ? w->queue.lock() : nullptr;
    if (!target) return;
    auto item = std::make_shared<SentItem>();
    item->kind = SentItem::kCall;
    item->call = [old, next] { DeactivateLocal(old, next); };
    target->PushSent(item);
    return;
  }
  WireMessage m{};
  m.hwnd = HandleValue(old);
  m.wParam = kActivateFrameDeactivates;
  m.lParam = static_cast<int64_t>(HandleValue(next));
  EnsureReachable();
  Messenger::The().SendFrame(before.pid, FrameType::kActivate, &m, sizeof m, nullptr, 0, 1000);
}

}  // namespace zelora::win::user

HWND SetFocus(HWND hwnd) {
  auto q = ThreadQueue::Current();
  if (hwnd) {
    auto w = FindLocalWindow(hwnd);
    if (!w || w->tid != q->Tid()) {
      SetLastError(w || IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    // Neither a disabled window nor a child of one takes the focus (a window under a modal dialog of its own).
    for (auto p = w; p; p = (p->style & WS_CHILD) && p->parent ? FindLocalWindow(p->parent) : nullptr)
      if (p->style & WS_DISABLED) return nullptr;
  }
  return SetFocusImpl(*q, hwnd);
}

HWND GetFocus() { return ThreadQueue::Current()->focus; }

HWND GetActiveWindow() { return ThreadQueue::Current()->active; }

HWND SetActiveWindow(HWND hwnd) {
  auto q = ThreadQueue::Current();
  HWND old = q->active;
  auto w = FindLocalWindow(hwnd);
  if (!w || w->tid != q->Tid()) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  HWND root = RootOf(hwnd);
  // Activating in the thread that has the foreground keeps the foreground there.
  ForegroundInfo f = UserStation::The().Foreground();
  bool foreground = !f.hwnd || (f.pid == getpid() && f.tid == q->Tid());
  ActivateLocal(root, foreground ? Activation::kForeground : Activation::kLocal);
  return old;
}

HWND GetForegroundWindow() { return UserStation::The().Foreground().hwnd; }

BOOL SetForegroundWindow(HWND hwnd) {
  HWND root = RootOf(hwnd);
  WindowInfo info;
  if (!UserStation::The().LookupWindow(root, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  if (info.pid == getpid()) {
    auto w = FindLocalWindow(root);
    if (!w) return FALSE;
    if (w->tid == CurrentTid()) {
      ActivateLocal(root, Activation::kForeground);
      return TRUE;
    }
    ForegroundInfo f;
    f.hwnd = root;
    f.pid = info.pid;
    f.tid = info.tid;
    f.active = root;
    UserStation::The().SetForeground(f);
    auto item = std::make_shared<SentItem>();
    item->kind = SentItem::kCall;
    item->call = [root] { ActivateLocal(root, Activation::kForeground); };
    if (auto q = w->queue.lock()) q->PushSent(item);
    return TRUE;
  }
  ForegroundInfo f;
  f.hwnd = root;
  f.pid = info.pid;
  f.tid = info.tid;
  f.active = root;
  UserStation::The().SetForeground(f);
  WireMessage m{};
  m.hwnd = HandleValue(root);
  EnsureReachable();
  Messenger::The().SendFrame(info.pid, FrameType::kActivate, &m, sizeof m, nullptr, 0, 1000);
  return TRUE;
}

BOOL GetGUIThreadInfo(DWORD threadId, LPGUITHREADINFO info) {
  if (!info) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  ForegroundInfo f = UserStation::The().Foreground();
  pid_t tid = threadId ? static_cast<pid_t>(threadId) : f.tid;
  if (!tid) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  DWORD size = info->cbSize;
  std::memset(info, 0, sizeof *info);
  info->cbSize = size;
  if (auto q = ThreadQueue::Find(tid)) {
    if (q->Tid() == CurrentTid() || !(f.pid == getpid() && f.tid == tid)) {
      info->hwndActive = q->active;
      info->hwndFocus = q->focus;
      info->hwndCaret = q->caret.hwnd;
      info->rcCaret = RECT{q->caret.pos.x, q->caret.pos.y, q->caret.pos.x + q->caret.width,
                           q->caret.pos.y + q->caret.height};
      if (q->caret.hwnd && q->caret.hideCount <= 0) info->flags |= GUI_CARETBLINKING;
      return TRUE;
    }
  }
  if (f.hwnd && f.tid == tid) {
    info->hwndActive = f.active;
    info->hwndFocus = f.focus;
    info->hwndCaret = f.caret;
    info->rcCaret = f.caretRect;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
