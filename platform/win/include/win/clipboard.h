// The clipboard of the station (text formats).
//
// The clipboard is one per station, shared by all its processes: its contents live in a file of the volatile
// folder, replaced whole on each change under the station's user lock. CF_TEXT and CF_UNICODETEXT are kept;
// each is synthesised from the other when only one was set (CF_TEXT in the reading process's code page).
// Only one thread of the station has it open at a time; an opener that died no longer holds it.
// The desktop's own clipboard (X11, Wayland) is not touched.
#pragma once

#include "win/types.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define CF_TEXT 1
#define CF_OEMTEXT 7
#define CF_UNICODETEXT 13
#define CF_LOCALE 16

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of `data` (a GlobalAlloc block holding NUL-terminated text) on success.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's own block, valid until the clipboard is closed; the caller must not free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
DWORD GetClipboardSequenceNumber();

ZELORA_API_END
