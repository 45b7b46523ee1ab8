// Control bars over their control windows: creation, sizes for the frame's layout, idle-time updates of
// their commands and indicators, the toolbar's fly-by texts; the tool-tip, rebar, extended combo box and
// animation objects.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <vector>

#include "Control.h"
#include "mfc/Bars.h"
#include "res/resources.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CReBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CReBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CComboBoxEx, CComboBox)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)

namespace {

std::vector<CControlBar*>& LiveBars() {
  static auto* bars = new std::vector<CControlBar*>;  // UI thread only; lives until the process ends
  return *bars;
}

void WatchIdle() {
  static bool connected = false;
  if (connected) return;
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, [] { zelora::mfc::RunIdleUpdates(); });
    connected = true;
  }
}

// The text of a fly-by while the pointer is over buttons, and what the message bar showed before.
struct FlyBy {
  HWND toolbar = nullptr;
  CString saved;
};
FlyBy gFlyBy;

// Update-UI of one toolbar button.
class ToolCmdUI : public CCmdUI {
 public:
  explicit ToolCmdUI(CToolBarCtrl& ctrl) : m_ctrl(ctrl) {}
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    if (!m_ctrl.IsButtonEnabled(m_nID) != !on) m_ctrl.EnableButton(m_nID, on);
  }
  void SetCheck(int check) override {
    if (!m_ctrl.IsButtonChecked(m_nID) != !check) m_ctrl.CheckButton(m_nID, check != 0);
  }
  void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
  void SetText(const char*) override {}

 private:
  CToolBarCtrl& m_ctrl;
};

CString StringOr(UINT id, const char* fallback) {
  CString s;
  if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
  return s;
}

}  // namespace

namespace zelora::mfc {

void RunIdleUpdates() {
  for (CControlBar* bar : std::vector<CControlBar*>(LiveBars())) {
    auto& live = LiveBars();
    if (std::find(live.begin(), live.end(), bar) == live.end() || !bar->m_hWnd || !bar->IsWindowVisible()) continue;
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, bar->GetParentFrame());
    if (frame) bar->OnUpdateCmdUI(frame, frame->m_bAutoMenuEnable);
  }
}

// The toolbar's hot button changed (id 0: none): its command's prompt in the frame's message bar.
void ToolBarHotChanged(HWND toolbar, UINT id) {
  auto* bar = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(toolbar));
  if (!bar || !(bar->GetBarStyle() & CBRS_FLYBY)) return;
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, bar->GetParentFrame());
  if (!frame) return;
  if (id) {
    if (gFlyBy.toolbar != toolbar) {
      gFlyBy.toolbar = toolbar;
      gFlyBy.saved = frame->GetMessageText();
    }
    frame->SetMessageText(id);
  } else if (gFlyBy.toolbar == toolbar) {
    gFlyBy.toolbar = nullptr;
    frame->SetMessageText(gFlyBy.saved);
  }
}

}  // namespace zelora::mfc

// ---------------------------------------------------------------------------------------------------------

CControlBar::~CControlBar() {
  auto& live = LiveBars();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (gFlyBy.toolbar && gFlyBy.toolbar == m_hWnd) gFlyBy.toolbar = nullptr;
}

BOOL CControlBar::CreateBar(const char* className, DWORD style, DWORD ctrlStyle, CWnd* parent, UINT id) {
  m_dwStyle = style & CBRS_ALL;
  const DWORD windowStyle = (style & 0xFFFF0000u) | (ctrlStyle & 0xFFFF);
  CRect r(0, 0, 0, 0);
  if (parent && parent->m_hWnd) {
    parent->GetClientRect(r);
    r.bottom = r.top + 1;
  }
  if (!CWnd::Create(className, "", windowStyle, r, parent, id)) return FALSE;
  auto& live = LiveBars();
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);  // made again: once
  WatchIdle();
  return TRUE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
  CRect r;
  GetWindowRect(r);
  return r.Size();
}

