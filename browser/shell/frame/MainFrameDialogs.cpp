// The browser dialogs the frame runs, each modal over the frame, the first frame's default-browser offer, and
// the dial-up helper the frame owns.
#include "browser/shell/frame/MainFrame.h"

#include <string>
#include <vector>

#include "browser/shell/dialogs/AnimationDialog.h"
#include "browser/shell/system/DefaultBrowserDialog.h"
#include "browser/shell/system/DefaultBrowserOffer.h"
#include "browser/shell/system/DialUpHelper.h"
#include "browser/shell/dialogs/ElementListDialog.h"
#include "browser/shell/dialogs/OptionsDialog.h"
#include "browser/shell/search/ReadSearchEngine.h"
#include "browser/shell/dialogs/ReadingOptionsDialog.h"
#include "browser/shell/search/SearchDlg.h"
#include "browser/shell/search/SearchEnginesDlg.h"
#include "browser/shell/dialogs/SettingsDlg.h"
#include "browser/shell/dialogs/ToolbarDialog.h"
#include "speech_services/settings/Settings.h"

namespace {

INT_PTR DialogAnswer(bool ok) { return ok ? IDOK : IDCANCEL; }

// How often the first frame looks whether its first page's reading is over.
constexpr UINT kDialogsReadingWatchMs = 250;

}  // namespace

INT_PTR CMainFrame::RunSettingsDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunSettingsDialog(pSettings_, speechManager_, this).ok);
}

INT_PTR CMainFrame::RunOptionsDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunOptionsDialog(*pSettings_, this, GetHistoryView()));
}

INT_PTR CMainFrame::RunReadingOptionsDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunReadingOptionsDialog(*pSettings_, this));
}

INT_PTR CMainFrame::RunSearchEnginesDialog() {
  return DialogAnswer(::RunSearchEnginesDialog(browser_, pageReader_, this));
}

INT_PTR CMainFrame::RunSearchDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunSearchDialog(*pSettings_, this, speechManager_));
}

INT_PTR CMainFrame::RunToolbarDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunToolbarDialog(*pSettings_, this));
}

INT_PTR CMainFrame::RunAnimationDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunAnimationDialog(*pSettings_, this));
}

INT_PTR CMainFrame::RunDefaultBrowserDialog() {
  if (!pSettings_) return IDCANCEL;
  return DialogAnswer(::RunDefaultBrowserDialog(*pSettings_, this));
}

void CMainFrame::BeginDefaultBrowserOffer() {
  if (!defaultBrowserOffer_ || offerBegun_ || !m_hWnd) return;
  offerBegun_ = true;
  defaultBrowserOffer_->Begin();
  // With BOOL 3 off nothing waits, and there is nothing to tell the offer.
  if (defaultBrowserOffer_->Waiting()) SetTimer(kTimerFirstReading, kDialogsReadingWatchMs);
}

void CMainFrame::WatchFirstReading() {
  if (!defaultBrowserOffer_ || defaultBrowserOffer_->Offered()) {
    KillTimer(kTimerFirstReading);
    return;
  }
  // The first page has been shown (its reading, when there is one, started before) and nothing reads now.
  if (pagesShown_ == 0 || !IsReadingIdle()) return;
  KillTimer(kTimerFirstReading);
  defaultBrowserOffer_->ReadingDone();
}

INT_PTR CMainFrame::RunElementListDialog(int mode, const CStringArray& entries, int selection, int* chosen,
                                         bool* activate) {
  std::vector<CString> texts;
  texts.reserve(static_cast<size_t>(entries.GetSize()));
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) texts.push_back(entries[i]);
  bool follow = false;
  const int row = ::RunElementListDialog(this, mode, texts, selection, &follow);
  if (chosen) *chosen = row;
  if (activate) *activate = follow;
  return row < 0 ? IDCANCEL : IDOK;
}

bool CMainFrame::ReadSearchEngine(CString* definition) {
  const std::string stored = ::ReadSearchEngine(m_hWnd);
  if (stored.empty()) return false;
  if (definition) *definition = stored.c_str();
  return true;
}

void CMainFrame::CreateDialUpHelper() {
  if (!dialUpHelper_) dialUpHelper_ = new CDialUpHelper(announcer_);
}

void CMainFrame::DeleteDialUpHelper() {
  delete dialUpHelper_;
  dialUpHelper_ = nullptr;
}

bool CMainFrame::IsDialUpConnected() { return dialUpHelper_ && dialUpHelper_->IsConnected(); }

// Also called on a disconnection or failure event: a connection already ended is not hung up (nor announced) again.
void CMainFrame::DialUpHangUp() {
  if (IsDialUpConnected()) dialUpHelper_->HangUp();
}

void CMainFrame::DialUpDial() {
  if (dialUpHelper_) dialUpHelper_->Dial(m_hWnd);
}
