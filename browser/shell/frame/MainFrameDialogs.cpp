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
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunSettingsDialog(m_pSettings, m_pSpeechManager, this).ok);
}

INT_PTR CMainFrame::RunOptionsDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunOptionsDialog(*m_pSettings, this, GetHistoryView()));
}

INT_PTR CMainFrame::RunReadingOptionsDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunReadingOptionsDialog(*m_pSettings, this));
}

INT_PTR CMainFrame::RunSearchEnginesDialog() {
  return DialogAnswer(::RunSearchEnginesDialog(m_pBrowser, m_pPageReader, this));
}

INT_PTR CMainFrame::RunSearchDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunSearchDialog(*m_pSettings, this, m_pSpeechManager));
}

INT_PTR CMainFrame::RunToolbarDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunToolbarDialog(*m_pSettings, this));
}

INT_PTR CMainFrame::RunAnimationDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunAnimationDialog(*m_pSettings, this));
}

INT_PTR CMainFrame::RunDefaultBrowserDialog() {
  if (!m_pSettings) return IDCANCEL;
  return DialogAnswer(::RunDefaultBrowserDialog(*m_pSettings, this));
}

void CMainFrame::BeginDefaultBrowserOffer() {
  if (!m_pDefaultBrowserOffer || m_bOfferBegun || !m_hWnd) return;
  m_bOfferBegun = true;
  m_pDefaultBrowserOffer->Begin();
  // With BOOL 3 off nothing waits, and there is nothing to tell the offer.
  if (m_pDefaultBrowserOffer->Waiting()) SetTimer(kTimerFirstReading, kDialogsReadingWatchMs);
}

void CMainFrame::WatchFirstReading() {
  if (!m_pDefaultBrowserOffer || m_pDefaultBrowserOffer->Offered()) {
    KillTimer(kTimerFirstReading);
    return;
  }
  // The first page has been shown (its reading, when there is one, started before) and nothing reads now.
  if (m_nPagesShown == 0 || !IsReadingIdle()) return;
  KillTimer(kTimerFirstReading);
  m_pDefaultBrowserOffer->ReadingDone();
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
  if (!m_pDialUpHelper) m_pDialUpHelper = new CDialUpHelper(m_pAnnouncer);
}

void CMainFrame::DeleteDialUpHelper() {
  delete m_pDialUpHelper;
  m_pDialUpHelper = nullptr;
}

bool CMainFrame::IsDialUpConnected() { return m_pDialUpHelper && m_pDialUpHelper->IsConnected(); }

// Also called on a disconnection or failure event: a connection already ended is not hung up (nor announced) again.
void CMainFrame::DialUpHangUp() {
  if (IsDialUpConnected()) m_pDialUpHelper->HangUp();
}

void CMainFrame::DialUpDial() {
  if (m_pDialUpHelper) m_pDialUpHelper->Dial(m_hWnd);
}
