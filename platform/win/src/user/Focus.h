// Focus and activation of the calling thread's windows.
#pragma once

#include "ThreadQueue.h"

namespace zelora::win::user {

// Activation of a window of this thread (WM_ACTIVATE, focus, foreground record, EVENT_SYSTEM_FOREGROUND).
void ActivateLocal(HWND hwnd, bool foreground);
// Publishes the calling thread's focus state when it is the foreground thread.
void PublishThreadState(ThreadQueue& q);
// Moves the thread's focus to hwnd (null: no focus); returns the window that had it.
HWND SetFocusImpl(ThreadQueue& q, HWND hwnd);

}  // namespace zelora::win::user
