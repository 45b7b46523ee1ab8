// The panes of the frame: the four toggles that show and hide them, the ring that the next- and
// previous-pane commands walk, and the announcement of the pane that has the focus.
//
// Decision: the ring's move to the address band announces it ("Address") as the views announce themselves when
// they take the focus; the address box is no view and would otherwise take the keyboard unheard.
#include <cmath>
#include <cstdlib>
#include <string>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/TextView.h"
#include "browser/shell/frame/GraphicsView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/StatusView.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/time.h"
#include "zelres/StringIds.h"

namespace {

// What the toggles leave for the bars.
constexpr int kPaneBars = 100;
// View menu items of the toggles.
constexpr UINT kPaneCmdText = 852;
constexpr UINT kPaneCmdHistory = 853;
constexpr UINT kPaneCmdStatus = 897;
constexpr UINT kPaneCmdGraphics = 970;

// The places of the ring, and the setting that shows each.
enum class PanePlace { kNone = 0, kAddress = 1, kHistory = 2, kStatus = 3, kGraphics = 4, kText = 5 };

BoolSetting PaneSettingOf(PanePlace place) {
  switch (place) {
    case PanePlace::kAddress:
      return BoolSetting::kAddressBarShown;
    case PanePlace::kHistory:
      return BoolSetting::kHistoryPaneShown;
    case PanePlace::kStatus:
      return BoolSetting::kStatusPaneShown;
    case PanePlace::kGraphics:
      return BoolSetting::kGraphicsPaneShown;
    default:
      return BoolSetting::kTextPaneShown;
  }
}

// The candidates of one row of the ring, in order; the last is taken without a test.
struct PaneRingRow {
  PanePlace forward[5];
  int forwardCount;
  PanePlace backward[5];
  int backwardCount;
};

const PaneRingRow& PaneRingRowOf(PanePlace from) {
  using P = PanePlace;
  static const PaneRingRow kRows[] = {
      {{P::kText}, 1, {P::kText}, 1},                                                               // none
      {{P::kHistory, P::kStatus, P::kGraphics, P::kText}, 4, {P::kText, P::kGraphics}, 2},          // address
      {{P::kStatus, P::kGraphics, P::kText}, 3, {P::kAddress, P::kText}, 2},                        // history
      {{P::kGraphics, P::kText}, 2, {P::kHistory, P::kAddress, P::kText}, 3},                       // status
      {{P::kText, P::kAddress, P::kHistory}, 3, {P::kStatus, P::kHistory, P::kAddress, P::kText}, 4},  // graphics
      {{P::kAddress, P::kHistory, P::kStatus}, 3, {P::kGraphics, P::kAddress, P::kHistory, P::kStatus}, 4},  // text
  };
  return kRows[static_cast<int>(from)];
}

}  // namespace

// ---- Showing and hiding panes ----

int CMainFrame::PaneClientHeight() {
  CRect client;
  GetClientRect(client);
  return client.Height();
}

