// CHook: the process's hooks and event queue. The hook procedures run on the hooked application's threads;
// they test the cheap conditions first and pass everything else on at once. Events are processed one at a
// time, in arrival order, by the call that found the queue empty; processing never nests.
//
// Nothing the hooks do may take the host down: every entry catches everything. An exception the event and key
// processing does not expect (bad_alloc, anything unknown) is a fault of the library in this process: the
// hooks disable themselves here (started mark off, queue dropped, calls passed on) and say so once.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "Event.h"
#include "WideString.h"
#include "win/hooks.h"
#include "win/types.h"

class CHook {
 public:
  static CHook& The();
  virtual ~CHook();

  // Installs (install != 0) or removes the process-wide hooks. All or nothing: when a hook cannot be set,
  // those this call set are removed again, the reason is written once to standard error and the result is 0.
  static BOOL InstallHook(HWND window, UINT install, UINT reportMessage, UINT requestMessage);

  // Takes the event, queues it and, unless a call already processes the queue, processes it.
  void ProcessEventQueue(std::unique_ptr<CEvent> event);

  // The process has a mutex handle, bReadingActive is set and the hooks are started here.
  bool IsActive();
  // The process has a mutex handle and bReadingActive is set.
  bool IsReadingActive();

  void SetStarted(bool started) { started_.store(started, std::memory_order_release); }
  bool IsStarted() const { return started_.load(std::memory_order_acquire); }

  // The process's excluded flag: an excluded application's hooks stay silent.
  void SetExcluded(bool excluded) { excluded_.store(excluded, std::memory_order_release); }
  bool IsExcluded() const { return excluded_.load(std::memory_order_acquire); }

  // The window type of the window that had the keyboard focus at the last key event (1 at start).
  int GetFocusWindowType() const { return focusWindowType_.load(std::memory_order_relaxed); }
  void SetFocusWindowType(int type) { focusWindowType_.store(type, std::memory_order_relaxed); }

  // Stops the hooks in this process (detach): started mark off; observers go when the queue is empty.
  void Stop();
  // A fault inside the library: the hooks disable themselves in this process and report once.
  void Fault(const char* what);
  bool IsFaulted() const { return faulted_.load(std::memory_order_acquire); }

  int QueueLength();

  // The hook procedures.
  static LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GetMessageProc(int code, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject, LONG idChild,
                                    DWORD thread, DWORD time);

  // The filters of the window-message hooks and of the WinEvent hook.
  static bool IsFilteredMessage(UINT message);
  static bool IsFilteredWinEvent(DWORD event);

  // Whether a posted "nWmRequest" may be acted on: it comes from the process that owns hwndReader, whose
  // executable is the reading program (or its stand-in).
  static bool IsTrustedRequestSender(DWORD senderPid);

 private:
  CHook() = default;
  void DropQueue();
  // Alt+Tab tracking of the WinEvent hook; true when it took the event.
  bool TrackSwitch(DWORD event, HWND hwnd, LONG idObject, LONG idChild);
  void WriteQueueLength(std::size_t length);

  std::mutex queueLock_;
  std::deque<std::unique_ptr<CEvent>> queue_;
  std::atomic<bool> started_{false};
  std::atomic<bool> excluded_{false};
  std::atomic<bool> faulted_{false};
  std::atomic<int> focusWindowType_{1};
  std::atomic<bool> switching_{false};
  std::atomic<bool> switchSpeaking_{false};
};

// The entry points of the library (DllMain's work). Both never throw. `executable` stands in for the
// process's executable path (tests); null reads it.
bool AttachProcess(HINSTANCE module, const CWideString* executable = nullptr);
void DetachProcess(bool processExit);
