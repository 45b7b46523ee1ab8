// The status pane and the pane splitter in a small frame: the status text from line lists, its display class
// or the system's font and colours, the pane-size recording of its resizes, keys and focus; the splitter's
// focus frame (never on a bar) and the reset of the recording state when it paints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/ReaderPorts.h"
#include "browser/reader/SystemCharFormat.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/StatusView.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/display.h"
#include "win/keys.h"
#include "testsupport/ReaderDoubles.h"
#include "testsupport/QtApp.h"
#include "zelres/StringIds.h"

// After the component's headers: Qt's keywords are macros.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTextEdit>

namespace {

using zelora::test::Calls;
using zelora::test::Pump;
using zelora::test::RecordingOutput;
using zelora::test::StartQt;

class BlankView : public CView {
  DECLARE_DYNCREATE(BlankView)
};
IMPLEMENT_DYNCREATE(BlankView, CView)

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
// A frame with one splitter: a blank pane over the status pane. Its reader port records what the views ask.
class PaneTestFrame : public CFrameWnd, public IReaderFrame {
 public:
  ReaderParts parts;
  ReaderPaneSizing sizing;
  Calls calls;
  CMainSplitter* splitter = new CMainSplitter;

  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    return splitter->CreateStatic(this, 2, 1) &&
           splitter->CreateView(0, 0, RUNTIME_CLASS(BlankView), CSize(400, 200), context) &&
           splitter->CreateView(1, 0, RUNTIME_CLASS(CStatusView), CSize(400, 60), context);
  }

  void PostFrameMessage(UINT, WPARAM, LPARAM) override {}
  bool IsObjectMode() override { return false; }
  HWND LeaveObjectMode() override { return nullptr; }
  void EnterObjectMode(HWND) override {}
  void SetReadingMode(int) override {}
  void GetWindowRect(RECT* r) override { *r = RECT{0, 0, 420, 300}; }
  void MoveWindow(int, int) override {}
  void GetWorkArea(RECT* r) override { *r = RECT{0, 0, 1024, 768}; }
  void RecalcLayout() override { CFrameWnd::RecalcLayout(); }
  void ResizePanes(int, int) override {}
  void ActivateTextView() override {}
  void ActivateGraphicsView() override {}
  INT_PTR RunFieldEntryDialog(IDaxNode*, CSettings*) override { return IDCANCEL; }
  CString GetAddressText() override { return CString(); }
  void RebuildFavoritesMenu() override {}
  bool Confirm(const CString&) override { return false; }
  ReaderParts GetReaderParts() override { return parts; }
  LRESULT SendFrameMessage(UINT, WPARAM, LPARAM) override { return 0; }
  void AnnounceActivePane() override { calls.push_back("announce pane"); }
  ReaderPaneSizing* GetPaneSizing() override { return &sizing; }
};
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// A reading cursor that records its stops.
class StopCountingCursor : public CLineCursor {
 public:
  int stops = 0;
  void Stop() override { ++stops; }
};

class StatusPane : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    settings_ = new CSettings;
    frame_ = new PaneTestFrame;
    frame_->parts.settings = settings_;
    frame_->parts.announcer = &announcer_;
    frame_->parts.cursor = &cursor_;
    frame_->sizing.layoutPending = false;
    ASSERT_TRUE(frame_->Create(AfxRegisterWndClass(0), "Panes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 420, 300)));
    announcer_.AddSpeakOutput(&spoken_);
    view_ = static_cast<CStatusView*>(frame_->splitter->GetPane(1, 0));
    ASSERT_TRUE(view_);
    view_->OnInitialUpdate();
    Pump();
  }
  void TearDown() override {
    if (frame_ && IsWindow(frame_->m_hWnd)) ::DestroyWindow(frame_->m_hWnd);
    Pump();
    delete settings_;
  }
  QTextEdit* Edit() { return qobject_cast<QTextEdit*>(zelora::mfc::ControlWidget(view_->m_hWnd)); }
  COLORREF Background() {
    const QColor c = Edit()->palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
  }
  CHARFORMAT2 DefaultFormat() {
    CHARFORMAT2 cf{};
    cf.cbSize = sizeof cf;
    view_->GetRichEditCtrl().GetDefaultCharFormat(cf);
    return cf;
  }

  CSettings* settings_ = nullptr;
  PaneTestFrame* frame_ = nullptr;
  CStatusView* view_ = nullptr;
  CAnnouncer announcer_;
  StopCountingCursor cursor_;
  RecordingOutput spoken_;
};

