// The main frame: members, construction, creation of the window and its panes, closing, and the ports the
// views and the reader use.
#include "browser/shell/frame/MainFrame.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "browser/shell/system/DefaultBrowserOffer.h"
#include "browser/shell/dialogs/FieldEntryDlg.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/StatusView.h"
#include "com/runtime.h"
#include "media/mci.h"
#include "media/sound.h"
#include "mfc/Image.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechManager.h"
#include "win/display.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/files.h"
#include "win/registry.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {

int g_mainFrameCount = 0;
CMainFrame* g_mainFrameHidden = nullptr;

constexpr UINT kMainFrameVarnookMs = 100;
constexpr int kMainFrameVarnookPolls = 50;

// The toolbar: command, style, image and label of each default place.
struct MainFrameToolbarPlace {
  UINT command;
  BYTE style;
  int image;
  UINT label;
};
constexpr MainFrameToolbarPlace kMainFrameToolbar[CMainFrame::kToolbarButtons] = {
    {842, BTNS_BUTTON, 0, 224},    {843, BTNS_BUTTON, 1, 225},   {835, BTNS_BUTTON, 2, 226},
    {836, BTNS_BUTTON, 3, 227},    {844, BTNS_BUTTON, 4, 228},   {912, BTNS_BUTTON, 5, 229},
    {846, BTNS_DROPDOWN, 6, 230},  {57607, BTNS_BUTTON, 7, 231}, {847, BTNS_DROPDOWN, 8, 232},
    {845, BTNS_BUTTON, 10, 173},   {108, BTNS_DROPDOWN, 9, 234},
};

// The voice-language items of the speech submenu and their languages.
struct MainFrameLanguageItem {
  UINT current;
  UINT fallback;
  LANGID language;
};
constexpr MainFrameLanguageItem kMainFrameLanguages[] = {
    {904, 954, 1033}, {905, 955, 2057}, {906, 956, 1034}, {907, 957, 1036},
    {908, 958, 1031}, {909, 959, 1040}, {910, 960, 1046}, {911, 961, 1035},
};

CString MainFrameText(UINT id) { return CString(LoadResString(id)); }

std::string MainFrameRealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Construction and destruction.

CMainFrame::CMainFrame() {
  m_nFrameNumber = ++g_mainFrameCount;
  m_bAddressEditing = m_bMarkSet = m_bQuietModeChange = false;
  m_sizing.layoutPending = true;
  m_pPageReader = nullptr;
  m_nReadingModeIndex = -1;
  m_bAutoMenuEnable = FALSE;

  m_pSettings = new CSettings();
  if (g_mainFrameCount < 2) StartDesktopProgram();

  m_pLineCursor = new CLineCursor();
  m_pAnnouncer = new CAnnouncer();
  CreateDialUpHelper();
  m_pSpeechManager = new CSpeechManager(m_pSettings, m_pLineCursor);

  m_pLineCursor->AddObserver(m_pSpeechManager);
  m_pAnnouncer->AddSpeakOutput(m_pSpeechManager);
  m_pAnnouncer->AddStatusOutput(m_pSpeechManager);
  m_pAnnouncer->AddShowOutput(m_pSpeechManager);

  if (m_nFrameNumber > 1) m_pAnnouncer->SpeakAndShow(MainFrameText(1159), true);
}

CMainFrame::~CMainFrame() {
  if (--g_mainFrameCount == 0) SystemParametersInfoA(SPI_SETBEEP, TRUE, nullptr, 0);
  if (g_mainFrameHidden == this) g_mainFrameHidden = nullptr;
  // Those who hold the announcer, the speech output manager or the settings go first: the reading controller
  // (it also lets go of the component's events), the dial-up helper and the reading cursor.
  delete m_pDefaultBrowserOffer;  // its timers end with it
  m_pDefaultBrowserOffer = nullptr;
  delete m_pPageReader;
  m_pPageReader = nullptr;
  DeleteDialUpHelper();
  delete m_pLineCursor;
  m_pLineCursor = nullptr;
  if (m_pBrowser) m_pBrowser->Release();
  m_pBrowser = nullptr;
  delete m_pSpeechManager;
  m_pSpeechManager = nullptr;
  delete m_pSettings;
  m_pSettings = nullptr;
  delete m_pAnnouncer;
  m_pAnnouncer = nullptr;
  if (m_menu.GetSafeHmenu()) m_menu.DestroyMenu();
}

