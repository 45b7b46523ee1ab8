// The screen side of the window layer: client areas and coordinates, painting requests, system metrics,
// colours and parameters, device capabilities, message boxes and the warning beep.
//
// - A window's client area is its rectangle less insets that the class library sets for it (a frame's menu
//   bar, a control's border); without insets it is the whole window. GetClientRect answers the client size at
//   the origin, WM_SIZE carries the client size. A child's rectangle is kept in its parent's client
//   coordinates, a top-level window's in screen coordinates; ClientToScreen, ScreenToClient and
//   MapWindowPoints walk the parents with that rule. GetWindowRect and GetWindowInfo answer screen
//   coordinates, for the windows of other processes too (each window's screen and client rectangles are
//   published in the station as it moves), and WindowFromPoint searches every visible window of the station
//   from the top of the z-order down to the deepest child.
// - The cursor position is the station's (SetCursorPos moves it; nothing else does, as there is no pointer).
//   The mouse capture belongs to a thread: SetCapture and ReleaseCapture send the old capture window
//   WM_CAPTURECHANGED and raise EVENT_SYSTEM_CAPTURESTART and EVENT_SYSTEM_CAPTUREEND.
// - The layer has no pixels: InvalidateRect records the window's update rectangle and hands the request to
//   the paint provider that the class library installs (its widgets paint); UpdateWindow paints what is
//   pending at once (through the provider, or by sending WM_PAINT when none is installed), and ValidateRect
//   forgets it. LockWindowUpdate holds one window's drawing (one per process).
// - Metrics, colours, parameters, device capabilities and message boxes are answered by a display provider
//   that the class library installs from Qt. Without one the answers are fixed: a 1024 x 768 screen with the
//   whole screen as work area, 96 dots per inch, a 9-point sans-serif icon-title font, black text on white,
//   and MessageBox writes its caption and text to standard error and answers its default button.
// - The warning beep (SPI_GETBEEP / SPI_SETBEEP) is a setting of the process.
#pragma once

#include <string_view>

#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

ZELORA_DECLARE_HANDLE(HDC);
ZELORA_DECLARE_HANDLE(HFONT);

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;
typedef LOGFONTA LOGFONT;

#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// GetSystemMetrics.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62

// GetSysColor.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

// SystemParametersInfo.
#define SPI_GETBEEP 0x0001
#define SPI_SETBEEP 0x0002
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETWORKAREA 0x0030
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// GetDeviceCaps.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// MessageBox.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define WMSZ_LEFT 1
#define WMSZ_RIGHT 2
#define WMSZ_TOP 3
#define WMSZ_BOTTOM 6

namespace zelora::win::user {

// What the class library answers for the screen. Any member may be null: the layer's fixed value is used.
struct DisplayProvider {
  int (*systemMetric)(int index, bool* known) = nullptr;
  COLORREF (*sysColor)(int index, bool* known) = nullptr;
  bool (*iconTitleFont)(LOGFONTW* font) = nullptr;
  bool (*workArea)(RECT* area) = nullptr;
  int (*deviceCaps)(HDC dc, int index, bool* known) = nullptr;
  // Shows a message box and answers the button chosen (IDOK ...).
  int (*messageBox)(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) = nullptr;
  void (*beep)(UINT type) = nullptr;
};
// Installs the provider (null: the fixed answers again). The provider must outlive its installation.
void SetDisplayProvider(const DisplayProvider* provider);

// How the class library's widgets take painting requests.
struct PaintProvider {
  void (*invalidate)(HWND hwnd, const RECT* rect, bool erase) = nullptr;  // rect null: the whole client area
  void (*update)(HWND hwnd) = nullptr;                                     // paint what is pending now
  void (*lock)(HWND hwnd, bool locked) = nullptr;                          // LockWindowUpdate on and off
};
void SetPaintProvider(const PaintProvider* provider);

// Sets the insets of a window's client area inside its rectangle (left, top, right, bottom widths).
bool SetClientInsets(HWND hwnd, const RECT& insets);
// The insets of a window (all zero when none were set).
RECT ClientInsets(HWND hwnd);
// A window's rectangle as it is kept: in its parent's client coordinates for a child (the class library
// places its widgets with it), in screen coordinates for a top-level window.
bool WindowRectInParent(HWND hwnd, RECT* rect);

// The desktop's window manager maximised (SW_MAXIMIZE), minimised (SW_MINIMIZE) or restored (SW_RESTORE) a
// top-level window of this process, giving it rect (screen coordinates; null: the rectangle ShowWindow would
// give): the window takes the state as ShowWindow gives it (WS_MAXIMIZE, WS_MINIMIZE; restored, neither) and
// hears WM_SIZE with it; nothing is asked of the window manager in turn. false for a child or unknown window.
bool SetWindowStateFromDesktop(HWND hwnd, int command, const RECT* rect);

// The default button of a message box type (IDOK, IDYES ...).
int DefaultMessageBoxButton(UINT type);

}  // namespace zelora::win::user

typedef struct tagWINDOWINFO {
  DWORD cbSize;
  RECT rcWindow;
  RECT rcClient;
  DWORD dwStyle;
  DWORD dwExStyle;
  DWORD dwWindowStatus;
  UINT cxWindowBorders;
  UINT cyWindowBorders;
  ATOM atomWindowType;
  WORD wCreatorVersion;
} WINDOWINFO, *PWINDOWINFO, *LPWINDOWINFO;
#define WS_ACTIVECAPTION 0x0001

BOOL GetWindowInfo(HWND hwnd, PWINDOWINFO info);
HWND WindowFromPoint(POINT point);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL LockWindowUpdate(HWND hwnd);

int GetSystemMetrics(int index);
DWORD GetSysColor(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT winIni);
BOOL SystemParametersInfoW(UINT action, UINT param, PVOID data, UINT winIni);
inline BOOL SystemParametersInfo(UINT action, UINT param, PVOID data, UINT winIni) {
  return SystemParametersInfoA(action, param, data, winIni);
}
int GetDeviceCaps(HDC dc, int index);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
inline int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return MessageBoxW(owner, text, caption, type);
}
BOOL MessageBeep(UINT type);

ZELORA_API_END
