// The Qt widget of a library window.
#include "WndWidget.h"

#include "Control.h"
#include "KeyboardFollower.h"
#include "MenuPopupWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>

#include "mfc/Wnd.h"
#include "win/display.h"
#include "win/text.h"
#include "winqt/QtKeys.h"

namespace zelora::mfc {
namespace {

thread_local QWidget* tPainting = nullptr;

}  // namespace

// A new palette or font of the application (the desktop's colours or font changed) is the platform's change of
// the system colours: every top-level window of the library hears of it.
class SystemChangeFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == QCoreApplication::instance() &&
        (e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::ApplicationFontChange)) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* own = dynamic_cast<WndWidget*>(w)) SendMessageW(own->Hwnd(), WM_SYSCOLORCHANGE, 0, 0);
    }
    return false;
  }
};

WndWidget::WndWidget(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
  static SystemChangeFilter* filter = [] {
    auto* f = new SystemChangeFilter;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      f->setParent(app);
      app->installEventFilter(f);
    }
    return f;
  }();
  (void)filter;
  KeyboardFollower::Install();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoSystemBackground, false);
  setAutoFillBackground(true);
}

QWidget* WndWidget::Painting() { return tPainting; }

namespace {
thread_local int tKeysHandedBack = 0;
}  // namespace

WndWidget::KeyHandBack::KeyHandBack() { ++tKeysHandedBack; }
WndWidget::KeyHandBack::~KeyHandBack() { --tKeysHandedBack; }
bool WndWidget::KeyHandBack::Active() { return tKeysHandedBack > 0; }

