// A hook library for the class library's key tests: its keyboard hook, set by a second process, runs in the
// process that takes the keys and posts each key's code and flags to the test's sink window.
#include "win/hooks.h"
#include "win/user.h"

namespace {
HHOOK gKeyboard = nullptr;

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    if (HWND sink = FindWindowA("MfcHookSink", nullptr))
      PostMessageA(sink, RegisterWindowMessageA("MfcHookSawKey"), wParam, static_cast<LPARAM>(static_cast<uint32_t>(lParam)));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

extern "C" {
HHOOK MfcSetKeyboardHook() {
  gKeyboard = SetWindowsHookExA(WH_KEYBOARD, KeyboardProc, nullptr, 0);
  return gKeyboard;
}
}
