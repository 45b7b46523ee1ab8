// The frame's bars: a rebar with a labelled toolbar (a drop-down button), the busy animation and the address
// box on a second row, a status bar at the bottom; the frame's layout, commands, drop-downs, update-UI at
// idle, tool tips, fly-by texts, the address box's notifications and Enter, lock indicators, the animation,
// and the tray icon's records and events.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "MfcFixture.h"
#include "mfc/Bars.h"
#include "mfc/TrayIcon.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

constexpr UINT kTrayMessage = WM_USER + 1;

struct BarLog {
  std::vector<std::string> events;  // "command <id>", "dropdown <id>", "begin", "end <why>", "editchange", "selchange", "tray <msg>"
  RECT dropRect{};
};
BarLog gBars;

class BarFrame : public CFrameWnd {
  DECLARE_DYNCREATE(BarFrame)
 public:
  CReBar rebar;
  CToolBar toolbar;
  CToolTipCtrl tips;
  CComboBoxEx address;
  CAnimateCtrl busy;
  CStatusBar status;
  CImageList images, hot;
  bool backEnabled = true;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = AfxRegisterWndClass(0);
    return CFrameWnd::PreCreateWindow(cs);
  }
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!rebar.Create(this, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP, 0xE804) ||
        !toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), 0xE800))
      return -1;
    tips.Create(&toolbar);
    CToolBarCtrl& bar = toolbar.GetToolBarCtrl();
    bar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    images.Create(240, 16, 0, RGB(255, 0, 255));
    hot.Create(240, 16, 0, RGB(255, 0, 255));
    bar.SetImageList(&images);
    bar.SetHotImageList(&hot);
    bar.SetButtonWidth(50, 150);
    const UINT ids[] = {842, 846, 847};
    toolbar.SetButtons(ids, 3);
    const char* labels[] = {"Back", "Fonts", "Size"};
    for (int i = 0; i < 3; ++i) toolbar.SetButtonText(i, labels[i]);
    toolbar.SetButtonStyle(1, TBSTYLE_DROPDOWN);
    toolbar.SetSizes(CSize(52, 40), CSize(16, 16));
    for (int i = 0; i < 3; ++i) {
      CRect r;
      toolbar.GetItemRect(i, r);
      tips.AddTool(&toolbar, ids[i], r, ids[i]);
    }
    toolbar.SetBarStyle(toolbar.GetBarStyle() | CBRS_FLYBY | CBRS_SIZE_FIXED);
    if (!address.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_CHILD, CRect(0, 0, 200, 120), this, 0xE801)) return -1;
    address.AddString("file:///first.html");
    address.AddString("file:///second.html");
    busy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 0xE802);
    busy.Open(1);

    REBARBANDINFO band{};
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
    band.hwndChild = toolbar.m_hWnd;
    CRect first;
    toolbar.GetItemRect(0, first);
    band.cxMinChild = static_cast<UINT>(first.Width());
    band.cyMinChild = static_cast<UINT>(first.Height());
    band.cx = band.cxIdeal = static_cast<UINT>(first.Width() * 9);
    rebar.GetReBarCtrl().InsertBand(static_cast<UINT>(-1), &band);
    band.fStyle = RBBS_FIXEDSIZE;
    band.hwndChild = busy.m_hWnd;
    band.cxMinChild = band.cyMinChild = 10;
    band.cx = band.cxIdeal = 20;
    rebar.GetReBarCtrl().InsertBand(static_cast<UINT>(-1), &band);
    band.fMask |= RBBIM_TEXT;
    band.fStyle = RBBS_BREAK | RBBS_GRIPPERALWAYS;
    band.lpText = const_cast<char*>("Address");
    band.hwndChild = address.m_hWnd;
    band.cxMinChild = 0;
    band.cyMinChild = 32;
    band.cx = band.cxIdeal = 200;
    rebar.GetReBarCtrl().InsertBand(static_cast<UINT>(-1), &band);

    const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!status.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_DIALOGBAR) || !status.SetIndicators(indicators, 4))
      return -1;
    RecalcLayout();
    return 0;
  }
  void OnCommandId(UINT id) { gBars.events.push_back("command " + std::to_string(id)); }
  void OnUpdateBack(CCmdUI* ui) { ui->Enable(backEnabled); }
  void OnDropDown(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTOOLBAR*>(hdr);
    gBars.events.push_back("dropdown " + std::to_string(nm->iItem));
    gBars.dropRect = nm->rcButton;
    *result = TBDDRET_DEFAULT;
  }
  void OnBeginEdit(NMHDR*, LRESULT* result) {
    gBars.events.push_back("begin");
    *result = 0;
  }
  void OnEndEdit(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMCBEENDEDIT*>(hdr);
    gBars.events.push_back("end " + std::to_string(nm->iWhy) + " " + nm->szText);
    *result = 0;
  }
  void OnEditChange() { gBars.events.push_back("editchange"); }
  void OnSelChange() { gBars.events.push_back("selchange"); }
  LRESULT OnTray(WPARAM id, LPARAM mouse) {
    gBars.events.push_back("tray " + std::to_string(id) + " " + std::to_string(mouse));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(BarFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(BarFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND_RANGE(1, 900, OnCommandId)
  ON_UPDATE_COMMAND_UI(842, OnUpdateBack)
  ON_NOTIFY(TBN_DROPDOWN, 0xE800, OnDropDown)
  ON_NOTIFY(CBEN_BEGINEDIT, 0xE801, OnBeginEdit)
  ON_NOTIFY(CBEN_ENDEDIT, 0xE801, OnEndEdit)
  ON_CONTROL(CBN_EDITCHANGE, 0xE801, OnEditChange)
  ON_CONTROL(CBN_SELCHANGE, 0xE801, OnSelChange)
  ON_MESSAGE(kTrayMessage, OnTray)
END_MESSAGE_MAP()

class Bars : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_TRUE(Resources()) << zelora::res::LastBundleError();
    AfxSetResourceHandle(Resources());
    gBars = BarLog{};
    app_.AddDocTemplate(new CSingleDocTemplate(136, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(BarFrame), RUNTIME_CLASS(GraphicsView)));
    app_.OnFileNew();
    frame_ = static_cast<BarFrame*>(app_.m_pMainWnd);
    ASSERT_TRUE(frame_);
    frame_->MoveWindow(0, 0, 800, 600);
    Pump();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_->m_hWnd)) ::DestroyWindow(frame_->m_hWnd);
    Pump();
  }
  // A mouse event at a point of the toolbar's widget.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* w = zelora::mfc::ControlWidget(frame_->toolbar.m_hWnd);
    const QPointF p(at);
    QMouseEvent e(type, p, w->mapToGlobal(p), button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    Pump();
  }
  CRect Rect(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, r);
    CPoint tl = r.TopLeft();
    frame_->ScreenToClient(&tl);
    return CRect(tl, r.Size());
  }
  TestApp app_;
  BarFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(Bars, FrameStacksRebarAndStatusBarAroundThePane) {
  CRect client;
  frame_->GetClientRect(client);
  const CRect rebar = Rect(frame_->rebar.m_hWnd), status = Rect(frame_->status.m_hWnd);
  const CRect pane = Rect(::GetDlgItem(frame_->m_hWnd, AFX_IDW_PANE_FIRST));
  EXPECT_EQ(frame_->rebar.GetReBarCtrl().GetRowCount(), 2u);
  EXPECT_EQ(rebar.top, 0);
  EXPECT_EQ(rebar.Height(), static_cast<int>(frame_->rebar.GetReBarCtrl().GetBarHeight()));
  EXPECT_GE(rebar.Height(), 40 + 32);
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(pane.top, rebar.bottom);
  EXPECT_EQ(pane.bottom, status.top);
  EXPECT_EQ(pane.Width(), client.Width());

  // The bands' children are the rebar's; the address band starts the second row with its label before it.
  EXPECT_EQ(::GetParent(frame_->toolbar.m_hWnd), frame_->rebar.m_hWnd);
  EXPECT_EQ(::GetParent(frame_->address.m_hWnd), frame_->rebar.m_hWnd);
  CRect band0, band2;
  frame_->rebar.GetReBarCtrl().GetRect(0, band0);
  frame_->rebar.GetReBarCtrl().GetRect(2, band2);
  EXPECT_EQ(band2.top, band0.bottom);
  EXPECT_EQ(band2.right, client.Width());
  // The fixed-size band at the end of the first row keeps its size; the row's room goes to the toolbar band
  // before it, whose buttons are then not cut short.
  CRect band1;
  frame_->rebar.GetReBarCtrl().GetRect(1, band1);
  EXPECT_EQ(band1.right, client.Width());
  EXPECT_LT(band1.Width(), 40);
  EXPECT_EQ(band0.right, band1.left);

  // Labelled buttons within the width range; the drop-down one is wider by its arrow.
  CRect b0, b1;
  frame_->toolbar.GetItemRect(0, b0);
  frame_->toolbar.GetItemRect(1, b1);
  EXPECT_GE(b0.Width(), 52);
  EXPECT_LE(b0.Width(), 150);
  EXPECT_GT(b1.Width(), b0.Width());
  EXPECT_EQ(frame_->toolbar.GetButtonText(1), "Fonts");

  frame_->SetMessageText("Ready to read");
  EXPECT_EQ(frame_->status.GetPaneText(0), "Ready to read");
  zelora::mfc::Screenshot(frame_, "bars_frame");
}

