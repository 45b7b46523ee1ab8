// Active Accessibility: IAccessible objects for the layer's windows, objects from windows, points and events,
// children, role and state texts.
//
// Where Linux differs, this layer decides:
// - Every window of the layer has a default window object (ROLE_SYSTEM_WINDOW) whose children are, in this
//   order, the system menu, title bar, menu bar, client, vertical and horizontal scroll bars and size grip
//   (parts the window lacks are there but invisible), and a default client object (ROLE_SYSTEM_CLIENT,
//   ROLE_SYSTEM_DIALOG for the dialog class "#32770") whose children are the window objects of its child
//   windows in z-order, top first. A window may answer WM_GETOBJECT with LresultFromObject instead; where a
//   toolkit widget stands behind a window (msaaqt/widget.h), the client object comes from the widget.
// - An LresultFromObject answer is a ticket held in this process: it serves one ObjectFromLresult, within
//   10 seconds, and is never valid in another process.
// - Objects of another process's windows are proxies that call the owner over the station's socket (same
//   user only), on the owner's window thread; each call fails after 2 seconds, and at once when the owner has
//   died. One proxy stands for one object of one process, so QueryInterface for IUnknown gives one identity.
//   The children that AccessibleChildren returns come with their name, role, state, value, location and
//   child count; a proxy answers those from what it holds while no WinEvent has been raised in the station
//   since (win/remote.h's event generation).
// - Password fields (STATE_SYSTEM_PROTECTED) give no value; their name and length are all that leave them.
// - Role and state texts are this layer's fixed English table, whatever the user's language.
// - IDispatch::Invoke of an accessible object answers DISP_E_MEMBERNOTFOUND: callers use the vtable.
#pragma once

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/variant.h"
#include "win/hooks.h"
#include "win/types.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

DEFINE_GUID(IID_IAccessible, 0x618736e0, 0x3c3d, 0x11cf, 0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71);

struct IAccessible : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) = 0;
  virtual HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                                VARIANT varChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) = 0;
  virtual HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) = 0;
};
ZELORA_INTERFACE_ID(IAccessible, IDispatch, IID_IAccessible);
typedef IAccessible* LPACCESSIBLE;

