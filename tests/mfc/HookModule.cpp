// A hook library for the class library's tests, its hooks set by a second process. The keyboard hook runs in
// the process that takes the keys and posts each key's code and flags to the test's sink window; the alert
// hook runs in the process that shows a message box and copies the box's text (the static with id 0xFFFF)
// and caption into the sink window's text as "<caption>|<text>".
#include "win/hooks.h"
#include "win/user.h"

#include <string>

namespace {
HHOOK gKeyboard = nullptr;

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    if (HWND sink = FindWindowA("MfcHookSink", nullptr))
      PostMessageA(sink, RegisterWindowMessageA("MfcHookSawKey"), wParam, static_cast<LPARAM>(static_cast<uint32_t>(lParam)));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
void CALLBACK AlertProc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
  if (event != EVENT_SYSTEM_ALERT) return;
  HWND sink = FindWindowA("MfcAlertSink", nullptr);
  char caption[256] = {}, text[256] = {};
  GetWindowTextA(hwnd, caption, sizeof caption);
  GetWindowTextA(GetDlgItem(hwnd, 0xFFFF), text, sizeof text);
  if (sink) SetWindowTextA(sink, (std::string(caption) + "|" + text).c_str());
}
}  // namespace

extern "C" {
// Both setters have the type the fixture calls them by: void* ().
void* MfcSetAlertHook() {
  return SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, AlertProc, 0, 0, WINEVENT_INCONTEXT);
}

void* MfcSetKeyboardHook() {
  gKeyboard = SetWindowsHookExA(WH_KEYBOARD, KeyboardProc, nullptr, 0);
  return gKeyboard;
}
}
