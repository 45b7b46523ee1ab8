// The browser's start-up as zel runs it: the first window with its bars, splitters and four panes, the
// toolbar's order from the settings, the speech submenu against the engine's voices, a second window and the
// closing of the first while the second is open.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FrameHost.h"
#include "browser/reader/TextView.h"
#include "browser/shell/history/HistoryView.h"
#include "browser/shell/frame/MainSplitter.h"
#include "browser/shell/frame/StatusView.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/FakeVekpch.h"
#include "win/menus.h"
#include "win/registry.h"

namespace zelora::test {
namespace {

std::string WindowText(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

TEST(StartUp, TheFirstWindowHasItsBarsSplittersAndFourPanes) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  CMainFrame* frame = host.Frame();
  EXPECT_EQ(ClassOf(frame->m_hWnd), "Afx:400000:0");  // second instances find the browser by it
  EXPECT_EQ(host.App()->LastOutcome(), CZelApp::Outcome::kFirstInstance);
  EXPECT_EQ(frame->GetFrameNumber(), 1);

  // The bars by their control ids (the status bar is not the address box's 0xE801).
  EXPECT_EQ(::GetDlgCtrlID(frame->GetReBar().m_hWnd), 0xE804);
  EXPECT_EQ(::GetDlgCtrlID(frame->GetToolBar().m_hWnd), 0xE800);
  EXPECT_EQ(::GetDlgCtrlID(frame->GetAddressBox().m_hWnd), 0xE801);
  EXPECT_EQ(::GetDlgCtrlID(frame->GetAnimation().m_hWnd), 0xE802);
  EXPECT_EQ(::GetDlgCtrlID(frame->GetStatusBar().m_hWnd), 0xE807);
  EXPECT_EQ(frame->GetStatusBar().GetCount(), 4);
  EXPECT_EQ(frame->GetToolBar().GetToolBarCtrl().GetButtonCount(), CMainFrame::kToolbarButtons);
  EXPECT_EQ(frame->GetReBar().GetReBarCtrl().GetBandCount(), 3u);  // toolbar, busy animation, address

  // The splitters by the texts the hook library knows them by, and the panes in them.
  EXPECT_EQ(WindowText(frame->GetStatusSplitter()->m_hWnd), "Status and Other Views");
  EXPECT_EQ(WindowText(frame->GetHistorySplitter()->m_hWnd), "History and Other Views");
  EXPECT_EQ(WindowText(frame->GetTextGraphicsSplitter()->m_hWnd), "Text and Graphics Views");
  EXPECT_EQ(::GetParent(frame->GetHistorySplitter()->m_hWnd), frame->GetStatusSplitter()->m_hWnd);
  EXPECT_EQ(::GetParent(frame->GetTextGraphicsSplitter()->m_hWnd), frame->GetHistorySplitter()->m_hWnd);
  ASSERT_TRUE(frame->GetStatusView());
  ASSERT_TRUE(frame->GetHistoryView());
  ASSERT_TRUE(frame->GetGraphicsView());
  ASSERT_TRUE(frame->GetTextView());
  EXPECT_EQ(WindowText(frame->GetHistoryView()->m_hWnd), "Zel3HistoryView");
  EXPECT_EQ(WindowText(frame->GetGraphicsView()->m_hWnd), "Zel3GraphicsView");
  EXPECT_EQ(frame->GetTextView(), frame->GetTextGraphicsSplitter()->GetPane(1, 0));
  // The first page's update leaves the text view active where it is shown, else the graphics view.
  ASSERT_TRUE(host.PumpUntil([&] { return frame->GetPagesShown() > 0; }));
  EXPECT_EQ(frame->GetActiveView(), frame->GetSettings()->GetBool(BoolSetting::kTextPaneShown)
                                        ? static_cast<CView*>(frame->GetTextView())
                                        : static_cast<CView*>(frame->GetGraphicsView()));

  // The parts the views and the reader take.
  const ReaderParts parts = frame->GetReaderParts();
  EXPECT_TRUE(parts.settings && parts.browser && parts.pageReader && parts.cursor && parts.announcer &&
              parts.speechManager && parts.graphicsView && parts.history);
  EXPECT_EQ(frame->GetHistorySizing(), reinterpret_cast<CHistoryPaneSizing*>(&frame->GetPaneSizing()->history));

  // The menu: menu 136 on the window while BOOL 83 is on; the Go menu lost 984 and 982.
  ASSERT_TRUE(frame->GetFrameMenu().GetSafeHmenu());
  EXPECT_EQ(::GetMenu(frame->m_hWnd) != nullptr, frame->GetSettings()->GetBool(BoolSetting::kMenuBarShown) != 0);
  EXPECT_EQ(frame->GetFrameMenu().GetMenuState(984, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(frame->GetFrameMenu().GetMenuState(982, MF_BYCOMMAND), static_cast<UINT>(-1));
  CMenu* view = frame->GetFrameMenu().GetSubMenu(3);
  ASSERT_TRUE(view);
  EXPECT_EQ((view->GetMenuState(59392, MF_BYCOMMAND) & MF_CHECKED) != 0,
            frame->GetSettings()->GetBool(BoolSetting::kToolbarShown) != 0);
}

// The toolbar order: INT 103 + i is the wanted place of the button of default place i, -1 hidden.
TEST(StartUp, TheToolbarTakesItsOrderAndHiddenButtonsFromTheSettings) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  CMainFrame* frame = host.Frame();
  const struct {
    std::vector<int> wanted;
    std::vector<UINT> order;
    int hidden;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {842, 843, 835, 836, 844, 912, 846, 57607, 847, 845, 108}, 0},
      {{3, -1, 0, 1, 2, 4, 5, 6, 7, 8, 9}, {835, 836, 844, 842, 912, 846, 57607, 847, 845, 108, 843}, 1},
      {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {108, 845, 847, 57607, 846, 912, 844, 836, 835, 843, 842}, 0},
      {{-1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}, {835, 836, 844, 912, 846, 57607, 847, 845, 108, 842, 843}, 2},
      // Back to the defaults after a customised order: nothing stays hidden or out of place.
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {842, 843, 835, 836, 844, 912, 846, 57607, 847, 845, 108}, 0},
  };
  CToolBarCtrl& bar = frame->GetToolBar().GetToolBarCtrl();
  for (const auto& c : cases) {
    for (int i = 0; i < CMainFrame::kToolbarButtons; ++i)
      frame->GetSettings()->SetInt(IntSetting::kToolbarButton0 + i, c.wanted[static_cast<size_t>(i)]);
    frame->SetUpToolbar();
    ASSERT_EQ(bar.GetButtonCount(), CMainFrame::kToolbarButtons);  // buttons are made on the first set-up only
    std::vector<UINT> order;
    int hidden = 0;
    for (int k = 0; k < CMainFrame::kToolbarButtons; ++k) {
      TBBUTTON button{};
      ASSERT_TRUE(bar.GetButton(k, &button));
      order.push_back(static_cast<UINT>(button.idCommand));
      const bool isHidden = bar.IsButtonHidden(static_cast<UINT>(button.idCommand));
      EXPECT_EQ(isHidden, k >= CMainFrame::kToolbarButtons - c.hidden) << "place " << k;
      hidden += isHidden;
    }
    EXPECT_EQ(order, c.order) << "wanted starting " << c.wanted[0] << "," << c.wanted[1];
    EXPECT_EQ(hidden, c.hidden);
  }
}

// The speech submenu (6) against the engine's voices: with one voice its position 13 (the languages) is
// greyed, and only the languages the engine speaks keep their items, in both the current and the default list.
TEST(StartUp, TheSpeechMenuOffersOnlyTheLanguagesTheEngineSpeaks) {
  const struct {
    std::set<unsigned> voices;  // the engine's language indices: 1 en-US, 2 en-GB, 3 es, 5 fr, 7 de, 8 it
    bool greyed;
    std::vector<UINT> kept, removed;
  } cases[] = {
      {{1}, true, {904, 905, 954, 955}, {906, 907, 908, 909, 910, 911, 956, 957, 958, 959, 960, 961}},
      {{1, 2, 5, 7}, false, {904, 905, 907, 908, 954, 955, 957, 958}, {906, 909, 910, 911, 956, 959, 960, 961}},
      {{3, 8}, false, {906, 909, 956, 959}, {904, 905, 907, 908, 910, 911, 954, 955, 957, 958, 960, 961}},
  };
  for (const auto& c : cases) {
    Vek().Reset();
    Vek().languages = c.voices;
    FrameHost host;
    ASSERT_TRUE(host.Ready());
    CMenu* speech = host.Frame()->GetFrameMenu().GetSubMenu(6);
    ASSERT_TRUE(speech);
    EXPECT_EQ((speech->GetMenuState(13, MF_BYPOSITION) & MF_GRAYED) != 0, c.greyed) << c.voices.size();
    for (UINT id : c.kept) EXPECT_NE(speech->GetMenuState(id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    for (UINT id : c.removed) EXPECT_EQ(speech->GetMenuState(id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    EXPECT_NE(speech->GetMenuState(892, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(speech->GetMenuState(953, MF_BYCOMMAND), static_cast<UINT>(-1));
  }
  Vek().Reset();
}

// A second window says so and starts nothing more; closing the first while it is open only hides the first;
// closing the second then takes both, and the frames' parts go in order (the checkers see the rest).
TEST(StartUp, ClosingTheFirstOfTwoWindowsHidesItUntilTheLastCloses) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  CMainFrame* first = host.Frame();
  Vek().Take();
  CMainFrame* second = host.NewFrame();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetFrameNumber(), 2);
  EXPECT_EQ(CMainFrame::GetFrameCount(), 2);
  const std::string notice = LoadResString(1159);
  std::string spoken;  // the speech goes out word by word
  for (const std::string& call : Vek().Take())
    if (call.rfind("text ", 0) == 0 && call.find('`') == std::string::npos) spoken += call.substr(5);
  EXPECT_NE(spoken.find(notice), std::string::npos) << spoken;

  const HWND firstWindow = first->m_hWnd, secondWindow = second->m_hWnd;
  ::SendMessageA(firstWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(firstWindow));
  EXPECT_FALSE(::IsWindowVisible(firstWindow));
  EXPECT_EQ(CMainFrame::GetHiddenFirstFrame(), first);

  ::SendMessageA(secondWindow, WM_CLOSE, 0, 0);
  host.Pump(50);
  EXPECT_FALSE(::IsWindow(secondWindow));
  EXPECT_FALSE(::IsWindow(firstWindow));
  EXPECT_EQ(CMainFrame::GetFrameCount(), 0);
  EXPECT_EQ(CMainFrame::GetHiddenFirstFrame(), nullptr);
}

TEST(StartUp, TheAboutBoxShowsTheStoredBuild) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orv\\Zelora 3.04\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const struct {
    const char* stored;  // null: no "Version" value
    const char* shown;
  } cases[] = {{"3.0420041114", "Build  3.0420041114"}, {"", "Build  "}, {nullptr, "Build  "}};
  for (const auto& c : cases) {
    if (c.stored)
      RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored),
                     static_cast<DWORD>(std::strlen(c.stored) + 1));
    else
      RegDeleteValueA(key, "Version");
    CAboutDialog about;
    EXPECT_EQ(about.text_.Str(), c.shown);
    EXPECT_EQ(about.m_nIDTemplate, 104u);
  }
  RegCloseKey(key);
}

}  // namespace
}  // namespace zelora::test
