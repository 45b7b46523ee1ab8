// The Qt key events of a widget that went out as key messages and have not come back yet.
//
// A widget's key goes through the layer's input queue (hooks, pre-translation, the message map) and comes back
// to the widget as the default handling of its WM_KEYDOWN or WM_KEYUP. A person typing quickly, or a key with
// a modifier (Shift, then the letter), gives the widget several events before the queue is read, so each
// message takes back the event it was made from, matched by virtual key and by press or release, in the order
// the events came. Events whose messages never come back (a hook or the dialog took them) are dropped when a
// later one comes back; a message that no event of this widget made (posted by a program) takes none.
#pragma once

#include <QKeyEvent>
#include <deque>
#include <memory>

#include "win/user.h"

namespace zelora::mfc {

class PendingKeys {
 public:
  // Keeps a copy of a key event that is going out as a key message.
  void Push(const QKeyEvent& event);
  // The event that `message` (WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP) for `virtualKey` was made
  // from, or null.
  std::unique_ptr<QKeyEvent> Take(UINT message, WPARAM virtualKey);

 private:
  struct Entry {
    UINT virtualKey;
    bool press;
    std::unique_ptr<QKeyEvent> event;
  };
  std::deque<Entry> entries_;
};

}  // namespace zelora::mfc
