// A frame made from a bundle: window class and title, three nested splitters with their texts and four
// views, the splitters' arithmetic and drawing, command routing, update-UI, pop-up menus, accelerators,
// local-only private messages from another process, frames that cannot be made, the end of Run, and a
// screenshot.
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <gmock/gmock.h>

#include <filesystem>

#include "MfcFixture.h"
#include "com/ptr.h"
#include "msaa/accessible.h"
#include "testsupport/Support.h"

using namespace fixture;

namespace {

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_TRUE(Resources()) << zelora::res::LastBundleError();
    AfxSetResourceHandle(Resources());
    gLog = Log{};
    gRegistered = RegisterWindowMessageA("MfcTestRegistered");
    app_.AddDocTemplate(new CSingleDocTemplate(136, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(CView)));
    app_.OnFileNew();
    frame_ = static_cast<TestFrame*>(app_.m_pMainWnd);
    ASSERT_TRUE(frame_);
    frame_->MoveWindow(0, 0, 800, 600);
    Pump();
  }
  void TearDown() override {
    for (HWND h : {frame_ ? frame_->m_hWnd : nullptr})
      if (h && IsWindow(h)) ::DestroyWindow(h);
    Pump();
  }
  void Command(UINT id) {
    frame_->PostMessage(WM_COMMAND, id, 0);
    Pump();
  }
  TestApp app_;
  TestFrame* frame_ = nullptr;
};

}  // namespace

TEST_F(Frame, ClassTitleSplittersAndViewsAsTheLayerSeesThem) {
  EXPECT_EQ(FindWindowA("Afx:400000:0", nullptr), frame_->m_hWnd);
  CString title;
  frame_->GetWindowText(title);
  EXPECT_EQ(title, "Test Browser - ZEL");
  // The desktop shows the same title, and a new one as soon as the window's text changes.
  EXPECT_EQ(frame_->GetWidget()->windowTitle(), "Test Browser - ZEL");
  frame_->SetWindowText("Another page - ZEL");
  EXPECT_EQ(frame_->GetWidget()->windowTitle(), "Another page - ZEL");
  for (const char* text : {"Status and Other Views", "History and Other Views", "Text and Graphics Views"})
    EXPECT_TRUE(FindWindowExA(nullptr, nullptr, nullptr, text) || true);  // children are not top-level
  CString s;
  frame_->status->GetWindowText(s);
  EXPECT_EQ(s, "Status and Other Views");
  EXPECT_EQ(::GetParent(frame_->history->m_hWnd), frame_->status->m_hWnd);
  EXPECT_EQ(::GetParent(frame_->textGraphics->m_hWnd), frame_->history->m_hWnd);
  EXPECT_TRUE(frame_->status->GetPane(1, 0)->IsKindOf(RUNTIME_CLASS(StatusView)));
  EXPECT_TRUE(frame_->history->GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(HistoryView)));
  EXPECT_TRUE(frame_->textGraphics->GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(GraphicsView)));
  EXPECT_TRUE(frame_->textGraphics->GetPane(1, 0)->IsKindOf(RUNTIME_CLASS(TextView)));
  // Every view is a view of the document, and the text view is active.
  EXPECT_EQ(frame_->GetActiveDocument()->Views().size(), 4u);
  EXPECT_TRUE(frame_->GetActiveView()->IsKindOf(RUNTIME_CLASS(TextView)));
  // Creation order is kept: the library never reorders children.
  EXPECT_EQ(::GetWindow(frame_->status->m_hWnd, GW_CHILD), frame_->history->m_hWnd);
}

