// The frame's geometry: the first size of the window, the layout pass of a resize (first shares, scaling,
// the status pane's cap, what a minimised or Japanese window keeps), the maximise bookkeeping (also of a
// maximise by the window manager) and the answer
// to a page's request for a page area.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include "LayoutFrame.h"
#include "win/display.h"

namespace {

using zelora::test::CLayoutFrame;

constexpr int kBars = 100;  // no rebar in the test frame

class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::StartQt();
    frame = new CLayoutFrame();
    ASSERT_TRUE(frame->Make(800, 600));
    CSettings& s = frame->S();
    for (BoolSetting b : {BoolSetting::kHistoryPaneShown, BoolSetting::kStatusPaneShown, BoolSetting::kTextPaneShown,
                          BoolSetting::kGraphicsPaneShown})
      s.SetBool(b, 1);
    s.SetBool(BoolSetting::kWasMaximised, 0);
    s.SetInt(IntSetting::kInstallLanguage, 1033);
    s.SetInt(IntSetting::kInstallLayout, 0);
  }
  void TearDown() override { frame->DestroyWindow(); }

  // A layout pass for the window as it is, from sizes stored for the same client size (no scaling).
  void PassAtCurrentSize() {
    CRect client;
    frame->GetClientRect(client);
    frame->S().SetInt(IntSetting::kLayoutHeight, 0);
    frame->S().SetInt(IntSetting::kLayoutWidth, 0);
    frame->SendMessage(WM_SIZE, 0, MAKELONG(client.Width(), client.Height()));
  }
  CLayoutFrame* frame = nullptr;
};

TEST_F(GeometryTest, PanesShownForTheFirstTimeTakeTheirDefaultShares) {
  struct Case {
    int installLayout;
    double graphicsShare, textShare;
  };
  for (const Case& c : {Case{0, 0.4, 0.6}, Case{1, 0.7, 0.3}}) {
    SCOPED_TRACE(c.installLayout);
    CSettings& s = frame->S();
    for (IntSetting i :
         {IntSetting::kHistoryWidth, IntSetting::kTextHeight, IntSetting::kGraphicsHeight, IntSetting::kStatusHeight})
      s.SetInt(i, 0);
    s.SetInt(IntSetting::kInstallLayout, c.installLayout);
    PassAtCurrentSize();
    CRect client;
    frame->GetClientRect(client);
    const int H = client.Height(), W = client.Width();
    const int status = static_cast<int>((H - kBars) * 0.078);
    const int usable = H - status - kBars + 4;
    EXPECT_EQ(s.GetInt(IntSetting::kStatusHeight), status);
    EXPECT_EQ(frame->Row(frame->statusSplitter_, 1), status);
    EXPECT_EQ(s.GetInt(IntSetting::kHistoryWidth), static_cast<int>(W * 0.263));
    EXPECT_EQ(frame->Column(frame->historySplitter_, 0), static_cast<int>(W * 0.263));
    EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), static_cast<int>(usable * c.graphicsShare - 2));
    EXPECT_EQ(frame->Row(frame->textGraphicsSplitter_, 0), s.GetInt(IntSetting::kGraphicsHeight));
    EXPECT_EQ(s.GetInt(IntSetting::kTextHeight), static_cast<int>(usable * c.textShare - 2));
    EXPECT_EQ(s.GetInt(IntSetting::kLayoutHeight), H);
    EXPECT_EQ(s.GetInt(IntSetting::kLayoutWidth), W);
    EXPECT_FALSE(frame->sizing_.layoutPending);
  }
}

TEST_F(GeometryTest, EnlargingScalesThePanesAndCapsTheStatusPane) {
  struct Case {
    int status;
    int expectedStatus;  // -1: scaled like the others
  };
  for (const Case& c : {Case{30, 45}, Case{60, 60}, Case{20, -1}}) {
    SCOPED_TRACE(c.status);
    CSettings& s = frame->S();
    frame->CWnd::MoveWindow(0, 0, 800, 600, TRUE);
    s.SetInt(IntSetting::kHistoryWidth, 200);
    s.SetInt(IntSetting::kGraphicsHeight, 150);
    s.SetInt(IntSetting::kTextHeight, 200);
    s.SetInt(IntSetting::kStatusHeight, c.status);
    s.SetInt(IntSetting::kLayoutHeight, 600);
    s.SetInt(IntSetting::kLayoutWidth, 800);
    frame->CWnd::MoveWindow(0, 0, 880, 900, TRUE);  // the layer sends the resize
    const auto scaleH = [](int v) { return static_cast<int>(static_cast<double>(v) / (600 - kBars) * 300 + 0.5 + v); };
    EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), scaleH(150));
    EXPECT_EQ(s.GetInt(IntSetting::kTextHeight), scaleH(200));
    EXPECT_EQ(s.GetInt(IntSetting::kHistoryWidth), static_cast<int>(200.0 / 800 * 80 + 0.5 + 200));
    EXPECT_EQ(s.GetInt(IntSetting::kStatusHeight), c.expectedStatus < 0 ? scaleH(c.status) : c.expectedStatus);
    EXPECT_EQ(s.GetInt(IntSetting::kWindowWidth), 880);
    EXPECT_EQ(s.GetInt(IntSetting::kWindowHeight), 900);
    EXPECT_EQ(s.GetInt(IntSetting::kLastSizeType), 0);
  }
}

