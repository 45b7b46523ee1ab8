// The frame's window geometry: the window class and first size, the maximise bookkeeping, the layout pass
// that rebuilds the four panes from the stored sizes whenever the frame is sized, and the answer to a page's
// request for a new size of its area.
#include <algorithm>
#include <cmath>
#include <vector>

#include "browser/reader/PageReader.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/MainSplitter.h"
#include "speech_services/settings/Settings.h"
#include "win/display.h"

namespace {

// Settings of the layout.
constexpr int kGeoJapanese = 1041;
// WM_SIZE types.
constexpr UINT kGeoRestored = 0;
constexpr UINT kGeoMaximised = 2;
// Every row and column the layout pass sets keeps at least this size.
constexpr int kGeoMinPane = 10;

// The height of the bar between the first two rows of a splitter (0 with a single row).
int RowBarHeight(const CSplitterWnd& splitter) {
  const std::vector<CRect> bars = splitter.BarRects();
  return splitter.GetRowCount() > 1 && !bars.empty() ? bars.front().Height() : 0;
}

}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.lpszClass = AfxRegisterWndClass(0);
  m_nMaximiseState = 3;
  if (m_pSettings) {
    CSettings& s = *m_pSettings;
    if (s.GetInt(IntSetting::kWindowWidth) != 1 && s.GetInt(IntSetting::kLastSizeType) != 2) {
      cs.cx = s.GetInt(IntSetting::kWindowWidth);
      cs.cy = s.GetInt(IntSetting::kWindowHeight);
    } else if (s.GetInt(IntSetting::kInstallLanguage) == kGeoJapanese) {
      cs.x = cs.y = 0;
      cs.cx = GetSystemMetrics(SM_CXMAXIMIZED) - 2 * GetSystemMetrics(SM_CXSIZEFRAME);
      cs.cy = GetSystemMetrics(SM_CYMAXIMIZED) - 2 * GetSystemMetrics(SM_CYSIZEFRAME);
    }
  }
  return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::ActivateFrame(int cmdShow) {
  if (m_bMaximiseAtActivation && m_nMaximiseState == 1) {
    m_bMaximiseAtActivation = false;
    m_nMaximiseState = 2;
    cmdShow = SW_SHOWMAXIMIZED;
  }
  CFrameWnd::ActivateFrame(cmdShow);
  BeginDefaultBrowserOffer();  // the first showing (later ones change nothing)
}

void CMainFrame::OnSizing(UINT, LPRECT) {
  m_sizing.userSizing = true;
  Default();
}

void CMainFrame::OnMove(int, int) {
  // The reading controller keeps no moved-to point of its own that anything reads; nothing more to record.
  Default();
}

void CMainFrame::TakeStoredSizes(const CRect& client) {
  m_nStoredHeight = m_pSettings ? m_pSettings->GetInt(IntSetting::kLayoutHeight) : 0;
  m_nStoredWidth = m_pSettings ? m_pSettings->GetInt(IntSetting::kLayoutWidth) : 0;
  if (m_nStoredHeight != 0 && m_nStoredWidth != 0) {
    m_nCurrentHeight = client.Height();
  } else {
    m_nStoredHeight = m_nCurrentHeight = client.Height();
    m_nStoredWidth = client.Width();
  }
  m_nCurrentWidth = client.Width();
}

int CMainFrame::GetBarsHeight() {
  if (!m_wndReBar.m_hWnd) return 100;
  int bars = static_cast<int>(m_wndReBar.GetReBarCtrl().GetBarHeight());
  if (!m_pSettings) return bars;
  if (m_pSettings->GetBool(BoolSetting::kStatusBarShown)) {
    CRect r;
    if (m_wndStatusBar.m_hWnd) {
      m_wndStatusBar.GetWindowRect(r);
      bars += r.Height();
    }
  }
  // The menu bar lies outside the client area, whose height is all that the bars are taken from: it does not
  // count.
  return bars;
}

