// Windows: the process's window objects, their creation and destruction, showing and enabling, and the
// values stored in them (window longs).
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "Window.h"
#include "Focus.h"
#include "HookTable.h"
#include "Messages.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "WindowClass.h"
#include "win/display.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace zelora::win::user {

WindowTable& WindowTable::The() {
  static WindowTable* r = new WindowTable;  // never destroyed: windows may be looked up from exit handlers
  return *r;
}

std::shared_ptr<Window> FindLocalWindow(HWND hwnd) {
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.windows.find(HandleValue(hwnd));
  if (it == r.windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

bool IsPasswordEdit(const Window& w) {
  constexpr DWORD kPasswordStyle = 0x0020;  // ES_PASSWORD
  if (!(w.style & kPasswordStyle) || !w.cls) return false;
  std::u16string name = w.cls->name;
  for (char16_t& c : name) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return name == u"edit" || name == u"richedit20a" || name == u"richedit20w";
}

void PublishWindow(const Window& w) {
  WindowInfo info;
  info.hwnd = w.hwnd;
  info.parent = w.parent;
  info.owner = w.owner;
  info.style = w.style;
  info.exStyle = w.exStyle;
  info.id = w.id;
  if (!IsPasswordEdit(w)) info.title = w.text.substr(0, kNameChars - 1);  // the length stays, for the stars
  info.titleLength = static_cast<uint32_t>(w.text.size());
  POINT origin{0, 0};  // the parent's client origin on the screen
  if (w.parent) ClientToScreen(w.parent, &origin);
  info.screen = RECT{w.rect.left + origin.x, w.rect.top + origin.y, w.rect.right + origin.x, w.rect.bottom + origin.y};
  const RECT in = ClientInsets(w.hwnd);
  info.client = RECT{info.screen.left + in.left, info.screen.top + in.top,
                     std::max(info.screen.left + in.left, info.screen.right - in.right),
                     std::max(info.screen.top + in.top, info.screen.bottom - in.bottom)};
  UserStation::The().UpdateWindow(info);
}

void PublishWindowTree(HWND hwnd) {
  auto w = FindLocalWindow(hwnd);
  if (!w) return;
  std::vector<HWND> children;
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    PublishWindow(*w);
    children = w->children;
  }
  for (HWND c : children) PublishWindowTree(c);
}

HWND RootOf(HWND hwnd) {
  HWND cur = hwnd;
  for (int guard = 0; guard < 1000; ++guard) {
    WindowInfo info;
    if (!UserStation::The().LookupWindow(cur, &info) || !info.parent) return cur;
    cur = info.parent;
  }
  return cur;
}

bool IsWithin(HWND hwnd, HWND ancestor) {
  for (HWND cur = hwnd; cur; cur = GetParent(cur)) {
    if (cur == ancestor) return true;
  }
  return false;
}

void DestroyThreadWindows(pid_t tid) {
  // The thread is ending: its windows disappear without further messages, as their procedures may no longer
  // be callable.
  std::vector<std::shared_ptr<Window>> mine;
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (auto& [h, w] : r.windows) {
      if (w->tid == tid) mine.push_back(w);
    }
  }
  for (auto& w : mine) {
    UserStation::The().FreeWindow(w->hwnd);
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    w->destroyed = true;
    r.windows.erase(HandleValue(w->hwnd));
  }
}

std::shared_ptr<ThreadQueue> QueueOf(const Window& w) { return w.queue.lock(); }

bool IsOwnThread(const Window& w) { return w.tid == CurrentTid(); }

