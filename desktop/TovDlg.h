// CTovDlg: the reading program's one permanent window, the dialog "Varnook". It owns the hook library's
// reader slot, installs the hooks, dispatches the reports (CTovDispatcher), answers the browser's messages and
// "TOV_STOP", keeps the tray icon and runs the orderly exit.
#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "SharedSection.h"
#include "TovDispatcher.h"
#include "mfc/Dialog.h"

class CTovDlg : public CDialog, public CTovTextBox {
 public:
  enum { IDD = 102 };
  static constexpr UINT kTrayMessage = WM_USER + 1;
  static constexpr UINT kTrayId = 128;

  explicit CTovDlg(CWnd* parent = nullptr);
  ~CTovDlg() override;

  BOOL OnInitDialog() override;
  CTovDispatcher& Dispatcher() { return *dispatcher_; }
  // The browser started this program ("ZEL_STARTED_TOV").
  bool StartedByBrowser() const { return startedByBrowser_; }
  // The program folder (trailing '/') and the browser's command line from "run", started from the first timer.
  void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
  void SetBrowserArgs(std::vector<std::string> args) { browserArgs_ = std::move(args); }
  // Run after the hooks are installed and after they are removed (the bridges to other applications).
  void SetHookCallbacks(std::function<void()> installed, std::function<void()> removed) {
    onHooksInstalled_ = std::move(installed);
    onHooksRemoved_ = std::move(removed);
  }
  // Asked at each round of the reading mode's timer: whether reading mode has lost the application it reads
  // (which then ends it).
  void SetReadingModeLeftProbe(std::function<bool()> probe) { readingModeLeft_ = std::move(probe); }
  bool OwnsSlot() const { return ownsSlot_; }
  // A browser window existed when the dialog started: the start is silent, as the browser speaks.
  bool BrowserAtStart() const { return browserAtStart_; }

  LRESULT OnReport(WPARAM wParam, LPARAM lParam);
  LRESULT OnStopSpeaking(WPARAM, LPARAM);
  LRESULT OnStartedByBrowser(WPARAM, LPARAM);
  LRESULT OnBrowserClosing(WPARAM, LPARAM);
  LRESULT OnTovStop(WPARAM, LPARAM);
  LRESULT OnExitObject(WPARAM wParam, LPARAM);
  LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryEndSession(WPARAM, LPARAM);
  LRESULT OnEndSession(WPARAM wParam, LPARAM);
  void OnExit();
  void OnDestroy();
  void OnClose();
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnOpenWindow();
  void OnPaint();

 protected:
  DECLARE_MESSAGE_MAP()

 public:
  // The text box (edit 1007).
  std::string GetText() override;
  void SetText(const std::string& text) override;
  void Select(int start, int end) override;

 private:
  void PlaySoundFile(const char* name, DWORD pause);
  void Unhook();
  void AddTrayIcon();
  void RemoveTrayIcon();

  std::unique_ptr<CTovDispatcher> dispatcher_;
  HICON icon_ = nullptr;
  bool startedByBrowser_ = false;
  bool browserAtStart_ = false;
  bool ownsSlot_ = false;
  bool trayAdded_ = false;
  HWND sequencer_ = nullptr;
  std::string programFolder_;
  std::string soundFolder_;
  std::vector<std::string> browserArgs_;
  std::function<void()> onHooksInstalled_;
  std::function<void()> onHooksRemoved_;
  std::function<bool()> readingModeLeft_;
};

// The exit's wait for the hooked processes' queues: while a slot with a pending queue remains, pause 100 ms,
// for at most a second of wall time. The number of pauses.
int WaitForHookSlots(const TovSharedRecord& record);
// True when a reader window is a live window of a running process.
bool ReaderIsLive(HWND reader);
// The main dialog's window while it runs (null otherwise); any thread may read it.
HWND TovMainDialogWindow();
