// Sent and posted messages inside the layer: delivery on the owning thread, sends to other threads and
// processes, and timers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "ThreadQueue.h"
#include "Window.h"

namespace zelora::win::user {

// Who sent a message that is being delivered: the calling thread itself, or another thread or process.
enum class Sender { kThisThread, kOther };
// Delivers a message sent to a window of the calling thread: WH_CALLWNDPROC hooks, then the procedure.
LRESULT DeliverSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, Sender sender);
// Handles one queued SentItem on the calling thread.
void HandleSentItem(SentItem& item);
// Handles all sent items waiting for the calling thread. Returns true when any was handled.
bool HandlePendingSent(ThreadQueue& q);
void RemoveTimersOfWindow(HWND hwnd);
// Milliseconds until the calling thread's next timer is due (-1 when it has none).
int TimerDue(ThreadQueue& q);
// Whether the thread has a live timer (hwnd, id) with this procedure.
bool TimerValid(ThreadQueue& q, HWND hwnd, UINT_PTR id, TIMERPROC proc);
// PostThreadMessage and PostMessage (a null window posts to the calling thread).
bool PostToThread(pid_t tid, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// How a message's parameters cross to another process.
enum class CrossForm : uint8_t {
  kIntegers,        // wParam and lParam are integers and cross as they are
  kRefused,         // they hold addresses that are not copied: sending to another process fails
  kNullOnly,        // lParam is an optional address: crosses only when it is null
  kCopyData,        // WM_COPYDATA: the COPYDATASTRUCT and its bytes are copied
  kTextIn,          // lParam is a string the receiver reads (WM_SETTEXT, EM_REPLACESEL ...)
  kTextOut,         // WM_GETTEXT: wParam characters of room at lParam, copied back
  kSelectionOut,    // EM_GETSEL, CB_GETEDITSEL: two optional DWORDs written by the receiver, copied back
  kItemTextOut,     // LB_GETTEXT, CB_GETLBTEXT: the item wParam's text, copied back to lParam
  kItemTextLength,  // LB_GETTEXTLEN, CB_GETLBTEXTLEN: answered in the sender's own encoding
  kRectInOut,       // WM_SIZING, WM_MOVING: a RECT read and written by the receiver, copied both ways
};
// `targetClass` is the class of the receiving window: messages above WM_USER are a program's own integers,
// except for the classes the class library implements (rich edit, the common controls and bars), of whose
// messages only those that carry integers cross; a header's item messages are refused too.
CrossForm CrossProcessForm(UINT msg, std::u16string_view targetClass);
// Whether a system message (below WM_USER) carries a pointer, so that it cannot be posted.
bool CarriesPointer(UINT msg);
// Whether a message may be posted to a window of that class in another process (checked by the sender and
// again where it arrives): only integers cross in a post.
bool CrossesAsPost(UINT msg, std::u16string_view targetClass, LPARAM lParam);
// SendMessage and SendMessageTimeout: false on failure or time-out (last error set).
bool SendImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, UINT flags, DWORD timeoutMs,
              LRESULT* result);
// Runs `fn` on the thread that owns the window (at once when that is the calling thread) and waits for it.
bool RunOnOwner(const std::shared_ptr<Window>& w, const std::function<void()>& fn);
// Makes sure the process can be reached by others (socket service running, process registered).
void EnsureReachable();

// Marks the calling thread as handling a message of another process while it lives.
// `sender` is that process (0 when unknown).
struct ForeignScope {
  ThreadQueue& q;
  bool on;
  DWORD outer;
  ForeignScope(ThreadQueue& queue, bool foreign, DWORD sender) : q(queue), on(foreign), outer(queue.foreignSender) {
    if (on) ++q.foreignDepth, q.foreignSender = sender;
  }
  ~ForeignScope() {
    if (on) --q.foreignDepth, q.foreignSender = outer;
  }
  ForeignScope(const ForeignScope&) = delete;
  ForeignScope& operator=(const ForeignScope&) = delete;
};

}  // namespace zelora::win::user
