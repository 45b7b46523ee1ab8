// The bridge of one AT-SPI application: each of its top-level windows becomes a window of the layer
// ("#32770" for dialogs) with the top-level's title and extents, whose client object is the AT-SPI object;
// the focused text becomes an "Edit" child answering WM_GETTEXT, EM_GETSEL and EM_GETPASSWORDCHAR from the
// Text interface, with a caret object (AtspiCaret.h); AT-SPI events become the layer's WinEvents.
#pragma once

#include <atspi/atspi.h>

#include <deque>
#include <functional>
#include <map>
#include <sys/types.h>

#include "com/ptr.h"
#include "msaa/accessible.h"

namespace zelora::msaa::atspi {

class AtspiBridge {
 public:
  // Child ids of a top-level's client object above this name objects that events spoke of.
  static constexpr LONG kFirstEventChild = 0x10000;

  explicit AtspiBridge(AtspiAccessible* application);
  ~AtspiBridge();
  AtspiBridge(const AtspiBridge&) = delete;
  AtspiBridge& operator=(const AtspiBridge&) = delete;

  // Mirrors the application's top-levels and starts listening to its events.
  void Start();

  // The object an event child id names (a new reference), or null.
  AtspiAccessible* EventObject(LONG id);
  // The IAccessible of an AT-SPI object shown in `hwnd` (a new reference), one per object. A mirrored
  // top-level is its window's client object, and the focused text lives in the edit window, whatever `hwnd`
  // says, so that a walk up or across the tree meets the objects the windows give.
  IAccessible* ObjectFor(HWND hwnd, AtspiAccessible* object);
  // The object that has the focus in the top-level mirrored by `hwnd` (a new reference), or null.
  IAccessible* FocusObject(HWND hwnd);
  // Whether the application still has a window mirrored.
  bool HasWindows() const { return !mirrors_.empty(); }
  // Tells which window of the display has the input focus (0 when unknown). A top-level deactivated while
  // that window stays the same (another client grabbing the keyboard, as the desktop reader's reading mode
  // does) has not lost its focus: when it comes back to the object that had it, no focus event is raised.
  void SetFocusWindowProbe(std::function<unsigned long()> focusWindow) { focusWindow_ = std::move(focusWindow); }

  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  struct Mirror {
    HWND hwnd = nullptr;
    AtspiAccessible* top = nullptr;  // referenced
    com::ComPtr<IAccessible> client;
    HWND edit = nullptr;
    AtspiAccessible* text = nullptr;  // the focused text the edit stands for, referenced
    AtspiAccessible* focus = nullptr;  // referenced
    unsigned long deactivatedAt = 0;   // the display's input focus when the top-level was deactivated
    bool focusHeld = false;            // `focus` has not lost the focus since it was told it
  };

  static void OnEvent(AtspiEvent* event, void* self);
  void Handle(const AtspiEvent& event);
  bool IsOurs(AtspiAccessible* object);
  Mirror* MirrorOf(AtspiAccessible* object);
  Mirror* MirrorOfWindow(HWND hwnd);
  void AddTop(AtspiAccessible* top);
  void RemoveTop(AtspiAccessible* top);
  void Focus(Mirror& m, AtspiAccessible* object);
  LONG EventChild(AtspiAccessible* object);
  void Notify(DWORD event, AtspiAccessible* object);

  AtspiAccessible* application_;
  AtspiEventListener* listener_ = nullptr;
  std::map<AtspiAccessible*, Mirror> mirrors_;  // by top-level
  std::map<AtspiAccessible*, com::ComPtr<IAccessible>> objects_;
  std::map<LONG, AtspiAccessible*> eventObjects_;  // referenced
  std::map<AtspiAccessible*, LONG> eventIds_;
  std::deque<LONG> eventOrder_;
  LONG nextEventChild_ = kFirstEventChild;
  std::function<unsigned long()> focusWindow_;
};

}  // namespace zelora::msaa::atspi
