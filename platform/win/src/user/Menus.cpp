// Menus of the process: items, states, sub-menus, menu bars of windows and the pop-up menu loop.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "UserCommon.h"
#include "Window.h"
#include "win/hooks.h"
#include "win/keys.h"
#include "win/menus.h"
#include "win/text.h"

using namespace zelora::win;
using namespace zelora::win::user;

namespace {

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE;
constexpr UINT kTypeBits = MF_SEPARATOR | MF_POPUP | MFT_RADIOCHECK | MF_MENUBARBREAK | MF_MENUBREAK;

struct Item {
  UINT id = 0;
  UINT flags = 0;  // state and type bits
  std::u16string text;
  HMENU sub = nullptr;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

struct MenuTable {
  std::recursive_mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Menu>> menus;
  std::unordered_map<uint32_t, HMENU> bars;  // window -> its menu bar
  uintptr_t next = 0x10000;
};

MenuTable& Table() {
  static MenuTable* table = new MenuTable;  // used until the process ends
  return *table;
}

std::atomic<MenuChooser> gChooser{nullptr};
std::atomic<MenuBarListener> gBarListener{nullptr};

Menu* FindMenuItem(HMENU h) {
  auto& t = Table();
  auto it = t.menus.find(reinterpret_cast<uintptr_t>(h));
  return it == t.menus.end() ? nullptr : it->second.get();
}

HMENU Make(bool popup) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  t.next += 0x10;
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  t.menus.emplace(t.next, std::move(m));
  return reinterpret_cast<HMENU>(t.next);
}

// The menu and index of an item: by position in `menu`, or by command in `menu` and its sub-menus (depth
// first). Called with the table locked.
bool Locate(HMENU menu, UINT item, UINT flags, Menu** owner, size_t* index) {
  Menu* m = FindMenuItem(menu);
  if (!m) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return false;
    *owner = m;
    *index = item;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (it.sub) {
      if (Locate(it.sub, item, flags, owner, index)) return true;
    } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
      *owner = m;
      *index = i;
      return true;
    }
  }
  return false;
}

void DestroyTree(HMENU h) {
  auto& t = Table();
  auto it = t.menus.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.menus.end()) return;
  auto m = it->second;
  t.menus.erase(it);
  for (auto& item : m->items)
    if (item.sub) DestroyTree(item.sub);
}

bool MakeItem(UINT flags, UINT_PTR idOrSub, std::u16string text, Item* out) {
  out->flags = flags & (kStateBits | kTypeBits);
  out->text = std::move(text);
  if (flags & MF_POPUP) {
    out->sub = reinterpret_cast<HMENU>(idOrSub);
    if (!FindMenuItem(out->sub)) return false;
    out->id = 0;
  } else {
    out->id = static_cast<UINT>(idOrSub);
  }
  if (flags & MF_SEPARATOR) out->text.clear();
  return true;
}

BOOL InsertMenuItemAt(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, std::u16string text, bool append) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  Item item;
  if (!MakeItem(flags, idOrSub, std::move(text), &item)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  if (append) {
    m->items.push_back(std::move(item));
    return TRUE;
  }
  Menu* owner = m;
  size_t index = m->items.size();
  if (position != static_cast<UINT>(-1) && !Locate(menu, position, flags, &owner, &index)) {
    if (!(flags & MF_BYPOSITION)) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
    index = m->items.size();  // a position beyond the end appends
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  return TRUE;
}

BOOL Modify(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, std::u16string text) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
  Item item;
  if (!MakeItem(flags, idOrSub, std::move(text), &item)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  owner->items[index] = std::move(item);
  return TRUE;
}

BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t index;
  if (!Locate(menu, position, flags, &owner, &index)) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
  HMENU sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (destroy && sub) DestroyTree(sub);
  return TRUE;
}

// Changes state bits of an item; answers the previous state bits, or -1.
LONG ChangeState(HMENU menu, UINT item, UINT flags, UINT clear, UINT set) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t index;
  if (!Locate(menu, item, flags, &owner, &index)) return -1;
  Item& it = owner->items[index];
  LONG previous = static_cast<LONG>(it.flags & kStateBits);
  it.flags = (it.flags & ~clear) | set;
  return previous;
}

}  // namespace

namespace zelora::win::user {

void SetMenuChooser(MenuChooser chooser) { gChooser.store(chooser); }
void SetMenuBarListener(MenuBarListener listener) { gBarListener.store(listener); }

bool MenuItems(HMENU menu, std::vector<MenuItemView>* items) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m) return false;
  items->clear();
  for (auto& it : m->items) items->push_back(MenuItemView{it.id, it.flags, it.text, it.sub});
  return true;
}

}  // namespace zelora::win::user

HMENU CreateMenu() { return Make(/*popup=*/false); }
HMENU CreatePopupMenu() { return Make(/*popup=*/true); }

