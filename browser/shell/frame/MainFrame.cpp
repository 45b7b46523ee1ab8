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
#include "win/language.h"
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
// A close that comes while a modal dialog of the window is open waits this long for it to go, this many times.
constexpr UINT kMainFrameCloseAgainMs = 50;
constexpr int kMainFrameClosesPutOff = 40;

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
    {904, 954, zelora::win::kLangEnglishUs},
    {905, 955, zelora::win::kLangEnglishUk},
    {906, 956, zelora::win::kLangSpanish},
    {907, 957, zelora::win::kLangFrench},
    {908, 958, zelora::win::kLangGerman},
    {909, 959, zelora::win::kLangItalian},
    {910, 960, zelora::win::kLangPortugueseBrazil},
    {911, 961, zelora::win::kLangFinnish},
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
  frameNumber_ = ++g_mainFrameCount;
  addressEditing_ = markSet_ = quietModeChange_ = false;
  sizing_.layoutPending = true;
  pageReader_ = nullptr;
  readingModeIndex_ = -1;
  m_bAutoMenuEnable = FALSE;

  pSettings_ = new CSettings();
  if (g_mainFrameCount < 2) StartDesktopProgram();

  lineCursor_ = new CLineCursor();
  announcer_ = new CAnnouncer();
  CreateDialUpHelper();
  speechManager_ = new CSpeechManager(pSettings_, lineCursor_);

  lineCursor_->AddObserver(speechManager_);
  announcer_->AddSpeakOutput(speechManager_);
  announcer_->AddStatusOutput(speechManager_);
  announcer_->AddShowOutput(speechManager_);

  if (frameNumber_ > 1) announcer_->SpeakAndShow(MainFrameText(1159), /*flush=*/true);
}

CMainFrame::~CMainFrame() {
  if (--g_mainFrameCount == 0) SystemParametersInfoA(SPI_SETBEEP, TRUE, nullptr, 0);
  if (g_mainFrameHidden == this) g_mainFrameHidden = nullptr;
  // Those who hold the announcer, the speech output manager or the settings go first: the reading controller
  // (it also lets go of the component's events), the dial-up helper and the reading cursor.
  delete defaultBrowserOffer_;  // its timers end with it
  defaultBrowserOffer_ = nullptr;
  delete pageReader_;
  pageReader_ = nullptr;
  DeleteDialUpHelper();
  delete lineCursor_;
  lineCursor_ = nullptr;
  if (browser_) browser_->Release();
  browser_ = nullptr;
  delete speechManager_;
  speechManager_ = nullptr;
  delete pSettings_;
  pSettings_ = nullptr;
  delete announcer_;
  announcer_ = nullptr;
  if (menu_.GetSafeHmenu()) menu_.DestroyMenu();
}

int CMainFrame::GetFrameCount() { return g_mainFrameCount; }
CMainFrame* CMainFrame::GetHiddenFirstFrame() { return g_mainFrameHidden; }

// ---------------------------------------------------------------------------------------------------------
// The desktop reading program.

CString CMainFrame::ProgramFolder() const {
  return pSettings_ ? CString(pSettings_->GetString(StringSetting::kProgramFolder)) : CString();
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
  varnookPolls_ = kMainFrameVarnookPolls;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kTimerCloseAgain) {
    KillTimer(kTimerCloseAgain);
    PostMessage(WM_CLOSE);
    return;
  }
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
    varnookPolls_ = 0;
  } else if (varnookPolls_ > 0) {
    --varnookPolls_;
  }
  if (varnookPolls_ <= 0) KillTimer(kTimerVarnook);
}