void WndWidget::Sync(int shown) {
  RECT r{};
  if (!win::user::WindowRectInParent(hwnd_, &r)) return;
  syncing_ = true;
  if (parentWidget()) {
    const RECT in = win::user::ClientInsets(GetParent(hwnd_));
    setGeometry(r.left + in.left, r.top + in.top, r.right - r.left, r.bottom - r.top);
  } else if (geometry() != QRect(r.left, r.top, r.right - r.left, r.bottom - r.top) && !ManagerPlaced()) {
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
  const bool topmost = (GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (!parentWidget() && topmost != windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  const bool show = shown >= 0 ? shown != 0 : (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
  if (show && !isVisible() && !parentWidget()) FollowOwner();
  setVisible(show);  // Qt hides it with a hidden parent
  syncing_ = false;
}

void WndWidget::TakeActivation() {
  if (parentWidget() || !isVisible() || isActiveWindow()) return;
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) raise();  // nothing to stack there
  activateWindow();
}

void WndWidget::FollowOwner() {
  HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  CWnd* wnd = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
  QWidget* ownerWidget = wnd && wnd->GetWidget() ? wnd->GetWidget()->window() : nullptr;
  if (!ownerWidget || !ownerWidget->windowHandle()) return;
  if (!windowFlags().testFlag(Qt::Dialog)) setWindowFlag(Qt::Dialog, true);
  winId();  // the desktop's window, so that it can be told its owner
  if (windowHandle()) windowHandle()->setTransientParent(ownerWidget->windowHandle());
}

void WndWidget::RebuildMenuBar() {
  HMENU menu = GetMenu(hwnd_);
  if (!menu) {
    delete menuBar_;
    menuBar_ = nullptr;
    win::user::SetClientInsets(hwnd_, RECT{});
    return;
  }
  if (!menuBar_) menuBar_ = new QMenuBar(this);
  menuBar_->clear();
  std::vector<win::user::MenuItemView> items;
  win::user::MenuItems(menu, &items);
  UINT i = 0;
  for (const auto& item : items) {
    if (item.submenu) {
      QMenu* sub = menuBar_->addMenu(MenuPopupWindow::Label(item.text));
      // The menu loop runs from the first pop-up shown to the last one hidden.
      QObject::connect(sub, &QMenu::aboutToShow, menuBar_, [this, menu] { EnterMenuLoop(menu); });
      QObject::connect(sub, &QMenu::aboutToHide, menuBar_, [this] {
        QTimer::singleShot(0, this, [this] { ExitMenuLoopIfClosed(); });
      });
      const HWND owner = hwnd_;
      MenuPopupWindow::Fill(sub, item.submenu, owner, i, item.text, true, true,
                            [owner](UINT id) { PostMessageW(owner, WM_COMMAND, id, 0); });
    } else if (!(item.state & MF_SEPARATOR)) {
      QAction* a = menuBar_->addAction(MenuPopupWindow::Label(item.text));
      a->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
      const UINT id = item.id;
      const HWND owner = hwnd_;
      QObject::connect(a, &QAction::triggered, menuBar_, [owner, id] { PostMessageW(owner, WM_COMMAND, id, 0); });
    }
    ++i;
  }
  const int h = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, width(), h);
  menuBar_->show();
  win::user::SetClientInsets(hwnd_, RECT{0, h, 0, 0});
  RECT r{};
  GetClientRect(hwnd_, &r);
  const LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  SendMessageW(hwnd_, WM_SIZE, (style & WS_MAXIMIZE) ? 2 : (style & WS_MINIMIZE) ? 1 : 0, MAKELONG(r.right, r.bottom));
}

void WndWidget::EnterMenuLoop(HMENU bar) {
  if (inMenuLoop_) return;
  inMenuLoop_ = true;
  SendMessageW(hwnd_, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageW(hwnd_, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  NotifyWinEvent(EVENT_SYSTEM_MENUSTART, hwnd_, OBJID_MENU, CHILDID_SELF);
}

void WndWidget::ExitMenuLoopIfClosed() {
  if (!inMenuLoop_ || !menuBar_) return;
  for (QAction* a : menuBar_->actions())
    if (a->menu() && a->menu()->isVisible()) return;  // another pop-up of the bar took over
  inMenuLoop_ = false;
  NotifyWinEvent(EVENT_SYSTEM_MENUEND, hwnd_, OBJID_MENU, CHILDID_SELF);
  SendMessageW(hwnd_, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
  SendMessageW(hwnd_, WM_EXITMENULOOP, FALSE, 0);
}

bool WndWidget::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !parentWidget()) {
    if (::IsWindowEnabled(hwnd_)) {
      SetActiveWindow(hwnd_);
    } else if (const HWND active = ::GetActiveWindow(); active && active != hwnd_) {
      // A window disabled under a modal dialog is not activated, however the window manager came to activate
      // it (an activation asked for before the dialog opened): the dialog takes the activation back.
      if (QWidget* w = WindowWidget(active)) w->activateWindow();
    }
  }
  // Tab and Shift+Tab are keys of the window like any other (a dialog of the layer moves its focus by them
  // itself), not Qt's move to the next widget, which would take the keyboard from the window unheard.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(e);
}

void WndWidget::paintEvent(QPaintEvent*) {
  QWidget* saved = tPainting;
  tPainting = this;
  SendMessageW(hwnd_, WM_PAINT, 0, 0);
  tPainting = saved;
}

void WndWidget::keyPressEvent(QKeyEvent* e) {
  if (KeyHandBack::Active()) return;  // a control's key that its own widget left: it goes no further
  PendingKeys::OfThread().Push(*e);
  const QString t = e->text();
  const std::u16string text(reinterpret_cast<const char16_t*>(t.utf16()), static_cast<size_t>(t.size()));
  // The key is this window's, unless the focus is on a window inside it that has no widget of its own (a page
  // window), which takes the keys that reach this widget: the focus stays there.
  const HWND focus = ::GetFocus();
  if (focus != hwnd_ && !(focus && ::IsChild(hwnd_, focus))) ::SetFocus(hwnd_);
  if (!winqt::QueueQtKey(e->key(), e->modifiers(), true, e->isAutoRepeat(), &text)) QWidget::keyPressEvent(e);
}

void WndWidget::keyReleaseEvent(QKeyEvent* e) {
  if (KeyHandBack::Active()) return;
  PendingKeys::OfThread().Push(*e);
  if (!winqt::QueueQtKey(e->key(), e->modifiers(), false, e->isAutoRepeat())) QWidget::keyReleaseEvent(e);
}

void WndWidget::DefaultKey(UINT message, WPARAM virtualKey, LPARAM lParam) {
  std::unique_ptr<QKeyEvent> e = PendingKeys::OfThread().Take(message, virtualKey, lParam);
  if (!e) return;
  if (e->type() == QEvent::KeyPress)
    QWidget::keyPressEvent(e.get());
  else
    QWidget::keyReleaseEvent(e.get());
}

void WndWidget::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (::GetFocus() != hwnd_ && !KeepLayerFocus(hwnd_, e->reason())) ::SetFocus(hwnd_);
}

void WndWidget::Mouse(QMouseEvent* e, UINT message) {
  const QPoint p = e->position().toPoint();
  const RECT in = win::user::ClientInsets(hwnd_);
  WPARAM keys = 0;
  if (e->buttons() & Qt::LeftButton) keys |= 0x0001;
  if (e->buttons() & Qt::RightButton) keys |= 0x0002;
  if (e->modifiers() & Qt::ShiftModifier) keys |= 0x0004;
  if (e->modifiers() & Qt::ControlModifier) keys |= 0x0008;
  if (e->buttons() & Qt::MiddleButton) keys |= 0x0010;
  SendMessageW(hwnd_, message, keys, MAKELONG(p.x() - in.left, p.y() - in.top));
}

void WndWidget::mousePressEvent(QMouseEvent* e) {
  Mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONDOWN : e->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN);
}
void WndWidget::mouseReleaseEvent(QMouseEvent* e) {
  Mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONUP : e->button() == Qt::MiddleButton ? WM_MBUTTONUP : WM_LBUTTONUP);
}
void WndWidget::mouseMoveEvent(QMouseEvent* e) { Mouse(e, WM_MOUSEMOVE); }
void WndWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  Mouse(e, e->button() == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK);
}

void WndWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuBar_->sizeHint().height());
  if (syncing_ || parentWidget()) return;
  if (FollowWindowState(false) || FollowManagerPlace()) return;
  // The user sized a top-level window: the layer follows.
  RECT r{};
  GetWindowRect(hwnd_, &r);
  if (r.right - r.left != width() || r.bottom - r.top != height())
    SetWindowPos(hwnd_, nullptr, 0, 0, width(), height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WndWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (syncing_ || parentWidget()) return;
  if (!FollowWindowState(false)) FollowManagerPlace();
}

bool WndWidget::ManagerPlaced() const {
  if (parentWidget()) return false;
  const LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  return (windowState().testFlag(Qt::WindowMaximized) && (style & WS_MAXIMIZE)) ||
         (windowState().testFlag(Qt::WindowMinimized) && (style & WS_MINIMIZE));
}

bool WndWidget::FollowManagerPlace() {
  if (!ManagerPlaced()) return false;
  // Its size and place may come after its state, and one after the other.
  RECT r{};
  GetWindowRect(hwnd_, &r);
  const QRect g = geometry();
  if (r.left != g.left() || r.top != g.top() || r.right - r.left != g.width() || r.bottom - r.top != g.height())
    SetWindowPos(hwnd_, nullptr, g.left(), g.top(), g.width(), g.height(), SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void WndWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange && !syncing_ && !parentWidget()) FollowWindowState(true);
}

bool WndWidget::FollowWindowState(bool stateChanged) {
  const Qt::WindowStates state = windowState();
  const int wanted = state.testFlag(Qt::WindowMinimized)   ? SW_MINIMIZE
                     : state.testFlag(Qt::WindowMaximized) ? SW_MAXIMIZE
                                                           : SW_RESTORE;
  // Only Qt's news of a state change restores: a plain size or place is no news of one (the layer's own
  // maximise gives Qt a rectangle, not a state).
  if (wanted == SW_RESTORE && !stateChanged) return false;
  const LONG style = GetWindowLongA(hwnd_, GWL_STYLE);
  const int now = (style & WS_MINIMIZE) ? SW_MINIMIZE : (style & WS_MAXIMIZE) ? SW_MAXIMIZE : SW_RESTORE;
  if (wanted == now) return false;
  const QRect g = geometry();
  const RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  // Maximised, the window takes the window manager's rectangle; restored, the one it had before (which Qt
  // restores too); minimised, it keeps its own.
  win::user::SetWindowStateFromDesktop(hwnd_, wanted, wanted == SW_MAXIMIZE ? &r : nullptr);
  return true;
}

void WndWidget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the window's own WM_CLOSE handling decides
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace zelora::mfc
