#include "browser/shell/frame/MainSplitter.h"

#include "browser/reader/ReaderPorts.h"
#include "win/display.h"

IMPLEMENT_DYNAMIC(CMainSplitter, CSplitterWnd)

CMainSplitter::CMainSplitter() {
  m_cxSplitter = m_cySplitter = 5;
  m_cxSplitterGap = m_cySplitterGap = 5;
}

BOOL CMainSplitter::SetFocusPane(int row, int col) {
  focusRow_ = row, focusCol_ = col;
  return TRUE;
}

void CMainSplitter::ClearFocusPane() { focusRow_ = focusCol_ = -1; }

void CMainSplitter::InvalidateBars() {
  CRect client;
  GetClientRect(client);
  DrawAllSplitBars(nullptr, client.Width(), client.Height());
}

void CMainSplitter::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  CSplitterWnd::OnDrawSplitter(dc, type, rect);  // without a device context: invalidates the rectangle
  if (!dc) return;
  if (auto* frame = dynamic_cast<IReaderFrame*>(GetParentFrame()))
    if (ReaderPaneSizing* sizing = frame->GetPaneSizing()) {
      for (ReaderPaneFlags* pane : {&sizing->status, &sizing->history, &sizing->graphics, &sizing->text})
        pane->recording = 1, pane->usePrevious = false, pane->sizeRecorded = false;
      sizing->statusCancelling = sizing->userSizing = sizing->maximised = sizing->restoredAfterMaximised = false;
    }
  if (type == splitBar || focusRow_ < 0 || focusCol_ < 0) return;
  const bool atOrigin = rect.left == 0 && rect.top == 0;
  const bool mark = (focusRow_ == 0 && focusCol_ == 0) ? atOrigin : !(rect.left <= 0 && rect.top <= 0);
  if (!mark) return;
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  dc->FrameRect(rect, highlight);
  CRect inner = rect;
  inner.DeflateRect(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  dc->FrameRect(inner, highlight);
}