void CMainFrame::PostClosingToDesktopProgram() {
  if (HWND tov = FindDesktopProgram()) ::PostMessageA(tov, s_msgClosing, 0, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Creation of the window.

BOOL CMainFrame::LoadFrame(UINT id, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!CFrameWnd::LoadFrame(id, style, parent, context)) return FALSE;
  // The menu bar is the frame's own copy of menu 136, and only while BOOL 83 is on.
  ::SetMenu(m_hWnd, pSettings_->GetBool(BoolSetting::kMenuBarShown) && menu_.GetSafeHmenu() ? menu_.GetSafeHmenu()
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
  if (GetFrameCount() < 2 && !defaultBrowserOffer_) {
    defaultBrowserOffer_ = new CDefaultBrowserOffer(pSettings_, [this] {
      if (m_hWnd) SetTimer(kTimerDefaultBrowserDialog, 0);
    });
  }
  panesCreated_ = false;
  objectMode_ = false;
  if (CFrameWnd::OnCreate(cs) == -1) return -1;

  if (!wndReBar_.Create(this, RBS_BANDBORDERS,
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP, ID_ZEL_REBAR))
    return -1;
  if (!wndToolBar_.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0),
                             ID_ZEL_TOOLBAR))
    return -1;
  wndToolTips_.Create(&wndToolBar_);
  SetUpToolbar();
  if (!wndAddress_.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 120), this,
                           ID_ZEL_ADDRESS_BOX))
    return -1;
  wndAnimate_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, ID_ZEL_ANIMATION);
  wndAnimate_.Open(1);

  ShowBands(TRUE, TRUE);
  const BOOL toolbar = pSettings_->GetBool(BoolSetting::kToolbarShown) ? TRUE : FALSE;
  const BOOL address = pSettings_->GetBool(BoolSetting::kAddressBarShown) ? TRUE : FALSE;
  if (!toolbar || !address) ShowBands(toolbar, address);
  wndToolBar_.SetBarStyle(wndToolBar_.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_FIXED);

  static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!wndStatusBar_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, ID_ZEL_STATUS_BAR) ||
      !wndStatusBar_.SetIndicators(kIndicators, 4))
    return -1;
  if (!pSettings_->GetBool(BoolSetting::kStatusBarShown)) wndStatusBar_.ShowWindow(SW_HIDE);

  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    char value[260] = {};
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueExA(key, "Favorites", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ))
      ExpandEnvironmentStringsA(value, favoritesFolder_, sizeof favoritesFolder_);
    RegCloseKey(key);
    RebuildFavoritesMenu();
  }
  if (varnookPolls_ > 0) SetTimer(kTimerVarnook, kMainFrameVarnookMs);
  RecalcLayout(TRUE);
  return 0;
}