void TakeWindowState(HWND hwnd, Window& w, DWORD oldStyle, const RECT* given) {
  if (w.parent) return;
  const bool maximised = (w.style & WS_MAXIMIZE) != 0, wasMaximised = (oldStyle & WS_MAXIMIZE) != 0;
  const bool minimised = (w.style & WS_MINIMIZE) != 0, wasMinimised = (oldStyle & WS_MINIMIZE) != 0;
  const bool changed = maximised != wasMaximised || minimised != wasMinimised;
  RECT target = given ? *given : w.rect;
  if (changed && maximised && !wasMaximised) {
    // Maximised again after a minimise keeps the rectangle it had before the first maximise.
    if (!(wasMinimised && w.hasRestoreRect)) w.restoreRect = w.rect;
    w.hasRestoreRect = true;
    if (!given) SystemParametersInfoW(SPI_GETWORKAREA, 0, &target, 0);
  } else if (changed && !maximised && !minimised && wasMaximised) {
    if (!given && w.hasRestoreRect) target = w.restoreRect;
    w.hasRestoreRect = false;
  }
  const RECT before = w.rect;
  if (target.left != before.left || target.top != before.top || target.right != before.right ||
      target.bottom != before.bottom)
    SetWindowPos(hwnd, nullptr, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // SetWindowPos told a new size with the state; an unchanged size is told here.
  if (changed && before.right - before.left == w.rect.right - w.rect.left &&
      before.bottom - before.top == w.rect.bottom - w.rect.top) {
    RECT client{};
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, maximised ? 2 : minimised ? 1 : 0, MAKELONG(client.right, client.bottom));
  }
}

bool SetWindowStateFromDesktop(HWND hwnd, int command, const RECT* rect) {
  auto w = OwnWindow(hwnd);
  if (!w || w->parent) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  if (command != SW_MAXIMIZE && command != SW_MINIMIZE && command != SW_RESTORE)
    return SetLastError(ERROR_INVALID_PARAMETER), false;
  RunOnOwner(w, [&] {
    const DWORD oldStyle = w->style;
    DWORD style = oldStyle & ~static_cast<DWORD>(WS_MAXIMIZE | WS_MINIMIZE);
    if (command == SW_MAXIMIZE) style |= WS_MAXIMIZE;
    if (command == SW_MINIMIZE) style |= WS_MINIMIZE;
    if (style != oldStyle) SetLong(hwnd, GWL_STYLE, static_cast<LONG>(style), true, sizeof(LONG));
    TakeWindowState(hwnd, *w, oldStyle, rect);
  });
  return true;
}