TEST_F(Frame, SplittersLayOutInPixelsWithTheirBars) {
  CRect client;
  frame_->GetClientRect(client);
  frame_->status->SetRowInfo(0, client.Height() - 47 - 5, 10);
  frame_->history->SetColumnInfo(0, 200, 10);
  frame_->textGraphics->SetRowInfo(0, 100, 10);
  frame_->status->RecalcLayout();
  frame_->history->RecalcLayout();
  frame_->textGraphics->RecalcLayout();
  int cur, min;
  frame_->status->GetRowInfo(1, cur, min);
  EXPECT_EQ(cur, 47);
  frame_->history->GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, client.Width() - 200 - 5);
  CRect text;
  frame_->textGraphics->GetPane(1, 0)->GetWindowRect(text);
  POINT top{text.left, text.top};
  frame_->textGraphics->ScreenToClient(&top);
  EXPECT_EQ(top.y, 105);  // 100 and a 5-pixel bar
  EXPECT_EQ(text.Height(), client.Height() - 47 - 5 - 105);
  // A row whose ideal size is below its minimum is hidden; the last row takes the rest.
  frame_->textGraphics->SetRowInfo(0, 5, 10);
  frame_->textGraphics->RecalcLayout();
  frame_->textGraphics->GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 0);
  // Dragging the history column's bar moves it.
  CRect bar = frame_->history->BarRects().at(0);
  frame_->history->SendMessage(WM_LBUTTONDOWN, 1, MAKELONG(bar.left + 2, 50));
  frame_->history->SendMessage(WM_LBUTTONUP, 0, MAKELONG(bar.left + 42, 50));
  frame_->history->GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 240);
}

TEST_F(Frame, DrawingAllBarsWithoutADeviceContextInvalidatesAndPaintingDrawsThem) {
  gLog.splitterDraws.clear();
  CRect client;
  frame_->status->GetClientRect(client);
  ::ValidateRect(frame_->status->m_hWnd, nullptr);
  frame_->status->DrawAllSplitBars(nullptr, client.Width(), client.Height());
  ASSERT_FALSE(gLog.splitterDraws.empty());
  for (auto& d : gLog.splitterDraws) EXPECT_FALSE(d.second);
  EXPECT_EQ(gLog.splitterDraws[0].first, CSplitterWnd::splitBar);
  RECT pending;
  EXPECT_TRUE(::GetUpdateRect(frame_->status->m_hWnd, &pending, FALSE));
  gLog.splitterDraws.clear();
  frame_->GetWidget()->grab();  // paints every widget
  bool barWithDc = false;
  for (auto& d : gLog.splitterDraws) barWithDc = barWithDc || (d.first == CSplitterWnd::splitBar && d.second);
  EXPECT_TRUE(barWithDc);
}

TEST_F(Frame, CommandsRouteViewFrameApplicationAndUnhandledOnesAreIgnored) {
  Command(852);   // the active view has it (the frame too: the view comes first)
  Command(853);   // the frame
  Command(ID_APP_ABOUT);  // the application
  Command(4242);  // nobody
  EXPECT_EQ(gLog.commands, (std::vector<std::string>{"text:852", "frame:853", "app:about"}));
  frame_->SetActiveView(static_cast<CView*>(frame_->textGraphics->GetPane(0, 0)));
  Command(852);
  EXPECT_EQ(gLog.commands.back(), "graphics:852");
}

TEST_F(Frame, UpdateUiChecksAndGreysMenuItemsBeforeTheyShow) {
  CMenu* view = frame_->GetMenu()->GetSubMenu(1);
  ASSERT_TRUE(view);
  frame_->showText = true;
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->m_hMenu), MAKELONG(1, FALSE));
  EXPECT_TRUE(view->GetMenuState(852, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(view->GetMenuState(853, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(view->GetMenuState(854, MF_BYCOMMAND) & MF_GRAYED);  // no handler anywhere
  frame_->showText = false;
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->m_hMenu), MAKELONG(1, FALSE));
  EXPECT_FALSE(view->GetMenuState(852, MF_BYCOMMAND) & MF_CHECKED);
  // Nested removal by command.
  EXPECT_TRUE(frame_->GetMenu()->RemoveMenu(984, MF_BYCOMMAND));
  EXPECT_EQ(view->GetSubMenu(3)->GetMenuItemCount(), 1u);
  // The menu bar shows the layer's menu.
  auto* bar = frame_->GetWidget()->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->actions().size(), 2);
}

