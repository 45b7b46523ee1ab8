#include "PageWindow.h"

#include <map>
#include <mutex>

#include "BrowserCore.h"
#include "Frame.h"
#include "msaa/accessible.h"

namespace zelora::html {

namespace {

std::mutex gMutex;
std::map<HWND, std::weak_ptr<BrowserCore>>& Windows() {
  static auto* windows = new std::map<HWND, std::weak_ptr<BrowserCore>>();
  return *windows;
}

std::shared_ptr<BrowserCore> CoreOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto it = Windows().find(hwnd);
  return it == Windows().end() ? nullptr : it->second.lock();
}

LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case PageWindow::kInboxMessage:
      if (auto core = CoreOf(hwnd)) core->HandleInbox();
      return 0;
    case WM_TIMER:
      if (wParam != PageWindow::kLoadingTimer) return DefWindowProcW(hwnd, msg, wParam, lParam);
      if (auto core = CoreOf(hwnd)) core->OnLoadingTick();
      return 0;
    case WM_SIZE:
      if (auto core = CoreOf(hwnd))
        core->OnResize(static_cast<int>(static_cast<short>(LOWORD(lParam))),
                       static_cast<int>(static_cast<short>(HIWORD(lParam))));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      if (auto core = CoreOf(hwnd)) core->OnKey(MSG{hwnd, msg, wParam, lParam, 0, {}});
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      if (auto core = CoreOf(hwnd)) core->OnMouse(MSG{hwnd, msg, wParam, lParam, 0, {}});
      return 0;
    case WM_COMMAND:
      if (auto core = CoreOf(hwnd)) core->RunMenuCommand(LOWORD(wParam));
      return 0;
    case WM_GETOBJECT:
      if (auto core = CoreOf(hwnd)) {
        com::ComPtr<IAccessible> pane;
        if (core->PaneObject(static_cast<LONG>(lParam), pane.Out()))
          return LresultFromObject(IID_IAccessible, wParam, pane.Get());
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

bool RegisterOnce() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PageWindowProc;
    wc.lpszClassName = PageWindow::kClassName;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

HWND PageWindow::Create(HWND parent, std::weak_ptr<BrowserCore> core) {
  if (!RegisterOnce()) return nullptr;
  RECT r{0, 0, 640, 480};
  if (parent) GetClientRect(parent, &r);
  DWORD style = parent ? (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) : 0;
  HWND hwnd = CreateWindowExW(0, kClassName, u"", style, 0, 0, r.right - r.left, r.bottom - r.top, parent, nullptr,
                              nullptr, nullptr);
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Windows()[hwnd] = std::move(core);
  return hwnd;
}

void PageWindow::Destroy(HWND window) {
  if (!window) return;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    Windows().erase(window);
  }
  DestroyWindow(window);
}

}  // namespace zelora::html
