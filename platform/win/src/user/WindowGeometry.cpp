// Window position, size and z-order.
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

bool WindowRectInParent(HWND hwnd, RECT* rect) {
  auto w = FindLocalWindow(hwnd);
  if (!w || !rect) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  WindowTable& r = WindowTable::The();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  *rect = w->rect;
  return true;
}

}  // namespace zelora::win::user

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (!FindLocalWindow(hwnd)) {  // another process's window, as it published itself
    WindowInfo info;
    if (!UserStation::The().LookupWindow(hwnd, &info)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
    *rect = info.screen;
    return TRUE;
  }
  RECT r;
  if (!WindowRectInParent(hwnd, &r)) return FALSE;
  POINT origin{0, 0};
  if (HWND parent = GetAncestor(hwnd, GA_PARENT); parent && parent != GetDesktopWindow()) ClientToScreen(parent, &origin);
  *rect = RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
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
      DeliverSent(hwnd, WM_MOVE, 0, MAKELONG(now.left, now.top), true, Sender::kThisThread);
    }
    const bool moved = old.left != now.left || old.top != now.top;
    const bool sized = old.right - old.left != now.right - now.left || old.bottom - old.top != now.bottom - now.top;
    if (moved || sized) PublishWindowTree(hwnd);  // its screen rectangle and its children's moved
    if (sized) {
      RECT client;
      GetClientRect(hwnd, &client);
      // WM_SIZE carries the window's state (2 maximised, 1 minimised, else 0), as the platform's does; see
      // ShowWindow for what maximising and restoring do to the rectangle.
      const WPARAM type = (w->style & WS_MAXIMIZE) ? 2 : (w->style & WS_MINIMIZE) ? 1 : 0;
      DeliverSent(hwnd, WM_SIZE, type, MAKELONG(client.right, client.bottom), true, Sender::kThisThread);
    }
    if (moved || sized) RaiseEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  });
  // HWND_TOPMOST and HWND_NOTOPMOST make the window topmost or not, as its WS_EX_TOPMOST says.
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    const DWORD ex = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    const DWORD want = insertAfter == HWND_TOPMOST ? (ex | WS_EX_TOPMOST) : (ex & ~static_cast<DWORD>(WS_EX_TOPMOST));
    if (want != ex) SetWindowLongA(hwnd, GWL_EXSTYLE, static_cast<LONG>(want));
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }
