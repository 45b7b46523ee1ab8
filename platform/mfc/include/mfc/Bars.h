// The frame's bars: control bars (status bar, toolbar, rebar) that the frame's RecalcLayout stacks along its
// top and bottom edges, the tool-tip control, the extended combo box (an address box) and the animation
// control. Each is a control window of its class, answering the class's messages over its Qt widget, so a
// call, a message from another process and the accessibility layer see one control.
//
// Choices of this library:
// - Bars are laid out in pixels: a bar's height is its control's (a toolbar's buttons, a rebar's rows, a
//   status bar's font), and RecalcLayout gives the client area that remains to the pane.
// - A status bar's lock indicators show the layer's key state (GetKeyState of VK_CAPITAL, VK_NUMLOCK,
//   VK_SCROLL toggled), read when the bars are updated at idle time.
// - Update-UI of toolbar buttons runs when the Qt event loop is about to wait (the queue is idle), and on
//   RunIdleUpdates.
// - Toolbar images come from image lists (bundle bitmaps cut into images, a mask colour transparent);
//   drop-down buttons get a drawn arrow with TBSTYLE_EX_DRAWDDARROWS, and a press on the arrow (or on a
//   BTNS_WHOLEDROPDOWN button) sends TBN_DROPDOWN to the parent instead of the command.
// - The extended combo box has a child "Edit" window (CBEM_GETEDITCONTROL) whose text and selection are those
//   of the box; Enter in it sends WM_COMMAND with id 1 (IDOK) to the top-level window and CBEN_ENDEDIT with
//   CBENF_RETURN to the parent.
// - The animation control plays a bundle animation (a GIF under "avi/<id>.gif" of the resource module, or a
//   file) with Qt, repeatedly; stopping shows the first frame.
#pragma once

#include <vector>

#include "mfc/App.h"
#include "mfc/Controls.h"
#include "zelora/export.h"

ZELORA_API_BEGIN
// A class declares its own Create (and CreateEx) beside its bases' on purpose, with its own parameters.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

#define STATUSCLASSNAME "msctls_statusbar32"
#define TOOLBARCLASSNAME "ToolbarWindow32"
#define REBARCLASSNAME "ReBarWindow32"
#define WC_COMBOBOXEX "ComboBoxEx32"
#define TOOLTIPS_CLASS "tooltips_class32"

// Ids of the bars.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_REBAR 0xE804
#define AFX_IDW_DIALOGBAR 0xE805
#define ID_INDICATOR_CAPS 0xE141
#define ID_INDICATOR_NUM 0xE142
#define ID_INDICATOR_SCRL 0xE143
#define ID_SEPARATOR 0

// Control bar styles (the window style's low word).
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ALL 0xFFFFL

// Status bar.
#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETRECT (WM_USER + 10)
#define SBT_NOBORDERS 0x0100

// Toolbar.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_DROPDOWN 0x08
#define TBSTYLE_AUTOSIZE 0x10
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_DROPDOWN TBSTYLE_DROPDOWN
#define BTNS_WHOLEDROPDOWN 0x80
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_WRAPABLE 0x0200
#define TBSTYLE_FLAT 0x0800
#define TBSTYLE_LIST 0x1000
#define TBSTYLE_TRANSPARENT 0x8000
#define TBSTYLE_EX_DRAWDDARROWS 0x00000001
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_SETTOOLTIPS (WM_USER + 36)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_GETRECT (WM_USER + 51)
#define TB_SETHOTIMAGELIST (WM_USER + 52)
#define TB_GETHOTIMAGELIST (WM_USER + 53)
#define TB_SETSTYLE (WM_USER + 56)
#define TB_GETSTYLE (WM_USER + 57)
#define TB_GETBUTTONSIZE (WM_USER + 58)
#define TB_SETBUTTONWIDTH (WM_USER + 59)
#define TB_SETMAXTEXTROWS (WM_USER + 60)
#define TB_GETBUTTONINFOA (WM_USER + 65)
#define TB_SETBUTTONINFOA (WM_USER + 66)
#define TB_MOVEBUTTON (WM_USER + 82)
#define TB_SETEXTENDEDSTYLE (WM_USER + 84)
#define TB_GETEXTENDEDSTYLE (WM_USER + 85)
#define TBIF_IMAGE 0x00000001
#define TBIF_TEXT 0x00000002
#define TBIF_STATE 0x00000004
#define TBIF_STYLE 0x00000008
#define TBIF_LPARAM 0x00000010
#define TBIF_COMMAND 0x00000020
#define TBIF_SIZE 0x00000040
#define TBIF_BYINDEX 0x80000000
#define TBN_FIRST (0U - 700U)
#define TBN_DROPDOWN (TBN_FIRST - 10)
#define TBN_HOTITEMCHANGE (TBN_FIRST - 13)
#define TBDDRET_DEFAULT 0

