// The window of a pop-up menu while its Qt menu is open: a "#32768" window owned by the menu's owner, made
// when the menu shows and destroyed when it hides, so that readers find the open menu and its items as they
// do on the desktop. The window raises the pop-up's start and end events, and a focus event for each item the
// user moves to (child id = the item's position + 1) after the owner has had WM_MENUSELECT for it.
#pragma once

#include <QObject>
#include <string>

#include "win/hooks.h"
#include "win/menus.h"

class QAction;
class QMenu;

namespace zelora::mfc {

class MenuPopupWindow : public QObject {
 public:
  // Follows `qmenu`, the pop-up of `menu`, owned by `owner`; `name` is the text of the item that opens it.
  MenuPopupWindow(QMenu* qmenu, HMENU menu, HWND owner, std::u16string name);
  ~MenuPopupWindow() override;

 private:
  void Shown();
  void Hidden();
  void Moved(QAction* action);

  QMenu* qmenu_;
  HMENU menu_;
  HWND owner_;
  std::u16string name_;
  HWND window_ = nullptr;
};

}  // namespace zelora::mfc
