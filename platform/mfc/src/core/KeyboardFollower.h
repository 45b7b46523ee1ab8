// Keeps the window layer's key state in step with the real keyboard in a program of the library.
//
// Keys reach the layer as the key messages of its windows: a library window or control queues each key event
// its widget receives. Some widgets of the toolkit are no window of the layer: a pop-up menu, the menu bar while
// it has the keyboard, a toolkit box. A key that goes down or, worse, up in one of them would leave the layer's
// key state (GetKeyState, GetAsyncKeyState, and so the accelerators and the views' own modifier tracking) with
// the key held. The follower watches every key event of the application and hands those that no library
// window takes to the layer as key-state changes only (win::user::QueueKeyState), in their order among the
// other input. When the desktop may have kept keys from the program (the program became active again, a pop-up
// closed), Shift, Ctrl and Alt are taken from the desktop's own report, as the platform does on activation.
#pragma once

#include <QObject>

namespace zelora::mfc {

class KeyboardFollower : public QObject {
 public:
  // Installs the follower on the application, once; nothing without one.
  static void Install();

  // Marks a toolkit widget whose key events a library control queues as its window's messages.
  static void TakesKeys(QObject* widget);

  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  KeyboardFollower() = default;
  static bool IsLayerKeyTaker(QObject* watched);
  static void FollowDesktopModifiers();
  bool away_ = false;  // another program has been active since
};

}  // namespace zelora::mfc