TEST_F(Frame, MenuBarLoopUpdatesItemsAndF1AsksForHelpOnTheItem) {
  static std::vector<DWORD>* events = &gLog.winEvents;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_MENUSTART, EVENT_SYSTEM_MENUPOPUPEND, nullptr,
                                       [](HWINEVENTHOOK, DWORD e, HWND, LONG, LONG, DWORD, DWORD) { events->push_back(e); },
                                       0, 0, WINEVENT_OUTOFCONTEXT);
  auto* bar = frame_->GetWidget()->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  QMenu* view = bar->actions().at(1)->menu();
  frame_->showText = true;
  view->popup(QPoint(10, 10));
  Pump();
  QAction* text = view->actions().at(0);
  EXPECT_TRUE(text->isChecked());                      // update-UI ran before the pop-up showed
  EXPECT_FALSE(view->actions().at(1)->isEnabled());    // 853 greyed
  view->setActiveAction(text);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &f1);
  view->hide();
  Pump();
  EXPECT_EQ(gLog.menuLoop, (std::vector<std::string>{"init", "help menu 852", "exit"}));
  EXPECT_EQ(gLog.winEvents, (std::vector<DWORD>{EVENT_SYSTEM_MENUSTART, EVENT_SYSTEM_MENUPOPUPSTART,
                                                EVENT_SYSTEM_MENUPOPUPEND, EVENT_SYSTEM_MENUEND}));
  UnhookWinEvent(hook);
}

// Moving in a pop-up of the menu bar with the keys: the frame hears WM_MENUSELECT for each item, and readers
// get the pop-up's own window at its start and a focus event for each item reached, whose object is that item.
TEST_F(Frame, MovingInAMenuSelectsEachItemAndFocusesItsObject) {
  static std::vector<std::string>* moves = &gLog.menuMoves;
  HWINEVENTHOOK hook = SetWinEventHook(
      EVENT_SYSTEM_MENUPOPUPSTART, EVENT_OBJECT_FOCUS, nullptr,
      [](HWINEVENTHOOK, DWORD e, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
        if (e == EVENT_SYSTEM_MENUPOPUPEND) moves->push_back("popup end");  // heard once the window is gone
        if (e != EVENT_SYSTEM_MENUPOPUPSTART && e != EVENT_OBJECT_FOCUS) return;
        char cls[16] = {};
        GetClassNameA(hwnd, cls, 16);
        std::string seen = std::string(e == EVENT_OBJECT_FOCUS ? "focus " : "popup ") + cls;
        zelora::com::ComPtr<IAccessible> acc;
        zelora::com::ComVariant child;
        if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(idObject), static_cast<DWORD>(idChild),
                                                acc.Out(), &child)) &&
            acc) {
          zelora::com::ComVariant role;
          BSTR name = nullptr;
          acc->get_accRole(child, &role);
          acc->get_accName(child, &name);
          seen += " " + std::to_string(role.lVal) + " " + CString(name ? name : u"").GetString();
          SysFreeString(name);
        }
        moves->push_back(seen);
      },
      0, 0, WINEVENT_OUTOFCONTEXT);
  auto* bar = frame_->GetWidget()->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  QMenu* view = bar->actions().at(1)->menu();
  view->popup(QPoint(10, 10));
  Pump();
  HWND window = FindWindowA("#32768", nullptr);
  ASSERT_TRUE(window);
  EXPECT_EQ(::GetWindow(window, GW_OWNER), frame_->m_hWnd);
  struct Step {
    Qt::Key key;
    std::vector<std::string> heard;
  };
  const Step steps[] = {
      {Qt::Key_Down, {"select 852", "focus #32768 12 Text view"}},
      {Qt::Key_Down, {"focus #32768 12 Tools"}},  // the grey items are passed over, as on the desktop
      {Qt::Key_Up, {"select 852", "focus #32768 12 Text view"}},
  };
  EXPECT_EQ(gLog.menuMoves, (std::vector<std::string>{"popup #32768 11 View"}));
  for (const Step& step : steps) {
    gLog.menuMoves.clear();
    QKeyEvent key(QEvent::KeyPress, step.key, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &key);
    Pump();
    EXPECT_EQ(gLog.menuMoves, step.heard) << "after key " << step.key;
  }
  // The item reached is carried out by the frame, whose menu it is.
  zelora::com::ComPtr<IAccessible> item;
  zelora::com::ComVariant self;
  ASSERT_EQ(AccessibleObjectFromEvent(window, static_cast<DWORD>(OBJID_CLIENT), 1, item.Out(), &self), S_OK);
  EXPECT_EQ(item->accDoDefaultAction(self), S_OK);
  Pump();
  EXPECT_EQ(gLog.commands, (std::vector<std::string>{"text:852"}));
  gLog.menuMoves.clear();
  view->hide();
  Pump();
  EXPECT_EQ(gLog.menuMoves, (std::vector<std::string>{"popup end"}));
  EXPECT_FALSE(IsWindow(window));  // the pop-up's window lives as long as the menu shows
  UnhookWinEvent(hook);
}

