#include "TovDlg.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

#include "EditDialog.h"
#include "GlyphCalibration.h"
#include "LinksDialog.h"
#include "Speech.h"
#include "TovClock.h"
#include "TovCommandLine.h"
#include "TovHookLink.h"
#include "TovResources.h"
#include "TovSpeech.h"
#include "media/mci.h"
#include "res/resources.h"
#include "tovres/StringIds.h"
#include "win/controls.h"
#include "win/display.h"
#include "mfc/App.h"
#include "mfc/TrayIcon.h"
#include "win/menus.h"
#include "win/time.h"
#include "win/user.h"
#include "zelora/messages.h"

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT_PTR kModeTimer = 2;
constexpr UINT kTimerPeriodMs = 100;
constexpr int kExitButton = 1017;
constexpr int kTextBox = 1007;
constexpr UINT kOpenCommand = 177;
constexpr UINT kExitCommand = 57665;
constexpr UINT kTrayMenu = 138;
constexpr UINT kIconId = 128;
constexpr DWORD kSlotWaitMs = 1000;
constexpr DWORD kSlotPollMs = 100;
constexpr DWORD kEndWordsMs = 3000;

UINT g_report = RegisterWindowMessageW(zelora::messages::kReport);
UINT g_request = RegisterWindowMessageW(zelora::messages::kRequest);
UINT g_stopSpeaking = RegisterWindowMessageW(zelora::messages::kStopSpeaking);
UINT g_startedTov = RegisterWindowMessageW(zelora::messages::kStartedTov);
UINT g_closing = RegisterWindowMessageW(zelora::messages::kClosing);
UINT g_tovStop = RegisterWindowMessageW(zelora::messages::kTovStop);
UINT g_exitObject = RegisterWindowMessageW(zelora::messages::kExitObject);

std::atomic<HWND> g_mainDialog{nullptr};

}  // namespace

HWND TovMainDialogWindow() { return g_mainDialog.load(); }

int WaitForHookSlots(const TovSharedRecord& record) {
  // Wall time, at most a second, for the hooked processes to drain their queues.
  const std::int64_t start = zelora::win::ProcessClockMs();
  int pauses = 0;
  for (;;) {
    bool busy = false;
    for (int i = 0; i < TovSharedRecord::kSlots && !busy; ++i)
      busy = record.pidSlot[i] != 0 && record.nQueueSlot[i] != 0;
    if (!busy || zelora::win::ProcessClockMs() - start > static_cast<std::int64_t>(kSlotWaitMs)) break;
    // Bounded by rounds too, should the clock stand still.
    if (pauses > static_cast<int>(kSlotWaitMs / kSlotPollMs)) break;
    TovSleep(kSlotPollMs);
    ++pauses;
  }
  return pauses;
}