void CMainFrame::CheckViewItem(UINT id, bool checked) {
  if (!menu_.GetSafeHmenu()) return;
  CMenu* view = menu_.GetSubMenu(3);
  (view ? view : &menu_)->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void CMainFrame::SetHistoryColumnForToggle() {
  CSettings& s = *pSettings_;
  if (s.GetBool(BoolSetting::kHistoryPaneShown))
    SetPaneColumn(historySplitter_, 0, s.GetInt(IntSetting::kHistoryWidth));
  else SetPaneColumn(historySplitter_, 0, 0);
}

void CMainFrame::FinishToggle() {
  if (textGraphicsSplitter_) textGraphicsSplitter_->RecalcLayout();
  if (historySplitter_) historySplitter_->RecalcLayout();
  if (statusSplitter_) statusSplitter_->RecalcLayout();
  if (textView_) textView_->ApplyColors();
  if (CStatusView* status = GetStatusView()) status->ShowText();
  pSettings_->Save();
  ResetKeyState();
}

bool CMainFrame::CanTogglePanes() {
  return pSettings_ && statusSplitter_ && historySplitter_ && textGraphicsSplitter_;
}

void CMainFrame::OnToggleTextView() {
  SetStatusTextId(kPaneCmdText);
  if (!CanTogglePanes()) return;
  CSettings& s = *pSettings_;
  const int H = PaneClientHeight();
  SetPaneRow(statusSplitter_, 0,
             s.GetBool(BoolSetting::kStatusPaneShown) ? H - s.GetInt(IntSetting::kStatusHeight) - kPaneBars : H);
  SetHistoryColumnForToggle();
  if (s.GetBool(BoolSetting::kTextPaneShown)) {
    if (!s.GetBool(BoolSetting::kGraphicsPaneShown)) {
      s.SetBool(BoolSetting::kGraphicsPaneShown, 1);
      CheckViewItem(kPaneCmdGraphics, /*checked=*/true);
      paneForcedOn_ = true;
    }
    CheckViewItem(kPaneCmdText, /*checked=*/false);
    s.SetBool(BoolSetting::kTextPaneShown, 0);
    SetPaneRow(textGraphicsSplitter_, 0, H);
    ActivatePanes(static_cast<CView*>(textView_), static_cast<CView*>(GetGraphicsView()));
  } else {
    CheckViewItem(kPaneCmdText, /*checked=*/true);
    s.SetBool(BoolSetting::kTextPaneShown, 1);
    int text = s.GetInt(IntSetting::kTextHeight);
    if (paneForcedOn_) {
      text = s.GetInt(IntSetting::kPreviousTextHeight);
      paneForcedOn_ = false;
    }
    SetPaneRow(textGraphicsSplitter_, 0, usableHeight_ - text);
  }
  if (s.GetBool(BoolSetting::kGraphicsPaneShown) && s.GetBool(BoolSetting::kTextPaneShown)) {
    const int usable =
        H - kPaneBars - (s.GetBool(BoolSetting::kStatusPaneShown) ? s.GetInt(IntSetting::kStatusHeight) : 0);
    if (std::abs(usable - s.GetInt(IntSetting::kGraphicsHeight)) < 50) BalancePanes(usable);
  }
  FinishToggle();
}

void CMainFrame::BalancePanes(int usable) {
  const int graphics = (usable + 1) / 2;
  balanceUsable_ = usable;
  balanceGraphics_ = graphics;
  balanceText_ = usable - graphics;
  SetPaneRow(textGraphicsSplitter_, 0, graphics);
  SetPaneRow(textGraphicsSplitter_, 1, usable - graphics);
  pSettings_->SetInt(IntSetting::kGraphicsHeight, graphics);
  pSettings_->SetInt(IntSetting::kTextHeight, usable - graphics);
}

void CMainFrame::OnToggleGraphicsPane() {
  SetStatusTextId(kPaneCmdGraphics);
  if (!CanTogglePanes()) return;
  CSettings& s = *pSettings_;
  const int H = PaneClientHeight();
  SetHistoryColumnForToggle();
  int graphics = s.GetInt(IntSetting::kGraphicsHeight);
  if (s.GetBool(BoolSetting::kGraphicsPaneShown)) {
    if (!s.GetBool(BoolSetting::kTextPaneShown)) {
      s.SetBool(BoolSetting::kTextPaneShown, 1);
      CheckViewItem(kPaneCmdText, /*checked=*/true);
      paneForcedOn_ = true;
    }
    CheckViewItem(kPaneCmdGraphics, /*checked=*/false);
    s.SetBool(BoolSetting::kGraphicsPaneShown, 0);
    SetPaneRow(textGraphicsSplitter_, 1, H);
    SetPaneRow(textGraphicsSplitter_, 0, 0);
    ActivatePanes(static_cast<CView*>(GetGraphicsView()), static_cast<CView*>(textView_));
  } else {
    CheckViewItem(kPaneCmdGraphics, /*checked=*/true);
    s.SetBool(BoolSetting::kGraphicsPaneShown, 1);
    int text = s.GetInt(IntSetting::kTextHeight);
    if (paneForcedOn_) {
      graphics = s.GetInt(IntSetting::kPreviousGraphicsHeight);
      text = s.GetInt(IntSetting::kPreviousTextHeight);
      paneForcedOn_ = false;
    }
    SetPaneRow(textGraphicsSplitter_, 0, graphics);
    SetPaneRow(textGraphicsSplitter_, 1, text);
  }
  SetPaneRow(statusSplitter_, 0,
             s.GetBool(BoolSetting::kStatusPaneShown) ? H - kPaneBars - s.GetInt(IntSetting::kStatusHeight) : H);
  if (s.GetBool(BoolSetting::kGraphicsPaneShown) && s.GetBool(BoolSetting::kTextPaneShown)) {
    const int usable =
        H - kPaneBars - (s.GetBool(BoolSetting::kStatusPaneShown) ? s.GetInt(IntSetting::kStatusHeight) : 0);
    if (usable - graphics < 50 || graphics < 5) BalancePanes(usable);
  }
  FinishToggle();
}

void CMainFrame::ActivateOtherPanes() {
  if (pSettings_->GetBool(BoolSetting::kTextPaneShown))
    ActivatePanes(static_cast<CView*>(GetGraphicsView()), static_cast<CView*>(textView_));
  else
    ActivatePanes(static_cast<CView*>(textView_), static_cast<CView*>(GetGraphicsView()));
}

void CMainFrame::OnToggleHistoryPane() {
  SetStatusTextId(kPaneCmdHistory);
  if (!CanTogglePanes()) return;
  CSettings& s = *pSettings_;
  const int H = PaneClientHeight();
  if (s.GetBool(BoolSetting::kHistoryPaneShown)) {
    CheckViewItem(kPaneCmdHistory, /*checked=*/false);
    s.SetBool(BoolSetting::kHistoryPaneShown, 0);
    SetPaneColumn(historySplitter_, 0, 0, 0);
    ActivateOtherPanes();
  } else {
    CheckViewItem(kPaneCmdHistory, /*checked=*/true);
    s.SetBool(BoolSetting::kHistoryPaneShown, 1);
    SetPaneColumn(historySplitter_, 0, s.GetInt(IntSetting::kHistoryWidth));
  }
  int graphics = s.GetBool(BoolSetting::kGraphicsPaneShown) ? s.GetInt(IntSetting::kGraphicsHeight) : 0;
  const int text = s.GetBool(BoolSetting::kTextPaneShown) ? s.GetInt(IntSetting::kTextHeight) : 0;
  SetPaneRow(statusSplitter_, 0,
             s.GetBool(BoolSetting::kStatusPaneShown) ? H - kPaneBars - s.GetInt(IntSetting::kStatusHeight) : H);
  if (!s.GetBool(BoolSetting::kTextPaneShown) && !s.GetBool(BoolSetting::kStatusPaneShown) &&
      s.GetBool(BoolSetting::kGraphicsPaneShown))
    graphics = s.GetInt(IntSetting::kGraphicsHeight) + 50;
  SetPaneRow(textGraphicsSplitter_, 0, graphics);
  SetPaneRow(textGraphicsSplitter_, 1, text);
  FinishToggle();
}

void CMainFrame::OnToggleStatusPane() {
  SetStatusTextId(kPaneCmdStatus);
  if (!CanTogglePanes()) return;
  CSettings& s = *pSettings_;
  const int H = PaneClientHeight();
  const int usable = H - kPaneBars;
  balanceUsable_ = usable;
  int status = 0;
  if (s.GetBool(BoolSetting::kStatusPaneShown)) {
    CheckViewItem(kPaneCmdStatus, /*checked=*/false);
    s.SetBool(BoolSetting::kStatusPaneShown, 0);
    SetPaneRow(statusSplitter_, 0, H);
    ActivateOtherPanes();
  } else {
    CheckViewItem(kPaneCmdStatus, /*checked=*/true);
    s.SetBool(BoolSetting::kStatusPaneShown, 1);
    status = s.GetInt(IntSetting::kStatusHeight);
    balanceStatus_ = status;
    SetPaneRow(statusSplitter_, 0, usable - status, 0);
  }
  if (s.GetBool(BoolSetting::kHistoryPaneShown))
    SetPaneColumn(historySplitter_, 0, s.GetInt(IntSetting::kHistoryWidth));
  else SetPaneColumn(historySplitter_, 0, 0, 0);
  balanceGraphics_ = s.GetInt(IntSetting::kGraphicsHeight);
  balanceText_ = s.GetInt(IntSetting::kTextHeight);
  if (s.GetBool(BoolSetting::kGraphicsPaneShown))
    SetPaneRow(textGraphicsSplitter_, 0, balanceGraphics_);
  else SetPaneRow(textGraphicsSplitter_, 0, 0, 0);
  if (s.GetBool(BoolSetting::kTextPaneShown))
    SetPaneRow(textGraphicsSplitter_, 1, balanceText_);
  else SetPaneRow(textGraphicsSplitter_, 0, H);
  statusRedivided_ = false;
  if (s.GetBool(BoolSetting::kGraphicsPaneShown) && s.GetBool(BoolSetting::kTextPaneShown) &&
      s.GetBool(BoolSetting::kStatusPaneShown) && (usable - balanceGraphics_ - status < 30 || status <= 4)) {
    status = static_cast<int>(std::lround(usable * 0.2));
    balanceStatus_ = status;
    balanceGraphics_ = balanceText_ = (usable - status + 1) / 2;
    SetPaneRow(statusSplitter_, 0, usable - status, 0);
    SetPaneRow(textGraphicsSplitter_, 0, balanceGraphics_);
    SetPaneRow(textGraphicsSplitter_, 1, balanceText_);
    s.SetInt(IntSetting::kGraphicsHeight, balanceGraphics_);
    s.SetInt(IntSetting::kTextHeight, balanceText_);
    s.SetInt(IntSetting::kStatusHeight, status);
    statusRedivided_ = true;
  }
  textGraphicsSplitter_->RecalcLayout();
  historySplitter_->RecalcLayout();
  statusSplitter_->RecalcLayout();
  // The views record their new sizes as they are laid out; the re-divided text height is the one to keep.
  if (statusRedivided_) s.SetInt(IntSetting::kTextHeight, balanceText_);
  if (textView_) textView_->ApplyColors();
  if (CStatusView* view = GetStatusView()) view->ShowText();
  s.Save();
  ResetKeyState();
}

void CMainFrame::ActivatePanes(CView* first, CView* second) {
  if (first) SetActiveView(first);
  if (second) SetActiveView(second);
}

// ---- The pane ring ----

int CMainFrame::CurrentPanePlace() {
  if (addressEditing_) return static_cast<int>(PanePlace::kAddress);
  CView* active = GetActiveView();
  if (!active) return static_cast<int>(PanePlace::kNone);
  if (active == static_cast<CView*>(GetHistoryView())) return static_cast<int>(PanePlace::kHistory);
  if (active == static_cast<CView*>(GetStatusView())) return static_cast<int>(PanePlace::kStatus);
  if (active == static_cast<CView*>(GetGraphicsView())) return static_cast<int>(PanePlace::kGraphics);
  if (active == static_cast<CView*>(textView_)) return static_cast<int>(PanePlace::kText);
  return static_cast<int>(PanePlace::kNone);
}

int CMainFrame::ChoosePanePlace(int from, bool backward) {
  const PaneRingRow& row = PaneRingRowOf(static_cast<PanePlace>(from));
  const PanePlace* places = backward ? row.backward : row.forward;
  const int count = backward ? row.backwardCount : row.forwardCount;
  for (int i = 0; i + 1 < count; ++i)
    if (pSettings_->GetBool(PaneSettingOf(places[i]))) return static_cast<int>(places[i]);
  return static_cast<int>(places[count - 1]);
}

void CMainFrame::SwitchPanePrevious() {
  paneSwitchReverse_ = true;
  SwitchPane();
}

void CMainFrame::SwitchPane() {
  if (!pSettings_) return;
  const bool backward = paneSwitchReverse_;
  const auto target = static_cast<PanePlace>(ChoosePanePlace(CurrentPanePlace(), backward));
  paneSwitchReverse_ = false;
  if (!pSettings_->GetBool(PaneSettingOf(target))) {
    PlayErrorSound();
    ResetKeyState();
    return;
  }
  auto* history = static_cast<CView*>(GetHistoryView());
  auto* status = static_cast<CView*>(GetStatusView());
  auto* graphics = static_cast<CView*>(GetGraphicsView());
  auto* text = static_cast<CView*>(textView_);
  if (target == PanePlace::kAddress) {
    if (wndAddress_.m_hWnd) wndAddress_.SetFocus();
    addressEditing_ = true;
    // The address band has no view whose focus handler would name it: the ring names it itself.
    AnnounceActivePane();
  } else {
    addressEditing_ = false;
    switch (target) {
      case PanePlace::kHistory: ActivatePanes(status, history); break;
      case PanePlace::kStatus: ActivatePanes(graphics, status); break;
      case PanePlace::kGraphics: ActivatePanes(status, graphics); break;
      default: ActivatePanes(status, text); break;
    }
  }
  ResetKeyState();
}

void CMainFrame::OnNextPane() { SwitchPane(); }

void CMainFrame::OnPreviousPane() { SwitchPanePrevious(); }

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && addressEditing_ && wndAddress_.m_hWnd &&
      (msg->hwnd == wndAddress_.m_hWnd || ::IsChild(wndAddress_.m_hWnd, msg->hwnd)) &&
      !(::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_MENU) & 0x8000)) {
    if (::GetKeyState(VK_SHIFT) & 0x8000)
      SwitchPanePrevious();
    else
      SwitchPane();
    return TRUE;
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

// ---- Announcing the active pane ----

HWND CMainFrame::PageFocusWindow() {
  CWnd* view = static_cast<CWnd*>(GetGraphicsView());
  if (!view || !view->m_hWnd) return nullptr;
  HWND last = nullptr;
  for (HWND w = ::GetWindow(view->m_hWnd, GW_CHILD); w; w = ::GetWindow(w, GW_CHILD)) {
    last = w;
    if (HWND first = ::GetWindow(w, GW_CHILD)) {
      char name[257] = {};
      ::GetClassNameA(first, name, sizeof name);
      if (std::string(name) == "Internet Explorer_Server") return w;
    }
  }
  return last;
}

void CMainFrame::AnnounceActivePane() {
  // The activation names the pane itself once the focus is back (OnActivate): naming it here too would be cut.
  if (paneNamedAfterActivation_) return;
  if (lineCursor_) lineCursor_->Stop();
  for (int i = 0; i < 10; ++i) Sleep(10);
  for (CMainSplitter* splitter : {statusSplitter_, historySplitter_, textGraphicsSplitter_})
    if (splitter) splitter->ClearFocusPane();

  UINT name = 0;
  const auto place = static_cast<PanePlace>(CurrentPanePlace());
  switch (place) {
    case PanePlace::kAddress: name = StringId::kAddressPane; break;
    case PanePlace::kHistory:
      name = StringId::kHistoryPane;
      if (historySplitter_) historySplitter_->SetFocusPane(0, 0);
      break;
    case PanePlace::kStatus:
      name = StringId::kStatusPane;
      if (statusSplitter_) statusSplitter_->SetFocusPane(1, 0);
      break;
    case PanePlace::kGraphics:
      name = StringId::kGraphicsPane;
      if (textGraphicsSplitter_) textGraphicsSplitter_->SetFocusPane(0, 0);
      if (HWND page = PageFocusWindow()) ::SetFocus(page);
      break;
    case PanePlace::kText:
      name = StringId::kTextPane;
      if (textGraphicsSplitter_) textGraphicsSplitter_->SetFocusPane(1, 0);
      break;
    default: break;
  }
  const CString text = name ? CString(LoadResString(name).c_str()) : CString();
  SetStatusText(text);
  for (CMainSplitter* splitter : {statusSplitter_, historySplitter_, textGraphicsSplitter_})
    if (splitter && splitter->m_hWnd) splitter->InvalidateBars();
  if (announcer_ && !text.IsEmpty()) announcer_->Speak(text, /*flush=*/false);
  if ((place == PanePlace::kGraphics || place == PanePlace::kText) && objectMode_ && objectWnd_ &&
      ::IsWindow(objectWnd_))
    ::SetFocus(objectWnd_);
}
