// Windows of the class library: points and rectangles, CWnd over the window layer with its Qt widget,
// device contexts over QPainter, and menus.
//
// - Every CWnd is a layer window (identity, text, styles, parent and owner, z-order, focus, timers and every
//   message go through the layer). A window that is not message-only also has a Qt widget, made with it,
//   shown and hidden with it, placed where the layer's rectangle says. The library never reorders children.
// - Qt events become the layer's messages, sent to the window (so WH_CALLWNDPROC hooks see them), through
//   WindowProc and the message map. Keys go through the layer's input queue (keyboard hooks, key state) and
//   come back as WM_KEYDOWN ...; a key nobody handles goes back to its widget (Default).
// - Painting: WM_PAINT is sent from the widget's paint event; CPaintDC paints with that event's QPainter.
// - A top-level window the window manager maximises, minimises or restores takes that state in the layer as
//   ShowWindow gives it (WS_MAXIMIZE or WS_MINIMIZE, IsZoomed, IsIconic) and hears WM_SIZE with it (2, 1, 0)
//   and its new client size; the layer's own ShowWindow places the widget but asks no state of Qt.
#pragma once

#include <memory>

#include "mfc/CmdTarget.h"
#include "mfc/String.h"
#include "win/controls.h"
#include "win/display.h"
#include "win/hooks.h"
#include "win/keys.h"
#include "win/menus.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class QWidget;
class QPainter;
class CWnd;
class CMenu;

struct CPoint : POINT {
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}
};

struct CSize : SIZE {
  CSize() : SIZE{0, 0} {}
  CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

// The measures of a font, as GetTextMetrics gives them (pixels).
typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
} TEXTMETRICA, TEXTMETRIC, *LPTEXTMETRICA, *LPTEXTMETRIC;

// A device context: drawing with a QPainter, or nothing when there is none (then drawing calls do nothing).
// Text is measured in the painter's font, else in the font of the window the context was made for.
class CDC : public CObject {
 public:
  CDC() = default;
  explicit CDC(QPainter* painter) : m_painter(painter) {}
  ~CDC() override;
  HDC GetSafeHdc() const { return reinterpret_cast<HDC>(const_cast<CDC*>(this)); }
  static CDC* FromHandle(HDC dc) { return reinterpret_cast<CDC*>(dc); }
  QPainter* Painter() const { return m_painter; }

  void FillSolidRect(const RECT& rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(CRect(x, y, x + cx, y + cy), color); }
  void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
  // A frame of `width` pixels inside the rectangle.
  void FrameRect(const RECT& rect, COLORREF color, int width = 1);
  BOOL TextOut(int x, int y, const CString& text);
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  CPoint MoveTo(int x, int y);
  BOOL LineTo(int x, int y);
  int GetDeviceCaps(int index) const;
  // The width and height of a line of text in the painter's font, else in the window's.
  CSize GetTextExtent(const CString& text) const;
  BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;

 protected:
  QPainter* m_painter = nullptr;
  QWidget* m_fontOf = nullptr;
  bool m_ownsPainter = false;
  COLORREF m_text = 0, m_back = 0xFFFFFF;
  CPoint m_pen;
};

// The device context of a paint: the painter of the widget's paint event under way (none outside one).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

 private:
  CWnd* m_wnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
};

