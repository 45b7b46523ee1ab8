// Windows on the screen: window information, the window under a point, the cursor position and the mouse
// capture (see win/display.h).
#include <algorithm>
#include <vector>

#include "HookTable.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/display.h"

using namespace zelora::win::user;

namespace {

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The window's screen and client rectangles: worked out here for this process's windows, as published for
// other processes' ones.
bool Rectangles(HWND hwnd, WindowInfo* info) {
  if (!UserStation::The().LookupWindow(hwnd, info)) return false;
  if (FindLocalWindow(hwnd)) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    info->screen = r;
    RECT c{};
    GetClientRect(hwnd, &c);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    info->client = RECT{origin.x, origin.y, origin.x + c.right, origin.y + c.bottom};
  }
  return true;
}

}  // namespace

BOOL GetWindowInfo(HWND hwnd, PWINDOWINFO out) {
  WindowInfo info;
  if (!out || !Rectangles(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  out->rcWindow = info.screen;
  out->rcClient = info.client;
  out->dwStyle = info.style;
  out->dwExStyle = info.exStyle;
  out->dwWindowStatus = UserStation::The().Foreground().hwnd == hwnd ? WS_ACTIVECAPTION : 0;
  out->cxWindowBorders = static_cast<UINT>(std::max<LONG>(0, info.client.left - info.screen.left));
  out->cyWindowBorders = static_cast<UINT>(std::max<LONG>(0, info.screen.bottom - info.client.bottom));
  out->atomWindowType = 0;
  out->wCreatorVersion = 0x0500;
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  std::vector<WindowInfo> all = UserStation::The().Windows(WindowLevel::kAll, WindowKind::kOrdinary);
  std::stable_sort(all.begin(), all.end(), [](const WindowInfo& a, const WindowInfo& b) { return a.zorder > b.zorder; });
  auto shownAt = [&](const WindowInfo& w) {
    WindowInfo now = w;
    return (w.style & WS_VISIBLE) && Rectangles(w.hwnd, &now) && Inside(now.screen, point);
  };
  HWND found = nullptr;
  for (const WindowInfo& w : all) {
    if (!w.parent && shownAt(w)) {
      found = w.hwnd;
      break;
    }
  }
  for (int depth = 0; found && depth < 64; ++depth) {
    HWND deeper = nullptr;
    for (const WindowInfo& w : all) {
      if (w.parent == found && shownAt(w)) {
        deeper = w.hwnd;
        break;
      }
    }
    if (!deeper) break;
    found = deeper;
  }
  return found;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  *point = UserStation::The().CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  UserStation::The().SetCursorPos(POINT{x, y});
  return TRUE;
}

HWND GetCapture() {
  auto q = ThreadQueue::Current();
  if (q->capture && !IsWindow(q->capture)) q->capture = nullptr;  // destroyed since
  return q->capture;
}

HWND SetCapture(HWND hwnd) {
  auto w = FindLocalWindow(hwnd);
  if (!w || w->tid != CurrentTid()) return nullptr;  // only a window of the calling thread takes the capture
  auto q = ThreadQueue::Current();
  HWND old = GetCapture();
  if (old == hwnd) return old;
  q->capture = hwnd;
  if (old) {
    SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    RaiseEvent(EVENT_SYSTEM_CAPTUREEND, old, OBJID_WINDOW, CHILDID_SELF);
  }
  RaiseEvent(EVENT_SYSTEM_CAPTURESTART, hwnd, OBJID_WINDOW, CHILDID_SELF);
  return old;
}

BOOL ReleaseCapture() {
  auto q = ThreadQueue::Current();
  HWND old = GetCapture();
  q->capture = nullptr;
  if (old) {
    SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    RaiseEvent(EVENT_SYSTEM_CAPTUREEND, old, OBJID_WINDOW, CHILDID_SELF);
  }
  return TRUE;
}
