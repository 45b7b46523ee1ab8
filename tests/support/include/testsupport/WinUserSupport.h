// Helpers of the window-layer tests: pumping the calling thread's queue while waiting for a condition.
#pragma once

#include <chrono>
#include <functional>

#include "win/user.h"

namespace winuser {

// Handles messages of the calling thread until `done` holds or `timeoutMs` pass; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

// Waits (pumping) for a top-level window of the station with that class and title.
inline HWND WaitForWindow(const char* cls, const char* title, int timeoutMs = 30000) {
  HWND found = nullptr;
  PumpUntil([&] { return (found = FindWindowA(cls, title)) != nullptr; }, timeoutMs);
  return found;
}

// Runs a plain message loop until WM_QUIT; returns its exit code.
inline int RunLoop() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace winuser