TEST_F(GeometryTest, TheStatusPaneKeepsTheHeightItRecordsThroughRepeatedPasses) {
  // After each pass the status pane records its own height, as its view does when it is sized.
  CSettings& s = frame->S();
  s.SetInt(IntSetting::kStatusHeight, 40);
  for (int pass = 0; pass < 4; ++pass) {
    SCOPED_TRACE(pass);
    PassAtCurrentSize();
    s.SetInt(IntSetting::kStatusHeight, frame->Row(frame->statusSplitter_, 1));
    EXPECT_EQ(s.GetInt(IntSetting::kStatusHeight), 40);
  }
}

TEST_F(GeometryTest, AStoredSizeWithNothingToDivideByLeavesTheSizesUnscaled) {
  CSettings& s = frame->S();
  s.SetInt(IntSetting::kGraphicsHeight, 150);
  s.SetInt(IntSetting::kLayoutHeight, 60);  // less than the bars
  s.SetInt(IntSetting::kLayoutWidth, 800);
  frame->CWnd::MoveWindow(0, 0, 800, 700, TRUE);
  EXPECT_EQ(s.GetInt(IntSetting::kGraphicsHeight), 150);
}

TEST_F(GeometryTest, MinimisedOrJapaneseWindowsKeepTheirStoredSize) {
  CSettings& s = frame->S();
  PassAtCurrentSize();
  s.SetInt(IntSetting::kWindowWidth, 111);
  s.SetInt(IntSetting::kLayoutHeight, 123);
  const int graphics = frame->Row(frame->textGraphicsSplitter_, 0);
  frame->SendMessage(WM_SIZE, 1, MAKELONG(0, 0));
  EXPECT_EQ(s.GetInt(IntSetting::kWindowWidth), 111);
  EXPECT_EQ(s.GetInt(IntSetting::kLayoutHeight), 123);
  EXPECT_EQ(frame->Row(frame->textGraphicsSplitter_, 0), graphics);

  s.SetInt(IntSetting::kInstallLanguage, 1041);
  frame->CWnd::MoveWindow(0, 0, 700, 500, TRUE);
  EXPECT_EQ(s.GetInt(IntSetting::kWindowWidth), 111);
  EXPECT_EQ(s.GetInt(IntSetting::kLayoutHeight), 500);  // the panes were laid out all the same
}

TEST_F(GeometryTest, AWindowQuitMaximisedOpensMaximisedAtActivation) {
  CSettings& s = frame->S();
  s.SetBool(BoolSetting::kWasMaximised, 1);
  s.SetInt(IntSetting::kLayoutHeight, 400);
  frame->maximiseState_ = 3;
  PassAtCurrentSize();
  EXPECT_TRUE(frame->maximiseAtActivation_);
  EXPECT_EQ(frame->maximiseState_, 1);
  EXPECT_EQ(s.GetBool(BoolSetting::kWasMaximised), 0);
  CRect before;
  frame->CWnd::GetWindowRect(before);
  frame->ActivateFrame();  // shown maximised: the maximised pass follows at once
  EXPECT_FALSE(frame->maximiseAtActivation_);
  EXPECT_TRUE(IsZoomed(frame->m_hWnd));
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  CRect window, client;
  frame->CWnd::GetWindowRect(window);
  frame->GetClientRect(client);
  EXPECT_EQ(window, CRect(work));
  EXPECT_EQ(s.GetBool(BoolSetting::kWasMaximised), 1);
  EXPECT_EQ(s.GetInt(IntSetting::kMaximisedHeight), client.Height());
  EXPECT_EQ(s.GetInt(IntSetting::kLastSizeType), 2);
  EXPECT_EQ(frame->maximiseState_, 4);
  EXPECT_TRUE(frame->sizing_.maximised);
  frame->ShowWindow(SW_RESTORE);
  frame->CWnd::GetWindowRect(window);
  EXPECT_EQ(window, before);
  EXPECT_EQ(s.GetBool(BoolSetting::kWasMaximised), 0);
  EXPECT_TRUE(frame->sizing_.restoredAfterMaximised);
}

