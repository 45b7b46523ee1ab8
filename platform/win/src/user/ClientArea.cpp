// Client areas inside window rectangles, and coordinates between windows and the screen.
#include <mutex>
#include <unordered_map>

#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/display.h"

using namespace zelora::win::user;

namespace {

struct InsetTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, RECT> insets;
};

InsetTable& Insets() {
  static InsetTable* table = new InsetTable;  // used until the process ends
  return *table;
}

// The offset of a window's client origin in screen coordinates.
bool ClientOrigin(HWND hwnd, POINT* origin) {
  origin->x = origin->y = 0;
  if (!hwnd || HandleValue(hwnd) == kDesktopHandle) return true;
  if (!FindLocalWindow(hwnd)) {  // another process's window: as it published itself
    WindowInfo info;
    if (!UserStation::The().LookupWindow(hwnd, &info)) return false;
    origin->x = info.client.left;
    origin->y = info.client.top;
    return true;
  }
  for (HWND h = hwnd; h && HandleValue(h) != kDesktopHandle;) {
    auto w = FindLocalWindow(h);
    if (!w) return false;
    RECT r;
    HWND parent;
    {
      WindowTable& reg = WindowTable::The();
      std::lock_guard<std::recursive_mutex> lock(reg.mutex);
      r = w->rect;
      parent = w->parent;
    }
    const RECT in = ClientInsets(h);
    origin->x += r.left + in.left;
    origin->y += r.top + in.top;
    h = parent;
  }
  return true;
}

}  // namespace

namespace zelora::win::user {

bool SetClientInsets(HWND hwnd, const RECT& insets) {
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  {
    InsetTable& t = Insets();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Handles are never reused, so entries of destroyed windows are only dropped when a new one is set.
    for (auto it = t.insets.begin(); it != t.insets.end();) {
      if (!FindLocalWindow(MakeHwnd(it->first))) it = t.insets.erase(it);
      else ++it;
    }
    t.insets[HandleValue(hwnd)] = insets;
  }
  PublishWindowTree(hwnd);  // the client area and the children in it moved on the screen
  return true;
}

RECT ClientInsets(HWND hwnd) {
  InsetTable& t = Insets();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.insets.find(HandleValue(hwnd));
  return it == t.insets.end() ? RECT{} : it->second;
}

}  // namespace zelora::win::user

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !ClientOrigin(hwnd, &o)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !ClientOrigin(hwnd, &o)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a, b;
  if (!ClientOrigin(from, &a) || !ClientOrigin(to, &b)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
