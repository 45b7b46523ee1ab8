// The objects of a window's menus: the menu bar (OBJID_MENU), its items, and the pop-up menu below an item
// that opens one. Items are read from the menu each time they are asked.
#pragma once

#include "WindowPart.h"
#include "win/menus.h"

namespace zelora::msaa {

// The menu bar part of a window; its children are the items of the window's current menu.
class MenuBarObject : public WindowPart {
 public:
  explicit MenuBarObject(HWND hwnd) : WindowPart(hwnd, OBJID_MENU) {}
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
};

// One item of a menu: its name (the text before a tab, without the '&' marks), its keyboard shortcut (the text
// after the tab), checked, unavailable (grey) and has-popup states; an item that opens a menu has that pop-up
// menu as its one child.
class MenuItemObject : public AccessibleBase {
 public:
  MenuItemObject(HWND hwnd, HMENU menu, int position, IAccessible* parent)
      : AccessibleBase(hwnd), menu_(menu), position_(position), parent_(parent) {}
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;

 protected:
  std::u16string Name() override;
  bool HasName() override { return true; }
  LONG Role() override;
  LONG State() override;

 private:
  bool Item(win::user::MenuItemView* item);
  HMENU menu_;
  int position_;
  com::ComPtr<IAccessible> parent_;
};

// A pop-up menu below an item; its children are the pop-up's items.
class MenuPopupObject : public AccessibleBase {
 public:
  MenuPopupObject(HWND hwnd, HMENU menu, std::u16string name, IAccessible* parent)
      : AccessibleBase(hwnd), menu_(menu), name_(std::move(name)), parent_(parent) {}
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override;

 protected:
  std::u16string Name() override { return name_; }
  bool HasName() override { return true; }
  LONG Role() override { return ROLE_SYSTEM_MENUPOPUP; }

 private:
  HMENU menu_;
  std::u16string name_;
  com::ComPtr<IAccessible> parent_;
};

// The object of a pop-up menu's own window (class "#32768"): the menu it shows, named as the item that opened
// it (the window's text); null for any other window.
com::ComPtr<IAccessible> MakeMenuPopupObject(HWND hwnd);

// The children of a menu as objects: shared by the bar and the pop-ups.
HRESULT MenuItemChild(HWND hwnd, HMENU menu, IAccessible* parent, VARIANT child, IDispatch** out);

}  // namespace zelora::msaa