TEST_F(GeometryTest, AMaximiseByTheWindowManagerIsRememberedToo) {
  CSettings& s = frame->S();
  frame->ShowWindow(SW_SHOW);
  QWidget* widget = frame->GetWidget();
  ASSERT_TRUE(widget);
  widget->setWindowState(Qt::WindowMaximized);
  QCoreApplication::processEvents();
  EXPECT_TRUE(IsZoomed(frame->m_hWnd));
  EXPECT_EQ(s.GetBool(BoolSetting::kWasMaximised), 1);
  EXPECT_EQ(frame->sizing_.lastSizeType, 2);
  widget->setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsZoomed(frame->m_hWnd));
  EXPECT_EQ(s.GetBool(BoolSetting::kWasMaximised), 0);
}

TEST_F(GeometryTest, TheFirstSizeComesFromTheSettings) {
  struct Case {
    int width, height, lastType, language;
    int x, y, cx, cy;  // expected
  };
  const int maxW = GetSystemMetrics(SM_CXMAXIMIZED) - 2 * GetSystemMetrics(SM_CXSIZEFRAME);
  const int maxH = GetSystemMetrics(SM_CYMAXIMIZED) - 2 * GetSystemMetrics(SM_CYSIZEFRAME);
  const Case cases[] = {
      {640, 480, 0, 1033, 7, 9, 640, 480},
      {1, 480, 0, 1033, 7, 9, 300, 200},    // no size stored: the platform's default
      {640, 480, 2, 1033, 7, 9, 300, 200},  // last closed maximised
      {1, 480, 0, 1041, 0, 0, maxW, maxH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width * 10 + c.lastType);
    CSettings& s = frame->S();
    s.SetInt(IntSetting::kWindowWidth, c.width);
    s.SetInt(IntSetting::kWindowHeight, c.height);
    s.SetInt(IntSetting::kLastSizeType, c.lastType);
    s.SetInt(IntSetting::kInstallLanguage, c.language);
    CREATESTRUCT cs{};
    cs.x = 7, cs.y = 9, cs.cx = 300, cs.cy = 200;
    ASSERT_TRUE(frame->PreCreateWindow(cs));
    EXPECT_EQ(std::string(cs.lpszClass), "Afx:400000:0");
    EXPECT_EQ(cs.x, c.x);
    EXPECT_EQ(cs.y, c.y);
    EXPECT_EQ(cs.cx, c.cx);
    EXPECT_EQ(cs.cy, c.cy);
  }
}

TEST_F(GeometryTest, APageAskingForMoreWidthShrinksTheHistoryToSeventyPercentAndGrowsTheWindow) {
  // Room to grow: the window starts well inside the work area.
  RECT work{};
  frame->GetWorkArea(&work);
  frame->CWnd::MoveWindow(static_cast<int>(work.left), static_cast<int>(work.top),
                          static_cast<int>(work.right - work.left) - 200, static_cast<int>(work.bottom - work.top) - 100,
                          TRUE);
  CSettings& s = frame->S();
  s.SetInt(IntSetting::kHistoryWidth, 200);
  s.SetInt(IntSetting::kGraphicsHeight, 200);
  s.SetInt(IntSetting::kTextHeight, 150);
  s.SetInt(IntSetting::kStatusHeight, 40);
  PassAtCurrentSize();
  ASSERT_EQ(frame->Column(frame->historySplitter_, 0), 200);
  const int other = frame->Column(frame->historySplitter_, 1);
  const int graphics = frame->Row(frame->textGraphicsSplitter_, 0);
  CRect before;
  frame->CWnd::GetWindowRect(before);
  const int cx = other + 100;            // A = 200 + other - cx + 2 = 102, at most 70 % of 200
  ASSERT_EQ(frame->ResizePanesTo(cx, graphics), 1);
  CRect after;
  frame->CWnd::GetWindowRect(after);
  EXPECT_EQ(after.Width() - before.Width(), 140 - 102);
  EXPECT_EQ(after.Height(), before.Height());
  EXPECT_EQ(frame->Column(frame->historySplitter_, 0), 140);

  // A page asking for far more than the desktop has: the window stays inside the work area.
  frame->ResizePanesTo(5000, 5000);
  frame->CWnd::GetWindowRect(after);
  EXPECT_LE(after.Width(), work.right - work.left);
  EXPECT_LE(after.Height(), work.bottom - work.top);
  EXPECT_GE(after.left, work.left);
  EXPECT_GE(after.top, work.top);
  EXPECT_LE(after.right, work.right);
  EXPECT_LE(after.bottom, work.bottom);

  s.SetBool(BoolSetting::kGraphicsPaneShown, 0);
  EXPECT_EQ(frame->ResizePanesTo(400, 300), 0);
}

}  // namespace