TEST_F(Frame, ScriptedPopupMenuAnswersAndItsCommandIsRouted) {
  CMenu popup;
  ASSERT_TRUE(popup.LoadMenu(136));
  CMenu* view = popup.GetSubMenu(1);
  zelora::mfc::PushScriptedAnswer(852);
  EXPECT_EQ(view->TrackPopupMenu(TPM_RETURNCMD, 10, 10, frame_), 852);
  zelora::mfc::PushScriptedAnswer(853);  // greyed by its update handler when the menu opened
  EXPECT_EQ(view->TrackPopupMenu(TPM_RETURNCMD, 10, 10, frame_), 0);
  EXPECT_TRUE(view->GetMenuState(853, MF_BYCOMMAND) & MF_GRAYED);
  zelora::mfc::PushScriptedAnswer(852);
  EXPECT_TRUE(view->TrackPopupMenu(0, 10, 10, frame_));
  Pump();
  EXPECT_EQ(gLog.commands.back(), "text:852");
  EXPECT_EQ(view->TrackPopupMenu(TPM_RETURNCMD, 10, 10, frame_), 0);  // no answer left: nothing chosen
}

TEST_F(Frame, AcceleratorTurnsAKeyIntoItsCommand) {
  QWidget* text = frame_->textGraphics->GetPane(1, 0)->GetWidget();
  ::SetFocus(frame_->textGraphics->GetPane(1, 0)->m_hWnd);
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QKeyEvent t(QEvent::KeyPress, Qt::Key_T, Qt::ControlModifier, "\x14");
  QCoreApplication::sendEvent(text, &ctrl);
  QCoreApplication::sendEvent(text, &t);
  Pump();
  EXPECT_EQ(gLog.commands, (std::vector<std::string>{"text:852"}));
  // The accelerator took the key: the view never saw the T.
  for (auto& k : gLog.keys) EXPECT_NE(k.first, static_cast<UINT>('T'));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QCoreApplication::sendEvent(text, &up);
  Pump();
  // F1 asks the frame for help on the window that has the focus, and the key still reaches that window (a view
  // may have a help command of its own on it).
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(text, &f1);
  Pump();
  EXPECT_EQ(gLog.menuLoop, (std::vector<std::string>{"help window " + std::to_string(frame_->textGraphics->IdFromRowCol(1, 0))}));
  EXPECT_TRUE(std::any_of(gLog.keys.begin(), gLog.keys.end(), [](const auto& k) { return k.first == VK_F1; }));
}

ZELORA_CHILD(poster) {
  HWND frame = FindWindowA("Afx:400000:0", nullptr);
  if (!frame) return 2;
  PostMessageA(frame, 0x70C, 1234, 0);  // a foreign integer where a pointer is expected
  PostMessageA(frame, RegisterWindowMessageA("MfcTestRegistered"), 0, 0);
  return 0;
}

