// The events the hooks queue. CEvent is the unit of the process's event queue (CHook::ProcessEventQueue);
// the hook procedures build the three kinds through the functions below. Each event processes itself: whether
// its window is reported here, which observer takes it. Requests of the reading program and key commands meet
// in one request handler, which also toggles this application's exclusion.
#pragma once

#include <memory>
#include <string>

#include "win/hooks.h"
#include "win/types.h"

class CEvent {
 public:
  virtual ~CEvent() = default;
  // Runs the event's processing. The library's own exceptions (CTovException, CComError) end the event quietly;
  // anything else (out of memory, a foreign exception) is a fault that the hook's entry handles.
  virtual void Process() = 0;

  // A request code or key command for the window's observer. Code 55 toggles the exclusion, and only as a key
  // (`fromKey`): a posted request never changes the exclusion list.
  static void HandleRequest(HWND hwnd, int code, LPARAM data, bool fromKey);
  // Whether events of the window are reported in this process.
  static bool IsReportableWindow(HWND hwnd);
  // Adds this application to the excluded applications or removes it, and says so.
  static void ToggleExcludedApp();
};

// A key the keyboard hook judged (focus window of the foreground thread, hook code, virtual key, key flags).
std::unique_ptr<CEvent> MakeKeyEvent(HWND focus, int code, WPARAM vk, LPARAM flags);
// Whether the key reaches the application (asked synchronously, before the key is passed on or kept).
bool KeyEventPassesOn(CEvent& keyEvent);
// A window message the window hooks saw.
std::unique_ptr<CEvent> MakeMessageEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// An accessibility event of the WinEvent hook.
std::unique_ptr<CEvent> MakeMsaaEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                                      DWORD thread, DWORD time);
// Removes every observer of the process's event router (the hooks stop in this process).
void RemoveAllObservers();
// The name of the accessible object of an event (window, object id, child id); empty when it has none.
// Throws what the accessibility layer throws.
std::u16string AccessibleNameOf(HWND hwnd, LONG idObject, LONG idChild);
