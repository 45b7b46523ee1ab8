// The notification-area icon: Shell_NotifyIcon's records over Qt's system tray icon.
//
// - A record is a window and an id with a callback message, an icon (copied: the caller may destroy its own)
//   and a tip of at most 127 characters (a longer tip is cut). A double click on the icon posts the callback
//   message to the window with wParam the id and lParam WM_LBUTTONDBLCLK; a request for its context menu
//   posts WM_RBUTTONUP.
// - Where there is no tray (the offscreen platform, a desktop without one) the record is kept all the same and
//   its window remains reachable by its title; FireTrayEvent plays the user's part.
#pragma once

#include "mfc/Wnd.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

typedef struct _NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
} NOTIFYICONDATAA, *PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;

// Adds, changes or deletes a record; FALSE for a record that does not exist (modify, delete), one that does
// (add), a window that is none, or a size that is not the record's.
BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
inline BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAA data) { return Shell_NotifyIconA(message, data); }

namespace zelora::mfc {
// The record of a window and id as last set; false when there is none.
bool GetTrayRecord(HWND hwnd, UINT id, NOTIFYICONDATAA* record);
// Whether the record shows in a real tray.
bool TrayIconShown(HWND hwnd, UINT id);
// Acts as the user on the icon: `mouseMessage` is WM_LBUTTONDBLCLK or WM_RBUTTONUP. False without a record.
bool FireTrayEvent(HWND hwnd, UINT id, UINT mouseMessage);
}  // namespace zelora::mfc

ZELORA_API_END
