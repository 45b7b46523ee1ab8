// Window hooks and WinEvent hooks (see HookTable.cpp).
#pragma once

#include "ThreadQueue.h"
#include "win/hooks.h"

namespace zelora::win::user {

class HookTable {
 public:
  static HookTable& The();

  HHOOK SetWindowsHook(int type, HOOKPROC proc, DWORD threadId);
  bool Unhook(HHOOK hook);
  LRESULT CallNext(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
  // Runs the hooks of `type` for the calling thread; returns the chain's result (0 when there are none).
  LRESULT Call(int type, int code, WPARAM wParam, LPARAM lParam);
  bool HasHooks(int type);

  HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, WINEVENTPROC proc, DWORD idProcess,
                                DWORD idThread, DWORD flags);
  bool UnhookWinEvent(HWINEVENTHOOK hook);
  void Raise(DWORD event, HWND hwnd, LONG idObject, LONG idChild);
  bool AnyWinEventHook(DWORD event);
  // Calls the out-of-context WinEvent procedure of one of this process's hooks.
  void DeliverWinEvent(const SentItem& item);
  // Drops the hooks a thread set (the thread ended).
  void ThreadEnded(pid_t tid);
  // Rereads the station's hooks when they changed (cheap when they did not).
  void Refresh();

  struct Chain;

 private:
  HookTable() = default;
  struct Impl;
  Impl& impl();
};

// Raises a WinEvent through the hooks of the station.
void RaiseEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild);

}  // namespace zelora::win::user