BOOL DestroyMenu(HMENU menu) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (!FindMenuItem(menu)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  DestroyTree(menu);
  for (auto it = t.bars.begin(); it != t.bars.end();) {
    if (it->second == menu) it = t.bars.erase(it);
    else ++it;
  }
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  return FindMenuItem(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuItemAt(menu, 0, flags, id, text && !(flags & (MF_BITMAP | MF_OWNERDRAW)) ? AnsiToWide(text) : u"",
                          /*append=*/true);
}
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  return InsertMenuItemAt(menu, 0, flags, id, text && !(flags & (MF_BITMAP | MF_OWNERDRAW)) ? text : u"",
                          /*append=*/true);
}
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return InsertMenuItemAt(menu, position, flags, id, text ? AnsiToWide(text) : u"", /*append=*/false);
}
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  return InsertMenuItemAt(menu, position, flags, id, text ? text : u"", /*append=*/false);
}
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
  return Modify(menu, position, flags, id, text ? AnsiToWide(text) : u"");
}
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  return Modify(menu, position, flags, id, text ? text : u"");
}
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, /*destroy=*/false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, /*destroy=*/true); }

int GetMenuItemCount(HMENU menu) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m) return SetLastError(ERROR_INVALID_MENU_HANDLE), -1;
  return static_cast<int>(m->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(position)];
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

namespace {
bool ItemText(HMENU menu, UINT item, UINT flags, std::u16string* text) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t index;
  if (!Locate(menu, item, flags, &owner, &index)) return false;
  *text = owner->items[index].text;
  return true;
}
}  // namespace

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  std::u16string text;
  if (!ItemText(menu, item, flags, &text)) return 0;
  std::string a = WideToAnsi(text);
  if (!buffer || size <= 0) return static_cast<int>(a.size());
  return CopyOut(text, buffer, size);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags) {
  std::u16string text;
  if (!ItemText(menu, item, flags, &text)) return 0;
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  return CopyOut(text, buffer, size);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t index;
  if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
  const Item& it = owner->items[index];
  UINT state = it.flags;
  if (it.sub) {
    Menu* sub = FindMenuItem(it.sub);
    state = (state & 0xFF) | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  LONG previous = ChangeState(menu, item, check, MF_CHECKED, check & MF_CHECKED);
  return previous < 0 ? static_cast<DWORD>(-1) : static_cast<DWORD>(previous & MF_CHECKED);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  LONG previous = ChangeState(menu, item, enable, MF_GRAYED | MF_DISABLED, enable & (MF_GRAYED | MF_DISABLED));
  return previous < 0 ? -1 : static_cast<BOOL>(previous & (MF_GRAYED | MF_DISABLED));
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* owner;
  size_t a, b, c;
  if (!Locate(menu, first, flags, &owner, &a)) return FALSE;
  Menu* other;
  if (!Locate(menu, last, flags, &other, &b) || other != owner || !Locate(menu, check, flags, &other, &c) ||
      other != owner)
    return FALSE;
  if (a > b) std::swap(a, b);
  for (size_t i = a; i <= b; ++i) {
    Item& it = owner->items[i];
    if (it.sub || (it.flags & MF_SEPARATOR)) continue;
    it.flags &= ~MF_CHECKED;
    if (i == c) it.flags |= MF_CHECKED | MFT_RADIOCHECK;
  }
  return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  size_t index = m->items.size();
  if (item != static_cast<UINT>(-1)) {
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (byPosition ? i == item : (!m->items[i].sub && m->items[i].id == item)) index = i;
    }
    if (index == m->items.size()) return SetLastError(ERROR_MENU_ITEM_NOT_FOUND), FALSE;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    m->items[i].flags &= ~MF_DEFAULT;
    if (i == index) m->items[i].flags |= MF_DEFAULT;
  }
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Menu* m = FindMenuItem(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!(it.flags & MF_DEFAULT)) continue;
    if ((it.flags & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return static_cast<UINT>(-1);
    return byPosition ? static_cast<UINT>(i) : it.id;
  }
  return static_cast<UINT>(-1);
}

HMENU GetMenu(HWND hwnd) {
  auto& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  auto it = t.bars.find(HandleValue(hwnd));
  return it == t.bars.end() ? nullptr : it->second;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  {
    auto& t = Table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    if (menu && !FindMenuItem(menu)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
    if (menu) t.bars[HandleValue(hwnd)] = menu;
    else t.bars.erase(HandleValue(hwnd));
  }
  return DrawMenuBar(hwnd);
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!FindLocalWindow(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  if (auto listener = gBarListener.load()) listener(hwnd);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu)) return SetLastError(ERROR_INVALID_MENU_HANDLE), FALSE;
  if (!IsWindow(owner)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), FALSE;
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) {
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(0, FALSE));
  }
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, owner, OBJID_CLIENT, CHILDID_SELF);
  MenuChooser chooser = gChooser.load();
  UINT chosen = chooser ? chooser(menu, flags, x, y, owner) : 0;
  if (chosen) {
    UINT state = GetMenuState(menu, chosen, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) chosen = 0;  // not a live item
    else if (notify) SendMessageW(owner, WM_MENUSELECT, MAKELONG(chosen, state & 0xFFFF), reinterpret_cast<LPARAM>(menu));
  }
  NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, owner, OBJID_CLIENT, CHILDID_SELF);
  if (notify) {
    SendMessageW(owner, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && notify) PostMessageW(owner, WM_COMMAND, chosen, 0);
  return TRUE;
}
