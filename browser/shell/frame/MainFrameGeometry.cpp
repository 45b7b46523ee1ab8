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
#include "win/language.h"

namespace {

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
  maximiseState_ = 3;
  if (pSettings_) {
    CSettings& s = *pSettings_;
    if (s.GetInt(IntSetting::kWindowWidth) != 1 && s.GetInt(IntSetting::kLastSizeType) != 2) {
      cs.cx = s.GetInt(IntSetting::kWindowWidth);
      cs.cy = s.GetInt(IntSetting::kWindowHeight);
    } else if (s.GetInt(IntSetting::kInstallLanguage) == zelora::win::kLangJapanese) {
      cs.x = cs.y = 0;
      cs.cx = GetSystemMetrics(SM_CXMAXIMIZED) - 2 * GetSystemMetrics(SM_CXSIZEFRAME);
      cs.cy = GetSystemMetrics(SM_CYMAXIMIZED) - 2 * GetSystemMetrics(SM_CYSIZEFRAME);
    }
  }
  return CFrameWnd::PreCreateWindow(cs);
}

void CMainFrame::ActivateFrame(int cmdShow) {
  if (maximiseAtActivation_ && maximiseState_ == 1) {
    maximiseAtActivation_ = false;
    maximiseState_ = 2;
    cmdShow = SW_SHOWMAXIMIZED;
  }
  CFrameWnd::ActivateFrame(cmdShow);
  BeginDefaultBrowserOffer();  // the first showing (later ones change nothing)
}

void CMainFrame::OnSizing(UINT, LPRECT) {
  sizing_.userSizing = true;
  Default();
}

void CMainFrame::OnMove(int, int) {
  // The reading controller keeps no moved-to point of its own that anything reads; nothing more to record.
  Default();
}

void CMainFrame::TakeStoredSizes(const CRect& client) {
  storedHeight_ = pSettings_ ? pSettings_->GetInt(IntSetting::kLayoutHeight) : 0;
  storedWidth_ = pSettings_ ? pSettings_->GetInt(IntSetting::kLayoutWidth) : 0;
  if (storedHeight_ != 0 && storedWidth_ != 0) {
    currentHeight_ = client.Height();
  } else {
    storedHeight_ = currentHeight_ = client.Height();
    storedWidth_ = client.Width();
  }
  currentWidth_ = client.Width();
}

int CMainFrame::GetBarsHeight() {
  if (!wndReBar_.m_hWnd) return 100;
  int bars = static_cast<int>(wndReBar_.GetReBarCtrl().GetBarHeight());
  if (!pSettings_) return bars;
  if (pSettings_->GetBool(BoolSetting::kStatusBarShown)) {
    CRect r;
    if (wndStatusBar_.m_hWnd) {
      wndStatusBar_.GetWindowRect(r);
      bars += r.Height();
    }
  }
  // The menu bar lies outside the client area, whose height is all that the bars are taken from: it does not
  // count.
  return bars;
}

int CMainFrame::ScaleByHeight(int value, int bars) const {
  const int divisor = storedHeight_ - bars;
  if (divisor <= 0) return value;
  return static_cast<int>(static_cast<double>(value) / divisor * (currentHeight_ - storedHeight_) + 0.5 + value);
}