bool ReaderIsLive(HWND reader) {
  if (!reader || !IsWindow(reader)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(reader, &pid);
  if (pid == 0) return false;
  // A window the station still lists for a process that has ended holds nothing.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

CTovDlg::CTovDlg(CWnd* parent) : CDialog(IDD, parent) {
  CTovDispatcher::Actions actions;
  actions.speak = [](const std::string& text, bool interrupt) { CTovSpeech::The().Speak(text, interrupt); };
  actions.stop = [] { CTovSpeech::The().Stop(); };
  actions.linksList = [](HWND object, int selection) { CTovLinksDlg::Open(object, selection); };
  actions.editDialog = [](HWND object, int command, int arg) { CTovEditDlg::Open(object, command, arg != 0); };
  dispatcher_ = std::make_unique<CTovDispatcher>(this, std::move(actions));
  dispatcher_->SetRequestMessage(g_request);
}

CTovDlg::~CTovDlg() = default;

BEGIN_MESSAGE_MAP(CTovDlg, CDialog)
  ON_REGISTERED_MESSAGE(g_report, OnReport)
  ON_REGISTERED_MESSAGE(g_stopSpeaking, OnStopSpeaking)
  ON_REGISTERED_MESSAGE(g_startedTov, OnStartedByBrowser)
  ON_REGISTERED_MESSAGE(g_closing, OnBrowserClosing)
  ON_REGISTERED_MESSAGE(g_tovStop, OnTovStop)
  ON_REGISTERED_MESSAGE(g_exitObject, OnExitObject)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_COMMAND(kExitButton, OnExit)
  ON_WM_TIMER()
  ON_MESSAGE(kTrayMessage, OnTrayNotify)
  ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSession)
  ON_MESSAGE(WM_ENDSESSION, OnEndSession)
  ON_COMMAND(kOpenCommand, OnOpenWindow)
  ON_COMMAND(kExitCommand, OnExit)
END_MESSAGE_MAP()

BOOL CTovDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  g_mainDialog.store(m_hWnd);
  if (CWinApp* app = AfxGetApp()) icon_ = app->LoadIcon(kIconId);
  if (icon_) {
    SetIcon(icon_, TRUE);
    SetIcon(icon_, FALSE);
  }
  // The sounds lie in the browser's folder, one above the program's.
  soundFolder_ = programFolder_;
  if (!soundFolder_.empty() && soundFolder_.back() == '/') soundFolder_.pop_back();
  const std::size_t slash = soundFolder_.find_last_of('/');
  soundFolder_ = slash == std::string::npos ? std::string() : soundFolder_.substr(0, slash);
  TovSleep(1800);
  browserAtStart_ = FindWindowA("Afx:400000:0", nullptr) != nullptr;
  if (!browserAtStart_) {
    sequencer_ = MCIWndCreateA(m_hWnd, nullptr,
                                MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG | MCIWNDF_NOOPEN, nullptr);
    PlaySoundFile("open.mid", 1000);
  }
  CTovHookLink& link = CTovHookLink::The();
  TovSharedRecord* record = link.Record();
  // A reader that is no live window of a running process does not hold the slot.
  if (!record || ReaderIsLive(CSharedSection::ToWindow(record->hwndReader))) {
    PostMessage(WM_CLOSE);
    return FALSE;
  }
  record->hwndReader = CSharedSection::FromWindow(m_hWnd);
  record->bInterrupt = 0;
  record->bReadingActive = 1;
  ownsSlot_ = true;
  link.InstallHook(m_hWnd, 1, g_report, g_request);
  if (onHooksInstalled_) onHooksInstalled_();
  RECT r{};
  GetWindowRect(&r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  ::SetWindowPos(m_hWnd, HWND_BOTTOM, GetSystemMetrics(SM_CXSCREEN) - width, 0, width, height, SWP_NOACTIVATE);
  AddTrayIcon();
  // Left hidden rather than shown minimised for the moment until the first timer hides it: the window layer
  // gives the station's foreground to the first window activated and keeps it there, and a hidden reading
  // window holding it would take the keys of the applications it reads.
  SetTimer(kStartTimer, kTimerPeriodMs);
  return FALSE;
}

LRESULT CTovDlg::OnReport(WPARAM wParam, LPARAM lParam) { return dispatcher_->OnReport(wParam, lParam); }

LRESULT CTovDlg::OnStopSpeaking(WPARAM, LPARAM) {
  HWND foreground = GetForegroundWindow();
  if (!foreground || !(GetWindowLongW(foreground, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME)) CTovSpeech::The().StopEngine();
  return 0;
}

LRESULT CTovDlg::OnStartedByBrowser(WPARAM, LPARAM) {
  startedByBrowser_ = true;
  return 0;
}

LRESULT CTovDlg::OnBrowserClosing(WPARAM, LPARAM) {
  if (CTovHookLink::The().ZelCount() == 1 && startedByBrowser_) OnExit();
  return 0;
}

LRESULT CTovDlg::OnTovStop(WPARAM, LPARAM) {
  OnExit();
  return 0;
}

LRESULT CTovDlg::OnExitObject(WPARAM wParam, LPARAM) {
  return dispatcher_->PostRequest(reinterpret_cast<HWND>(wParam), RQ_EXIT_OBJECT, 0) ? TRUE : FALSE;
}

LRESULT CTovDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
  const UINT mouse = static_cast<UINT>(lParam);
  if (mouse == WM_LBUTTONDBLCLK) {
    OnOpenWindow();
  } else if (mouse == WM_RBUTTONUP) {
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kTrayMenu));
    if (menu) {
      HMENU popup = GetSubMenu(menu, 0);
      SetMenuDefaultItem(popup, 0, TRUE);
      ::SetForegroundWindow(m_hWnd);
      RECT desktop{};
      ::GetWindowRect(GetDesktopWindow(), &desktop);
      CWnd* owner = AfxGetMainWnd();
      TrackPopupMenu(popup, TPM_LEFTBUTTON, desktop.right - 25, desktop.bottom - 25, 0,
                     owner ? owner->m_hWnd : m_hWnd, nullptr);
      DestroyMenu(menu);
    }
  }
  return 0;
}

void CTovDlg::Unhook() {
  CTovHookLink::The().InstallHook(nullptr, 0, 0, 0);
  if (onHooksRemoved_) onHooksRemoved_();
}

LRESULT CTovDlg::OnQueryEndSession(WPARAM, LPARAM) {
  Unhook();
  CTovSpeech::The().Stop();
  KillTimer(kModeTimer);
  return TRUE;
}

LRESULT CTovDlg::OnEndSession(WPARAM wParam, LPARAM) {
  if (wParam) EndDialog(IDCANCEL);
  return 0;
}