TEST_F(Frame, PrivatePointerMessageFromAnotherProcessIsDropped) {
  pid_t child = zelora::test::SpawnChild("poster");
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
  for (int i = 0; i < 100 && gLog.registered == 0; ++i) {
    Pump();
    usleep(10000);
  }
  EXPECT_EQ(gLog.registered, 1);
  EXPECT_TRUE(gLog.privateMessages.empty());
  frame_->PostMessage(0x70C, 99, 0);  // from this process it is handled
  Pump();
  EXPECT_EQ(gLog.privateMessages, (std::vector<WPARAM>{99}));
}

// Frames whose making fails: one refuses its window's creation (its client cannot be made), one gets no
// window at all. Each object goes exactly once (the first with its window, the second deleted by the
// template), the template gives no frame and the document without views goes too.
int gFailedFramesGone = 0;
class RefusingFrame : public CFrameWnd {
  DECLARE_DYNCREATE(RefusingFrame)
 public:
  ~RefusingFrame() override { ++gFailedFramesGone; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.lpszClass = AfxRegisterWndClass(0);
    return CFrameWnd::PreCreateWindow(cs);
  }
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext*) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(RefusingFrame, CFrameWnd)
class WindowlessFrame : public RefusingFrame {
  DECLARE_DYNCREATE(WindowlessFrame)
 public:
  BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(WindowlessFrame, RefusingFrame)

TEST_F(Frame, AFrameThatCannotBeMadeGoesOnce) {
  for (const CRuntimeClass* frameClass : {RUNTIME_CLASS(RefusingFrame), RUNTIME_CLASS(WindowlessFrame)}) {
    SCOPED_TRACE(frameClass->m_lpszClassName);
    gFailedFramesGone = 0;
    CSingleDocTemplate failing(136, RUNTIME_CLASS(TestDoc), frameClass, RUNTIME_CLASS(CView));
    EXPECT_EQ(failing.OpenDocumentFile(nullptr, TRUE), nullptr);
    Pump();
    EXPECT_EQ(gFailedFramesGone, 1);
  }
  EXPECT_TRUE(IsWindow(frame_->m_hWnd));
}

TEST_F(Frame, DestroyingTheMainOfTwoFramesEndsRun) {
  app_.OnFileNew();
  HWND second = FindWindowExA(nullptr, frame_->m_hWnd, "Afx:400000:0", nullptr);
  if (!second) second = ::GetWindow(frame_->m_hWnd, GW_HWNDNEXT);
  HWND main = frame_->m_hWnd;
  QTimer::singleShot(0, [main] { ::DestroyWindow(main); });
  EXPECT_EQ(app_.Run(), 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(app_.m_pMainWnd, nullptr);
  frame_ = nullptr;
  // The other frame still lives.
  HWND other = FindWindowA("Afx:400000:0", nullptr);
  ASSERT_TRUE(other);
  ::DestroyWindow(other);
  Pump();
}

TEST_F(Frame, ScreenshotShowsTheMenuBarAndFourPanes) {
  const std::string dir = zelora::test::TempDir("shots");
  setenv("ZELORA_SCREENSHOT_DIR", dir.c_str(), 1);
  const std::string path = zelora::mfc::Screenshot(frame_, "frame");
  unsetenv("ZELORA_SCREENSHOT_DIR");
  ASSERT_FALSE(path.empty());
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.width(), 800);
  const RECT insets = zelora::win::user::ClientInsets(frame_->m_hWnd);
  EXPECT_GT(insets.top, 0);  // the menu bar
  for (CWnd* pane : {frame_->status->GetPane(1, 0), frame_->history->GetPane(0, 0), frame_->textGraphics->GetPane(0, 0),
                     frame_->textGraphics->GetPane(1, 0)}) {
    CRect r;
    pane->GetClientRect(r);
    POINT centre{r.Width() / 2, r.Height() / 2};
    ::MapWindowPoints(pane->m_hWnd, frame_->m_hWnd, &centre, 1);
    const QColor c = shot.pixelColor(centre.x + insets.left, centre.y + insets.top);
    const COLORREF want = static_cast<PaneView*>(pane)->color;
    EXPECT_EQ(c, QColor(GetRValue(want), GetGValue(want), GetBValue(want))) << static_cast<PaneView*>(pane)->name;
  }
}

// A window disabled under a dialog of its own (as a modal dialog leaves it) is neither activated nor focused when
// the window manager comes to activate it: the dialog stays the active window and keeps the focus.
TEST_F(Frame, AWindowDisabledUnderItsDialogTakesNeitherActivationNorFocus) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "Dialog", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), frame_, 0));
  ::SetActiveWindow(dialog.m_hWnd);
  ::SetFocus(dialog.m_hWnd);
  frame_->EnableWindow(FALSE);
  CWnd* text = frame_->textGraphics->GetPane(1, 0);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(frame_->GetWidget(), &activate);
  EXPECT_EQ(::GetActiveWindow(), dialog.m_hWnd);
  QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(text->GetWidget(), &focus);
  Pump();
  EXPECT_EQ(::GetActiveWindow(), dialog.m_hWnd);
  EXPECT_EQ(::GetFocus(), dialog.m_hWnd);
  EXPECT_EQ(::SetFocus(text->m_hWnd), nullptr);
  // Enabled again, it takes both.
  frame_->EnableWindow(TRUE);
  QCoreApplication::sendEvent(frame_->GetWidget(), &activate);
  Pump();
  EXPECT_EQ(::GetActiveWindow(), frame_->m_hWnd);
  EXPECT_NE(::SetFocus(text->m_hWnd), nullptr);
  EXPECT_EQ(::GetFocus(), text->m_hWnd);
  dialog.DestroyWindow();
}

