// Windows: the process's window objects, creation and destruction, the window tree, text and attributes,
// position and size.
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

void PublishWindow(const Window& w) {
  WindowInfo info;
  info.hwnd = w.hwnd;
  info.parent = w.parent;
  info.owner = w.owner;
  info.style = w.style;
  info.exStyle = w.exStyle;
  info.id = w.id;
  info.title = w.text.substr(0, kNameChars - 1);
  info.titleLength = static_cast<uint32_t>(w.text.size());
  UserStation::The().UpdateWindow(info);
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

}  // namespace zelora::win::user

namespace {

std::shared_ptr<ThreadQueue> QueueOf(const Window& w) { return w.queue.lock(); }

bool IsOwnThread(const Window& w) { return w.tid == CurrentTid(); }

// Destroys one window and its descendants (the calling thread owns them).
void DestroyTree(const std::shared_ptr<Window>& w);

std::vector<std::shared_ptr<Window>> LocalChildren(const Window& w) {
  std::vector<std::shared_ptr<Window>> out;
  for (HWND c : w.children) {
    if (auto cw = FindLocalWindow(c)) out.push_back(cw);
  }
  return out;
}

void Unlink(const std::shared_ptr<Window>& w) {
  if (!w->parent) return;
  if (auto p = FindLocalWindow(w->parent)) {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    p->children.erase(std::remove(p->children.begin(), p->children.end(), w->hwnd), p->children.end());
  }
}

void SendDestroy(const std::shared_ptr<Window>& w) {
  DeliverSent(w->hwnd, WM_DESTROY, 0, 0, w->unicode, true);
  for (auto& c : LocalChildren(*w)) {
    c->destroying = true;
    SendDestroy(c);
  }
}

void Forget(const std::shared_ptr<Window>& w, bool notify) {
  for (auto& c : LocalChildren(*w)) Forget(c, notify);
  if (notify) DeliverSent(w->hwnd, WM_NCDESTROY, 0, 0, w->unicode, true);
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

void DestroyTree(const std::shared_ptr<Window>& w) {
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
  for (auto& o : owned) DestroyTree(o);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    RaiseEvent(EVENT_OBJECT_HIDE, w->hwnd, OBJID_WINDOW, CHILDID_SELF);
  }
  RaiseEvent(EVENT_OBJECT_DESTROY, w->hwnd, OBJID_WINDOW, CHILDID_SELF);
  SendDestroy(w);
  Unlink(w);
  Forget(w, true);
}

HWND CreateImpl(DWORD exStyle, const std::u16string& classKey, const std::u16string& title, bool titleGiven,
                DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                LPVOID param, bool unicode, const void* rawClass, const void* rawTitle) {
  auto cls = FindClass(classKey);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  auto q = ThreadQueue::Current();
  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->unicode = cls->unicode;
  w->style = style;
  w->exStyle = exStyle;
  w->tid = CurrentTid();
  w->instance = instance;
  w->queue = q;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  if (parent == HWND_MESSAGE) {
    w->messageOnly = true;
    parent = nullptr;
  }
  std::shared_ptr<Window> parentWindow;
  if (parent) {
    parentWindow = FindLocalWindow(parent);
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if (style & WS_CHILD) {
    if (!parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // the platform refuses a child without a parent too
      return nullptr;
    }
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parentWindow) {
    HWND root = parent;
    for (auto p = parentWindow; p && p->parent; p = FindLocalWindow(p->parent)) root = p->parent;
    w->owner = root;
  }
  if (x == CW_USEDEFAULT) x = 0, y = (y == CW_USEDEFAULT ? 0 : y);
  if (width == CW_USEDEFAULT) width = 640, height = (height == CW_USEDEFAULT ? 480 : height);
  if (y == CW_USEDEFAULT) y = 0;
  if (height == CW_USEDEFAULT) height = 480;
  w->rect = RECT{x, y, x + width, y + height};

  EnsureReachable();
  WindowInfo info;
  info.pid = getpid();
  info.tid = w->tid;
  info.parent = w->parent;
  info.owner = w->owner;
  info.style = style;
  info.exStyle = exStyle;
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
  CREATESTRUCTA csa{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    static_cast<LPCSTR>(rawTitle), static_cast<LPCSTR>(rawClass), exStyle};
  CREATESTRUCTW csw{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                    static_cast<LPCWSTR>(rawTitle), static_cast<LPCWSTR>(rawClass), exStyle};
  LPARAM cs = unicode ? reinterpret_cast<LPARAM>(&csw) : reinterpret_cast<LPARAM>(&csa);
  (void)title;
  (void)titleGiven;
  if (!DeliverSent(hwnd, WM_NCCREATE, 0, cs, unicode, true)) {
    Unlink(w);
    Forget(w, false);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (DeliverSent(hwnd, WM_CREATE, 0, cs, unicode, true) == -1) {
    DestroyTree(w);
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

// Text of a window of another thread or process, as the directory or the window object knows it.
bool ReadText(HWND hwnd, std::u16string* out) {
  if (auto w = FindLocalWindow(hwnd)) {
    if (IsOwnThread(*w)) {
      LRESULT len = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
      std::u16string buf(static_cast<size_t>(std::max<LRESULT>(len, 0)) + 1, u'\0');
      LRESULT got = SendMessageW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
      buf.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(buf.size()))));
      *out = std::move(buf);
      return true;
    }
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    *out = w->text;
    return true;
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *out = info.title;
  return true;
}

bool SetText(HWND hwnd, const void* text, bool unicode) {
  LRESULT r = 0;
  return SendImpl(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), unicode, SMTO_NORMAL, INFINITE, &r) && r;
}

bool MatchName(const WindowInfo& w, const std::u16string* cls, const std::u16string* title) {
  if (cls && !EqualNoCase(w.className, *cls)) return false;
  if (title) {
    if (w.titleLength != title->size()) return false;
    if (!EqualNoCase(w.title, std::u16string_view(*title).substr(0, w.title.size()))) return false;
  }
  return true;
}

HWND FindImpl(HWND parent, HWND after, const std::u16string* cls, const std::u16string* title) {
  std::vector<WindowInfo> candidates;
  UserStation& st = UserStation::The();
  if (!parent || parent == MakeHwnd(kDesktopHandle)) {
    candidates = st.Windows(true, false);
  } else if (parent == HWND_MESSAGE) {
    candidates = st.Windows(true, true);
  } else {
    for (auto& w : st.Windows(false, false)) {
      if (w.parent == parent) candidates.push_back(w);
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const WindowInfo& a, const WindowInfo& b) { return a.serial < b.serial; });
    if (auto p = FindLocalWindow(parent)) {  // the local z-order of children
      std::vector<WindowInfo> ordered;
      for (HWND c : p->children) {
        for (auto& w : candidates) {
          if (w.hwnd == c) ordered.push_back(w);
        }
      }
      candidates = std::move(ordered);
    }
  }
  bool skipping = after != nullptr;
  for (auto& w : candidates) {
    if (skipping) {
      if (w.hwnd == after) skipping = false;
      continue;
    }
    if (MatchName(w, cls, title)) return w.hwnd;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  if (auto p = FindLocalWindow(parent)) {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    return p->children;
  }
  std::vector<WindowInfo> all;
  for (auto& w : UserStation::The().Windows(false, false)) {
    if (w.parent == parent) all.push_back(w);
  }
  std::sort(all.begin(), all.end(), [](const WindowInfo& a, const WindowInfo& b) { return a.serial < b.serial; });
  for (auto& w : all) out.push_back(w.hwnd);
  return out;
}

std::vector<HWND> SiblingsOf(HWND hwnd) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return {};
  if (info.parent) return ChildrenOf(info.parent);
  std::vector<HWND> out;
  for (auto& w : UserStation::The().Windows(true, info.messageOnly)) out.push_back(w.hwnd);
  return out;
}

bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM param) {
  for (HWND c : ChildrenOf(parent)) {
    if (!IsWindow(c)) continue;
    if (!proc(c, param)) return false;
    if (!EnumChildren(c, proc, param)) return false;
  }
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

LONG_PTR GetLong(HWND hwnd, int index, bool unicode, size_t width = sizeof(LONG)) {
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

}  // namespace

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateImpl(exStyle, ClassKey(className), FromAnsi(windowName), windowName != nullptr, style, x, y, width,
                    height, parent, menu, instance, param, false, className, windowName);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateImpl(exStyle, ClassKey(className), FromWide(windowName), windowName != nullptr, style, x, y, width,
                    height, parent, menu, instance, param, true, className, windowName);
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  if (!IsOwnThread(*w)) return SetLastError(ERROR_ACCESS_DENIED), FALSE;
  if (w->destroying) return TRUE;
  DestroyTree(w);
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
    if (!(GetLong(cur, GWL_STYLE, true) & WS_VISIBLE)) return FALSE;
  }
  return hwnd != nullptr;
}