// Status bar ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateBar(STATUSCLASSNAME, style, 0, parent, id); }

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (!m_hWnd || count <= 0 || count > 255 || !ids) return FALSE;
  m_ids.assign(ids, ids + count);
  m_widths.clear();
  QFontMetrics fm(GetWidget() ? GetWidget()->font() : QGuiApplication::font());
  for (UINT id : m_ids) {
    const CString text = id == ID_INDICATOR_CAPS ? StringOr(id, "CAP")
                         : id == ID_INDICATOR_NUM ? StringOr(id, "NUM")
                         : id == ID_INDICATOR_SCRL ? StringOr(id, "SCRL")
                                                   : StringOr(id, "");
    m_widths.push_back(id == ID_SEPARATOR ? -1 : fm.horizontalAdvance(QString::fromLocal8Bit(text.GetString())) + 10);
  }
  SetParts();
  return TRUE;
}

void CStatusBar::SetParts() {
  if (m_widths.empty()) return;
  CRect r;
  GetClientRect(r);
  int fixed = 0;
  for (int w : m_widths) fixed += std::max(w, 0);
  const int stretch = std::max(r.Width() - fixed, 0);
  std::vector<int> rights;
  int x = 0;
  for (int w : m_widths) {
    x += w < 0 ? stretch : w;
    rights.push_back(x);
  }
  rights.back() = -1;
  SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void CStatusBar::OnSize(UINT, int, int) {
  Default();
  SetParts();
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < m_ids.size(); ++i)
    if (m_ids[i] == id) return static_cast<int>(i);
  return -1;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL) {
  return static_cast<BOOL>(SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text ? text : "")));
}

CString CStatusBar::GetPaneText(int index) const {
  const int n = LOWORD(::SendMessageA(m_hWnd, SB_GETTEXTLENGTHA, static_cast<WPARAM>(index), 0));
  CString text;
  char* buf = text.GetBufferSetLength(n + 1);
  buf[0] = 0;
  ::SendMessageA(m_hWnd, SB_GETTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
  text.ReleaseBuffer();
  return text;
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
  QFontMetrics fm(GetWidget() ? GetWidget()->font() : QGuiApplication::font());
  return CSize(32767, std::max(fm.height() + 6, 17));
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  struct Lock {
    UINT id;
    int vk;
    const char* name;
  };
  static const Lock kLocks[] = {{ID_INDICATOR_CAPS, VK_CAPITAL, "CAP"}, {ID_INDICATOR_NUM, VK_NUMLOCK, "NUM"},
                                {ID_INDICATOR_SCRL, VK_SCROLL, "SCRL"}};
  for (const Lock& l : kLocks) {
    const int i = CommandToIndex(l.id);
    if (i < 0) continue;
    const CString want = (::GetKeyState(l.vk) & 1) ? StringOr(l.id, l.name) : CString();
    if (GetPaneText(i) != want) SetPaneText(i, want);
  }
}

// Tool tips ----------------------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CWnd::CreateEx(0, TOOLTIPS_CLASS, "", WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR toolId) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
  ti.uId = toolId;
  ti.uFlags = rect ? 0 : TTF_IDISHWND;
  if (!rect) ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
  if (rect) ti.rect = *rect;
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(textId));
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, LPCRECT rect, UINT_PTR toolId) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
  ti.uId = rect ? toolId : reinterpret_cast<UINT_PTR>(ti.hwnd);
  ti.uFlags = rect ? 0 : TTF_IDISHWND;
  if (rect) ti.rect = *rect;
  ti.lpszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
  ti.uId = toolId;
  SendMessage(TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd* wnd, CPoint pt, CString& text) const {
  char buf[256] = {};
  TTHITTESTINFOA h{};
  h.hwnd = wnd ? wnd->m_hWnd : nullptr;
  h.pt = pt;
  h.ti.lpszText = buf;
  const BOOL hit = static_cast<BOOL>(::SendMessageA(m_hWnd, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&h)));
  text = hit ? buf : "";
  return hit;
}

