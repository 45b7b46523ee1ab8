// Focus and activation of the calling thread's windows.
#pragma once

#include "ThreadQueue.h"
#include "UserStation.h"

namespace zelora::win::user {

// Whether an activation also makes the window the station's foreground window.
enum class Activation { kLocal, kForeground };
// Activation of a window of this thread (WM_ACTIVATE, focus, foreground record, EVENT_SYSTEM_FOREGROUND).
void ActivateLocal(HWND hwnd, Activation activation);
// Publishes the calling thread's focus state when it is the foreground thread.
void PublishThreadState(ThreadQueue& q);
// The thread that had the foreground loses its active window to `next` (WM_ACTIVATE with WA_INACTIVE), in
// this process through its queue, in another through an activation frame whose wParam says so.
void DeactivateElsewhere(const ForegroundInfo& before, HWND next);
void DeactivateLocal(HWND hwnd, HWND next);
constexpr uint64_t kActivateFrameDeactivates = 1;
// Moves the thread's focus to hwnd (null: no focus); returns the window that had it.
HWND SetFocusImpl(ThreadQueue& q, HWND hwnd);

}  // namespace zelora::win::user