int CMainFrame::ScaleByHeight(int value, int bars) const {
  const int divisor = m_nStoredHeight - bars;
  if (divisor <= 0) return value;
  return static_cast<int>(static_cast<double>(value) / divisor * (m_nCurrentHeight - m_nStoredHeight) + 0.5 + value);
}

int CMainFrame::ScaleByWidth(int value) const {
  if (m_nStoredWidth <= 0) return value;
  return static_cast<int>(static_cast<double>(value) / m_nStoredWidth * (m_nCurrentWidth - m_nStoredWidth) + 0.5 + value);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  m_sizing.lastSizeType = static_cast<int>(type);
  CRect client;
  GetClientRect(client);
  const int H = client.Height(), W = client.Width();
  const int B = GetBarsHeight();
  if (!m_pSettings) return;
  CSettings& s = *m_pSettings;

  if (s.GetBool(BoolSetting::kWasMaximised) && m_nMaximiseState == 3) {
    m_bMaximiseAtActivation = true;
    m_nMaximiseState = 1;
    s.SetBool(BoolSetting::kWasMaximised, 0);
    s.SetInt(IntSetting::kLayoutHeight, 0);
    s.SetInt(IntSetting::kLayoutWidth, 0);
  } else if (m_nMaximiseState == 1 && type != kGeoMaximised) {
    // Passes made while the window is still being built (its bars and menu arriving) come before the
    // activation that maximises it: the pending maximise stays.
  } else {
    if (type == kGeoMaximised) {
      s.SetBool(BoolSetting::kWasMaximised, 1);
      s.SetInt(IntSetting::kMaximisedHeight, H);
    } else {
      m_bMaximiseAtActivation = false;
      s.SetBool(BoolSetting::kWasMaximised, 0);
    }
    m_nMaximiseState = 4;
  }

  if (!m_bPanesCreated || !m_pStatusSplitter || !m_pHistorySplitter || !m_pTextGraphicsSplitter) return;
  if (type != kGeoRestored && type != kGeoMaximised) return;

  TakeStoredSizes(client);
  m_sizing.status.recording = m_sizing.history.recording = m_sizing.graphics.recording =
      m_sizing.text.recording = 1;
  m_sizing.userSizing = false;
  if (type == kGeoMaximised) {
    m_sizing.maximised = true;
    m_sizing.restoredAfterMaximised = false;
    m_nRememberedSizeType = 2;
  } else {
    m_sizing.maximised = false;
    m_sizing.restoredAfterMaximised = m_nRememberedSizeType == 2;
  }

  // Status pane.
  int usable;
  if (s.GetBool(BoolSetting::kStatusPaneShown)) {
    int status = s.GetInt(IntSetting::kStatusHeight);
    if (m_sizing.status.usePrevious && !m_sizing.statusCancelling) status = s.GetInt(IntSetting::kPreviousStatusHeight);
    if (status == 0) status = static_cast<int>((cy - B) * 0.078);
    m_sizing.status.sizeRecorded = true;
    int scaled = ScaleByHeight(status, B);
    if (status < scaled) scaled = status > 45 ? status : std::min(scaled, 45);
    s.SetInt(IntSetting::kStatusHeight, scaled);
    usable = H - scaled - B + 4;
    // The status pane gets exactly the height just stored, which is what it records when it is sized: the
    // row above it takes the rest of the splitter, so repeated passes leave the status pane where it was.
    CRect area;
    m_pStatusSplitter->GetClientRect(area);
    const int above = area.Height() > 0 ? area.Height() - scaled - RowBarHeight(*m_pStatusSplitter) : usable;
    SetPaneRow(m_pStatusSplitter, 0, above);
    s.SetBool(BoolSetting::kStatusPaneLaidOut, 0);
  } else {
    usable = H - B + 4;
    SetPaneRow(m_pStatusSplitter, 0, H);
  }
  m_nUsableHeight = usable;
  SetPaneColumn(m_pStatusSplitter, 0, W);

  // History pane.
  int rest;
  if (s.GetBool(BoolSetting::kHistoryPaneShown)) {
    int width = s.GetInt(m_sizing.history.usePrevious ? IntSetting::kPreviousHistoryWidth : IntSetting::kHistoryWidth);
    if (width == 0) width = static_cast<int>(cx * 0.263);
    m_sizing.history.sizeRecorded = true;
    s.SetInt(IntSetting::kHistoryWidth, ScaleByWidth(width));
    SetPaneRow(m_pHistorySplitter, 0, usable);
    SetPaneColumn(m_pHistorySplitter, 0, s.GetInt(IntSetting::kHistoryWidth));
    rest = W - s.GetInt(IntSetting::kHistoryWidth) - 4;
  } else {
    SetPaneColumn(m_pHistorySplitter, 0, 0);
    rest = W;
  }

  // Graphics pane.
  const bool bigGraphics = s.GetInt(IntSetting::kInstallLayout) == 1;
  if (s.GetBool(BoolSetting::kGraphicsPaneShown)) {
    int graphics =
        s.GetInt(m_sizing.graphics.usePrevious ? IntSetting::kPreviousGraphicsHeight : IntSetting::kGraphicsHeight);
    if (graphics == 0) graphics = static_cast<int>(usable * (bigGraphics ? 0.7 : 0.4) - 2);
    m_sizing.graphics.sizeRecorded = true;
    s.SetInt(IntSetting::kGraphicsHeight, ScaleByHeight(graphics, B));
    SetPaneRow(m_pTextGraphicsSplitter, 0, s.GetInt(IntSetting::kGraphicsHeight));
  } else {
    SetPaneRow(m_pTextGraphicsSplitter, 0, 0);
  }

  // Text view.
  if (s.GetBool(BoolSetting::kTextPaneShown)) {
    int text = s.GetInt(m_sizing.text.usePrevious ? IntSetting::kPreviousTextHeight : IntSetting::kTextHeight);
    if (text == 0) text = static_cast<int>(usable * (bigGraphics ? 0.3 : 0.6) - 2);
    m_sizing.text.sizeRecorded = true;
    s.SetInt(IntSetting::kTextHeight, ScaleByHeight(text, B));
    const int stored = s.GetInt(IntSetting::kTextHeight);
    if (stored < 50 && m_sizing.restoredAfterMaximised)
      SetPaneRow(m_pTextGraphicsSplitter, 0, s.GetInt(IntSetting::kGraphicsHeight) - stored - 50);
    SetPaneRow(m_pTextGraphicsSplitter, 1, stored);
  } else {
    SetPaneRow(m_pTextGraphicsSplitter, 0, H);
  }
  SetPaneColumn(m_pTextGraphicsSplitter, 0, rest);

  s.SetInt(IntSetting::kLayoutHeight, m_nCurrentHeight);
  s.SetInt(IntSetting::kLayoutWidth, m_nCurrentWidth);
  m_pTextGraphicsSplitter->RecalcLayout();
  m_pHistorySplitter->RecalcLayout();
  m_pStatusSplitter->RecalcLayout();
  m_sizing.layoutPending = false;

  if (s.GetInt(IntSetting::kInstallLanguage) != kGeoJapanese) {
    CRect window;
    CWnd::GetWindowRect(window);
    s.SetInt(IntSetting::kWindowWidth, window.Width());
    s.SetInt(IntSetting::kWindowHeight, window.Height());
    s.SetInt(IntSetting::kLastSizeType, static_cast<int>(type));
    s.Save();
  }
}