// Toolbar ------------------------------------------------------------------------------------------------

CImageList* CToolBarCtrl::SetImageList(CImageList* list) {
  SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
  return nullptr;
}

CImageList* CToolBarCtrl::SetHotImageList(CImageList* list) {
  SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr));
  return nullptr;
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
  if (!CreateBar(TOOLBARCLASSNAME, style, ctrlStyle, parent, id)) return FALSE;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  while (ctrl.GetButtonCount() > 0) ctrl.DeleteButton(0);
  if (!ids || count <= 0) return TRUE;
  std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
  int image = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON& b = buttons[static_cast<size_t>(i)];
    b.idCommand = static_cast<int>(ids[i]);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = ids[i] == ID_SEPARATOR ? TBSTYLE_SEP : TBSTYLE_BUTTON;
    b.iBitmap = ids[i] == ID_SEPARATOR ? 0 : image++;
  }
  return ctrl.AddButtons(count, buttons.data());
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
  GetToolBarCtrl().SetBitmapSize(CSize(image.cx, image.cy));
  GetToolBarCtrl().SetButtonSize(CSize(button.cx, button.cy));
}

UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b{};
  return GetToolBarCtrl().GetButton(index, &b) ? static_cast<UINT>(b.idCommand) : 0;
}

UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b{};
  return GetToolBarCtrl().GetButton(index, &b) ? (b.fsStyle | (static_cast<UINT>(b.fsState) << 16)) : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
  info.fsStyle = static_cast<BYTE>(style & 0xFF);
  info.fsState = static_cast<BYTE>((style >> 16) & 0xFF);
  if (!info.fsState) {
    TBBUTTON b{};
    if (GetToolBarCtrl().GetButton(index, &b)) info.fsState = b.fsState;
  }
  SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

BOOL CToolBar::SetButtonText(int index, const char* text) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  info.pszText = const_cast<LPSTR>(text ? text : "");
  return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)));
}

CString CToolBar::GetButtonText(int index) const {
  char buf[512] = {};
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
  info.pszText = buf;
  info.cchText = sizeof buf;
  ::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
  return CString(buf);
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE | TBIF_BYINDEX;
  info.idCommand = static_cast<int>(id);
  info.fsStyle = static_cast<BYTE>(style & 0xFF);
  info.iImage = image;
  SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL) {
  const CSize button = GetToolBarCtrl().GetButtonSize();
  return CSize(32767, button.cy + 4);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolBarCtrl& ctrl = GetToolBarCtrl();
  const int count = ctrl.GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (!ctrl.GetButton(i, &b) || (b.fsStyle & TBSTYLE_SEP) || b.idCommand == 0) continue;
    ToolCmdUI ui(ctrl);
    ui.m_nID = static_cast<UINT>(b.idCommand);
    ui.m_nIndex = static_cast<UINT>(i);
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

// Rebar --------------------------------------------------------------------------------------------------

BOOL CReBar::AddBar(CWnd* bar, const char* text, CBitmap*, DWORD style) {
  if (!bar || !bar->m_hWnd) return FALSE;
  REBARBANDINFO info{};
  info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | (text ? RBBIM_TEXT : 0);
  info.fStyle = style;
  info.hwndChild = bar->m_hWnd;
  info.lpText = const_cast<LPSTR>(text);
  CSize size;
  if (auto* cb = DYNAMIC_DOWNCAST(CControlBar, bar)) size = cb->CalcFixedLayout(FALSE, TRUE);
  else {
    CRect r;
    bar->GetWindowRect(r);
    size = r.Size();
  }
  info.cyMinChild = static_cast<UINT>(std::max<LONG>(size.cy, 1));
  info.cx = 0;
  return GetReBarCtrl().InsertBand(static_cast<UINT>(-1), &info);
}

CSize CReBar::CalcFixedLayout(BOOL, BOOL) { return CSize(32767, static_cast<int>(GetReBarCtrl().GetBarHeight())); }

