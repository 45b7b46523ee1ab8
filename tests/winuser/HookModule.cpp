// A hook library for the tests. Once its global hooks are set, every process on the layer loads it by its
// path and runs its procedures; they report to the test's sink window with posted registered messages.
#include <cstdlib>
#include <unistd.h>

#include "win/hooks.h"
#include "win/keys.h"
#include "win/process.h"
#include "win/user.h"

namespace {

HHOOK gKeyboard = nullptr;
HWINEVENTHOOK gEvents = nullptr;

HWND Sink() { return FindWindowA("WinUserHookSink", nullptr); }

// Not exported: other processes find it by its offset in this module.
LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const bool up = (static_cast<uint32_t>(lParam) >> 31) & 1;
    if (HWND sink = Sink()) {
      PostMessageA(sink, RegisterWindowMessageA("HookSawKey"), wParam | (up ? 0x10000 : 0), getpid());
    }
    if (wParam == 'X') return 1;  // swallowed: the application never sees it
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);  // other processes have no handle to pass
}

}  // namespace

extern "C" {

// A process started with WINUSER_REFUSE_HOOK refuses the library, as a hook library may for processes it
// does not serve; the layer then runs that process without the hooks.
// Each process that loads it tells the test's sink window ("HookModuleLoaded", lParam: the process id).
BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == 1 && getenv("WINUSER_REFUSE_HOOK")) return FALSE;
  if (reason == 1)
    if (HWND sink = Sink()) PostMessageA(sink, RegisterWindowMessageA("HookModuleLoaded"), 0, getpid());
  return TRUE;
}

// Exported: found by its name.
void CALLBACK WinUserEventProc(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
  if (event != EVENT_OBJECT_FOCUS || idObject != OBJID_CLIENT) return;
  if (HWND sink = Sink()) PostMessageA(sink, RegisterWindowMessageA("HookSawFocus"), reinterpret_cast<WPARAM>(hwnd), getpid());
}

HHOOK WinUserSetKeyboardHook() {
  gKeyboard = SetWindowsHookExA(WH_KEYBOARD, KeyboardProc, nullptr, 0);
  return gKeyboard;
}

BOOL WinUserRemoveKeyboardHook() { return UnhookWindowsHookEx(gKeyboard); }

// In context, but for the setting process only.
HWINEVENTHOOK WinUserSetOwnEventHook() {
  return SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, WinUserEventProc, GetCurrentProcessId(), 0,
                         WINEVENT_INCONTEXT);
}

BOOL WinUserRemoveEventHook() { return gEvents && UnhookWinEvent(gEvents); }

HWINEVENTHOOK WinUserSetEventHook() {
  gEvents = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, WinUserEventProc, 0, 0,
                            WINEVENT_INCONTEXT | WINEVENT_SKIPOWNPROCESS);
  return gEvents;
}

}
