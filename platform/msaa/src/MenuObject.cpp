// The objects of a window's menus.
#include "MenuObject.h"

namespace zelora::msaa {
namespace {

// The item text split at its tab, with the '&' marks taken out ("&&" is one '&').
void SplitText(const std::u16string& text, std::u16string* name, std::u16string* shortcut) {
  const size_t tab = text.find(u'\t');
  const std::u16string label = text.substr(0, tab);
  name->clear();
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) ++i;
    *name += label[i];
  }
  *shortcut = tab == std::u16string::npos ? std::u16string() : text.substr(tab + 1);
}

long ItemCount(HMENU menu) {
  const int n = menu ? GetMenuItemCount(menu) : 0;
  return n > 0 ? n : 0;
}

}  // namespace

HRESULT MenuItemChild(HWND hwnd, HMENU menu, IAccessible* parent, VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id < 1 || id > ItemCount(menu)) return E_INVALIDARG;
  auto item = com::Make<MenuItemObject>(hwnd, menu, static_cast<int>(id - 1), parent);
  if (!item) return E_OUTOFMEMORY;
  *out = static_cast<IAccessible*>(item.Detach());
  return S_OK;
}

com::ComPtr<IAccessible> MakeMenuPopupObject(HWND hwnd) {
  if (ClassNameOf(hwnd) != u"#32768") return nullptr;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(hwnd, MN_GETHMENU, 0, 0));
  if (!menu || !IsMenu(menu)) return nullptr;
  std::u16string name, shortcut;
  SplitText(WindowText(hwnd), &name, &shortcut);
  return com::Make<MenuPopupObject>(hwnd, menu, std::move(name), nullptr);
}

HRESULT MenuBarObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = Alive() ? ItemCount(GetMenu(hwnd_)) : 0;
  return Alive() ? S_OK : E_FAIL;
}

HRESULT MenuBarObject::get_accChild(VARIANT child, IDispatch** out) {
  return MenuItemChild(hwnd_, GetMenu(hwnd_), this, child, out);
}

bool MenuItemObject::Item(win::user::MenuItemView* item) {
  std::vector<win::user::MenuItemView> items;
  if (!win::user::MenuItems(menu_, &items) || position_ < 0 || static_cast<size_t>(position_) >= items.size()) {
    return false;
  }
  *item = items[static_cast<size_t>(position_)];
  return true;
}

std::u16string MenuItemObject::Name() {
  win::user::MenuItemView item;
  std::u16string name, shortcut;
  if (Item(&item)) SplitText(item.text, &name, &shortcut);
  return name;
}

LONG MenuItemObject::Role() {
  win::user::MenuItemView item;
  return Item(&item) && (item.state & MF_SEPARATOR) ? ROLE_SYSTEM_SEPARATOR : ROLE_SYSTEM_MENUITEM;
}

LONG MenuItemObject::State() {
  win::user::MenuItemView item;
  if (!Item(&item)) return STATE_SYSTEM_INVISIBLE;
  LONG state = STATE_SYSTEM_FOCUSABLE;
  if (item.state & MF_CHECKED) state |= STATE_SYSTEM_CHECKED;
  if (item.state & (MF_GRAYED | MF_DISABLED)) state |= STATE_SYSTEM_UNAVAILABLE;
  if (item.submenu) state |= STATE_SYSTEM_HASPOPUP;
  if (item.state & MF_DEFAULT) state |= STATE_SYSTEM_DEFAULT;
  return state;
}

HRESULT MenuItemObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = parent_.Get();
  if (!parent_) return S_FALSE;
  parent_->AddRef();
  return S_OK;
}

HRESULT MenuItemObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  win::user::MenuItemView item;
  *count = Item(&item) && item.submenu ? 1 : 0;
  return S_OK;
}

HRESULT MenuItemObject::get_accChild(VARIANT child, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  win::user::MenuItemView item;
  if (!ReadChild(child, &id) || id != 1 || !Item(&item) || !item.submenu) return E_INVALIDARG;
  auto popup = com::Make<MenuPopupObject>(hwnd_, item.submenu, Name(), this);
  if (!popup) return E_OUTOFMEMORY;
  *out = static_cast<IAccessible*>(popup.Detach());
  return S_OK;
}

HRESULT MenuItemObject::get_accKeyboardShortcut(VARIANT child, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  win::user::MenuItemView item;
  std::u16string name, shortcut;
  if (Item(&item)) SplitText(item.text, &name, &shortcut);
  return shortcut.empty() ? S_FALSE : ReturnText(shortcut, out);
}

HRESULT MenuItemObject::accDoDefaultAction(VARIANT child) {
  LONG id;
  if (!ReadChild(child, &id) || id != CHILDID_SELF) return E_INVALIDARG;
  win::user::MenuItemView item;
  if (!Item(&item) || item.submenu || (item.state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))) return S_FALSE;
  // An item of an open pop-up is carried out by the window that owns the menu, not by the pop-up's window.
  HWND target = ClassNameOf(hwnd_) == u"#32768" ? GetWindow(hwnd_, GW_OWNER) : hwnd_;
  PostMessageW(target, WM_COMMAND, item.id, 0);
  return S_OK;
}

HRESULT MenuPopupObject::get_accParent(IDispatch** parent) {
  if (!parent) return E_POINTER;
  *parent = parent_.Get();
  if (!parent_) return S_FALSE;
  parent_->AddRef();
  return S_OK;
}

HRESULT MenuPopupObject::get_accChildCount(long* count) {
  if (!count) return E_POINTER;
  *count = ItemCount(menu_);
  return S_OK;
}

HRESULT MenuPopupObject::get_accChild(VARIANT child, IDispatch** out) {
  return MenuItemChild(hwnd_, menu_, this, child, out);
}

}  // namespace zelora::msaa
