// The toolkit's key events of a library window or control whose key messages are still on their way through the
// layer's input queue. The default processing of a key message hands the toolkit widget back the event that
// message came from: the oldest one of the same key and direction. Events queued behind it may already be waiting
// (keys typed faster than they are handled), so the latest event is not necessarily the message's own.
#pragma once

#include <QKeyEvent>
#include <deque>
#include <memory>

#include "win/user.h"

namespace zelora::mfc {

class PendingKeyEvents {
 public:
  // Keeps a copy of an event whose key message has just been queued.
  void Add(const QKeyEvent& event);
  // The event of a key message (press: WM_KEYDOWN or WM_SYSKEYDOWN) of the virtual key `vk`, taken out with
  // those before it, whose messages went elsewhere or were handled without default processing. Null when none
  // is waiting.
  std::unique_ptr<QKeyEvent> Take(bool press, WPARAM vk);

 private:
  static constexpr size_t kMostWaiting = 64;
  std::deque<std::unique_ptr<QKeyEvent>> waiting_;
};

}  // namespace zelora::mfc
