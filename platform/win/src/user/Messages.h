// Sent and posted messages inside the layer: delivery on the owning thread, sends to other threads and
// processes, and timers.
#pragma once

#include <functional>
#include <memory>

#include "ThreadQueue.h"
#include "Window.h"

namespace zelora::win::user {

// Delivers a message sent to a window of the calling thread: WH_CALLWNDPROC hooks, then the procedure.
LRESULT DeliverSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, bool sentByThisThread);
// Handles one queued SentItem on the calling thread.
void HandleSentItem(SentItem& item);
// Handles all sent items waiting for the calling thread. Returns true when any was handled.
bool HandlePendingSent(ThreadQueue& q);
void RemoveTimersOfWindow(HWND hwnd);
// Whether a message carries a pointer that cannot leave the process.
bool CarriesPointer(UINT msg);
// SendMessage and SendMessageTimeout: false on failure or time-out (last error set).
bool SendImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, UINT flags, DWORD timeoutMs,
              LRESULT* result);
// Runs `fn` on the thread that owns the window (at once when that is the calling thread) and waits for it.
bool RunOnOwner(const std::shared_ptr<Window>& w, const std::function<void()>& fn);
// Makes sure the process can be reached by others (socket service running, process registered).
void EnsureReachable();

}  // namespace zelora::win::user
