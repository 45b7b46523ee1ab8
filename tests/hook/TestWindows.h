// Windows of the layer for the hook library's tests: window classes with the default procedure, and windows of
// them.
#pragma once

#include <initializer_list>

#include "win/user.h"

namespace hooktest {

inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline void RegisterClasses(std::initializer_list<const char16_t*> names) {
  for (const char16_t* name : names) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }
}

inline HWND MakeWindow(const char16_t* cls, const char16_t* text, DWORD style, HWND parent = nullptr) {
  return CreateWindowExW(0, cls, text, style, 0, 0, parent ? 10 : 300, parent ? 10 : 200, parent, nullptr, nullptr,
                         nullptr);
}

}  // namespace hooktest
