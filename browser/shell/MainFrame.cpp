// The main frame: members, construction, creation of the window and its panes, closing, and the ports the
// views and the reader use.
#include "browser/shell/MainFrame.h"

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "browser/reader/TextView.h"
#include "browser/shell/GraphicsView.h"
#include "browser/shell/HistoryView.h"
#include "browser/shell/MainSplitter.h"
#include "browser/shell/StatusView.h"
#include "speech_services/Settings.h"
#include "speech_services/SpeechManager.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

namespace {
int g_frameCount = 0;
CMainFrame* g_hiddenFirstFrame = nullptr;
}  // namespace

CMainFrame::CMainFrame() {
  m_nFrameNumber = ++g_frameCount;
  m_bAutoMenuEnable = FALSE;
}

CMainFrame::~CMainFrame() {
  --g_frameCount;
  if (g_hiddenFirstFrame == this) g_hiddenFirstFrame = nullptr;
}

int CMainFrame::GetFrameCount() { return g_frameCount; }
CMainFrame* CMainFrame::GetHiddenFirstFrame() { return g_hiddenFirstFrame; }

BOOL CMainFrame::DestroyWindow() { return CFrameWnd::DestroyWindow(); }
BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) {
  return CFrameWnd::OnCreateClient(cs, context);
}
int CMainFrame::OnCreate(LPCREATESTRUCT cs) { return CFrameWnd::OnCreate(cs); }
void CMainFrame::OnClose() { CFrameWnd::OnClose(); }
void CMainFrame::StartDesktopProgram() {}
void CMainFrame::SetUpToolbar() { ++m_nToolbarSetUps; }
void CMainFrame::ShowBands(BOOL, BOOL) {}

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

void CMainFrame::SetStatusTextId(UINT) {}
void CMainFrame::PlayErrorSound() {}
void CMainFrame::ResetKeyState() {
  if (m_pTextView) m_pTextView->ResetKeyState();
}

void CMainFrame::PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) { PostMessage(message, wParam, lParam); }
void CMainFrame::GetWindowRect(RECT* rect) { CWnd::GetWindowRect(rect); }
void CMainFrame::MoveWindow(int, int) {}
void CMainFrame::GetWorkArea(RECT* rect) { *rect = RECT{0, 0, 1024, 768}; }
void CMainFrame::RecalcLayout() { CFrameWnd::RecalcLayout(TRUE); }
void CMainFrame::RecalcLayout(BOOL notify) { CFrameWnd::RecalcLayout(notify); }
void CMainFrame::ActivateTextView() {}
void CMainFrame::ActivateGraphicsView() {}
INT_PTR CMainFrame::RunFieldEntryDialog(IDaxNode*, CSettings*) { return IDCANCEL; }
bool CMainFrame::Confirm(const CString&) { return false; }
ReaderParts CMainFrame::GetReaderParts() { return ReaderParts(); }
LRESULT CMainFrame::SendFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(message, wParam, lParam);
}

void CMainFrame::SetStatusText(const CString&) {}
bool CMainFrame::IsHistoryActive() { return false; }
void CMainFrame::StopReading() {}
void CMainFrame::Navigate(const CString&) {}
int CMainFrame::Ask(const CString&, UINT) { return IDCANCEL; }
bool CMainFrame::IsSizingOrMaximised() {
  return m_sizing.userSizing || m_sizing.maximised || m_sizing.restoredAfterMaximised;
}
CHistoryPaneSizing* CMainFrame::GetHistorySizing() { return nullptr; }

void CMainFrame::OnTimer(UINT_PTR) {}
void CMainFrame::OnDestroy() { CFrameWnd::OnDestroy(); }
