// MCI: the command-string interface and the MCI window class, over the sequencer (media/Sequencer.h).
//
// Decisions where Linux differs:
// - The only device type is the sequencer ("sequencer", the MCI window's "Sequencer"). Nothing is written and
//   no program is started.
// - Command strings (mciSendString): "open <file> type sequencer alias <name> [wait]", "play <name>
//   [from 0] [wait]", "stop <name>", "status <name> mode" (the mode as text in the return buffer) and "close
//   <name>"; keywords and aliases are matched without regard to case. A file name may hold blanks: it runs to
//   the keywords that end the command (" type ...", " alias ..."), or it is double-quoted. The file is read
//   through the layer's file functions (files.h), so '\', ".." and the data folder apply. "wait" on play
//   waits until the piece has been heard, at most its length plus one second. The callback window is
//   ignored ("notify" is not supported). Results: 0 or an MCIERR_ code.
// - Modes: "not ready" while no file is open, "stopped", and "playing" from play until the last note has
//   been heard.
// - The window class "MCIWndClass" is registered by MCIWndRegisterClass (and by MCIWndCreate) in the window
//   layer of the calling process. The window never shows anything: it holds one sequencer device and answers
//   the messages below, on the thread that created it. Its file argument may be the device name "Sequencer"
//   (open the device without a file) or a file to open.
#pragma once

#include "win/types.h"
#include "win/user.h"

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_NO_CLOSING_QUOTE (MCIERR_BASE + 38)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_FILENAME_REQUIRED (MCIERR_BASE + 48)
#define MCIERR_EXTRA_CHARACTERS (MCIERR_BASE + 49)

// Command messages (also sent to the MCI window).
#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_SEEK 0x0807
#define MCI_STOP 0x0808

// Modes, as the MCI window's MCIWNDM_GETMODE answers them.
#define MCI_STRING_OFFSET 512
#define MCI_MODE_NOT_READY (MCI_STRING_OFFSET + 12)
#define MCI_MODE_STOP (MCI_STRING_OFFSET + 13)
#define MCI_MODE_PLAY (MCI_STRING_OFFSET + 14)
#define MCI_MODE_RECORD (MCI_STRING_OFFSET + 15)
#define MCI_MODE_SEEK (MCI_STRING_OFFSET + 16)
#define MCI_MODE_PAUSE (MCI_STRING_OFFSET + 17)
#define MCI_MODE_OPEN (MCI_STRING_OFFSET + 18)

MCIERROR mciSendStringA(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);
MCIERROR mciSendStringW(LPCWSTR command, LPWSTR returnString, UINT returnLength, HWND callback);
inline MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback) {
  return mciSendStringA(command, returnString, returnLength, callback);
}
inline MCIERROR mciSendString(LPCWSTR command, LPWSTR returnString, UINT returnLength, HWND callback) {
  return mciSendStringW(command, returnString, returnLength, callback);
}

// ---- The MCI window ----

#define MCIWND_WINDOW_CLASSA "MCIWndClass"
#define MCIWND_WINDOW_CLASSW u"MCIWndClass"

// Styles. The window never shows a play bar, menu or error dialog, so these are accepted and change nothing.
#define MCIWNDF_NOAUTOSIZEWINDOW 0x0001
#define MCIWNDF_NOPLAYBAR 0x0002
#define MCIWNDF_NOAUTOSIZEMOVIE 0x0004
#define MCIWNDF_NOMENU 0x0008
#define MCIWNDF_NOERRORDLG 0x4000
#define MCIWNDF_NOOPEN 0x8000

#define MCIWND_START -1
#define MCIWND_END -2

// Window messages. MCIWNDM_OPEN: lParam the file, answers the MCI result. MCIWNDM_GETMODE: wParam the
// buffer's length in characters, lParam the buffer for the mode text; answers the mode (MCI_MODE_). MCI_SEEK
// with lParam MCIWND_START goes back to the start; MCI_PLAY, MCI_STOP and MCI_CLOSE act on the open file and
// answer the MCI result. WM_CLOSE destroys the window (closing its device).
#define MCIWNDM_GETMODEA (WM_USER + 106)
#define MCIWNDM_GETMODEW (WM_USER + 206)
#define MCIWNDM_OPENA (WM_USER + 153)
#define MCIWNDM_OPENW (WM_USER + 252)
#define MCIWNDM_GETMODE MCIWNDM_GETMODEA
#define MCIWNDM_OPEN MCIWNDM_OPENA

BOOL MCIWndRegisterClass();
HWND MCIWndCreateA(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file);
HWND MCIWndCreateW(HWND parent, HINSTANCE instance, DWORD style, LPCWSTR file);
inline HWND MCIWndCreate(HWND parent, HINSTANCE instance, DWORD style, LPCSTR file) {
  return MCIWndCreateA(parent, instance, style, file);
}
inline HWND MCIWndCreate(HWND parent, HINSTANCE instance, DWORD style, LPCWSTR file) {
  return MCIWndCreateW(parent, instance, style, file);
}

inline LONG MCIWndOpen(HWND hwnd, LPCSTR file, UINT flags) {
  return static_cast<LONG>(SendMessageA(hwnd, MCIWNDM_OPENA, flags, reinterpret_cast<LPARAM>(file)));
}
inline LONG MCIWndOpen(HWND hwnd, LPCWSTR file, UINT flags) {
  return static_cast<LONG>(SendMessageW(hwnd, MCIWNDM_OPENW, flags, reinterpret_cast<LPARAM>(file)));
}
inline LONG MCIWndSeek(HWND hwnd, LONG position) {
  return static_cast<LONG>(SendMessageA(hwnd, MCI_SEEK, 0, position));
}
inline LONG MCIWndHome(HWND hwnd) { return MCIWndSeek(hwnd, MCIWND_START); }
inline LONG MCIWndPlay(HWND hwnd) { return static_cast<LONG>(SendMessageA(hwnd, MCI_PLAY, 0, 0)); }
inline LONG MCIWndStop(HWND hwnd) { return static_cast<LONG>(SendMessageA(hwnd, MCI_STOP, 0, 0)); }
inline LONG MCIWndClose(HWND hwnd) { return static_cast<LONG>(SendMessageA(hwnd, MCI_CLOSE, 0, 0)); }
inline void MCIWndDestroy(HWND hwnd) { SendMessageA(hwnd, WM_CLOSE, 0, 0); }
inline LONG MCIWndGetMode(HWND hwnd, LPSTR text, UINT length) {
  return static_cast<LONG>(SendMessageA(hwnd, MCIWNDM_GETMODEA, length, reinterpret_cast<LPARAM>(text)));
}
inline LONG MCIWndGetMode(HWND hwnd, LPWSTR text, UINT length) {
  return static_cast<LONG>(SendMessageW(hwnd, MCIWNDM_GETMODEW, length, reinterpret_cast<LPARAM>(text)));
}
