// The window of an open pop-up menu.
#include "MenuPopupWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <vector>

#include "mfc/Wnd.h"

namespace zelora::mfc {
namespace {

// F1 on a menu item asks the owner for help on that item (WM_HELP with the item's HELPINFO).
class MenuHelp : public QObject {
 public:
  MenuHelp(QMenu* menu, HMENU hmenu, HWND owner) : QObject(menu), menu_(menu), hmenu_(hmenu), owner_(owner) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
    QAction* a = menu_->activeAction();
    HELPINFO info{sizeof(HELPINFO), HELPINFO_MENUITEM, a ? a->data().toInt() : 0, reinterpret_cast<HANDLE>(hmenu_), 0, {}};
    SendMessageW(owner_, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return true;
  }

 private:
  QMenu* menu_;
  HMENU hmenu_;
  HWND owner_;
};

}  // namespace

QString MenuPopupWindow::Label(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void MenuPopupWindow::Fill(QMenu* qmenu, HMENU menu, HWND owner, UINT index, const std::u16string& title,
                           bool initialize, bool notify, std::function<void(UINT)> chosen) {
  qmenu->installEventFilter(new MenuHelp(qmenu, menu, owner));
  QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [qmenu, menu, owner, index, initialize, notify, chosen] {
    if (initialize) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(index, FALSE));
    qmenu->clear();
    std::vector<win::user::MenuItemView> items;
    win::user::MenuItems(menu, &items);
    UINT i = 0;
    for (const auto& item : items) {
      if (item.state & MF_SEPARATOR) {
        qmenu->addSeparator();
      } else if (item.submenu) {
        QMenu* sub = qmenu->addMenu(Label(item.text));
        Fill(sub, item.submenu, owner, i, item.text, notify, notify, chosen);
      } else {
        QAction* a = qmenu->addAction(Label(item.text));
        a->setData(static_cast<int>(item.id));
        a->setEnabled(!(item.state & (MF_GRAYED | MF_DISABLED)));
        a->setCheckable(item.state & (MF_CHECKED | MFT_RADIOCHECK));
        a->setChecked(item.state & MF_CHECKED);
        const UINT id = item.id;
        if (notify) {
          QObject::connect(a, &QAction::hovered, qmenu, [owner, menu, id, state = item.state] {
            SendMessageW(owner, WM_MENUSELECT, MAKELONG(id, state & 0xFFFF), reinterpret_cast<LPARAM>(menu));
          });
        }
        QObject::connect(a, &QAction::triggered, qmenu, [chosen, id] { chosen(id); });
      }
      ++i;
    }
  });
  // After the items are made: the pop-up's window and its events follow the menu as the user moves in it.
  new MenuPopupWindow(qmenu, menu, owner, title);
}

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