TEST_F(Bars, ButtonsCommandsDropDownsHidingMovingAndTips) {
  CRect b0, b1;
  frame_->toolbar.GetItemRect(0, b0);
  frame_->toolbar.GetItemRect(1, b1);
  Mouse(QEvent::MouseButtonPress, QPoint(b0.left + 5, b0.top + 5));
  Mouse(QEvent::MouseButtonRelease, QPoint(b0.left + 5, b0.top + 5));
  Mouse(QEvent::MouseButtonPress, QPoint(b1.right - 4, b1.top + 5));  // on the arrow
  Mouse(QEvent::MouseButtonPress, QPoint(b1.left + 4, b1.top + 5));   // on the face
  Mouse(QEvent::MouseButtonRelease, QPoint(b1.left + 4, b1.top + 5));
  EXPECT_EQ(gBars.events, (std::vector<std::string>{"command 842", "dropdown 846", "command 846"}));
  EXPECT_EQ(CRect(gBars.dropRect), b1);

  // One tip per button, with the text after the prompt's line break.
  EXPECT_EQ(frame_->tips.GetToolCount(), 3);
  CString tip;
  EXPECT_TRUE(frame_->tips.HitTest(&frame_->toolbar, CPoint(b0.left + 2, b0.top + 2), tip));
  EXPECT_EQ(tip, "Back");

  // Fly-by: the prompt while the pointer is over a button, the earlier text once it leaves.
  frame_->SetMessageText("Page loaded");
  Mouse(QEvent::MouseMove, QPoint(b0.left + 3, b0.top + 3));
  EXPECT_EQ(frame_->status.GetPaneText(0), "Goes back to the last page");
  Mouse(QEvent::MouseMove, QPoint(2000, 2));
  EXPECT_EQ(frame_->status.GetPaneText(0), "Page loaded");

  // Hidden buttons leave no room; moved ones change places.
  CToolBarCtrl& bar = frame_->toolbar.GetToolBarCtrl();
  bar.HideButton(842);
  CRect after;
  frame_->toolbar.GetItemRect(1, after);
  EXPECT_EQ(after.left, 0);
  EXPECT_TRUE(bar.IsButtonHidden(842));
  bar.HideButton(842, FALSE);
  bar.MoveButton(2, 0);
  EXPECT_EQ(frame_->toolbar.GetItemID(0), 847u);
  EXPECT_EQ(bar.CommandToIndex(842), 1);
}