BOOL IsWindowEnabled(HWND hwnd) { return IsWindow(hwnd) && !(GetLong(hwnd, GWL_STYLE, true) & WS_DISABLED); }

BOOL IsWindowUnicode(HWND hwnd) {
  auto w = FindLocalWindow(hwnd);
  return w && w->unicode;
}

BOOL IsIconic(HWND hwnd) { return (GetLong(hwnd, GWL_STYLE, true) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND hwnd) { return (GetLong(hwnd, GWL_STYLE, true) & WS_MAXIMIZE) != 0; }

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
    DeliverSent(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0, true, true);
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
    if (show != static_cast<bool>(wasVisible)) DeliverSent(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0, true, true);
    if (!FindLocalWindow(hwnd)) return;
    style = show ? (style | WS_VISIBLE) : (style & ~WS_VISIBLE);
    SetLong(hwnd, GWL_STYLE, static_cast<LONG>(style), true, sizeof(LONG));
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

HWND GetParent(HWND hwnd) {
  if (auto w = FindLocalWindow(hwnd)) {
    if (w->style & WS_CHILD) return w->parent;
    return w->owner;
  }
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return (info.style & WS_CHILD) ? info.parent : info.owner;
}

HWND SetParent(HWND child, HWND newParent) {
  auto w = OwnWindow(child);
  if (!w) return nullptr;
  std::shared_ptr<Window> np;
  if (newParent && newParent != MakeHwnd(kDesktopHandle)) {
    np = FindLocalWindow(newParent);
    if (!np) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    if (IsWithin(newParent, child)) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  }
  HWND old = w->parent ? w->parent : MakeHwnd(kDesktopHandle);
  Unlink(w);
  {
    WindowTable& r = WindowTable::The();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    w->parent = np ? newParent : nullptr;
    if (np) np->children.insert(np->children.begin(), child);
  }
  PublishWindow(*w);
  RaiseEvent(EVENT_OBJECT_PARENTCHANGE, child, OBJID_WINDOW, CHILDID_SELF);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  if (!IsWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  switch (relation) {
    case GW_CHILD: {
      auto c = ChildrenOf(hwnd);
      return c.empty() ? nullptr : c.front();
    }
    case GW_OWNER: {
      WindowInfo info;
      UserStation::The().LookupWindow(hwnd, &info);
      return info.owner;
    }
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
      auto s = SiblingsOf(hwnd);
      if (s.empty()) return nullptr;
      if (relation == GW_HWNDFIRST) return s.front();
      if (relation == GW_HWNDLAST) return s.back();
      auto it = std::find(s.begin(), s.end(), hwnd);
      if (it == s.end()) return nullptr;
      if (relation == GW_HWNDNEXT) return ++it == s.end() ? nullptr : *it;
      return it == s.begin() ? nullptr : *--it;
    }
    case GW_ENABLEDPOPUP:
      return nullptr;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd || hwnd == MakeHwnd(kDesktopHandle)) {
    auto all = UserStation::The().Windows(true, false);
    return all.empty() ? nullptr : all.front().hwnd;
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  if (!IsWindow(hwnd)) return nullptr;
  WindowInfo info;
  switch (flags) {
    case GA_PARENT:
      UserStation::The().LookupWindow(hwnd, &info);
      return info.parent ? info.parent : MakeHwnd(kDesktopHandle);
    case GA_ROOT:
      return RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND cur = RootOf(hwnd);
      for (int guard = 0; guard < 1000; ++guard) {
        if (!UserStation::The().LookupWindow(cur, &info) || !info.owner) break;
        cur = RootOf(info.owner);
      }
      return cur;
    }
    default:
      return nullptr;
  }
}

HWND GetDesktopWindow() { return MakeHwnd(kDesktopHandle); }

BOOL IsChild(HWND parent, HWND hwnd) {
  WindowInfo info;
  HWND cur = hwnd;
  for (int guard = 0; guard < 1000; ++guard) {
    if (!UserStation::The().LookupWindow(cur, &info) || !(info.style & WS_CHILD) || !info.parent) return FALSE;
    if (info.parent == parent) return TRUE;
    cur = info.parent;
  }
  return FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  for (auto& w : UserStation::The().Windows(true, false)) {
    if (!proc(w.hwnd, param)) return FALSE;
  }
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!parent) return EnumWindows(proc, param);
  return EnumChildren(parent, proc, param);
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  bool any = false;
  for (auto& w : UserStation::The().Windows(true, false)) {
    if (static_cast<DWORD>(w.tid) != threadId) continue;
    any = true;
    if (!proc(w.hwnd, param)) return FALSE;
  }
  return any;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  std::u16string cls, title;
  if (className) cls = ClassKey(className);
  if (windowName) title = FromAnsi(windowName);
  return FindImpl(parent, childAfter, className ? &cls : nullptr, windowName ? &title : nullptr);
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  std::u16string cls, title;
  if (className) cls = ClassKey(className);
  if (windowName) title = windowName;
  return FindImpl(parent, childAfter, className ? &cls : nullptr, windowName ? &title : nullptr);
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  return CopyOut(info.className, buffer, size);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  return CopyOut(info.className, buffer, size);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  std::u16string text;
  if (buffer && size > 0) buffer[0] = 0;
  if (!ReadText(hwnd, &text)) return 0;
  return CopyOut(text, buffer, size);
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  std::u16string text;
  if (buffer && size > 0) buffer[0] = 0;
  if (!ReadText(hwnd, &text)) return 0;
  return CopyOut(text, buffer, size);
}

