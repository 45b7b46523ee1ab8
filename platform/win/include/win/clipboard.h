// The clipboard of the station (text formats).
//
// The clipboard is one per station, shared by all its processes: its contents live in a file of the volatile
// folder, replaced whole on each change under the station's user lock. CF_TEXT and CF_UNICODETEXT are kept;
// each is synthesised from the other when only one was set (CF_TEXT in the reading process's code page).
// Only one thread of the station has it open at a time; an opener that died no longer holds it.
// This layer itself never touches the desktop's own clipboard (X11, Wayland): it tells a listener of the
// process the text the process set (SetClipboardTextListener), and the class library, in a process with a
// real display, carries it to the desktop and brings the desktop's text back (mfc/App.h).
#pragma once

#include <string>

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

namespace zelora::win::user {
// Told, after a CloseClipboard of this process, the text the closing thread set while it had the clipboard
// open (the last text set; nothing when it only emptied it). Called on the closing thread, outside the
// station's lock. Null removes it.
using ClipboardTextListener = void (*)(const std::u16string& text);
void SetClipboardTextListener(ClipboardTextListener listener);
}  // namespace zelora::win::user

ZELORA_API_END