int CMainFrame::ScaleByWidth(int value) const {
  if (storedWidth_ <= 0) return value;
  return static_cast<int>(static_cast<double>(value) / storedWidth_ * (currentWidth_ - storedWidth_) + 0.5 + value);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  sizing_.lastSizeType = static_cast<int>(type);
  CRect client;
  GetClientRect(client);
  const int H = client.Height(), W = client.Width();
  const int B = GetBarsHeight();
  if (!pSettings_) return;
  CSettings& s = *pSettings_;

  if (s.GetBool(BoolSetting::kWasMaximised) && maximiseState_ == 3) {
    maximiseAtActivation_ = true;
    maximiseState_ = 1;
    s.SetBool(BoolSetting::kWasMaximised, 0);
    s.SetInt(IntSetting::kLayoutHeight, 0);
    s.SetInt(IntSetting::kLayoutWidth, 0);
  } else if (maximiseState_ == 1 && type != kGeoMaximised) {
    // Passes made while the window is still being built (its bars and menu arriving) come before the
    // activation that maximises it: the pending maximise stays.
  } else {
    if (type == kGeoMaximised) {
      s.SetBool(BoolSetting::kWasMaximised, 1);
      s.SetInt(IntSetting::kMaximisedHeight, H);
    } else {
      maximiseAtActivation_ = false;
      s.SetBool(BoolSetting::kWasMaximised, 0);
    }
    maximiseState_ = 4;
  }

  if (!panesCreated_ || !statusSplitter_ || !historySplitter_ || !textGraphicsSplitter_) return;
  if (type != kGeoRestored && type != kGeoMaximised) return;

  TakeStoredSizes(client);
  sizing_.status.recording = sizing_.history.recording = sizing_.graphics.recording =
      sizing_.text.recording = 1;
  sizing_.userSizing = false;
  if (type == kGeoMaximised) {
    sizing_.maximised = true;
    sizing_.restoredAfterMaximised = false;
    rememberedSizeType_ = 2;
  } else {
    sizing_.maximised = false;
    sizing_.restoredAfterMaximised = rememberedSizeType_ == 2;
  }

  // Status pane.
  int usable;
  if (s.GetBool(BoolSetting::kStatusPaneShown)) {
    int status = s.GetInt(IntSetting::kStatusHeight);
    if (sizing_.status.usePrevious && !sizing_.statusCancelling) status = s.GetInt(IntSetting::kPreviousStatusHeight);
    if (status == 0) status = static_cast<int>((cy - B) * 0.078);
    sizing_.status.sizeRecorded = true;
    int scaled = ScaleByHeight(status, B);
    if (status < scaled) scaled = status > 45 ? status : std::min(scaled, 45);
    s.SetInt(IntSetting::kStatusHeight, scaled);
    usable = H - scaled - B + 4;
    // The status pane gets exactly the height just stored, which is what it records when it is sized: the
    // row above it takes the rest of the splitter, so repeated passes leave the status pane where it was.
    CRect area;
    statusSplitter_->GetClientRect(area);
    const int above = area.Height() > 0 ? area.Height() - scaled - RowBarHeight(*statusSplitter_) : usable;
    SetPaneRow(statusSplitter_, 0, above);
    s.SetBool(BoolSetting::kStatusPaneLaidOut, 0);
  } else {
    usable = H - B + 4;
    SetPaneRow(statusSplitter_, 0, H);
  }
  usableHeight_ = usable;
  SetPaneColumn(statusSplitter_, 0, W);

  // History pane.
  int rest;
  if (s.GetBool(BoolSetting::kHistoryPaneShown)) {
    int width = s.GetInt(sizing_.history.usePrevious ? IntSetting::kPreviousHistoryWidth : IntSetting::kHistoryWidth);
    if (width == 0) width = static_cast<int>(cx * 0.263);
    sizing_.history.sizeRecorded = true;
    s.SetInt(IntSetting::kHistoryWidth, ScaleByWidth(width));
    SetPaneRow(historySplitter_, 0, usable);
    SetPaneColumn(historySplitter_, 0, s.GetInt(IntSetting::kHistoryWidth));
    rest = W - s.GetInt(IntSetting::kHistoryWidth) - 4;
  } else {
    SetPaneColumn(historySplitter_, 0, 0);
    rest = W;
  }

  // Graphics pane.
  const bool bigGraphics = s.GetInt(IntSetting::kInstallLayout) == 1;
  if (s.GetBool(BoolSetting::kGraphicsPaneShown)) {
    int graphics =
        s.GetInt(sizing_.graphics.usePrevious ? IntSetting::kPreviousGraphicsHeight : IntSetting::kGraphicsHeight);
    if (graphics == 0) graphics = static_cast<int>(usable * (bigGraphics ? 0.7 : 0.4) - 2);
    sizing_.graphics.sizeRecorded = true;
    s.SetInt(IntSetting::kGraphicsHeight, ScaleByHeight(graphics, B));
    SetPaneRow(textGraphicsSplitter_, 0, s.GetInt(IntSetting::kGraphicsHeight));
  } else {
    SetPaneRow(textGraphicsSplitter_, 0, 0);
  }

  // Text view.
  if (s.GetBool(BoolSetting::kTextPaneShown)) {
    int text = s.GetInt(sizing_.text.usePrevious ? IntSetting::kPreviousTextHeight : IntSetting::kTextHeight);
    if (text == 0) text = static_cast<int>(usable * (bigGraphics ? 0.3 : 0.6) - 2);
    sizing_.text.sizeRecorded = true;
    s.SetInt(IntSetting::kTextHeight, ScaleByHeight(text, B));
    const int stored = s.GetInt(IntSetting::kTextHeight);
    if (stored < 50 && sizing_.restoredAfterMaximised)
      SetPaneRow(textGraphicsSplitter_, 0, s.GetInt(IntSetting::kGraphicsHeight) - stored - 50);
    SetPaneRow(textGraphicsSplitter_, 1, stored);
  } else {
    SetPaneRow(textGraphicsSplitter_, 0, H);
  }
  SetPaneColumn(textGraphicsSplitter_, 0, rest);

  s.SetInt(IntSetting::kLayoutHeight, currentHeight_);
  s.SetInt(IntSetting::kLayoutWidth, currentWidth_);
  textGraphicsSplitter_->RecalcLayout();
  historySplitter_->RecalcLayout();
  statusSplitter_->RecalcLayout();
  sizing_.layoutPending = false;

  if (s.GetInt(IntSetting::kInstallLanguage) != zelora::win::kLangJapanese) {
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
  if (!pSettings_ || !pSettings_->GetBool(BoolSetting::kGraphicsPaneShown)) return 0;
  if (!statusSplitter_ || !historySplitter_ || !textGraphicsSplitter_) return 0;
  CSettings& s = *pSettings_;
  CRect window;
  CWnd::GetWindowRect(window);
  int history = 0, other = 0, status = 0, graphics = 0, text = 0;
  int historyMin = 0, otherMin = 0, statusMin = 0, graphicsMin = 0, textMin = 0;
  historySplitter_->GetColumnInfo(0, history, historyMin);
  historySplitter_->GetColumnInfo(1, other, otherMin);
  statusSplitter_->GetRowInfo(1, status, statusMin);
  textGraphicsSplitter_->GetRowInfo(0, graphics, graphicsMin);
  textGraphicsSplitter_->GetRowInfo(1, text, textMin);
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
    statusSplitter_->GetRowInfo(0, upper, upperMin);
    statusSplitter_->SetRowInfo(0, upper + oldStatus - status, upperMin);
  }
  historySplitter_->SetColumnInfo(0, std::max(newHistory, 0), historyMin);
  historySplitter_->SetColumnInfo(1, std::max(cx - 2, 0), otherMin);
  statusSplitter_->SetRowInfo(1, std::max(status, 0), statusMin);
  textGraphicsSplitter_->SetRowInfo(1, std::max(text, 0), textMin);
  textGraphicsSplitter_->SetRowInfo(0, std::max(cy - 2, 0), graphicsMin);
  textGraphicsSplitter_->RecalcLayout();
  historySplitter_->RecalcLayout();
  statusSplitter_->RecalcLayout();
  return 1;
}