void CTovDlg::OnExit() {
  // The person hears that the reader ends; the close sound's pause, and then the slot wait, give the words
  // their time, and what they still need is waited for before the end, which stops speech.
  if (ownsSlot_) CTovSpeech::The().Speak(CTovResources::The().LoadText(TovStringId::kReaderEnds), /*interrupt=*/true);
  if (!startedByBrowser_ && sequencer_) PlaySoundFile("close.mid", 1800);
  // Only the slot's owner stops the hooks' events: an inert dialog leaves another reader's alone.
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (record && ownsSlot_) {
    record->bReadingActive = 0;
    WaitForHookSlots(*record);
  }
  if (ownsSlot_) CTovSpeech::The().WaitUntilSaid(kEndWordsMs);
  OnOK();
}

void CTovDlg::OnDestroy() {
  RemoveTrayIcon();
  if (sequencer_) {
    MCIWndDestroy(sequencer_);
    sequencer_ = nullptr;
  }
  Unhook();
  CTovSpeech::The().Stop();
  KillTimer(kModeTimer);
  // Only our own window leaves the slot: a dialog that found it taken must not free another reader's.
  TovSharedRecord* record = CTovHookLink::The().Record();
  if (record && ownsSlot_ && record->hwndReader == CSharedSection::FromWindow(m_hWnd)) record->hwndReader = 0;
  ownsSlot_ = false;
  g_mainDialog.store(nullptr);
  Default();
}

void CTovDlg::OnClose() { ShowWindow(SW_HIDE); }

void CTovDlg::OnTimer(UINT_PTR id) {
  if (id == kStartTimer) {
    KillTimer(kStartTimer);
    ShowWindow(SW_HIDE);
    CalibrateDbcsGlyphs(m_hWnd);
    if (!browserArgs_.empty()) LaunchBrowser(browserArgs_);
    SetWindowText("Varnook");
    // The text box never holds the focus: its caret moves with every text shown, and a focused caret is
    // itself read aloud.
    if (::GetFocus() && ::IsChild(m_hWnd, ::GetFocus())) ::SetFocus(nullptr);
    SetTimer(kModeTimer, kTimerPeriodMs);
  } else {
    // After what is said of the window that came in front.
    if (readingModeLeft_ && readingModeLeft_()) dispatcher_->EndReadingMode(/*interrupt=*/false);
    dispatcher_->CheckModeTimeout();
  }
  Default();
}

void CTovDlg::OnSize(UINT, int cx, int cy) {
  if (cx <= 0 || cy <= 0) return;
  HWND button = ::GetDlgItem(m_hWnd, kExitButton), box = ::GetDlgItem(m_hWnd, kTextBox);
  if (!button || !box) return;
  RECT b{}, t{};
  ::GetWindowRect(button, &b);
  ::GetWindowRect(box, &t);
  POINT topLeft{t.left, t.top};
  ::ScreenToClient(m_hWnd, &topLeft);
  const int bw = b.right - b.left, bh = b.bottom - b.top;
  ::MoveWindow(button, cx - bw - 8, 6, bw, bh, TRUE);
  ::MoveWindow(box, topLeft.x, topLeft.y, cx - bw - 12, cy - 12, TRUE);
}

void CTovDlg::OnOpenWindow() {
  ShowWindow(SW_RESTORE);
  ::SetForegroundWindow(m_hWnd);
}

void CTovDlg::OnPaint() { Default(); }

std::string CTovDlg::GetText() {
  HWND box = ::GetDlgItem(m_hWnd, kTextBox);
  if (!box) return {};
  const int length = GetWindowTextLengthA(box);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int n = GetWindowTextA(box, text.data(), length + 1);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

void CTovDlg::SetText(const std::string& text) {
  if (HWND box = ::GetDlgItem(m_hWnd, kTextBox)) SetWindowTextA(box, text.c_str());
}

void CTovDlg::Select(int start, int end) {
  if (HWND box = ::GetDlgItem(m_hWnd, kTextBox)) {
    ::SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    ::SendMessageA(box, EM_SCROLLCARET, 0, 0);
  }
}

void CTovDlg::PlaySoundFile(const char* name, DWORD pause) {
  if (!sequencer_) return;
  const std::string path = soundFolder_ + "/" + name;
  if (MCIWndOpen(sequencer_, path.c_str(), 0) != 0) return;
  MCIWndHome(sequencer_);
  MCIWndPlay(sequencer_);
  TovSleep(pause);
}

void CTovDlg::AddTrayIcon() {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = m_hWnd;
  data.uID = kTrayId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  std::snprintf(data.szTip, sizeof data.szTip, "%s", "Varnook");
  trayAdded_ = Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

void CTovDlg::RemoveTrayIcon() {
  if (!trayAdded_) return;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = m_hWnd;
  data.uID = kTrayId;
  Shell_NotifyIconA(NIM_DELETE, &data);
  trayAdded_ = false;
}