// Roles.
#define ROLE_SYSTEM_TITLEBAR 0x1
#define ROLE_SYSTEM_MENUBAR 0x2
#define ROLE_SYSTEM_SCROLLBAR 0x3
#define ROLE_SYSTEM_GRIP 0x4
#define ROLE_SYSTEM_SOUND 0x5
#define ROLE_SYSTEM_CURSOR 0x6
#define ROLE_SYSTEM_CARET 0x7
#define ROLE_SYSTEM_ALERT 0x8
#define ROLE_SYSTEM_WINDOW 0x9
#define ROLE_SYSTEM_CLIENT 0xa
#define ROLE_SYSTEM_MENUPOPUP 0xb
#define ROLE_SYSTEM_MENUITEM 0xc
#define ROLE_SYSTEM_TOOLTIP 0xd
#define ROLE_SYSTEM_APPLICATION 0xe
#define ROLE_SYSTEM_DOCUMENT 0xf
#define ROLE_SYSTEM_PANE 0x10
#define ROLE_SYSTEM_CHART 0x11
#define ROLE_SYSTEM_DIALOG 0x12
#define ROLE_SYSTEM_BORDER 0x13
#define ROLE_SYSTEM_GROUPING 0x14
#define ROLE_SYSTEM_SEPARATOR 0x15
#define ROLE_SYSTEM_TOOLBAR 0x16
#define ROLE_SYSTEM_STATUSBAR 0x17
#define ROLE_SYSTEM_TABLE 0x18
#define ROLE_SYSTEM_COLUMNHEADER 0x19
#define ROLE_SYSTEM_ROWHEADER 0x1a
#define ROLE_SYSTEM_COLUMN 0x1b
#define ROLE_SYSTEM_ROW 0x1c
#define ROLE_SYSTEM_CELL 0x1d
#define ROLE_SYSTEM_LINK 0x1e
#define ROLE_SYSTEM_HELPBALLOON 0x1f
#define ROLE_SYSTEM_CHARACTER 0x20
#define ROLE_SYSTEM_LIST 0x21
#define ROLE_SYSTEM_LISTITEM 0x22
#define ROLE_SYSTEM_OUTLINE 0x23
#define ROLE_SYSTEM_OUTLINEITEM 0x24
#define ROLE_SYSTEM_PAGETAB 0x25
#define ROLE_SYSTEM_PROPERTYPAGE 0x26
#define ROLE_SYSTEM_INDICATOR 0x27
#define ROLE_SYSTEM_GRAPHIC 0x28
#define ROLE_SYSTEM_STATICTEXT 0x29
#define ROLE_SYSTEM_TEXT 0x2a
#define ROLE_SYSTEM_PUSHBUTTON 0x2b
#define ROLE_SYSTEM_CHECKBUTTON 0x2c
#define ROLE_SYSTEM_RADIOBUTTON 0x2d
#define ROLE_SYSTEM_COMBOBOX 0x2e
#define ROLE_SYSTEM_DROPLIST 0x2f
#define ROLE_SYSTEM_PROGRESSBAR 0x30
#define ROLE_SYSTEM_DIAL 0x31
#define ROLE_SYSTEM_HOTKEYFIELD 0x32
#define ROLE_SYSTEM_SLIDER 0x33
#define ROLE_SYSTEM_SPINBUTTON 0x34
#define ROLE_SYSTEM_DIAGRAM 0x35
#define ROLE_SYSTEM_ANIMATION 0x36
#define ROLE_SYSTEM_EQUATION 0x37
#define ROLE_SYSTEM_BUTTONDROPDOWN 0x38
#define ROLE_SYSTEM_BUTTONMENU 0x39
#define ROLE_SYSTEM_BUTTONDROPDOWNGRID 0x3a
#define ROLE_SYSTEM_WHITESPACE 0x3b
#define ROLE_SYSTEM_PAGETABLIST 0x3c
#define ROLE_SYSTEM_CLOCK 0x3d
#define ROLE_SYSTEM_SPLITBUTTON 0x3e
#define ROLE_SYSTEM_IPADDRESS 0x3f
#define ROLE_SYSTEM_OUTLINEBUTTON 0x40

// States.
#define STATE_SYSTEM_NORMAL 0x00000000
#define STATE_SYSTEM_UNAVAILABLE 0x00000001
#define STATE_SYSTEM_SELECTED 0x00000002
#define STATE_SYSTEM_FOCUSED 0x00000004
#define STATE_SYSTEM_PRESSED 0x00000008
#define STATE_SYSTEM_CHECKED 0x00000010
#define STATE_SYSTEM_MIXED 0x00000020
#define STATE_SYSTEM_INDETERMINATE STATE_SYSTEM_MIXED
#define STATE_SYSTEM_READONLY 0x00000040
#define STATE_SYSTEM_HOTTRACKED 0x00000080
#define STATE_SYSTEM_DEFAULT 0x00000100
#define STATE_SYSTEM_EXPANDED 0x00000200
#define STATE_SYSTEM_COLLAPSED 0x00000400
#define STATE_SYSTEM_BUSY 0x00000800
#define STATE_SYSTEM_FLOATING 0x00001000
#define STATE_SYSTEM_MARQUEED 0x00002000
#define STATE_SYSTEM_ANIMATED 0x00004000
#define STATE_SYSTEM_INVISIBLE 0x00008000
#define STATE_SYSTEM_OFFSCREEN 0x00010000
#define STATE_SYSTEM_SIZEABLE 0x00020000
#define STATE_SYSTEM_MOVEABLE 0x00040000
#define STATE_SYSTEM_SELFVOICING 0x00080000
#define STATE_SYSTEM_FOCUSABLE 0x00100000
#define STATE_SYSTEM_SELECTABLE 0x00200000
#define STATE_SYSTEM_LINKED 0x00400000
#define STATE_SYSTEM_TRAVERSED 0x00800000
#define STATE_SYSTEM_MULTISELECTABLE 0x01000000
#define STATE_SYSTEM_EXTSELECTABLE 0x02000000
#define STATE_SYSTEM_ALERT_LOW 0x04000000
#define STATE_SYSTEM_ALERT_MEDIUM 0x08000000
#define STATE_SYSTEM_ALERT_HIGH 0x10000000
#define STATE_SYSTEM_PROTECTED 0x20000000
#define STATE_SYSTEM_HASPOPUP 0x40000000
#define STATE_SYSTEM_VALID 0x7fffffff

