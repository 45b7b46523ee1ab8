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
  // Places the widget where the layer says; true while doing so (Qt's own geometry events are then ours).
  void Sync();
  // The key event that the layer's key message being handled (`message` for `virtualKey`) came from, handed
  // back to the widget; nothing for a message that no key of this widget made.
  void DefaultKey(UINT message, WPARAM virtualKey);
  // Builds the menu bar from the window's layer menu (none: no bar) and sets the client insets.
  void RebuildMenuBar();
  // The menu bar's loop: entered when its first pop-up shows, left when the last one closes.
  void EnterMenuLoop(HMENU bar);
  void ExitMenuLoopIfClosed();
  bool InMenuLoop() const { return inMenuLoop_; }
  // The widget whose paint event is under way on this thread, or null.
  static QWidget* Painting();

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
  HWND hwnd_;
  bool syncing_ = false;
  PendingKeys pendingKeys_;
  QMenuBar* menuBar_ = nullptr;
  bool inMenuLoop_ = false;
};

}  // namespace zelora::mfc