int CMainFrame::GetFrameCount() { return g_mainFrameCount; }
CMainFrame* CMainFrame::GetHiddenFirstFrame() { return g_mainFrameHidden; }

// ---------------------------------------------------------------------------------------------------------
// The desktop reading program.

CString CMainFrame::ProgramFolder() const {
  return m_pSettings ? CString(m_pSettings->GetString(StringSetting::kProgramFolder)) : CString();
}

HWND CMainFrame::FindDesktopProgram() const {
  HWND window = ::FindWindowA(nullptr, "Varnook");
  if (!window) return nullptr;
  // Only the reading program of this installation is told anything.
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  const std::string ours = MainFrameRealPath(std::string(ProgramFolder()) + "tov/tov");
  return !ours.empty() && ProcessExecutable(pid) == ours ? window : nullptr;
}

void CMainFrame::StartDesktopProgram() {
  if (::FindWindowA(nullptr, "Varnook")) return;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  const CString program = ProgramFolder() + "tov\\tov.exe";
  if (!CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  // The polls for its window run on a timer once this window exists, so the first page is not held up.
  m_nVarnookPolls = kMainFrameVarnookPolls;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kTimerFirstReading) {
    WatchFirstReading();
    return;
  }
  if (id == kTimerDefaultBrowserDialog) {
    KillTimer(kTimerDefaultBrowserDialog);
    RunDefaultBrowserDialog();
    return;
  }
  if (id != kTimerVarnook) return;
  if (HWND tov = FindDesktopProgram()) {
    ::PostMessageA(tov, s_msgStartedTov, 0, 0);
    m_nVarnookPolls = 0;
  } else if (m_nVarnookPolls > 0) {
    --m_nVarnookPolls;
  }
  if (m_nVarnookPolls <= 0) KillTimer(kTimerVarnook);
}

void CMainFrame::PostClosingToDesktopProgram() {
  if (HWND tov = FindDesktopProgram()) ::PostMessageA(tov, s_msgClosing, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Creation of the window.

BOOL CMainFrame::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!CFrameWnd::LoadFrame(id, style, parent, context)) return FALSE;
  // The menu bar is the frame's own copy of menu 136, and only while BOOL 83 is on.
  ::SetMenu(m_hWnd, m_pSettings->GetBool(BoolSetting::kMenuBarShown) && m_menu.GetSafeHmenu() ? m_menu.GetSafeHmenu()
                                                                                              : nullptr);
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (HICON icon = zelora::mfc::LoadIconResource(AfxGetResourceHandle(), kIdFrameResource)) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  // First frame only: the default-browser offer, which waits on timers and opens its dialog from the frame's
  // own timer, never holding up the first page; there is no version check of the browser control (it is ours).
  if (GetFrameCount() < 2 && !m_pDefaultBrowserOffer) {
    m_pDefaultBrowserOffer = new CDefaultBrowserOffer(m_pSettings, [this] {
      if (m_hWnd) SetTimer(kTimerDefaultBrowserDialog, 0);
    });
  }
  m_bPanesCreated = false;
  m_bObjectMode = false;
  if (CFrameWnd::OnCreate(cs) == -1) return -1;

  if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP, ID_ZEL_REBAR))
    return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0),
                             ID_ZEL_TOOLBAR))
    return -1;
  m_wndToolTips.Create(&m_wndToolBar);
  SetUpToolbar();
  if (!m_wndAddress.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 120), this,
                           ID_ZEL_ADDRESS_BOX))
    return -1;
  m_wndAnimate.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, ID_ZEL_ANIMATION);
  m_wndAnimate.Open(1);

  ShowBands(TRUE, TRUE);
  const BOOL toolbar = m_pSettings->GetBool(BoolSetting::kToolbarShown) ? TRUE : FALSE;
  const BOOL address = m_pSettings->GetBool(BoolSetting::kAddressBarShown) ? TRUE : FALSE;
  if (!toolbar || !address) ShowBands(toolbar, address);
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_FIXED);

  static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_ZEL_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 4))
    return -1;
  if (!m_pSettings->GetBool(BoolSetting::kStatusBarShown)) m_wndStatusBar.ShowWindow(SW_HIDE);

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    char value[260] = {};
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueExA(key, "Favorites", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
      ExpandEnvironmentStringsA(value, m_szFavoritesFolder, sizeof m_szFavoritesFolder);
    RegCloseKey(key);
    RebuildFavoritesMenu();
  }
  if (m_nVarnookPolls > 0) SetTimer(kTimerVarnook, kMainFrameVarnookMs);
  RecalcLayout(TRUE);
  return 0;
}