std::shared_ptr<Window> OwnWindow(HWND hwnd) {
  auto w = FindLocalWindow(hwnd);
  if (!w) {
    SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return w;
}


LONG_PTR GetLong(HWND hwnd, int index, bool unicode, size_t width) {
  auto w = FindLocalWindow(hwnd);
  if (!w) {
    WindowInfo info;
    if (!UserStation::The().LookupWindow(hwnd, &info)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    switch (index) {
      case GWL_STYLE: return static_cast<LONG>(info.style);
      case GWL_EXSTYLE: return static_cast<LONG>(info.exStyle);
      case GWLP_ID: return info.id;
      case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(info.parent ? info.parent : info.owner);
      default: SetLastError(ERROR_ACCESS_DENIED); return 0;
    }
  }
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: (void)unicode; return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
      if (index >= 0 && width == sizeof(LONG_PTR) && static_cast<size_t>(index) + width <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      if (index >= 0 && width == sizeof(LONG) && static_cast<size_t>(index) + width <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value, bool unicode, size_t width) {
  auto w = OwnWindow(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  bool publish = false;
  DWORD oldStyle = 0, newStyle = 0;
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    switch (index) {
      case GWL_STYLE:
        old = static_cast<LONG>(w->style);
        oldStyle = w->style;
        w->style = static_cast<DWORD>(value);
        newStyle = w->style;
        publish = true;
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        publish = true;
        break;
      case GWLP_ID:
        old = w->id;
        w->id = value;
        publish = true;
        break;
      case GWLP_USERDATA: old = w->userData; w->userData = value; break;
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        w->unicode = unicode;
        break;
      case GWLP_HINSTANCE: old = reinterpret_cast<LONG_PTR>(w->instance); w->instance = reinterpret_cast<HINSTANCE>(value); break;
      case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(value);
        publish = true;
        break;
      default:
        if (index < 0 || static_cast<size_t>(index) + width > w->extra.size()) {
          SetLastError(ERROR_INVALID_INDEX);
          return 0;
        }
        if (width == sizeof(LONG_PTR)) {
          std::memcpy(&old, w->extra.data() + index, width);
          std::memcpy(w->extra.data() + index, &value, width);
        } else {
          LONG o, v = static_cast<LONG>(value);
          std::memcpy(&o, w->extra.data() + index, width);
          std::memcpy(w->extra.data() + index, &v, width);
          old = o;
        }
    }
  }
  if (publish) PublishWindow(*w);
  if (index == GWL_STYLE && ((oldStyle ^ newStyle) & WS_VISIBLE)) {
    RaiseEvent(newStyle & WS_VISIBLE ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  }
  return old;
}

void Unlink(const std::shared_ptr<Window>& w) {
  if (!w->parent) return;
  if (auto p = FindLocalWindow(w->parent)) {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    p->children.erase(std::remove(p->children.begin(), p->children.end(), w->hwnd), p->children.end());
  }
}

}  // namespace zelora::win::user

namespace {

// Destroys one window and its descendants (the calling thread owns them).
void DestroyWindowTree(const std::shared_ptr<Window>& w);

std::vector<std::shared_ptr<Window>> LocalChildren(const Window& w) {
  std::vector<std::shared_ptr<Window>> out;
  for (HWND c : w.children) {
    if (auto cw = FindLocalWindow(c)) out.push_back(cw);
  }
  return out;
}

void SendDestroy(const std::shared_ptr<Window>& w) {
  DeliverSent(w->hwnd, WM_DESTROY, 0, 0, w->unicode, Sender::kThisThread);
  for (auto& c : LocalChildren(*w)) {
    c->destroying = true;
    SendDestroy(c);
  }
}

void Forget(const std::shared_ptr<Window>& w, bool notify) {
  for (auto& c : LocalChildren(*w)) Forget(c, notify);
  if (notify) DeliverSent(w->hwnd, WM_NCDESTROY, 0, 0, w->unicode, Sender::kThisThread);
  RemoveTimersOfWindow(w->hwnd);
  if (auto q = QueueOf(*w)) {
    if (q->Tid() == CurrentTid()) {
      bool changed = false;
      if (q->focus == w->hwnd) q->focus = nullptr, changed = true;
      if (q->active == w->hwnd) q->active = nullptr, changed = true;
      if (q->caret.hwnd == w->hwnd) q->caret = Caret{}, changed = true;
      if (changed) PublishThreadState(*q);
    }
  }
  UserStation::The().FreeWindow(w->hwnd);
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  w->destroyed = true;
  if (w->cls) --w->cls->windows;
  r.windows.erase(HandleValue(w->hwnd));
}

void DestroyWindowTree(const std::shared_ptr<Window>& w) {
  w->destroying = true;
  // Owned top-level windows go first.
  std::vector<std::shared_ptr<Window>> owned;
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (auto& [h, o] : r.windows) {
      if (o->owner == w->hwnd && !o->destroying && o->tid == w->tid) owned.push_back(o);
    }
  }
  for (auto& o : owned) DestroyWindowTree(o);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    RaiseEvent(EVENT_OBJECT_HIDE, w->hwnd, OBJID_WINDOW, CHILDID_SELF);
  }
  RaiseEvent(EVENT_OBJECT_DESTROY, w->hwnd, OBJID_WINDOW, CHILDID_SELF);
  SendDestroy(w);
  Unlink(w);
  Forget(w, /*notify=*/true);
}

// What CreateWindowEx was asked: its arguments, with the class's key, and the class name and title as the caller
// gave them (in its character set) for the creation record.
struct CreateRequest {
  DWORD exStyle = 0;
  std::u16string classKey;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  bool unicode = false;
  const void* rawClass = nullptr;
  const void* rawTitle = nullptr;
};

HWND CreateImpl(CreateRequest r) {
  auto cls = FindClass(r.classKey);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  auto q = ThreadQueue::Current();
  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->unicode = cls->unicode;
  w->style = r.style;
  w->exStyle = r.exStyle;
  w->tid = CurrentTid();
  w->instance = r.instance;
  w->queue = q;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  if (r.parent == HWND_MESSAGE) {
    w->messageOnly = true;
    r.parent = nullptr;
  }
  std::shared_ptr<Window> parentWindow;
  HWND remoteOwner = nullptr;  // a top-level window may be owned by another process's window
  if (r.parent) {
    parentWindow = FindLocalWindow(r.parent);
    if (!parentWindow && !(r.style & WS_CHILD) && UserStation::The().IsValidWindow(r.parent))
      remoteOwner = RootOf(r.parent);
    if (!parentWindow && !remoteOwner) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (r.style & WS_CHILD) {
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // the platform refuses a child without a parent too
      return nullptr;
    }
    w->parent = r.parent;
    w->id = reinterpret_cast<LONG_PTR>(r.menu);
  } else if (parentWindow) {
    HWND root = r.parent;
    for (auto p = parentWindow; p && p->parent; p = FindLocalWindow(p->parent)) root = p->parent;
    w->owner = root;
  } else if (remoteOwner) {
    w->owner = remoteOwner;
  }
  if (r.x == CW_USEDEFAULT) r.x = 0, r.y = (r.y == CW_USEDEFAULT ? 0 : r.y);
  if (r.width == CW_USEDEFAULT) r.width = 640, r.height = (r.height == CW_USEDEFAULT ? 480 : r.height);
  if (r.y == CW_USEDEFAULT) r.y = 0;
  if (r.height == CW_USEDEFAULT) r.height = 480;
  w->rect = RECT{r.x, r.y, r.x + r.width, r.y + r.height};

  EnsureReachable();
  WindowInfo info;
  info.pid = CurrentPid();
  info.tid = w->tid;
  info.parent = w->parent;
  info.owner = w->owner;
  info.style = r.style;
  info.exStyle = r.exStyle;
  info.id = w->id;
  info.messageOnly = w->messageOnly;
  info.className = cls->name;
  HWND hwnd = UserStation::The().AllocWindow(info);
  if (!hwnd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  w->hwnd = hwnd;
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.windows[HandleValue(hwnd)] = w;
    ++cls->windows;
    if (parentWindow && w->parent) parentWindow->children.push_back(hwnd);  // new children go to the bottom
  }

  // WM_NCCREATE (the default procedure sets the text) and WM_CREATE get the creation record in the
  // caller's character set.
  CREATESTRUCTA csa{r.param, r.instance, r.menu, r.parent, r.height, r.width, r.y, r.x, static_cast<LONG>(r.style),
                    static_cast<LPCSTR>(r.rawTitle), static_cast<LPCSTR>(r.rawClass), r.exStyle};
  CREATESTRUCTW csw{r.param, r.instance, r.menu, r.parent, r.height, r.width, r.y, r.x, static_cast<LONG>(r.style),
                    static_cast<LPCWSTR>(r.rawTitle), static_cast<LPCWSTR>(r.rawClass), r.exStyle};
  LPARAM cs = r.unicode ? reinterpret_cast<LPARAM>(&csw) : reinterpret_cast<LPARAM>(&csa);
  if (!DeliverSent(hwnd, WM_NCCREATE, 0, cs, r.unicode, Sender::kThisThread)) {
    Unlink(w);
    Forget(w, /*notify=*/false);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (DeliverSent(hwnd, WM_CREATE, 0, cs, r.unicode, Sender::kThisThread) == -1) {
    DestroyWindowTree(w);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!FindLocalWindow(hwnd)) return nullptr;  // destroyed during creation
  RaiseEvent(EVENT_OBJECT_CREATE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    ShowWindow(hwnd, SW_SHOW);
  }
  return hwnd;
}


}  // namespace


HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateImpl({exStyle, ClassKey(className), style, x, y, width, height, parent, menu, instance, param,
                     /*unicode=*/false, className, windowName});
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateImpl({exStyle, ClassKey(className), style, x, y, width, height, parent, menu, instance, param,
                     /*unicode=*/true, className, windowName});
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  if (!IsOwnThread(*w)) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  if (w->destroying) return TRUE;
  DestroyWindowTree(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (FindLocalWindow(hwnd)) return TRUE;
  return UserStation::The().IsValidWindow(hwnd);
}

BOOL IsWindowVisible(HWND hwnd) {
  // Visible when it and all its ancestors have WS_VISIBLE.
  for (HWND cur = hwnd; cur; cur = GetParent(cur)) {
    if (!(GetLong(cur, GWL_STYLE, /*unicode=*/true) & WS_VISIBLE)) return FALSE;
  }
  return hwnd != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) {
  return IsWindow(hwnd) && !(GetLong(hwnd, GWL_STYLE, /*unicode=*/true) & WS_DISABLED);
}

BOOL IsWindowUnicode(HWND hwnd) {
  auto w = FindLocalWindow(hwnd);
  return w && w->unicode;
}

BOOL IsIconic(HWND hwnd) { return (GetLong(hwnd, GWL_STYLE, /*unicode=*/true) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hwnd) { return (GetLong(hwnd, GWL_STYLE, /*unicode=*/true) & WS_MAXIMIZE) != 0; }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  RunOnOwner(w, [&] {
    SetLong(hwnd, GWL_STYLE, enable ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED), true, sizeof(LONG));
    if (!enable) {
      auto q = ThreadQueue::Current();
      if (q->focus && IsWithin(q->focus, hwnd)) SetFocusImpl(*q, nullptr);
    }
    DeliverSent(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0, true, Sender::kThisThread);
    RaiseEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
  });
  return wasDisabled;
}

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  RunOnOwner(w, [&] {
    DWORD style = w->style;
    bool show = command != SW_HIDE;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
      style = (style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    } else if (command == SW_MAXIMIZE) {
      style = (style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
      style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    }
    if (show != static_cast<bool>(wasVisible))
      DeliverSent(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, true, Sender::kThisThread);
    if (!FindLocalWindow(hwnd)) return;
    style = show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
    const DWORD oldStyle = w->style;
    SetLong(hwnd, GWL_STYLE, static_cast<LONG>(style), true, sizeof(LONG));
    TakeWindowState(hwnd, *w, oldStyle, nullptr);
    const bool activate = show && !w->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                          command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE && !w->messageOnly;
    if (activate) SetActiveWindow(hwnd);
    if (!show) {
      auto q = ThreadQueue::Current();
      if (q->focus && IsWithin(q->focus, hwnd)) SetFocusImpl(*q, w->parent);
      if (q->active == hwnd) {
        q->active = nullptr;
        PublishThreadState(*q);
      }
    }
  });
  return wasVisible;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = static_cast<DWORD>(info.pid);
  return static_cast<DWORD>(info.tid);
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, /*unicode=*/false)); }
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, /*unicode=*/true)); }
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, false, sizeof(LONG)));
}
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetLong(hwnd, index, value, true, sizeof(LONG)));
}
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetLong(hwnd, index, false, sizeof(LONG_PTR)); }
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) { return GetLong(hwnd, index, true, sizeof(LONG_PTR)); }
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, false, sizeof(LONG_PTR));
}
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  return SetLong(hwnd, index, value, true, sizeof(LONG_PTR));
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetLong(hwnd, GWLP_ID, /*unicode=*/true)); }