TEST_F(Bars, IdleUpdateEnablesButtonsAndShowsLockKeys) {
  frame_->backEnabled = false;
  zelora::mfc::RunIdleUpdates();
  EXPECT_FALSE(frame_->toolbar.GetToolBarCtrl().IsButtonEnabled(842));
  // A button with no handler stays enabled while the frame does not disable such commands.
  frame_->m_bAutoMenuEnable = FALSE;
  frame_->backEnabled = true;
  zelora::mfc::RunIdleUpdates();
  EXPECT_TRUE(frame_->toolbar.GetToolBarCtrl().IsButtonEnabled(842));

  BYTE keys[256] = {};
  keys[VK_CAPITAL] = 1;
  keys[VK_SCROLL] = 1;
  SetKeyboardState(keys);
  zelora::mfc::RunIdleUpdates();
  EXPECT_EQ(frame_->status.GetPaneText(1), "CAP");
  EXPECT_EQ(frame_->status.GetPaneText(2), "");
  EXPECT_EQ(frame_->status.GetPaneText(3), "SCRL");
  keys[VK_CAPITAL] = keys[VK_SCROLL] = 0;
  SetKeyboardState(keys);
}

TEST_F(Bars, AddressBoxEditsNotifiesAndSendsEnterToTheFrame) {
  CEdit* edit = frame_->address.GetEditCtrl();
  ASSERT_TRUE(edit);
  frame_->address.SetWindowText("file:///page.html");
  CString text;
  edit->GetWindowText(text);
  EXPECT_EQ(text, "file:///page.html");
  edit->SetSel(0, -1);
  int s = 0, e = 0;
  edit->GetSel(s, e);
  EXPECT_EQ(e - s, text.GetLength());
  edit->Copy();
  edit->SetSel(0, 0);
  edit->Clear();

  auto* line = qobject_cast<QLineEdit*>(zelora::mfc::ControlWidget(edit->m_hWnd));
  ASSERT_TRUE(line);
  edit->SendMessage(WM_SETFOCUS);
  line->setCursorPosition(static_cast<int>(line->text().size()));
  line->insert("x");  // as typed
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(line, &enter);  // through the layer's input, as typed
  Pump();
  frame_->address.SetCurSel(1);
  Pump();
  EXPECT_EQ(gBars.events, (std::vector<std::string>{"begin", "editchange", "end 2 file:///page.htmlx", "command 1"}));
  gBars.events.clear();
  // The user choosing an item (not a message) is a selection change.
  qobject_cast<QComboBox*>(zelora::mfc::ControlWidget(reinterpret_cast<HWND>(
                               frame_->address.SendMessage(CBEM_GETCOMBOCONTROL))))->setCurrentIndex(0);
  Pump();
  EXPECT_EQ(gBars.events, (std::vector<std::string>{"selchange"}));
}