// Navigation.
#define NAVDIR_MIN 0
#define NAVDIR_UP 1
#define NAVDIR_DOWN 2
#define NAVDIR_LEFT 3
#define NAVDIR_RIGHT 4
#define NAVDIR_NEXT 5
#define NAVDIR_PREVIOUS 6
#define NAVDIR_FIRSTCHILD 7
#define NAVDIR_LASTCHILD 8
#define NAVDIR_MAX 9

// Selection.
#define SELFLAG_NONE 0
#define SELFLAG_TAKEFOCUS 1
#define SELFLAG_TAKESELECTION 2
#define SELFLAG_EXTENDSELECTION 4
#define SELFLAG_ADDSELECTION 8
#define SELFLAG_REMOVESELECTION 16
#define SELFLAG_VALID 31

HRESULT AccessibleObjectFromWindow(HWND hwnd, DWORD dwObjectID, REFIID riid, void** ppvObject);
HRESULT AccessibleObjectFromPoint(POINT ptScreen, IAccessible** ppacc, VARIANT* pvarChild);
HRESULT AccessibleObjectFromEvent(HWND hwnd, DWORD dwObjectID, DWORD dwChildID, IAccessible** ppacc,
                                  VARIANT* pvarChild);
HRESULT AccessibleChildren(IAccessible* paccContainer, LONG iChildStart, LONG cChildren, VARIANT* rgvarChildren,
                           LONG* pcObtained);
HRESULT WindowFromAccessibleObject(IAccessible* pacc, HWND* phwnd);
HRESULT CreateStdAccessibleObject(HWND hwnd, LONG idObject, REFIID riid, void** ppvObject);
LRESULT LresultFromObject(REFIID riid, WPARAM wParam, IUnknown* punk);
HRESULT ObjectFromLresult(LRESULT lResult, REFIID riid, WPARAM wParam, void** ppvObject);
UINT GetRoleTextA(DWORD lRole, LPSTR lpszRole, UINT cchRoleMax);
UINT GetRoleTextW(DWORD lRole, LPWSTR lpszRole, UINT cchRoleMax);
UINT GetStateTextA(DWORD lStateBit, LPSTR lpszState, UINT cchState);
UINT GetStateTextW(DWORD lStateBit, LPWSTR lpszState, UINT cchState);
inline UINT GetRoleText(DWORD role, LPSTR text, UINT size) { return GetRoleTextA(role, text, size); }
inline UINT GetRoleText(DWORD role, LPWSTR text, UINT size) { return GetRoleTextW(role, text, size); }
inline UINT GetStateText(DWORD bit, LPSTR text, UINT size) { return GetStateTextA(bit, text, size); }
inline UINT GetStateText(DWORD bit, LPWSTR text, UINT size) { return GetStateTextW(bit, text, size); }

namespace zelora::msaa {

// A source of client objects for windows that have a better one than the plain window (a toolkit widget):
// answers S_OK with an object for `hwnd`, or anything else to let the default client object stand.
using ClientSource = HRESULT (*)(HWND hwnd, IAccessible** out);
// Installs the process's client source (one; null removes it).
void SetClientSource(ClientSource source);
// Forgets the client object made for `hwnd`, so that the next one comes from the source again (a widget was
// attached or detached).
void ClientSourceChanged(HWND hwnd);

// The time-out of a call to another process's object.
constexpr DWORD kRemoteCallLimitMs = 2000;

}  // namespace zelora::msaa

ZELORA_API_END
