// The events the hooks queue. CEvent is the unit of the process's event queue (CHook::ProcessEventQueue);
// the hook procedures build the three kinds through the functions below.
#pragma once

#include <memory>
#include <string>

#include "win/hooks.h"
#include "win/types.h"

class CEvent {
 public:
  virtual ~CEvent() = default;
  // Runs the event's processing; it catches what it raises itself.
  virtual void Process() = 0;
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