void CMainFrame::SetPaneRow(CSplitterWnd* splitter, int row, int size, int min) {
  if (splitter) splitter->SetRowInfo(row, std::max(size, 0), min < 0 ? kGeoMinPane : min);
}

void CMainFrame::SetPaneColumn(CSplitterWnd* splitter, int col, int size, int min) {
  if (splitter) splitter->SetColumnInfo(col, std::max(size, 0), min < 0 ? kGeoMinPane : min);
}

void CMainFrame::ResizePanes(int cx, int cy) {
  ResizePanesTo(cx, cy);
}

int CMainFrame::ResizePanesTo(int cx, int cy) {
  if (!m_pSettings || !m_pSettings->GetBool(BoolSetting::kGraphicsPaneShown)) return 0;
  if (!m_pStatusSplitter || !m_pHistorySplitter || !m_pTextGraphicsSplitter) return 0;
  CSettings& s = *m_pSettings;
  CRect window;
  CWnd::GetWindowRect(window);
  int history = 0, other = 0, status = 0, graphics = 0, text = 0;
  int historyMin = 0, otherMin = 0, statusMin = 0, graphicsMin = 0, textMin = 0;
  m_pHistorySplitter->GetColumnInfo(0, history, historyMin);
  m_pHistorySplitter->GetColumnInfo(1, other, otherMin);
  m_pStatusSplitter->GetRowInfo(1, status, statusMin);
  m_pTextGraphicsSplitter->GetRowInfo(0, graphics, graphicsMin);
  m_pTextGraphicsSplitter->GetRowInfo(1, text, textMin);
  const int oldStatus = status;

  // Width: the history pane gives up space, or the window grows.
  int newHistory = history, growX = 0;
  if (s.GetBool(BoolSetting::kHistoryPaneShown)) {
    const int a = history + other - cx + 2;
    if (a > 0) {
      const double keep = 0.7 * history;
      if (a <= keep) {
        growX = static_cast<int>(keep - a);
        newHistory = a + growX;
      } else if (a >= 300) {
        growX = history - a;
      } else {
        newHistory = a;
      }
    } else {
      growX = history - a;
    }
  } else {
    growX = cx - other - 2;
  }

  // Height: the status pane and the text view give up space, then the window grows.
  int growY = 0;
  int f = cy - graphics - 2;
  if (f > 0) {
    if (s.GetBool(BoolSetting::kStatusPaneShown) && status > 50) {
      const int give = std::min(f, static_cast<int>(0.3 * status));
      status -= give;
      f -= give;
    }
    if (s.GetBool(BoolSetting::kTextPaneShown) && text > 100 && f > 0) {
      const int give = std::min(f, static_cast<int>(0.3 * text));
      text -= give;
      f -= give;
    }
    growY = f;
  }

  if (growX != 0 || growY != 0) {
    // The window stays inside the work area: no larger than it, moved back into it when it would leave it.
    RECT work{};
    GetWorkArea(&work);
    int width = window.Width() + growX, height = window.Height() + growY;
    const int workWidth = static_cast<int>(work.right - work.left), workHeight = static_cast<int>(work.bottom - work.top);
    if (workWidth > 0) width = std::min(width, workWidth);
    if (workHeight > 0) height = std::min(height, workHeight);
    width = std::max(width, 1);
    height = std::max(height, 1);
    int left = window.left, top = window.top;
    if (workWidth > 0) left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
    if (workHeight > 0) top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
    if (width != window.Width() || height != window.Height() || left != window.left || top != window.top)
      CWnd::MoveWindow(left, top, width, height, TRUE);
  }

  // The status pane is the status splitter's last row, which takes what its first row leaves: the space it
  // gives up goes to the first row.
  if (status != oldStatus) {
    int upper = 0, upperMin = 0;
    m_pStatusSplitter->GetRowInfo(0, upper, upperMin);
    m_pStatusSplitter->SetRowInfo(0, upper + oldStatus - status, upperMin);
  }
  m_pHistorySplitter->SetColumnInfo(0, std::max(newHistory, 0), historyMin);
  m_pHistorySplitter->SetColumnInfo(1, std::max(cx - 2, 0), otherMin);
  m_pStatusSplitter->SetRowInfo(1, std::max(status, 0), statusMin);
  m_pTextGraphicsSplitter->SetRowInfo(1, std::max(text, 0), textMin);
  m_pTextGraphicsSplitter->SetRowInfo(0, std::max(cy - 2, 0), graphicsMin);
  m_pTextGraphicsSplitter->RecalcLayout();
  m_pHistorySplitter->RecalcLayout();
  m_pStatusSplitter->RecalcLayout();
  return 1;
}