void CMainFrame::SetUpToolbar() {
  CToolBarCtrl& bar = wndToolBar_.GetToolBarCtrl();
  const bool large = pSettings_->GetInt(IntSetting::kLargeToolbarImages) != 0;
  const bool labels = pSettings_->GetInt(IntSetting::kToolbarLabels) == 1;
  toolbarImages_.DeleteImageList();
  toolbarHotImages_.DeleteImageList();
  const int imageWidth = large ? 28 : 21;
  const int imageHeight = large ? 24 : 19;
  toolbarImages_.Create(large ? 216 : 219, imageWidth, 0, RGB(255, 0, 255));
  toolbarHotImages_.Create(large ? 217 : 220, imageWidth, 0, RGB(255, 0, 255));
  bar.SetImageList(&toolbarImages_);
  bar.SetHotImageList(&toolbarHotImages_);
  if (labels) {
    bar.SetButtonWidth(50, 150);
  } else {
    const int width = large ? 30 : 24;
    bar.SetButtonWidth(width, width);
  }
  bar.SetExtendedStyle(bar.GetExtendedStyle() | TBSTYLE_EX_DRAWDDARROWS);

  if (toolbarSetUps_ == 0) {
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
    if (index >= 0) wndToolBar_.SetButtonText(index, label);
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
    wanted[i] = pSettings_->GetInt(IntSetting::kToolbarButton0 + i);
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
  if (wndToolTips_.m_hWnd) {
    while (wndToolTips_.GetToolCount() > 0) {
      bool removed = false;
      for (int i = 0; i < kToolbarButtons && !removed; ++i) {
        const int before = wndToolTips_.GetToolCount();
        wndToolTips_.DelTool(&wndToolBar_, kMainFrameToolbar[i].command);
        removed = wndToolTips_.GetToolCount() < before;
      }
      if (!removed) break;
    }
    for (int k = 0; k < kToolbarButtons - hidden; ++k) {
      TBBUTTON button{};
      if (!bar.GetButton(k, &button)) continue;
      CRect rect;
      bar.GetItemRect(k, rect);
      wndToolTips_.AddTool(&wndToolBar_, static_cast<UINT>(button.idCommand), rect,
                            static_cast<UINT_PTR>(button.idCommand));
    }
    bar.SetToolTips(&wndToolTips_);
  }
  ++toolbarSetUps_;
}

void CMainFrame::ShowBands(BOOL toolbarShown, BOOL addressShown) {
  CReBarCtrl& rebar = wndReBar_.GetReBarCtrl();
  while (rebar.GetBandCount() > 0)
    if (!rebar.DeleteBand(0)) break;
  CRect button(0, 0, 24, 22);
  wndToolBar_.GetToolBarCtrl().GetItemRect(0, button);
  if (toolbarShown) {
    REBARBANDINFO band{};
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
    band.hwndChild = wndToolBar_.m_hWnd;
    band.cxMinChild = static_cast<UINT>(button.Width());
    band.cyMinChild = static_cast<UINT>(button.Height());
    band.cx = band.cxIdeal = static_cast<UINT>(9 * button.Width());
    rebar.InsertBand(static_cast<UINT>(-1), &band);
    REBARBANDINFO busy{};
    busy.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE;
    busy.fStyle = RBBS_FIXEDSIZE;
    busy.hwndChild = wndAnimate_.m_hWnd;
    busy.cxMinChild = busy.cyMinChild = 10;
    rebar.InsertBand(static_cast<UINT>(-1), &busy);
  }
  wndToolBar_.ShowWindow(toolbarShown ? SW_SHOW : SW_HIDE);
  wndAnimate_.ShowWindow(toolbarShown ? SW_SHOW : SW_HIDE);
  if (addressShown) {
    const CString label = MainFrameText(233);
    REBARBANDINFO band{};
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_TEXT | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_BREAK;
    band.lpText = const_cast<LPSTR>(label.GetString());
    band.hwndChild = wndAddress_.m_hWnd;
    CRect edit(0, 0, 200, 20);
    if (CEdit* box = wndAddress_.GetEditCtrl()) box->GetWindowRect(edit);
    band.cyMinChild = static_cast<UINT>(edit.Height() + 10);
    band.cxIdeal = 200;
    rebar.InsertBand(static_cast<UINT>(-1), &band);
  }
  wndAddress_.ShowWindow(addressShown ? SW_SHOW : SW_HIDE);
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
  if (!make(statusSplitter_, this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
      !make(historySplitter_, statusSplitter_, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
            static_cast<UINT>(statusSplitter_->IdFromRowCol(0, 0))) ||
      !make(textGraphicsSplitter_, historySplitter_, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
            static_cast<UINT>(historySplitter_->IdFromRowCol(0, 1))))
    return FALSE;
  // The hook library knows the panes by these texts.
  statusSplitter_->SetWindowText("Status and Other Views");
  historySplitter_->SetWindowText("History and Other Views");
  textGraphicsSplitter_->SetWindowText("Text and Graphics Views");

  if (!statusSplitter_->CreateView(1, 0, RUNTIME_CLASS(CStatusView), CSize(756, 47), context) ||
      !historySplitter_->CreateView(0, 0, RUNTIME_CLASS(CHistoryView), CSize(97, 344), context) ||
      !textGraphicsSplitter_->CreateView(0, 0, RUNTIME_CLASS(CGraphicsView), CSize(654, 87), context) ||
      !textGraphicsSplitter_->CreateView(1, 0, RUNTIME_CLASS(CTextView), CSize(654, 257), context))
    return FALSE;
  textView_ = dynamic_cast<CTextView*>(textGraphicsSplitter_->GetPane(1, 0));
  CGraphicsView* graphics = GetGraphicsView();
  CStatusView* status = GetStatusView();
  if (!textView_ || !graphics || !status) return FALSE;
  // The desktop reader's hook hands the keys typed in the page on to the graphics view, which it finds from the
  // frame by the order of the windows: the first child, its first child, that one's next sibling, then first
  // children twice. The status view goes first in its splitter, so that the walk passes the history splitter
  // and the text-and-graphics splitter and ends on the graphics view.
  ::SetWindowPos(status->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  CRect client;
  GetClientRect(client);
  TakeStoredSizes(client);

  menu_.LoadMenu(kIdFrameResource);
  ::SetMenu(m_hWnd, pSettings_->GetBool(BoolSetting::kMenuBarShown) ? menu_.GetSafeHmenu() : nullptr);
  if (CMenu* view = menu_.GetSubMenu(3)) {
    const struct {
      UINT command;
      BoolSetting setting;
    } kChecks[] = {{988, BoolSetting::kAddressBarShown}, {59392, BoolSetting::kToolbarShown},
                   {991, BoolSetting::kMenuBarShown},    {990, BoolSetting::kStatusBarShown},
                   {852, BoolSetting::kTextPaneShown},   {970, BoolSetting::kGraphicsPaneShown},
                   {897, BoolSetting::kStatusPaneShown}, {853, BoolSetting::kHistoryPaneShown}};
    for (const auto& c : kChecks)
      view->CheckMenuItem(c.command, MF_BYCOMMAND | (pSettings_->GetBool(c.setting) ? MF_CHECKED : MF_UNCHECKED));
  }

  SetActiveView(textView_, FALSE);
  SetActiveView(graphics, FALSE);
  textGraphicsSplitter_->SetFocusPane(0, 0);
  statusSplitter_->ShowWindow(SW_SHOW);
  statusSplitter_->UpdateWindow();
  panesCreated_ = true;

  CoInitialize(nullptr);
  if (FAILED(CoCreateInstance(CLSID_CoDaxBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IDaxBrowser,
                              reinterpret_cast<void**>(&browser_))) ||
      !browser_) {
    browser_ = nullptr;
    ::MessageBoxA(m_hWnd, MainFrameText(156), MainFrameText(1725), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  browser_->put_WebBrowser(graphics->m_pBrowserApp);
  pageReader_ =
      new CPageReader(this, graphics, textView_, announcer_, pSettings_, lineCursor_, browser_);

  lineCursor_->SetTextView(textView_);
  lineCursor_->AddObserver(textView_);
  lineCursor_->AddObserver(graphics->GetLineOutput());
  announcer_->AddStatusOutput(status);
  announcer_->AddShowOutput(status);

  PushSettingsIntoComponent();
  SetUpSpeechMenu();

  if (CMenu* view = menu_.GetSubMenu(3)) {
    static constexpr struct {
      int size;
      UINT command;
    } kSizes[] = {{8, 841}, {12, 840}, {16, 839}, {20, 838}, {24, 837}};
    const int size = pSettings_->GetInt(IntSetting::kNormalSize);
    for (const auto& s : kSizes)
      view->CheckMenuItem(s.command, MF_BYCOMMAND | (s.size == size ? MF_CHECKED : MF_UNCHECKED));
    view->CheckMenuItem(1038,
                        MF_BYCOMMAND | (pSettings_->GetBool(BoolSetting::kSystemColours) ? MF_CHECKED : MF_UNCHECKED));
    view->CheckMenuItem(1040, MF_BYCOMMAND | MF_UNCHECKED);
  }
  SystemParametersInfoA(SPI_SETBEEP, FALSE, nullptr, 0);
  if (CMenu* mail = menu_.GetSubMenu(4)) {
    mail->RemoveMenu(984, MF_BYCOMMAND);
    mail->RemoveMenu(982, MF_BYCOMMAND);
  }
  if (CHistoryView* history = GetHistoryView()) history->SetWindowText("Zel3HistoryView");
  graphics->SetWindowText("Zel3GraphicsView");
  return TRUE;
}

void CMainFrame::PushSettingsIntoComponent() {
  if (!browser_) return;
  CSettings& s = *pSettings_;
  const auto flag = [&](BoolSetting id) { return static_cast<LONG>(s.GetBool(id) ? 1 : 0); };
  browser_->put_BoolSetting(ALT_NULL_ANNOUNCEMENT, flag(BoolSetting::kAltNullAnnouncement));
  browser_->put_BoolSetting(ALT_EMPTY_ANNOUNCEMENT, flag(BoolSetting::kAltEmptyAnnouncement));
  browser_->put_IntSetting(AUTO_META_REFRESH_VAL,
                             s.GetBool(BoolSetting::kAutoMetaRefresh) ? s.GetInt(IntSetting::kMetaRefreshSeconds) : 0);
  browser_->put_BoolSetting(ANNOUNCE_TABLE_SUMMARY, flag(BoolSetting::kAnnounceTableSummary));
  browser_->put_BoolSetting(TXT_VIEW_ABBREV_EXPAND, flag(BoolSetting::kExpandAbbreviations));
  browser_->put_IntSetting(ANNOUNCE_RUBY_TEXT_VAL, s.GetInt(IntSetting::kAnnounceRubyText));
  browser_->put_BoolSetting(READ_ROW_HEADERS, flag(BoolSetting::kReadRowHeaders));
  browser_->put_BoolSetting(READ_COLUMN_HEADERS, flag(BoolSetting::kReadColumnHeaders));
  // Where a cell's headers are read (before or after its text) is the user's choice from the start, not only once
  // advanced table reading has handed it over: reading a table never changes after a use of that mode.
  browser_->put_BoolSetting(CELL_INFO_AFTER, flag(BoolSetting::kCellInfoAfter));
  browser_->put_BoolSetting(CONVERT_PDF_TO_HTML, flag(BoolSetting::kConvertPdfToHtml));
  browser_->put_Highlighting(flag(BoolSetting::kHighlighting));
  browser_->put_IntSetting(EVENT_ANNOUNCEMENT, s.GetInt(IntSetting::kEventAnnouncement));
  browser_->put_BoolSetting(ACCESSKEY_ANNOUNCEMENT, flag(BoolSetting::kAnnounceAccessKeys));
}

void CMainFrame::SetUpSpeechMenu() {
  CSpeechEngine* engine = speechManager_ ? speechManager_->Engine() : nullptr;
  const auto hasVoice = [&](int language) {
    return engine && engine->VoiceForLanguage(static_cast<LANGID>(language)) > 0;
  };
  const int fallback = pSettings_->GetInt(IntSetting::kSpeechLanguage);
  if (fallback != 0 && !hasVoice(fallback)) {
    const int install = pSettings_->GetInt(IntSetting::kInstallLanguage);
    pSettings_->SetInt(IntSetting::kSpeechLanguage, install);
    pSettings_->SetInt(IntSetting::kCurrentLanguage, install);
    if (browser_) browser_->put_IntSetting(CURRENT_LANGUAGE, install);
  }
  CMenu* speech = menu_.GetSubMenu(6);
  if (!speech) return;
  if (!engine || engine->GetVoiceCount() <= 1) speech->EnableMenuItem(13, MF_BYPOSITION | MF_GRAYED);
  const int forced = pSettings_->GetInt(IntSetting::kCurrentLanguage);
  const int deflt = pSettings_->GetInt(IntSetting::kSpeechLanguage);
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
  // A modal dialog of the window is open (a page's alert, say, whose script waits inside one of the window's
  // commands): the window does not close under it. The dialog is cancelled and the close comes again shortly.
  if (!IsWindowEnabled() && closesPutOff_ < kMainFrameClosesPutOff) {
    ++closesPutOff_;
    const HWND dialog = ::GetActiveWindow();
    if (dialog && dialog != m_hWnd && ::GetWindow(dialog, GW_OWNER) == m_hWnd)
      ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    SetTimer(kTimerCloseAgain, kMainFrameCloseAgainMs);
    return;
  }
  closesPutOff_ = 0;
  if (g_mainFrameCount > 1 && frameNumber_ == 1) {
    // The first window is the application's main window: it only hides while others are open.
    ShowWindow(SW_HIDE);
    if (CGraphicsView* graphics = GetGraphicsView()) graphics->Navigate("about:blank", navNoHistory);
    g_mainFrameHidden = this;
    const CString open = "open " + ProgramFolder() + "close.mid type sequencer alias MidiClose";
    mciSendStringA(open, nullptr, 0, nullptr);
    mciSendStringA("play MidiClose from 0 wait", nullptr, 0, nullptr);
    mciSendStringA("close MidiClose", nullptr, 0, nullptr);
    Sleep(1800);
    if (speechManager_) speechManager_->SetClosingSoundPlayed(/*played=*/true);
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
  KillTimer(kTimerCloseAgain);
  delete defaultBrowserOffer_;
  defaultBrowserOffer_ = nullptr;
  // The panes' views are deleted with their windows, after this message; the reading cursor, which outlives
  // them until the destructor, must not reach them from then on (a notification of the closing address box
  // may still stop it).
  if (lineCursor_) {
    lineCursor_->RemoveObserver(textView_);
    if (CGraphicsView* graphics = GetGraphicsView()) lineCursor_->RemoveObserver(graphics->GetLineOutput());
    lineCursor_->SetTextView(nullptr);
  }
  CFrameWnd::OnDestroy();
}

// ---------------------------------------------------------------------------------------------------------
// Accessors and the helpers of the command files.

IDaxBrowser* CMainFrame::GetBrowser() {
  if (browser_) browser_->AddRef();
  return browser_;
}
CGraphicsView* CMainFrame::GetGraphicsView() const {
  return textGraphicsSplitter_ ? dynamic_cast<CGraphicsView*>(textGraphicsSplitter_->GetPane(0, 0)) : nullptr;
}
CHistoryView* CMainFrame::GetHistoryView() const {
  return historySplitter_ ? dynamic_cast<CHistoryView*>(historySplitter_->GetPane(0, 0)) : nullptr;
}
CStatusView* CMainFrame::GetStatusView() const {
  return statusSplitter_ ? dynamic_cast<CStatusView*>(statusSplitter_->GetPane(1, 0)) : nullptr;
}

void CMainFrame::SetStatusTextId(UINT id) { SetStatusText(MainFrameText(id)); }

void CMainFrame::PlayErrorSound() {
  ++errorSounds_;
  const CString sound = ProgramFolder() + "zelerror.wav";
  PlaySoundA(sound, nullptr, SND_ASYNC | SND_FILENAME);
}

void CMainFrame::OnPageShown() {
  ++pagesShown_;
  if (!getenv("ZELORA_SCREENSHOT_DIR")) return;
  // The component reports one load more than once (the document complete, then the page's own accessible
  // object): the same page keeps one picture, the latest.
  const CString address = GetAddressText();
  if (pictures_ == 0 || address != lastPictured_) ++pictures_;
  lastPictured_ = address;
  const std::string name = "zel-" + std::to_string(frameNumber_) + "-" + std::to_string(pictures_);
  zelora::mfc::Screenshot(this, name.c_str());
}

LRESULT CMainFrame::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  Default();
  if (CGraphicsView* graphics = GetGraphicsView()) graphics->SendMessage(WM_SETTINGCHANGE, wParam, lParam);
  return 0;
}

void CMainFrame::ResetKeyState() {
  if (textView_) textView_->ResetKeyState();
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
  if (statusSplitter_ && statusSplitter_->m_hWnd) statusSplitter_->RecalcLayout();
}
void CMainFrame::RecalcLayout(BOOL notify) { CFrameWnd::RecalcLayout(notify); }

void CMainFrame::ActivateTextView() {
  if (textView_) SetActiveView(textView_);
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
  parts.settings = pSettings_;
  parts.browser = browser_;
  parts.pageReader = pageReader_;
  parts.cursor = lineCursor_;
  parts.announcer = announcer_;
  parts.speechManager = speechManager_;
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
  if (lineCursor_) lineCursor_->Stop();
}

void CMainFrame::Navigate(const CString& address) {
  if (CGraphicsView* graphics = GetGraphicsView()) graphics->Navigate(address.GetString());
}

int CMainFrame::Ask(const CString& text, UINT type) { return ::MessageBoxA(m_hWnd, text, MainFrameText(1043), type); }

bool CMainFrame::IsSizingOrMaximised() {
  return sizing_.userSizing || sizing_.maximised || sizing_.restoredAfterMaximised;
}

// The history pane's fields are the history entry of the frame's pane sizing (the same three fields).
static_assert(sizeof(CHistoryPaneSizing) == sizeof(ReaderPaneFlags));
static_assert(offsetof(CHistoryPaneSizing, recordingState) == offsetof(ReaderPaneFlags, recording));
static_assert(offsetof(CHistoryPaneSizing, usePreviousSize) == offsetof(ReaderPaneFlags, usePrevious));
static_assert(offsetof(CHistoryPaneSizing, sizeRecorded) == offsetof(ReaderPaneFlags, sizeRecorded));
CHistoryPaneSizing* CMainFrame::GetHistorySizing() { return reinterpret_cast<CHistoryPaneSizing*>(&sizing_.history); }