CLineList* Lines(std::vector<std::string> texts) {
  auto* list = new CLineList;
  for (auto& t : texts) list->Add(new CLineRecord(3, t, 0));
  return list;
}

}  // namespace

TEST_F(StatusPane, ListsReplaceOrExtendTheShownTextAndEmptyListsChangeNothing) {
  struct Step {
    bool append;
    std::vector<std::string> texts;
    const char* shown;
  } steps[] = {
      {false, {"Loading ", "page"}, "Loading page"},
      {false, {}, "Loading page"},
      {true, {" done"}, "Loading page done"},
      {true, {}, "Loading page done"},
      {false, {"Ready"}, "Ready"},
  };
  for (const Step& s : steps) {
    std::unique_ptr<CLineList> list(Lines(s.texts));
    s.append ? view_->AppendLines(list.get()) : view_->SetLines(list.get());
    EXPECT_EQ(view_->GetShownText(), s.shown);
    CString text;
    view_->GetWindowText(text);
    EXPECT_EQ(text, s.shown);
  }
}

TEST_F(StatusPane, FirstUpdateMakesItReadOnlyTitledAndDrawnInTheNormalTextClass) {
  EXPECT_TRUE(view_->GetStyle() & ES_READONLY);
  CString text;
  view_->GetWindowText(text);
  EXPECT_EQ(text, LoadResString(StringId::kStatusPane).c_str());
  EXPECT_FALSE(LoadResString(StringId::kStatusPane).empty());

  settings_->SetBool(BoolSetting::kSystemColours, 0);
  settings_->SetString(StringSetting::kNormalFont, "DejaVu Serif");
  settings_->SetInt(IntSetting::kNormalSize, 14);
  settings_->SetInt(IntSetting::kNormalRed, 10), settings_->SetInt(IntSetting::kNormalGreen, 20),
      settings_->SetInt(IntSetting::kNormalBlue, 30);
  settings_->SetBool(BoolSetting::kNormalBold, 1), settings_->SetBool(BoolSetting::kNormalItalic, 0),
      settings_->SetBool(BoolSetting::kNormalUnderline, 1), settings_->SetBool(BoolSetting::kNormalStrikeout, 0);
  settings_->SetInt(IntSetting::kBackgroundRed, 250), settings_->SetInt(IntSetting::kBackgroundGreen, 240),
      settings_->SetInt(IntSetting::kBackgroundBlue, 200);
  view_->ShowText();
  CHARFORMAT2 cf = DefaultFormat();
  EXPECT_STREQ(cf.szFaceName, "DejaVu Serif");
  EXPECT_EQ(cf.yHeight, 14 * 20);
  EXPECT_EQ(cf.crTextColor, RGB(10, 20, 30));
  EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), DWORD(CFE_BOLD | CFE_UNDERLINE));
  EXPECT_EQ(Background(), RGB(250, 240, 200));
}