class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
 public:
  CMenu() = default;
  ~CMenu() override;
  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }

  // A menu object for a handle; made the first time and kept for the handle's life (not owned by callers).
  static CMenu* FromHandle(HMENU menu);

  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(HINSTANCE instance, UINT id);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL DestroyMenu();
  CMenu* GetSubMenu(int position) const;
  UINT GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
  BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
  UINT GetDefaultItem(UINT flags, BOOL byPosition = FALSE) const;
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }
  // The CWnd of a handle: the library's own object, else a lasting stand-in (for other windows).
  static CWnd* FromHandle(HWND hwnd);
  // The library's own object of a handle, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  QWidget* GetWidget() const { return m_widget; }

  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                        int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                      UINT id, void* context = nullptr);
  // Whether the last CreateEx of the calling thread that failed had made its window before its creation was
  // refused: that window's PostNcDestroy then ran (and a frame or view deleted itself), so the caller must
  // not touch or delete the object.
  static bool LastFailedCreateMadeWindow();
  virtual BOOL DestroyWindow();
  // Called after the last message of the window (WM_NCDESTROY); views and frames delete themselves here.
  virtual void PostNcDestroy() {}

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Default handling of the message being handled (the original Qt event goes back to its widget).
  LRESULT Default();
  virtual BOOL PreTranslateMessage(MSG* msg);

  // The layer, through the window's handle.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageA(m_hWnd, msg, wParam, lParam); }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::PostMessageA(m_hWnd, msg, wParam, lParam); }
  void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
  CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE) { return ::MoveWindow(m_hWnd, x, y, cx, cy, repaint); }
  BOOL MoveWindow(const RECT& r, BOOL repaint = TRUE) { return MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
  }
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
  BOOL SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  CWnd* GetParentFrame() const;
  // Sets the window's big or small icon (an icon of mfc/Image.h); answers the previous one.
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const { return big ? m_bigIcon : m_smallIcon; }
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

  // Offers update-UI requests for every item of a pop-up menu to `target`.
  static void UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler);

  // Handlers the maps of derived classes name.
  int OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
  void OnDestroy() { Default(); }
  void OnClose() { Default(); }
  void OnSize(UINT, int, int) { Default(); }
  void OnMove(int, int) { Default(); }
  void OnSizing(UINT, LPRECT) { Default(); }
  void OnPaint() { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKillFocus(CWnd*) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnKeyUp(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnActivate(UINT, CWnd*, BOOL) { Default(); }
  void OnInitMenu(CMenu*) { Default(); }
  void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
  void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  LRESULT OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
  void OnExitMenuLoop(BOOL) { Default(); }
  BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
  void OnLButtonDown(UINT, CPoint) { Default(); }
  void OnLButtonUp(UINT, CPoint) { Default(); }
  void OnMouseMove(UINT, CPoint) { Default(); }
  void OnSysColorChange() { Default(); }
  void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  void OnShowWindow(BOOL, UINT) { Default(); }
  void OnRButtonUp(UINT, CPoint) { Default(); }
  void OnLButtonDblClk(UINT, CPoint) { Default(); }

  // Takes over a window made elsewhere (a control of a dialog): its messages go through this object's message
  // map first, the window's own procedure doing the default handling.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  // Finds the next or previous control of a dialog's tab order or group; in the tab order a shown, enabled
  // child with WS_EX_CONTROLPARENT (a property page) stands for its own controls.
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
  void SetDlgItemText(int id, const char* text) { ::SetWindowTextA(::GetDlgItem(m_hWnd, id), text); }
  int GetDlgItemText(int id, CString& text) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int first, int last, int check);
  int GetCheckedRadioButton(int first, int last) const;
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(::GetDlgItem(m_hWnd, id), msg, wParam, lParam);
  }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
  void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw, 0); }
  void CenterWindow(CWnd* alternateOwner = nullptr);

  // Called by the library (its Qt glue and window procedure).
  void Attach(HWND hwnd);
  HWND Detach();
  void SyncWidget();
  // A top-level window's widget takes the window's text as its title on the desktop.
  void SyncTitle();
  MSG& CurrentMessage() { return m_current; }

 protected:
  // Makes the Qt widget of a window that is shown; called once the handle exists.
  virtual QWidget* CreateWidget(QWidget* parent);
  QWidget* m_widget = nullptr;
  MSG m_current{};
  // The window's own procedure when this object subclassed it (a control's class procedure), else null.
  WNDPROC m_pfnSuper = nullptr;

 private:
  bool m_stub = false;  // a stand-in for a window that is not the library's
  bool m_ownsWidget = true;  // false for a control's widget, which its control owns
  HICON m_bigIcon = nullptr, m_smallIcon = nullptr;
};

// The window procedure of every window the library makes.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
namespace zelora::mfc {
// Called by a control's class procedure when its window is made: a CWnd whose CreateEx made it takes it over
// at once, so that its message map sees WM_CREATE.
void AttachCreatingWnd(HWND hwnd);
}  // namespace zelora::mfc
// Registers (once) a window class with the library's procedure and answers its name, "Afx:<instance>:<style>"
// in hexadecimal, followed by ":<cursor>:<brush>:<icon>" when any of those is given.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                           HICON icon = nullptr);

ZELORA_API_END
