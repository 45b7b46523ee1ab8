// The Qt widget of a library window: Qt events in, the layer's messages out.
#pragma once

#include <QWidget>
#include <memory>

#include "PendingKeys.h"
#include "win/user.h"

class QKeyEvent;
class QMenuBar;

namespace zelora::mfc {

class WndWidget : public QWidget {
 public:
  WndWidget(HWND hwnd, QWidget* parent);
  HWND Hwnd() const { return hwnd_; }
  // Places the widget where the layer says, shown as its style says or, while the window is being shown or
  // hidden (before its style follows), as `shown` says (0 or 1).
  void Sync(int shown = -1);
  // The key event that the layer's key message being handled (`message` for `virtualKey`) came from, handed
  // back to the widget; nothing for a message that no key of this widget made.
  void DefaultKey(UINT message, WPARAM virtualKey, LPARAM lParam);
  // Builds the menu bar from the window's layer menu (none: no bar) and sets the client insets.
  void RebuildMenuBar();
  // The menu bar's loop: entered when its first pop-up shows, left when the last one closes.
  void EnterMenuLoop(HMENU bar);
  void ExitMenuLoopIfClosed();
  // The layer made this top-level window active (a dialog ended and its owner took over again): the desktop's
  // keyboard goes to it too.
  void TakeActivation();
  bool InMenuLoop() const { return inMenuLoop_; }
  // The widget whose paint event is under way on this thread, or null.
  static QWidget* Painting();

  // While a library control hands a key back to its toolkit widget (the control's default processing of a key
  // message), the key is that control's alone: the toolkit passes a key its widget does not take on to the
  // widget's parents, and no library window there may take it up as new input (nor the focus with it), as a
  // control's default processing never hands a key to its parent window.
  class KeyHandBack {
   public:
    KeyHandBack();
    ~KeyHandBack();
    KeyHandBack(const KeyHandBack&) = delete;
    KeyHandBack& operator=(const KeyHandBack&) = delete;
    static bool Active();
  };

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Mouse(QMouseEvent* e, UINT message);
  // A top-level window the window manager maximised, minimised or restored: the layer's window takes the
  // state (and the rectangle Qt has for it) as the platform's ShowWindow gives it; false when they agree.
  // stateChanged: called for Qt's WindowStateChange (else for a size or place that may come before it).
  bool FollowWindowState(bool stateChanged);
  // Whether the window manager places the window (maximised or minimised in Qt and in the layer): the
  // layer then takes Qt's rectangle and never gives Qt its own.
  bool ManagerPlaced() const;
  // For such a window the layer takes Qt's rectangle; false for any other.
  bool FollowManagerPlace();
  // An owned top-level window, about to show, becomes a dialog of its owner's window on the desktop.
  void FollowOwner();
  HWND hwnd_;
  bool syncing_ = false;
  QMenuBar* menuBar_ = nullptr;
  bool inMenuLoop_ = false;
};

}  // namespace zelora::mfc
