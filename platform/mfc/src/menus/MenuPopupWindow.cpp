// The window of an open pop-up menu.
#include "MenuPopupWindow.h"

#include <QAction>
#include <QMenu>

namespace zelora::mfc {

MenuPopupWindow::MenuPopupWindow(QMenu* qmenu, HMENU menu, HWND owner, std::u16string name)
    : QObject(qmenu), qmenu_(qmenu), menu_(menu), owner_(owner), name_(std::move(name)) {
  connect(qmenu, &QMenu::aboutToShow, this, &MenuPopupWindow::Shown);
  connect(qmenu, &QMenu::aboutToHide, this, &MenuPopupWindow::Hidden);
  connect(qmenu, &QMenu::hovered, this, &MenuPopupWindow::Moved);
}

MenuPopupWindow::~MenuPopupWindow() {
  if (window_) DestroyWindow(window_);
}

void MenuPopupWindow::Shown() {
  if (window_) DestroyWindow(window_);
  const QRect at = qmenu_->geometry();
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"#32768", name_.c_str(), WS_POPUP, at.x(), at.y(),
                            at.width(), at.height(), owner_, nullptr, nullptr, menu_);
  if (!window_) return;
  ShowWindow(window_, SW_SHOWNA);
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, window_, OBJID_CLIENT, CHILDID_SELF);
}

void MenuPopupWindow::Hidden() {
  if (!window_) return;
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, window_, OBJID_CLIENT, CHILDID_SELF);
  DestroyWindow(window_);
  window_ = nullptr;
}

// The menu's actions are its items in order, one for each (separators and sub-menus too).
void MenuPopupWindow::Moved(QAction* action) {
  const qsizetype position = qmenu_->actions().indexOf(action);
  if (!window_ || position < 0) return;
  NotifyWinEvent(EVENT_OBJECT_FOCUS, window_, OBJID_CLIENT, static_cast<LONG>(position + 1));
}

}  // namespace zelora::mfc