void CMainFrame::SetUpToolbar() {
  CToolBarCtrl& bar = m_wndToolBar.GetToolBarCtrl();
  const bool large = m_pSettings->GetInt(IntSetting::kLargeToolbarImages) != 0;
  const bool labels = m_pSettings->GetInt(IntSetting::kToolbarLabels) == 1;
  m_toolbarImages.DeleteImageList();
  m_toolbarHotImages.DeleteImageList();
  const int imageWidth = large ? 28 : 21;
  const int imageHeight = large ? 24 : 19;
  m_toolbarImages.Create(large ? 216 : 219, imageWidth, 0, RGB(255, 0, 255));
  m_toolbarHotImages.Create(large ? 217 : 220, imageWidth, 0, RGB(255, 0, 255));
  bar.SetImageList(&m_toolbarImages);
  bar.SetHotImageList(&m_toolbarHotImages);
  if (labels) {
    bar.SetButtonWidth(50, 150);
  } else {
    const int width = large ? 30 : 24;
    bar.SetButtonWidth(width, width);
  }
  bar.SetExtendedStyle(bar.GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);

  if (m_nToolbarSetUps == 0) {
    bar.SetStyle(bar.GetStyle() | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
    TBBUTTON buttons[kToolbarButtons] = {};
    for (int i = 0; i < kToolbarButtons; ++i) {
      buttons[i].iBitmap = kMainFrameToolbar[i].image;
      buttons[i].idCommand = static_cast<int>(kMainFrameToolbar[i].command);
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = kMainFrameToolbar[i].style;
    }
    bar.AddButtons(kToolbarButtons, buttons);
  }
  for (int i = 0; i < kToolbarButtons; ++i) {
    const int index = bar.CommandToIndex(kMainFrameToolbar[i].command);
    const CString label = labels ? MainFrameText(kMainFrameToolbar[i].label) : CString();
    if (index >= 0) m_wndToolBar.SetButtonText(index, label);
  }
  bar.SetMaxTextRows(labels ? 1 : 0);
  bar.SetBitmapSize(CSize(imageWidth, imageHeight));
  CRect first;
  bar.GetItemRect(0, first);
  const CSize nominal = labels ? (large ? CSize(54, 43) : CSize(52, 40)) : (large ? CSize(37, 32) : CSize(29, 26));
  bar.SetButtonSize(CSize(nominal.cx - first.left, nominal.cy - first.top));

  // Order and visibility: the default order first, then each button to its wanted place; the last h hidden.
  for (const MainFrameToolbarPlace& place : kMainFrameToolbar) bar.HideButton(place.command, FALSE);
  for (int i = 0; i < kToolbarButtons; ++i) {
    const int index = bar.CommandToIndex(kMainFrameToolbar[i].command);
    if (index >= 0 && index != i) bar.MoveButton(static_cast<UINT>(index), static_cast<UINT>(i));
  }
  int hidden = 0;
  int wanted[kToolbarButtons];
  for (int i = 0; i < kToolbarButtons; ++i) {
    wanted[i] = m_pSettings->GetInt(IntSetting::kToolbarButton0 + i);
    if (wanted[i] == -1) ++hidden;
  }
  for (int j = 0; j < kToolbarButtons; ++j) {
    for (int i = 0; i < kToolbarButtons; ++i) {
      if (wanted[i] != j) continue;
      const int index = bar.CommandToIndex(kMainFrameToolbar[i].command);
      if (index >= 0 && index != j) bar.MoveButton(static_cast<UINT>(index), static_cast<UINT>(j));
      break;
    }
  }
  for (int k = kToolbarButtons - hidden; k < kToolbarButtons; ++k) {
    TBBUTTON button{};
    if (bar.GetButton(k, &button)) bar.HideButton(static_cast<UINT>(button.idCommand), TRUE);
  }
  if (m_wndToolTips.m_hWnd) {
    while (m_wndToolTips.GetToolCount() > 0) {
      bool removed = false;
      for (int i = 0; i < kToolbarButtons && !removed; ++i) {
        const int before = m_wndToolTips.GetToolCount();
        m_wndToolTips.DelTool(&m_wndToolBar, kMainFrameToolbar[i].command);
        removed = m_wndToolTips.GetToolCount() < before;
      }
      if (!removed) break;
    }
    for (int k = 0; k < kToolbarButtons - hidden; ++k) {
      TBBUTTON button{};
      if (!bar.GetButton(k, &button)) continue;
      CRect rect;
      bar.GetItemRect(k, rect);
      m_wndToolTips.AddTool(&m_wndToolBar, static_cast<UINT>(button.idCommand), rect,
                            static_cast<UINT_PTR>(button.idCommand));
    }
    bar.SetToolTips(&m_wndToolTips);
  }
  ++m_nToolbarSetUps;
}

void CMainFrame::ShowBands(BOOL toolbarShown, BOOL addressShown) {
  CReBarCtrl& rebar = m_wndReBar.GetReBarCtrl();
  while (rebar.GetBandCount() > 0)
    if (!rebar.DeleteBand(0)) break;
  CRect button(0, 0, 24, 22);
  m_wndToolBar.GetToolBarCtrl().GetItemRect(0, button);
  if (toolbarShown) {
    REBARBANDINFO band{};
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
    band.hwndChild = m_wndToolBar.m_hWnd;
    band.cxMinChild = static_cast<UINT>(button.Width());
    band.cyMinChild = static_cast<UINT>(button.Height());
    band.cx = band.cxIdeal = static_cast<UINT>(9 * button.Width());
    rebar.InsertBand(static_cast<UINT>(-1), &band);
    REBARBANDINFO busy{};
    busy.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
    busy.fStyle = RBBS_FIXEDSIZE;
    busy.hwndChild = m_wndAnimate.m_hWnd;
    busy.cxMinChild = busy.cyMinChild = 10;
    rebar.InsertBand(static_cast<UINT>(-1), &busy);
  }
  m_wndToolBar.ShowWindow(toolbarShown ? SW_SHOW : SW_HIDE);
  m_wndAnimate.ShowWindow(toolbarShown ? SW_SHOW : SW_HIDE);
  if (addressShown) {
    const CString label = MainFrameText(233);
    REBARBANDINFO band{};
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_TEXT | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_BREAK;
    band.lpText = const_cast<LPSTR>(label.GetString());
    band.hwndChild = m_wndAddress.m_hWnd;
    CRect edit(0, 0, 200, 20);
    if (CEdit* box = m_wndAddress.GetEditCtrl()) box->GetWindowRect(edit);
    band.cyMinChild = static_cast<UINT>(edit.Height() + 10);
    band.cxIdeal = 200;
    rebar.InsertBand(static_cast<UINT>(-1), &band);
  }
  m_wndAddress.ShowWindow(addressShown ? SW_SHOW : SW_HIDE);
  if (!toolbarShown && !addressShown) {
    // A new layout of the frame: moved to its own rectangle (a maximised one by way of minimised).
    CRect rect;
    CWnd::GetWindowRect(rect);
    if (::IsZoomed(m_hWnd)) {
      ShowWindow(SW_MINIMIZE);
      CWnd::MoveWindow(rect);
      ShowWindow(SW_SHOWMAXIMIZED);
    } else {
      CWnd::MoveWindow(rect);
    }
  }
  if (m_hWnd) RecalcLayout(TRUE);
}

// ---------------------------------------------------------------------------------------------------------
// The panes.

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  const auto make = [](CMainSplitter*& splitter, CWnd* parent, int rows, int cols, DWORD style, UINT id) {
    splitter = new CMainSplitter;
    if (splitter->CreateStatic(parent, rows, cols, style, id)) return true;
    if (!splitter->m_hWnd) delete splitter;  // one with a window deletes itself with it
    splitter = nullptr;
    return false;
  };
  if (!make(m_pStatusSplitter, this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
      !make(m_pHistorySplitter, m_pStatusSplitter, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
            static_cast<UINT>(m_pStatusSplitter->IdFromRowCol(0, 0))) ||
      !make(m_pTextGraphicsSplitter, m_pHistorySplitter, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
            static_cast<UINT>(m_pHistorySplitter->IdFromRowCol(0, 1))))
    return FALSE;
  // The hook library knows the panes by these texts.
  m_pStatusSplitter->SetWindowText("Status and Other Views");
  m_pHistorySplitter->SetWindowText("History and Other Views");
  m_pTextGraphicsSplitter->SetWindowText("Text and Graphics Views");

  if (!m_pStatusSplitter->CreateView(1, 0, RUNTIME_CLASS(CStatusView), CSize(756, 47), context) ||
      !m_pHistorySplitter->CreateView(0, 0, RUNTIME_CLASS(CHistoryView), CSize(97, 344), context) ||
      !m_pTextGraphicsSplitter->CreateView(0, 0, RUNTIME_CLASS(CGraphicsView), CSize(654, 87), context) ||
      !m_pTextGraphicsSplitter->CreateView(1, 0, RUNTIME_CLASS(CTextView), CSize(654, 257), context))
    return FALSE;
  m_pTextView = dynamic_cast<CTextView*>(m_pTextGraphicsSplitter->GetPane(1, 0));
  CGraphicsView* graphics = GetGraphicsView();
  CStatusView* status = GetStatusView();
  if (!m_pTextView || !graphics || !status) return FALSE;

  CRect client;
  GetClientRect(client);
  TakeStoredSizes(client);

  m_menu.LoadMenu(kIdFrameResource);
  ::SetMenu(m_hWnd, m_pSettings->GetBool(BoolSetting::kMenuBarShown) ? m_menu.GetSafeHmenu() : nullptr);
  if (CMenu* view = m_menu.GetSubMenu(3)) {
    const struct {
      UINT command;
      BoolSetting setting;
    } kChecks[] = {{988, BoolSetting::kAddressBarShown}, {59392, BoolSetting::kToolbarShown},
                   {991, BoolSetting::kMenuBarShown},    {990, BoolSetting::kStatusBarShown},
                   {852, BoolSetting::kTextPaneShown},   {970, BoolSetting::kGraphicsPaneShown},
                   {897, BoolSetting::kStatusPaneShown}, {853, BoolSetting::kHistoryPaneShown}};
    for (const auto& c : kChecks)
      view->CheckMenuItem(c.command, MF_BYCOMMAND | (m_pSettings->GetBool(c.setting) ? MF_CHECKED : MF_UNCHECKED));
  }

  SetActiveView(m_pTextView, FALSE);
  SetActiveView(graphics, FALSE);
  m_pTextGraphicsSplitter->SetFocusPane(0, 0);
  m_pStatusSplitter->ShowWindow(SW_SHOW);
  m_pStatusSplitter->UpdateWindow();
  m_bPanesCreated = true;

  CoInitialize(nullptr);
  if (FAILED(CoCreateInstance(CLSID_CoDaxBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IDaxBrowser,
                              reinterpret_cast<void**>(&m_pBrowser))) ||
      !m_pBrowser) {
    m_pBrowser = nullptr;
    ::MessageBoxA(m_hWnd, MainFrameText(156), MainFrameText(1725), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  m_pBrowser->put_WebBrowser(graphics->m_pBrowserApp);
  m_pPageReader =
      new CPageReader(this, graphics, m_pTextView, m_pAnnouncer, m_pSettings, m_pLineCursor, m_pBrowser);

  m_pLineCursor->SetTextView(m_pTextView);
  m_pLineCursor->AddObserver(m_pTextView);
  m_pLineCursor->AddObserver(graphics->GetLineOutput());
  m_pAnnouncer->AddStatusOutput(status);
  m_pAnnouncer->AddShowOutput(status);

  PushSettingsIntoComponent();
  SetUpSpeechMenu();

  if (CMenu* view = m_menu.GetSubMenu(3)) {
    static constexpr struct {
      int size;
      UINT command;
    } kSizes[] = {{8, 841}, {12, 840}, {16, 839}, {20, 838}, {24, 837}};
    const int size = m_pSettings->GetInt(IntSetting::kNormalSize);
    for (const auto& s : kSizes)
      view->CheckMenuItem(s.command, MF_BYCOMMAND | (s.size == size ? MF_CHECKED : MF_UNCHECKED));
    view->CheckMenuItem(1038,
                        MF_BYCOMMAND | (m_pSettings->GetBool(BoolSetting::kSystemColours) ? MF_CHECKED : MF_UNCHECKED));
    view->CheckMenuItem(1040, MF_BYCOMMAND | MF_UNCHECKED);
  }
  SystemParametersInfoA(SPI_SETBEEP, FALSE, nullptr, 0);
  if (CMenu* mail = m_menu.GetSubMenu(4)) {
    mail->RemoveMenu(984, MF_BYCOMMAND);
    mail->RemoveMenu(982, MF_BYCOMMAND);
  }
  if (CHistoryView* history = GetHistoryView()) history->SetWindowText("Zel3HistoryView");
  graphics->SetWindowText("Zel3GraphicsView");
  return TRUE;
}

void CMainFrame::PushSettingsIntoComponent() {
  if (!m_pBrowser) return;
  CSettings& s = *m_pSettings;
  const auto flag = [&](BoolSetting id) { return static_cast<LONG>(s.GetBool(id) ? 1 : 0); };
  m_pBrowser->put_BoolSetting(ALT_NULL_ANNOUNCEMENT, flag(BoolSetting::kAltNullAnnouncement));
  m_pBrowser->put_BoolSetting(ALT_EMPTY_ANNOUNCEMENT, flag(BoolSetting::kAltEmptyAnnouncement));
  m_pBrowser->put_IntSetting(AUTO_META_REFRESH_VAL,
                             s.GetBool(BoolSetting::kAutoMetaRefresh) ? s.GetInt(IntSetting::kMetaRefreshSeconds) : 0);
  m_pBrowser->put_BoolSetting(ANNOUNCE_TABLE_SUMMARY, flag(BoolSetting::kAnnounceTableSummary));
  m_pBrowser->put_BoolSetting(TXT_VIEW_ABBREV_EXPAND, flag(BoolSetting::kExpandAbbreviations));
  m_pBrowser->put_IntSetting(ANNOUNCE_RUBY_TEXT_VAL, s.GetInt(IntSetting::kAnnounceRubyText));
  m_pBrowser->put_BoolSetting(READ_ROW_HEADERS, flag(BoolSetting::kReadRowHeaders));
  m_pBrowser->put_BoolSetting(READ_COLUMN_HEADERS, flag(BoolSetting::kReadColumnHeaders));
  m_pBrowser->put_BoolSetting(CONVERT_PDF_TO_HTML, flag(BoolSetting::kConvertPdfToHtml));
  m_pBrowser->put_Highlighting(flag(BoolSetting::kHighlighting));
  m_pBrowser->put_IntSetting(EVENT_ANNOUNCEMENT, s.GetInt(IntSetting::kEventAnnouncement));
  m_pBrowser->put_BoolSetting(ACCESSKEY_ANNOUNCEMENT, flag(BoolSetting::kAnnounceAccessKeys));
}

void CMainFrame::SetUpSpeechMenu() {
  CSpeechEngine* engine = m_pSpeechManager ? m_pSpeechManager->Engine() : nullptr;
  const auto hasVoice = [&](int language) {
    return engine && engine->VoiceForLanguage(static_cast<LANGID>(language)) > 0;
  };
  const int fallback = m_pSettings->GetInt(IntSetting::kSpeechLanguage);
  if (fallback != 0 && !hasVoice(fallback)) {
    const int install = m_pSettings->GetInt(IntSetting::kInstallLanguage);
    m_pSettings->SetInt(IntSetting::kSpeechLanguage, install);
    m_pSettings->SetInt(IntSetting::kCurrentLanguage, install);
    if (m_pBrowser) m_pBrowser->put_IntSetting(CURRENT_LANGUAGE, install);
  }
  CMenu* speech = m_menu.GetSubMenu(6);
  if (!speech) return;
  if (!engine || engine->GetVoiceCount() <= 1) speech->EnableMenuItem(13, MF_BYPOSITION | MF_GRAYED);
  const int forced = m_pSettings->GetInt(IntSetting::kCurrentLanguage);
  const int deflt = m_pSettings->GetInt(IntSetting::kSpeechLanguage);
  speech->CheckMenuItem(892, MF_BYCOMMAND | (forced == 0 ? MF_CHECKED : MF_UNCHECKED));
  speech->CheckMenuItem(953, MF_BYCOMMAND | (deflt == 0 ? MF_CHECKED : MF_UNCHECKED));
  for (const MainFrameLanguageItem& item : kMainFrameLanguages) {
    if (hasVoice(item.language)) {
      speech->CheckMenuItem(item.current, MF_BYCOMMAND | (forced == item.language ? MF_CHECKED : MF_UNCHECKED));
      speech->CheckMenuItem(item.fallback, MF_BYCOMMAND | (deflt == item.language ? MF_CHECKED : MF_UNCHECKED));
    } else {
      speech->RemoveMenu(item.current, MF_BYCOMMAND);
      speech->RemoveMenu(item.fallback, MF_BYCOMMAND);
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Closing.

void CMainFrame::OnClose() {
  if (g_mainFrameCount > 1 && m_nFrameNumber == 1) {
    // The first window is the application's main window: it only hides while others are open.
    ShowWindow(SW_HIDE);
    if (CGraphicsView* graphics = GetGraphicsView()) graphics->Navigate("about:blank", navNoHistory);
    g_mainFrameHidden = this;
    const CString open = "open " + ProgramFolder() + "close.mid type sequencer alias MidiClose";
    mciSendStringA(open, nullptr, 0, nullptr);
    mciSendStringA("play MidiClose from 0 wait", nullptr, 0, nullptr);
    mciSendStringA("close MidiClose", nullptr, 0, nullptr);
    Sleep(1800);
    if (m_pSpeechManager) m_pSpeechManager->SetClosingSoundPlayed(true);
    return;
  }
  CMainFrame* hidden = g_mainFrameHidden;
  if (g_mainFrameCount == 1 || (g_mainFrameCount == 2 && hidden && hidden != this)) {
    PostClosingToDesktopProgram();
    if (hidden && hidden != this) {
      g_mainFrameHidden = nullptr;
      hidden->DestroyWindow();
    }
  }
  CFrameWnd::OnClose();
}

BOOL CMainFrame::DestroyWindow() {
  if (g_mainFrameCount == 1) PostClosingToDesktopProgram();
  return CFrameWnd::DestroyWindow();
}

void CMainFrame::OnDestroy() {
  KillTimer(kTimerVarnook);
  KillTimer(kTimerFirstReading);
  KillTimer(kTimerDefaultBrowserDialog);
  delete m_pDefaultBrowserOffer;
  m_pDefaultBrowserOffer = nullptr;
  // The panes' views are deleted with their windows, after this message; the reading cursor, which outlives
  // them until the destructor, must not reach them from then on (a notification of the closing address box
  // may still stop it).
  if (m_pLineCursor) {
    m_pLineCursor->RemoveObserver(m_pTextView);
    if (CGraphicsView* graphics = GetGraphicsView()) m_pLineCursor->RemoveObserver(graphics->GetLineOutput());
    m_pLineCursor->SetTextView(nullptr);
  }
  CFrameWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------------------
// Accessors and the helpers of the command files.

IDaxBrowser* CMainFrame::GetBrowser() {
  if (m_pBrowser) m_pBrowser->AddRef();
  return m_pBrowser;
}
CGraphicsView* CMainFrame::GetGraphicsView() const {
  return m_pTextGraphicsSplitter ? dynamic_cast<CGraphicsView*>(m_pTextGraphicsSplitter->GetPane(0, 0)) : nullptr;
}
CHistoryView* CMainFrame::GetHistoryView() const {
  return m_pHistorySplitter ? dynamic_cast<CHistoryView*>(m_pHistorySplitter->GetPane(0, 0)) : nullptr;
}
CStatusView* CMainFrame::GetStatusView() const {
  return m_pStatusSplitter ? dynamic_cast<CStatusView*>(m_pStatusSplitter->GetPane(1, 0)) : nullptr;
}

void CMainFrame::SetStatusTextId(UINT id) { SetStatusText(MainFrameText(id)); }

void CMainFrame::PlayErrorSound() {
  ++m_nErrorSounds;
  const CString sound = ProgramFolder() + "zelerror.wav";
  PlaySoundA(sound, nullptr, SND_ASYNC | SND_FILENAME);
}

void CMainFrame::OnPageShown() {
  ++m_nPagesShown;
  if (!getenv("ZELORA_SCREENSHOT_DIR")) return;
  // The component reports one load more than once (the document complete, then the page's own accessible
  // object): the same page keeps one picture, the latest.
  const CString address = GetAddressText();
  if (m_nPictures == 0 || address != m_strLastPictured) ++m_nPictures;
  m_strLastPictured = address;
  const std::string name = "zel-" + std::to_string(m_nFrameNumber) + "-" + std::to_string(m_nPictures);
  zelora::mfc::Screenshot(this, name.c_str());
}

LRESULT CMainFrame::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  Default();
  if (CGraphicsView* graphics = GetGraphicsView()) graphics->SendMessage(WM_SETTINGCHANGE, wParam, lParam);
  return 0;
}

void CMainFrame::ResetKeyState() {
  if (m_pTextView) m_pTextView->ResetKeyState();
}

// ---------------------------------------------------------------------------------------------------------
// The reader's port.

void CMainFrame::PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) { PostMessage(message, wParam, lParam); }
void CMainFrame::GetWindowRect(RECT* rect) { CWnd::GetWindowRect(rect); }

void CMainFrame::MoveWindow(int x, int y) {
  CRect rect;
  CWnd::GetWindowRect(rect);
  CWnd::MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
}

void CMainFrame::GetWorkArea(RECT* rect) {
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, rect, 0)) *rect = RECT{0, 0, 1024, 768};
}

void CMainFrame::RecalcLayout() {
  if (m_pStatusSplitter && m_pStatusSplitter->m_hWnd) m_pStatusSplitter->RecalcLayout();
}
void CMainFrame::RecalcLayout(BOOL notify) { CFrameWnd::RecalcLayout(notify); }

void CMainFrame::ActivateTextView() {
  if (m_pTextView) SetActiveView(m_pTextView);
}
void CMainFrame::ActivateGraphicsView() {
  if (CGraphicsView* graphics = GetGraphicsView()) SetActiveView(graphics);
}

INT_PTR CMainFrame::RunFieldEntryDialog(IDaxNode* node, CSettings* settings) {
  CFieldEntryDlg dialog(node, settings, this);
  return dialog.DoModal();
}

bool CMainFrame::Confirm(const CString& text) {
  return ::MessageBoxA(m_hWnd, text, MainFrameText(1043), MB_YESNO) == IDYES;
}

ReaderParts CMainFrame::GetReaderParts() {
  ReaderParts parts;
  parts.settings = m_pSettings;
  parts.browser = m_pBrowser;
  parts.pageReader = m_pPageReader;
  parts.cursor = m_pLineCursor;
  parts.announcer = m_pAnnouncer;
  parts.speechManager = m_pSpeechManager;
  parts.graphicsView = GetGraphicsView();
  parts.history = GetHistoryView();
  return parts;
}

LRESULT CMainFrame::SendFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------------
// The history pane's port.

void CMainFrame::SetStatusText(const CString& text) { SetMessageText(text); }

bool CMainFrame::IsHistoryActive() {
  CHistoryView* history = GetHistoryView();
  return history && GetActiveView() == history;
}

void CMainFrame::StopReading() {
  if (m_pLineCursor) m_pLineCursor->Stop();
}

void CMainFrame::Navigate(const CString& address) {
  if (CGraphicsView* graphics = GetGraphicsView()) graphics->Navigate(address.GetString());
}

int CMainFrame::Ask(const CString& text, UINT type) { return ::MessageBoxA(m_hWnd, text, MainFrameText(1043), type); }

bool CMainFrame::IsSizingOrMaximised() {
  return m_sizing.userSizing || m_sizing.maximised || m_sizing.restoredAfterMaximised;
}

// The history pane's fields are the history entry of the frame's pane sizing (the same three fields).
static_assert(sizeof(CHistoryPaneSizing) == sizeof(ReaderPaneFlags));
static_assert(offsetof(CHistoryPaneSizing, recordingState) == offsetof(ReaderPaneFlags, recording));
static_assert(offsetof(CHistoryPaneSizing, usePreviousSize) == offsetof(ReaderPaneFlags, usePrevious));
static_assert(offsetof(CHistoryPaneSizing, sizeRecorded) == offsetof(ReaderPaneFlags, sizeRecorded));
CHistoryPaneSizing* CMainFrame::GetHistorySizing() { return reinterpret_cast<CHistoryPaneSizing*>(&m_sizing.history); }
