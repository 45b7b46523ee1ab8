// CBrowserWindowWatcher: the one watcher of the process over the accessibility events of the browser
// controls' page windows (class "Internet Explorer_Server"). It hands each event of such a window, with its
// accessible object, to the listener that owns the window (one browser-control sink per browser core).
//
// - The in-context WinEvent hook (this process only, all its threads) is set at the first AddListener and
//   removed at the last RemoveListener, or when the module goes; nothing of it is loaded into other
//   processes.
// - A listener whose window is not known yet waits in the pending list; an event on an unclaimed page window
//   asks the pending listeners, then the claimed ones again (a control may replace its page window).
// - A listener is called only on the thread that registered it. The watcher works on a snapshot and looks a
//   listener up again before calling it, so a listener removed meanwhile (even by an earlier call of the
//   same event) is not called; it holds a reference to the listener for the call.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "com/com.h"
#include "msaa/accessible.h"
#include "win/hooks.h"
#include "win/types.h"

class IBrowserWindowListener {
 public:
  virtual void AddRef() = 0;
  virtual void Release() = 0;
  // Whether the listener knows its page window, and which it is.
  virtual bool GetServerWindow(HWND* window) = 0;
  // An accessibility event of the listener's page window.
  virtual void OnWinEvent(DWORD event, IAccessible* accessible, const VARIANT& child) = 0;

 protected:
  virtual ~IBrowserWindowListener() = default;
};

class CBrowserWindowWatcher {
 public:
  static CBrowserWindowWatcher& The();
  ~CBrowserWindowWatcher();
  CBrowserWindowWatcher(const CBrowserWindowWatcher&) = delete;
  CBrowserWindowWatcher& operator=(const CBrowserWindowWatcher&) = delete;

  void AddListener(IBrowserWindowListener* listener);
  void RemoveListener(IBrowserWindowListener* listener);
  // Whether the hook is set (for tests).
  bool IsHooked() const;

  // The hook's procedure.
  static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG idObject, LONG idChild,
                               DWORD thread, DWORD time);

 private:
  struct Registration {
    IBrowserWindowListener* listener;
    DWORD thread;
  };

  CBrowserWindowWatcher() = default;
  void Handle(DWORD event, HWND window, LONG idObject, LONG idChild);
  // The listener that owns the window, referenced, when it belongs to the calling thread; else null.
  IBrowserWindowListener* Claim(HWND window);
  bool IsRegistered(IBrowserWindowListener* listener) const;
  void UnhookLocked();

  mutable std::mutex lock_;  // guards the fields below (the hook's callback may run on any thread)
  HWINEVENTHOOK hook_ = nullptr;
  std::map<HWND, Registration> claimed_;
  std::vector<Registration> pending_;
};
