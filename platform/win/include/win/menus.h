// Menus and accelerator tables.
//
// - Menus are objects of the process (HMENU is a handle of this process's menu table): items with a command
//   id or a sub-menu, text, and the states checked, greyed, radio and default. Removing an item by command
//   searches the sub-menus too, depth first, as the platform does. A window's menu bar is the menu given to
//   SetMenu; DrawMenuBar tells the class library to show it anew.
// - TrackPopupMenu runs the menu loop around a choice that the class library's menu provider makes (a Qt
//   pop-up, or a scripted answer in tests): WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP and
//   EVENT_SYSTEM_MENUPOPUPSTART before, WM_MENUSELECT of the chosen item, EVENT_SYSTEM_MENUPOPUPEND and
//   WM_EXITMENULOOP after; the chosen command is returned (TPM_RETURNCMD) or sent as WM_COMMAND. Without a
//   provider nothing is chosen.
// - Accelerator tables are objects of the process too. TranslateAccelerator matches WM_KEYDOWN and
//   WM_SYSKEYDOWN against the table with the thread's Shift, Ctrl and Alt state and sends WM_COMMAND with
//   the command id and 1 in the high word.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_DECLARE_HANDLE(HACCEL);

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MFT_RADIOCHECK 0x00000200L
#define MFS_DEFAULT MF_DEFAULT
#define MFS_CHECKED MF_CHECKED
#define MFS_GRAYED 0x00000003L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

#define GMDI_USEDISABLED 0x0001L

#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// The menu shown by a pop-up menu window (class "#32768", made with the menu as its creation parameter).
#define MN_GETHMENU 0x01E1

// WM_MENUSELECT flags beyond the item flags.
#define MF_SYSMENU 0x00002000L
#define MF_MOUSESELECT 0x00008000L

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;

#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_INVALID_ACCEL_HANDLE 1403L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L

namespace zelora::win::user {

// Chooses an item of a pop-up menu for TrackPopupMenu: answers the command id, or 0 for none.
using MenuChooser = UINT (*)(HMENU menu, UINT flags, int x, int y, HWND owner);
void SetMenuChooser(MenuChooser chooser);
// Called by DrawMenuBar (the class library shows the window's menu bar anew).
using MenuBarListener = void (*)(HWND hwnd);
void SetMenuBarListener(MenuBarListener listener);

// One item as the class library shows it.
struct MenuItemView {
  UINT id = 0;  // command id (0 for separators and sub-menus)
  UINT state = 0;  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_DEFAULT, MFT_RADIOCHECK, MF_SEPARATOR, MF_POPUP
  std::u16string text;
  HMENU submenu = nullptr;
};
// The items of a menu; false for an invalid handle.
bool MenuItems(HMENU menu, std::vector<MenuItemView>* items);

}  // namespace zelora::win::user

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCSTR t) { return AppendMenuA(m, f, id, t); }
inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t) { return AppendMenuW(m, f, id, t); }
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR t) { return InsertMenuA(m, p, f, id, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return InsertMenuW(m, p, f, id, t); }
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCSTR t) { return ModifyMenuA(m, p, f, id, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return ModifyMenuW(m, p, f, id, t); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
inline int GetMenuString(HMENU m, UINT i, LPSTR b, int n, UINT f) { return GetMenuStringA(m, i, b, n, f); }
inline int GetMenuString(HMENU m, UINT i, LPWSTR b, int n, UINT f) { return GetMenuStringW(m, i, b, n, f); }
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT flags);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count);
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count);
inline HACCEL CreateAcceleratorTable(LPACCEL entries, int count) { return CreateAcceleratorTableA(entries, count); }
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count);
int CopyAcceleratorTableW(HACCEL table, LPACCEL out, int count);
inline int CopyAcceleratorTable(HACCEL t, LPACCEL o, int n) { return CopyAcceleratorTableA(t, o, n); }
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
inline int TranslateAccelerator(HWND h, HACCEL t, LPMSG m) { return TranslateAcceleratorA(h, t, m); }

ZELORA_API_END