typedef struct _TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;  // the label: a pointer to text (or 0: none)
} TBBUTTON, *LPTBBUTTON;
typedef const TBBUTTON* LPCTBBUTTON;

typedef struct {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  int cchText;
} TBBUTTONINFOA, *LPTBBUTTONINFOA;

typedef struct tagNMTOOLBARA {
  NMHDR hdr;
  int iItem;  // the button's command
  TBBUTTON tbButton;
  int cchText;
  LPSTR pszText;
  RECT rcButton;
} NMTOOLBARA, *LPNMTOOLBARA;
typedef NMTOOLBARA NMTOOLBAR;
typedef LPNMTOOLBARA LPNMTOOLBAR;

// Rebar.
#define RBS_BANDBORDERS 0x0400
#define RBS_VARHEIGHT 0x0200
#define RBBS_BREAK 0x00000001
#define RBBS_FIXEDSIZE 0x00000002
#define RBBS_CHILDEDGE 0x00000004
#define RBBS_HIDDEN 0x00000008
#define RBBS_FIXEDBMP 0x00000020
#define RBBS_GRIPPERALWAYS 0x00000080
#define RBBS_NOGRIPPER 0x00000100
#define RBBIM_STYLE 0x00000001
#define RBBIM_COLORS 0x00000002
#define RBBIM_TEXT 0x00000004
#define RBBIM_IMAGE 0x00000008
#define RBBIM_CHILD 0x00000010
#define RBBIM_CHILDSIZE 0x00000020
#define RBBIM_SIZE 0x00000040
#define RBBIM_BACKGROUND 0x00000080
#define RBBIM_ID 0x00000100
#define RBBIM_IDEALSIZE 0x00000200
#define RB_INSERTBANDA (WM_USER + 1)
#define RB_DELETEBAND (WM_USER + 2)
#define RB_GETBANDCOUNT (WM_USER + 12)
#define RB_GETROWCOUNT (WM_USER + 13)
#define RB_GETROWHEIGHT (WM_USER + 14)
#define RB_SETBANDINFOA (WM_USER + 6)
#define RB_GETBANDINFOA (WM_USER + 29)
#define RB_GETRECT (WM_USER + 9)
#define RB_GETBARHEIGHT (WM_USER + 27)

typedef struct tagREBARBANDINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
} REBARBANDINFOA, *LPREBARBANDINFOA;
typedef REBARBANDINFOA REBARBANDINFO;

// Extended combo box.
#define CBEM_INSERTITEMA (WM_USER + 1)
#define CBEM_GETCOMBOCONTROL (WM_USER + 6)
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#define CBEM_DELETEITEM CB_DELETESTRING
#define CBEIF_TEXT 0x00000001
#define CBEN_FIRST (0U - 800U)
#define CBEN_BEGINEDIT (CBEN_FIRST - 4)
#define CBEN_ENDEDITA (CBEN_FIRST - 5)
#define CBEN_ENDEDIT CBEN_ENDEDITA
#define CBENF_KILLFOCUS 1
#define CBENF_RETURN 2
#define CBENF_ESCAPE 3
#define CBENF_DROPDOWN 4

typedef struct tagCOMBOBOXEXITEMA {
  UINT mask;
  INT_PTR iItem;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int iOverlay;
  int iIndent;
  LPARAM lParam;
} COMBOBOXEXITEMA, *PCOMBOBOXEXITEMA;
typedef COMBOBOXEXITEMA COMBOBOXEXITEM;

typedef struct {
  NMHDR hdr;
  BOOL fChanged;
  int iNewSelection;
  char szText[260];
  int iWhy;
} NMCBEENDEDITA, *PNMCBEENDEDITA;
typedef NMCBEENDEDITA NMCBEENDEDIT;

// Animation control.
#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACM_OPENA (WM_USER + 100)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)

// Tool tips.
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_ENUMTOOLSA (WM_USER + 14)
#define TTM_HITTESTA (WM_USER + 10)

typedef struct tagTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;  // text, or MAKEINTRESOURCE of a string of hinst
  LPARAM lParam;
} TOOLINFOA, *LPTOOLINFOA;
typedef TOOLINFOA TOOLINFO;

typedef struct _TT_HITTESTINFOA {
  HWND hwnd;
  POINT pt;
  TOOLINFOA ti;
} TTHITTESTINFOA;

class CFrameWnd;