TEST_F(Bars, AnimationPlaysAndStopsOnItsFirstFrame) {
  CAnimateCtrl& a = frame_->busy;
  EXPECT_EQ(zelora::mfc::AnimationFrame(a.m_hWnd), 0);
  EXPECT_TRUE(a.Play(0, 0xFFFF, static_cast<UINT>(-1)));
  EXPECT_TRUE(a.IsPlaying());
  EXPECT_TRUE(a.Stop());
  EXPECT_TRUE(a.Seek(1));
  EXPECT_EQ(zelora::mfc::AnimationFrame(a.m_hWnd), 1);
  a.Seek(0);
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_EQ(zelora::mfc::AnimationFrame(a.m_hWnd), 0);
  EXPECT_FALSE(a.Open(99));  // no such animation
}

TEST_F(Bars, TrayRecordsAndScriptedEventsReachTheWindow) {
  NOTIFYICONDATA nid{};
  nid.cbSize = sizeof nid;
  nid.hWnd = frame_->m_hWnd;
  nid.uID = 128;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = kTrayMessage;
  nid.hIcon = zelora::mfc::LoadIconResource(nullptr, 136);
  std::string longTip(200, 'v');
  std::memcpy(nid.szTip, longTip.data(), sizeof nid.szTip);  // not ended within the field
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));
  NOTIFYICONDATA got{};
  ASSERT_TRUE(zelora::mfc::GetTrayRecord(frame_->m_hWnd, 128, &got));
  EXPECT_EQ(std::string(got.szTip), std::string(127, 'v'));
  EXPECT_FALSE(zelora::mfc::TrayIconShown(frame_->m_hWnd, 128));  // offscreen: no tray, the record stays

  NOTIFYICONDATA tip{};
  tip.cbSize = sizeof tip;
  tip.hWnd = frame_->m_hWnd;
  tip.uID = 128;
  tip.uFlags = NIF_TIP;
  std::strcpy(tip.szTip, "Varnook");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tip));
  ASSERT_TRUE(zelora::mfc::GetTrayRecord(frame_->m_hWnd, 128, &got));
  EXPECT_STREQ(got.szTip, "Varnook");
  EXPECT_EQ(got.uCallbackMessage, kTrayMessage);

  EXPECT_TRUE(zelora::mfc::FireTrayEvent(frame_->m_hWnd, 128, WM_LBUTTONDBLCLK));
  EXPECT_TRUE(zelora::mfc::FireTrayEvent(frame_->m_hWnd, 128, WM_RBUTTONUP));
  Pump();
  EXPECT_EQ(gBars.events, (std::vector<std::string>{"tray 128 " + std::to_string(WM_LBUTTONDBLCLK),
                                                    "tray 128 " + std::to_string(WM_RBUTTONUP)}));

  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &tip));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &tip));
  EXPECT_FALSE(zelora::mfc::FireTrayEvent(frame_->m_hWnd, 128, WM_RBUTTONUP));
  tip.hWnd = nullptr;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &tip));  // no window
}

TEST_F(Bars, ToolbarMadeAgainInRebuiltBands) {
  CReBarCtrl& rb = frame_->rebar.GetReBarCtrl();
  while (rb.GetBandCount() > 0) rb.DeleteBand(0);
  EXPECT_FALSE(frame_->toolbar.IsWindowVisible());  // a band's child goes with its band
  frame_->toolbar.DestroyWindow();
  ASSERT_TRUE(frame_->toolbar.CreateEx(frame_, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect(0, 0, 0, 0), 0xE800));
  const UINT ids[] = {842};
  frame_->toolbar.SetButtons(ids, 1);
  ASSERT_TRUE(frame_->rebar.AddBar(&frame_->toolbar));
  EXPECT_EQ(rb.GetBandCount(), 1u);
  EXPECT_EQ(rb.GetRowCount(), 1u);
  EXPECT_EQ(::GetParent(frame_->toolbar.m_hWnd), frame_->rebar.m_hWnd);
  frame_->RecalcLayout();
  EXPECT_EQ(Rect(::GetDlgItem(frame_->m_hWnd, AFX_IDW_PANE_FIRST)).top, static_cast<int>(rb.GetBarHeight()));
  frame_->backEnabled = false;
  zelora::mfc::RunIdleUpdates();
  EXPECT_FALSE(frame_->toolbar.GetToolBarCtrl().IsButtonEnabled(842));
}
