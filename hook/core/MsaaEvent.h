// An accessibility event of this process, as the WinEvent callback received it.
#pragma once

#include "Event.h"
#include "win/hooks.h"

class CMsaaEvent : public CEvent {
 public:
  CMsaaEvent(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild, DWORD thread, DWORD time)
      : hook_(hook), event_(event), hwnd_(hwnd), idObject_(idObject), idChild_(idChild), thread_(thread),
        time_(time) {}
  void Process() override;
  ~CMsaaEvent() override;

  DWORD GetEvent() const { return event_; }
  HWND GetHwnd() const { return hwnd_; }
  HWINEVENTHOOK GetHook() const { return hook_; }
  DWORD GetThread() const { return thread_; }
  DWORD GetTime() const { return time_; }

 private:
  void Route();

  HWINEVENTHOOK hook_;
  DWORD event_;
  HWND hwnd_;
  LONG idObject_;
  LONG idChild_;
  DWORD thread_;
  DWORD time_;
};
