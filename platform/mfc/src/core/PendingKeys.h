// The Qt key events of the thread's widgets that went out as key messages and have not come back yet.
//
// A widget's key goes through the layer's input queue (hooks, pre-translation, the message map) and comes back
// to the window that has the focus when the queue is read, as the default handling of its WM_KEYDOWN or
// WM_KEYUP. A person typing quickly, or a key with a modifier (Shift, then the letter), gives the widgets several
// events before the queue is read, so each message takes back the event it was made from, matched by virtual key
// and by press or release, in the order the events came; a key-down message that carries the character its event
// typed takes only an event that types that character. The events of all the thread's widgets wait in one
// queue, as their messages do: a key typed into one window before the focus moved on (into a dialog that a key
// just before opened, while the desktop still gives the keys to the window under it) comes back to the window
// that has the focus, and goes in there, as a key typed ahead does on the platform. Events whose messages never
// come back (a hook or the dialog took them) are dropped when a later one comes back; a message that no event
// made (posted by a program) takes none.
#pragma once

#include <QKeyEvent>
#include <deque>
#include <memory>

#include "win/user.h"

namespace zelora::mfc {

class PendingKeys {
 public:
  // The queue of the calling thread's widgets.
  static PendingKeys& OfThread();

  // Keeps a copy of a key event that is going out as a key message.
  void Push(const QKeyEvent& event);
  // The event that `message` (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP) for `virtualKey`, with its
  // `lParam`, was made from, or null.
  std::unique_ptr<QKeyEvent> Take(UINT message, WPARAM virtualKey, LPARAM lParam);

 private:
  struct Entry {
    UINT virtualKey;
    bool press;
    std::unique_ptr<QKeyEvent> event;
  };
  std::deque<Entry> entries_;
};

}  // namespace zelora::mfc