TEST_F(StatusPane, SystemColoursFollowTheSystemFontAndColours) {
  settings_->SetBool(BoolSetting::kSystemColours, 1);
  settings_->SetInt(IntSetting::kBackgroundRed, 1), settings_->SetInt(IntSetting::kBackgroundGreen, 2),
      settings_->SetInt(IntSetting::kBackgroundBlue, 3);
  view_->ShowText();
  CHARFORMAT2 system{};
  system.cbSize = sizeof system;
  ASSERT_TRUE(SystemCharFormat(&system));
  CHARFORMAT2 cf = DefaultFormat();
  EXPECT_STREQ(cf.szFaceName, system.szFaceName);
  EXPECT_EQ(cf.yHeight, system.yHeight);
  EXPECT_EQ(cf.yHeight % 10, 0);
  EXPECT_EQ(cf.crTextColor, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(Background(), GetSysColor(COLOR_WINDOW));
}

TEST_F(StatusPane, ResizesRecordTheStatusHeightAsTheFrameAllows) {
  struct Case {
    const char* what;
    bool shown, layoutPending;
    int recording;
    bool usePrevious, sizeRecorded;
    int cy;
    // expected
    int int90, int84, recordingAfter;
    bool usePreviousAfter, cancel;
  } cases[] = {
      {"records a new height", true, false, 1, false, false, 80, 80, 50, 2, true, false},
      {"height 0 cancels", true, false, 1, false, false, 0, 50, 7, 0, false, true},
      {"already recording", true, false, 2, false, false, 80, 50, 7, 2, false, false},
      {"recorded and previous", true, false, 1, true, true, 80, 50, 7, 0, true, false},
      {"recorded only", true, false, 1, false, true, 80, 80, 50, 2, true, false},
      {"pane hidden", false, false, 1, false, true, 80, 50, 7, 0, false, false},
      {"layout pending", true, true, 1, false, true, 80, 50, 7, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_->SetBool(BoolSetting::kStatusPaneShown, c.shown);
    settings_->SetInt(IntSetting::kStatusHeight, 50), settings_->SetInt(IntSetting::kPreviousStatusHeight, 7),
        settings_->SetInt(IntSetting::kStatusHeightCopy, 0), settings_->SetInt(IntSetting::kStatusViewSizeType, 0);
    frame_->sizing = ReaderPaneSizing{};
    frame_->sizing.layoutPending = c.layoutPending;
    frame_->sizing.status = ReaderPaneFlags{c.recording, c.usePrevious, c.sizeRecorded};
    frame_->sizing.lastSizeType = 2;
    view_->SendMessage(WM_SIZE, 0, MAKELPARAM(400, c.cy));
    EXPECT_EQ(settings_->GetInt(IntSetting::kStatusHeight), c.int90);
    EXPECT_EQ(settings_->GetInt(IntSetting::kPreviousStatusHeight), c.int84);
    EXPECT_EQ(frame_->sizing.status.recording, c.recordingAfter);
    EXPECT_EQ(frame_->sizing.status.usePrevious, c.usePreviousAfter);
    EXPECT_EQ(frame_->sizing.statusCancelling, c.cancel);
    EXPECT_EQ(settings_->GetInt(IntSetting::kStatusHeightCopy), c.layoutPending ? 0 : 50);
    if (!c.layoutPending) {
      EXPECT_FALSE(frame_->sizing.status.sizeRecorded && c.shown);
    }
    EXPECT_EQ(settings_->GetInt(IntSetting::kStatusViewSizeType), c.shown && !c.layoutPending ? 2 : 0);
  }
}

TEST_F(StatusPane, EveryMessageFollowsTheFramesSizingFlags) {
  frame_->sizing.status.recording = 1;
  view_->SendMessage(WM_NULL);
  EXPECT_EQ(frame_->sizing.status.recording, 0);
  frame_->sizing.maximised = true;
  view_->SendMessage(WM_NULL);
  EXPECT_EQ(frame_->sizing.status.recording, 2);
  frame_->sizing.maximised = false;
  view_->SendMessage(WM_NULL);
  EXPECT_EQ(frame_->sizing.status.recording, 2);  // stays 2
}

TEST_F(StatusPane, CtrlStopsReadingOtherKeysDoNotAndFocusSpeaksTheText) {
  std::unique_ptr<CLineList> list(Lines({"Page loaded"}));
  view_->SetLines(list.get());
  // Keys as the user types them: Qt's key events become the view's key messages.
  const auto type = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(Edit(), &press);
    QCoreApplication::sendEvent(Edit(), &release);
    Pump();
  };
  type(Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(cursor_.stops, 1);
  type(Qt::Key_End, Qt::NoModifier);
  type(Qt::Key_A, Qt::NoModifier);
  EXPECT_EQ(cursor_.stops, 1);  // other keys go to the control, which is read-only
  EXPECT_EQ(view_->GetShownText(), "Page loaded");
  frame_->calls.clear();
  spoken_.calls.clear();
  view_->SendMessage(WM_SETFOCUS, 0, 0);  // (the control then takes Qt's focus too, which says it again)
  ASSERT_FALSE(frame_->calls.empty());
  EXPECT_EQ(frame_->calls.front(), "announce pane");
  ASSERT_FALSE(spoken_.calls.empty());
  EXPECT_EQ(spoken_.calls.front(), "set 5:Page loaded|");  // speak channel, not flushed
}

TEST_F(StatusPane, SplitterFramesTheFocusPaneButNeverABar) {
  CMainSplitter* sp = frame_->splitter;
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  const QColor highlight(GetRValue(hl), GetGValue(hl), GetBValue(hl));
  struct Case {
    int row, col;
    CSplitterWnd::ESplitType kind;
    CRect rect;
    bool marked;
  } cases[] = {
      {0, 0, CSplitterWnd::splitBorder, CRect(0, 0, 60, 40), true},
      {0, 0, CSplitterWnd::splitBorder, CRect(0, 45, 60, 90), false},   // (0,0): only the one at the origin
      {1, 0, CSplitterWnd::splitBorder, CRect(0, 45, 60, 90), true},    // another pane: all but the origin's
      {1, 0, CSplitterWnd::splitBorder, CRect(0, 0, 60, 40), false},
      {0, 0, CSplitterWnd::splitBar, CRect(0, 0, 60, 5), false},        // bars never
      {1, 0, CSplitterWnd::splitBar, CRect(0, 40, 60, 45), false},
      {-1, -1, CSplitterWnd::splitBorder, CRect(0, 45, 60, 90), false}, // no focus pane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " kind " + std::to_string(c.kind) +
                 " at " + std::to_string(c.rect.top));
    if (c.row < 0) sp->ClearFocusPane();
    else EXPECT_TRUE(sp->SetFocusPane(c.row, c.col));
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(QColor(highlight.red() ^ 0xFF, highlight.green() ^ 0xFF, highlight.blue() ^ 0xFF));
    {
      QPainter painter(&image);
      CDC dc(&painter);
      sp->OnDrawSplitter(&dc, c.kind, c.rect);
    }
    const bool outer = image.pixelColor(c.rect.left + c.rect.Width() / 2, c.rect.top) == highlight;
    const int inset = GetSystemMetrics(SM_CYBORDER);
    const bool inner = image.pixelColor(c.rect.left + c.rect.Width() / 2, c.rect.top + inset) == highlight;
    EXPECT_EQ(outer, c.marked);
    EXPECT_EQ(inner, c.marked);
  }
}

TEST_F(StatusPane, PaintingBarsRestartsTheRecordingButInvalidatingDoesNot) {
  ReaderPaneSizing dirty;
  for (ReaderPaneFlags* p : {&dirty.status, &dirty.history, &dirty.graphics, &dirty.text}) *p = ReaderPaneFlags{2, true, true};
  dirty.statusCancelling = dirty.userSizing = dirty.maximised = dirty.restoredAfterMaximised = true;
  dirty.layoutPending = false;
  frame_->sizing = dirty;
  frame_->splitter->SetFocusPane(1, 0);
  frame_->splitter->InvalidateBars();  // no device context: only invalidation
  EXPECT_EQ(frame_->sizing.status.recording, 2);
  EXPECT_TRUE(frame_->sizing.userSizing);
  RECT pending;
  EXPECT_TRUE(::GetUpdateRect(frame_->splitter->m_hWnd, &pending, FALSE));

  frame_->GetWidget()->grab();  // paints the splitter with a device context
  for (ReaderPaneFlags* p : {&frame_->sizing.status, &frame_->sizing.history, &frame_->sizing.graphics,
                            &frame_->sizing.text}) {
    EXPECT_EQ(p->recording, 1);
    EXPECT_FALSE(p->usePrevious);
    EXPECT_FALSE(p->sizeRecorded);
  }
  EXPECT_FALSE(frame_->sizing.statusCancelling || frame_->sizing.userSizing || frame_->sizing.maximised ||
               frame_->sizing.restoredAfterMaximised);
  EXPECT_EQ(frame_->splitter->GetFocusRow(), 1);
  frame_->splitter->ClearFocusPane();
  EXPECT_EQ(frame_->splitter->GetFocusRow(), -1);
  EXPECT_EQ(frame_->splitter->GetFocusCol(), -1);
}