// A bar along an edge of its frame: the frame's RecalcLayout asks its size.
class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  // The bar's size along the frame's width: its height (the width is the frame's).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  ~CControlBar() override;
  // Updates the bar's user interface from the target's command handlers (idle time).
  virtual void OnUpdateCmdUI(CFrameWnd*, BOOL) {}
  // The bar style (CBRS_...), kept apart from the window style, whose low word is the control's.
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }
  BOOL IsVisible() const { return IsWindowVisible(); }

 protected:
  // Makes the control window of `className` for the bar: `style` is the window and control style (its
  // CBRS_ bits are taken as the bar style).
  BOOL CreateBar(const char* className, DWORD style, DWORD ctrlStyle, CWnd* parent, UINT id);
  DWORD m_dwStyle = 0;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR) {
    return CreateBar(STATUSCLASSNAME, style, ctrlStyle, parent, id);
  }
  // Panes by id: ID_SEPARATOR is the stretching text pane; ID_INDICATOR_CAPS/NUM/SCRL show the lock keys
  // with their resource strings (else "CAP", "NUM", "SCRL").
  BOOL SetIndicators(const UINT* ids, int count);
  int GetCount() const { return static_cast<int>(m_ids.size()); }
  UINT GetItemID(int index) const { return index >= 0 && index < GetCount() ? m_ids[static_cast<size_t>(index)] : 0; }
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void GetItemRect(int index, LPRECT rect) const {
    ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
  }
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // Gives the panes their widths: the text pane (ID_SEPARATOR) takes what the others leave.
  void SetParts();
  std::vector<UINT> m_ids;
  std::vector<int> m_widths;
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  // A tool over a rectangle of `wnd`; its text is string `textId` of the resource module.
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
  BOOL AddTool(CWnd* wnd, const char* text, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
  void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
  int GetToolCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate, 0); }
  // The text of the tool under a client point of `wnd`; false when no tool is there.
  BOOL HitTest(CWnd* wnd, CPoint pt, CString& text) const;
};

class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TOOLBARCLASSNAME, "", style, rect, parent, id);
  }
  BOOL AddButtons(int count, LPCTBBUTTON buttons) {
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
  }
  BOOL InsertButton(int index, LPCTBBUTTON button) {
    return static_cast<BOOL>(SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)));
  }
  BOOL DeleteButton(int index) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index), 0)); }
  int GetButtonCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }
  BOOL GetButton(int index, LPTBBUTTON button) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)));
  }
  int CommandToIndex(UINT id) const { return static_cast<int>(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0)); }
  BOOL GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
  }
  BOOL GetRect(UINT id, LPRECT rect) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_GETRECT, id, reinterpret_cast<LPARAM>(rect)));
  }
  BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
  CSize GetButtonSize() const {
    const DWORD s = static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    return CSize(LOWORD(s), HIWORD(s));
  }
  BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
  BOOL SetButtonWidth(int min, int max) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONWIDTH, 0, MAKELPARAM(min, max))); }
  CImageList* SetImageList(CImageList* list);
  CImageList* SetHotImageList(CImageList* list);
  DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style))); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETEXTENDEDSTYLE, 0, 0)); }
  void SetStyle(DWORD style) { SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(style)); }
  DWORD GetStyle() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETSTYLE, 0, 0)); }
  BOOL MoveButton(UINT from, UINT to) { return static_cast<BOOL>(SendMessage(TB_MOVEBUTTON, from, to)); }
  BOOL HideButton(UINT id, BOOL hide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, id, hide)); }
  BOOL IsButtonHidden(UINT id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONHIDDEN, id, 0)); }
  BOOL EnableButton(UINT id, BOOL enable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, id, enable)); }
  BOOL IsButtonEnabled(UINT id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONENABLED, id, 0)); }
  BOOL CheckButton(UINT id, BOOL check = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, id, check)); }
  BOOL IsButtonChecked(UINT id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONCHECKED, id, 0)); }
  BOOL SetButtonInfo(UINT id, TBBUTTONINFOA* info) {
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOA, id, reinterpret_cast<LPARAM>(info)));
  }
  void SetToolTips(CToolTipCtrl* tips) { SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips ? tips->m_hWnd : nullptr), 0); }
  BOOL SetMaxTextRows(int rows) { return static_cast<BOOL>(SendMessage(TB_SETMAXTEXTROWS, static_cast<WPARAM>(rows), 0)); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
};

// A toolbar as a bar of the frame: its buttons by command id, labels, images; fly-by status texts (the
// command's prompt string in the frame's message bar while the pointer is over a button, with CBRS_FLYBY).
class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar() = default;
  ~CToolBar() override { m_ctrl.m_hWnd = nullptr; }
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR) {
    return CreateEx(parent, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id);
  }
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
  CToolBarCtrl& GetToolBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
  }
  // Makes `count` buttons with these commands (ID_SEPARATOR: a separator); image i for the i-th button.
  BOOL SetButtons(const UINT* ids, int count);
  void SetSizes(SIZE button, SIZE image);
  int CommandToIndex(UINT id) const { return GetToolBarCtrl().CommandToIndex(id); }
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const { GetToolBarCtrl().GetItemRect(index, rect); }
  void SetButtonStyle(int index, UINT style);
  UINT GetButtonStyle(int index) const;
  BOOL SetButtonText(int index, const char* text);
  CString GetButtonText(int index) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  mutable CToolBarCtrl m_ctrl;
};

class CReBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CReBarCtrl)
 public:
  BOOL InsertBand(UINT index, REBARBANDINFO* info) {
    info->cbSize = sizeof(REBARBANDINFO);
    return static_cast<BOOL>(SendMessage(RB_INSERTBANDA, index, reinterpret_cast<LPARAM>(info)));
  }
  BOOL DeleteBand(UINT index) { return static_cast<BOOL>(SendMessage(RB_DELETEBAND, index, 0)); }
  UINT GetBandCount() const { return static_cast<UINT>(::SendMessageA(m_hWnd, RB_GETBANDCOUNT, 0, 0)); }
  UINT GetRowCount() const { return static_cast<UINT>(::SendMessageA(m_hWnd, RB_GETROWCOUNT, 0, 0)); }
  UINT GetBarHeight() const { return static_cast<UINT>(::SendMessageA(m_hWnd, RB_GETBARHEIGHT, 0, 0)); }
  BOOL GetBandInfo(UINT index, REBARBANDINFO* info) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(info)));
  }
  BOOL SetBandInfo(UINT index, REBARBANDINFO* info) {
    info->cbSize = sizeof(REBARBANDINFO);
    return static_cast<BOOL>(SendMessage(RB_SETBANDINFOA, index, reinterpret_cast<LPARAM>(info)));
  }
  BOOL GetRect(UINT index, LPRECT rect) const {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, RB_GETRECT, index, reinterpret_cast<LPARAM>(rect)));
  }
};

// A rebar as a bar of the frame: bands in rows, each holding a child window (which the band takes as its own
// child), with an optional gripper and label.
class CReBar : public CControlBar {
  DECLARE_DYNAMIC(CReBar)
 public:
  ~CReBar() override { m_ctrl.m_hWnd = nullptr; }
  BOOL Create(CWnd* parent, DWORD ctrlStyle = RBS_BANDBORDERS,
              DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
              UINT id = AFX_IDW_REBAR) {
    return CreateBar(REBARCLASSNAME, style, ctrlStyle, parent, id);
  }
  CReBarCtrl& GetReBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
  }
  BOOL AddBar(CWnd* bar, const char* text = nullptr, CBitmap* background = nullptr,
              DWORD style = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

 private:
  mutable CReBarCtrl m_ctrl;
};

class CComboBoxEx : public CComboBox {
  DECLARE_DYNAMIC(CComboBoxEx)
 public:
  ~CComboBoxEx() override { m_edit.m_hWnd = nullptr; }
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_COMBOBOXEX, "", style, rect, parent, id);
  }
  int InsertItem(const COMBOBOXEXITEM* item) {
    return static_cast<int>(SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
  }
  int DeleteItem(int index) { return static_cast<int>(SendMessage(CBEM_DELETEITEM, static_cast<WPARAM>(index), 0)); }
  // The box's edit (an object over the child edit window, which the box owns).
  CEdit* GetEditCtrl() const {
    m_edit.m_hWnd = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, CBEM_GETEDITCONTROL, 0, 0));
    return m_edit.m_hWnd ? &m_edit : nullptr;
  }

 private:
  mutable CEdit m_edit;
};

class CAnimateCtrl : public CWnd {
  DECLARE_DYNAMIC(CAnimateCtrl)
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(ANIMATE_CLASS, "", style, rect, parent, id);
  }
  // Animation `id` of the resource module.
  BOOL Open(UINT id) {
    return static_cast<BOOL>(SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()), static_cast<LPARAM>(id)));
  }
  // An animation file (a path of the window layer).
  BOOL Open(const char* path) { return static_cast<BOOL>(SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(path))); }
  void Close() { SendMessage(ACM_OPENA, 0, 0); }
  // Plays frames from..to (to = 0xFFFF: the last) `repeat` times (-1: until stopped).
  BOOL Play(UINT from, UINT to, UINT repeat) {
    return static_cast<BOOL>(SendMessage(ACM_PLAY, repeat, MAKELPARAM(from, to)));
  }
  BOOL Stop() { return static_cast<BOOL>(SendMessage(ACM_STOP)); }
  BOOL Seek(UINT frame) { return Play(frame, frame, 1); }
  BOOL IsPlaying() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, ACM_ISPLAYING, 0, 0)); }
};

namespace zelora::mfc {
// Runs the idle-time updates of the bars of every frame (what the event loop does when it is about to wait).
void RunIdleUpdates();
// The current frame of a playing animation control (for tests), -1 when the window is none.
int AnimationFrame(HWND animation);
}  // namespace zelora::mfc

#ifdef __clang__
#pragma clang diagnostic pop
#endif
ZELORA_API_END