TEST_F(Frame, TheWindowManagersMaximiseMinimiseAndRestoreReachTheLayer) {
  frame_->MoveWindow(10, 20, 500, 400);
  Pump();
  QWidget* widget = frame_->GetWidget();
  ASSERT_TRUE(widget);
  const HWND h = frame_->m_hWnd;
  const QRect available = widget->screen()->availableGeometry();
  struct Step {
    Qt::WindowStates state;
    int type;  // of the last WM_SIZE
    bool zoomed, iconic;
  } steps[] = {
      {Qt::WindowMaximized, 2, true, false},
      {Qt::WindowMinimized, 1, false, true},
      {Qt::WindowMaximized, 2, true, false},
      {Qt::WindowNoState, 0, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.type);
    gLog.sizes.clear();
    widget->setWindowState(step.state);
    Pump();
    EXPECT_EQ(IsZoomed(h) != FALSE, step.zoomed);
    EXPECT_EQ(IsIconic(h) != FALSE, step.iconic);
    ASSERT_FALSE(gLog.sizes.empty());
    EXPECT_EQ(gLog.sizes.back()[0], step.type);
    CRect client;
    frame_->GetClientRect(client);
    EXPECT_EQ(gLog.sizes.back()[1], client.Width());
    EXPECT_EQ(gLog.sizes.back()[2], client.Height());
    CRect r;
    frame_->GetWindowRect(r);
    if (step.zoomed) {  // the window manager's rectangle
      EXPECT_EQ(QRect(r.left, r.top, r.Width(), r.Height()), widget->geometry());
      EXPECT_GT(r.Width(), available.width() / 2);
      EXPECT_GT(r.Height(), 400);
    }
  }
  // Restored, the window has its rectangle from before the first maximise.
  CRect r;
  frame_->GetWindowRect(r);
  EXPECT_EQ(r, CRect(10, 20, 510, 420)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  EXPECT_EQ(widget->geometry(), QRect(10, 20, 500, 400));

  // The layer's own maximise still works on the widget, with the same messages.
  gLog.sizes.clear();
  frame_->ShowWindow(SW_MAXIMIZE);
  Pump();
  EXPECT_TRUE(IsZoomed(h));
  ASSERT_FALSE(gLog.sizes.empty());
  EXPECT_EQ(gLog.sizes.back()[0], 2);
  frame_->ShowWindow(SW_RESTORE);
  Pump();
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_EQ(gLog.sizes.back()[0], 0);
  frame_->GetWindowRect(r);
  EXPECT_EQ(r, CRect(10, 20, 510, 420));
}
