// The window of a pop-up menu while its Qt menu is open: a "#32768" window owned by the menu's owner, made
// when the menu shows and destroyed when it hides, so that readers find the open menu and its items as they
// do on the desktop. The window raises the pop-up's start and end events, and a focus event for each item the
// user moves to (child id = the item's position + 1) after the owner has had WM_MENUSELECT for it.
//
// Every pop-up of the library is shown through `Fill`, the menu bar's and those of TrackPopupMenu alike, so a
// reader hears a context menu item by item as it hears the menu bar's menus.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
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

  // Shows `menu` in `qmenu`: each time it opens, the owner gets WM_INITMENUPOPUP (when `initialize`) and the
  // items are made as they are then; the owner gets WM_MENUSELECT for each item moved to (when `notify`) and
  // F1 on an item asks it for help; the chosen item's id goes to `chosen`. Sub-menus are shown alike, with
  // WM_INITMENUPOPUP when `notify`. `index` is the menu's position in its parent, `title` the text of the item
  // that opens it (empty for a context menu).
  static void Fill(QMenu* qmenu, HMENU menu, HWND owner, UINT index, const std::u16string& title, bool initialize,
                   bool notify, std::function<void(UINT)> chosen);
  // An item's text as a Qt label: the layer's '&' marks the access key, as in Qt.
  static QString Label(const std::u16string& text);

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
