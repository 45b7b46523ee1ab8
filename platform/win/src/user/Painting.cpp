// Painting requests: update rectangles of windows, handed to the class library's widgets.
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "UserCommon.h"
#include "Window.h"
#include "win/display.h"

using namespace zelora::win::user;

namespace {

std::atomic<const PaintProvider*> gProvider{nullptr};

struct UpdateTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, RECT> pending;
  HWND locked = nullptr;
};

UpdateTable& Updates() {
  static UpdateTable* table = new UpdateTable;  // used until the process ends
  return *table;
}

RECT ClientBounds(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

namespace zelora::win::user {
void SetPaintProvider(const PaintProvider* provider) { gProvider.store(provider); }
}  // namespace zelora::win::user

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) return TRUE;  // the whole screen: our windows repaint on their own
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  const RECT area = rect ? *rect : ClientBounds(hwnd);
  {
    UpdateTable& t = Updates();
    std::lock_guard<std::mutex> lock(t.mutex);
    RECT& p = t.pending[HandleValue(hwnd)];
    p = Union(p, area);
  }
  if (auto* p = gProvider.load(); p && p->invalidate) p->invalidate(hwnd, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  UpdateTable& t = Updates();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.pending.erase(HandleValue(hwnd));
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  UpdateTable& t = Updates();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.pending.find(HandleValue(hwnd));
  const bool any = it != t.pending.end() && it->second.right > it->second.left && it->second.bottom > it->second.top;
  if (rect) *rect = any ? it->second : RECT{};
  return any ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  if (!GetUpdateRect(hwnd, nullptr, FALSE)) return TRUE;
  if (auto* p = gProvider.load(); p && p->update) {
    p->update(hwnd);
  } else {
    SendMessageW(hwnd, WM_PAINT, 0, 0);
  }
  ValidateRect(hwnd, nullptr);
  return TRUE;
}

BOOL LockWindowUpdate(HWND hwnd) {
  HWND previous;
  {
    UpdateTable& t = Updates();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (hwnd && t.locked) return FALSE;  // one window at a time
    previous = t.locked;
    t.locked = hwnd;
  }
  auto* p = gProvider.load();
  if (p && p->lock) {
    if (previous) p->lock(previous, false);
    if (hwnd) p->lock(hwnd, true);
  }
  return TRUE;
}