int GetWindowTextLengthA(HWND hwnd) {
  std::u16string text;
  return ReadText(hwnd, &text) ? static_cast<int>(WideToAnsi(text).size()) : 0;
}

int GetWindowTextLengthW(HWND hwnd) {
  std::u16string text;
  return ReadText(hwnd, &text) ? static_cast<int>(text.size()) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) { return SetText(hwnd, text ? text : "", false); }
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) { return SetText(hwnd, text ? text : u"", true); }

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

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, false)); }
LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetLong(hwnd, index, true)); }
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

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetLong(hwnd, GWLP_ID, true)); }

HWND GetDlgItem(HWND dialog, int id) {
  for (HWND c : ChildrenOf(dialog)) {
    if (GetDlgCtrlID(c) == id) return c;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto w = FindLocalWindow(hwnd);
  if (!w || !rect) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  *rect = w->rect;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!GetWindowRect(hwnd, rect)) return FALSE;
  const RECT in = ClientInsets(hwnd);
  *rect = RECT{0, 0, std::max<LONG>(0, rect->right - rect->left - in.left - in.right),
               std::max<LONG>(0, rect->bottom - rect->top - in.top - in.bottom)};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto w = OwnWindow(hwnd);
  if (!w) return FALSE;
  RunOnOwner(w, [&] {
    RECT old, now;
    {
      WindowTable& r = WindowTable::The();
      std::lock_guard<std::recursive_mutex> lock(r.mutex);
      old = w->rect;
      now = old;
      if (!(flags & SWP_NOMOVE)) now = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
      if (!(flags & SWP_NOSIZE)) now.right = now.left + cx, now.bottom = now.top + cy;
      w->rect = now;
      if (!(flags & SWP_NOZORDER) && w->parent) {
        if (auto p = FindLocalWindow(w->parent)) {
          auto& c = p->children;
          c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
          if (insertAfter == HWND_BOTTOM) {
            c.push_back(hwnd);
          } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            c.insert(c.begin(), hwnd);
          } else {
            auto it = std::find(c.begin(), c.end(), insertAfter);
            c.insert(it == c.end() ? c.end() : it + 1, hwnd);
          }
        }
      }
    }
    if (!(flags & SWP_NOZORDER) && !w->parent && insertAfter != HWND_BOTTOM) UserStation::The().BringToTop(hwnd);
    if (old.left != now.left || old.top != now.top) {
      DeliverSent(hwnd, WM_MOVE, 0, MAKELONG(now.left, now.top), true, true);
    }
    if (old.right - old.left != now.right - now.left || old.bottom - old.top != now.bottom - now.top) {
      RECT client;
      GetClientRect(hwnd, &client);
      DeliverSent(hwnd, WM_SIZE, 0, MAKELONG(client.right, client.bottom), true, true);
      RaiseEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  });
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
