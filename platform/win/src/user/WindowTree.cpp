// The window tree: parents, owners, children and siblings; enumerating and finding windows.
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

namespace {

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
    candidates = st.Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary);
  } else if (parent == HWND_MESSAGE) {
    candidates = st.Windows(WindowLevel::kTopLevel, WindowKind::kMessageOnly);
  } else {
    for (auto& w : st.Windows(WindowLevel::kAll, WindowKind::kOrdinary)) {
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
  for (auto& w : UserStation::The().Windows(WindowLevel::kAll, WindowKind::kOrdinary)) {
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
  const WindowKind kind = info.messageOnly ? WindowKind::kMessageOnly : WindowKind::kOrdinary;
  for (auto& w : UserStation::The().Windows(WindowLevel::kTopLevel, kind)) out.push_back(w.hwnd);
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


}  // namespace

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
    auto all = UserStation::The().Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary);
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
  for (auto& w : UserStation::The().Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary)) {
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
  for (auto& w : UserStation::The().Windows(WindowLevel::kTopLevel, WindowKind::kOrdinary)) {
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


HWND GetDlgItem(HWND dialog, int id) {
  for (HWND c : ChildrenOf(dialog)) {
    if (GetDlgCtrlID(c) == id) return c;
  }
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}
