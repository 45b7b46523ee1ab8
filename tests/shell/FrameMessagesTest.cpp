// The frame's message handlers: embedded objects taking over, F1 help, the desktop's colours and font, dial-up
// events, the page-event commands and the settings panels.
#include <stdlib.h>
#include <sys/stat.h>

#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/shell/system/DialUpHelper.h"
#include "LayoutFrame.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/keys.h"

namespace {

using zelora::test::CLayoutFrame;
using zelora::test::Res;

class FrameMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::StartQt();
    frame = new CLayoutFrame();
    ASSERT_TRUE(frame->Make(640, 480));
  }
  void TearDown() override { frame->DestroyWindow(); }
  CLayoutFrame* frame = nullptr;
};

TEST_F(FrameMessagesTest, AnEmbeddedObjectTakesOverOnceAndOnlyWithALiveWindow) {
  CWnd first, second, gone;
  ASSERT_TRUE(first.CreateEx(0, AfxRegisterWndClass(0), "object", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(second.CreateEx(0, AfxRegisterWndClass(0), "object", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(gone.CreateEx(0, AfxRegisterWndClass(0), "object", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  const HWND dead = gone.m_hWnd;
  gone.DestroyWindow();

  frame->OnEmbeddedObjectActivated(reinterpret_cast<WPARAM>(dead), 0);
  EXPECT_FALSE(frame->objectMode_);
  frame->OnEmbeddedObjectActivated(0, 0);
  EXPECT_FALSE(frame->objectMode_);

  frame->OnEmbeddedObjectActivated(reinterpret_cast<WPARAM>(first.m_hWnd), 0);
  EXPECT_TRUE(frame->objectMode_);
  EXPECT_EQ(frame->objectWnd_, first.m_hWnd);
  frame->OnEmbeddedObjectActivated(reinterpret_cast<WPARAM>(second.m_hWnd), 0);
  EXPECT_EQ(frame->objectWnd_, first.m_hWnd);  // already taken over: nothing changes

  EXPECT_EQ(frame->LeaveObjectMode(), first.m_hWnd);
  EXPECT_FALSE(frame->objectMode_);
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(FrameMessagesTest, F1OnTheAddressBoxAndThePanesOpensTheirHelpAndOnAMenuSaysItsHelp) {
  CSettings& s = frame->S();
  const std::string help = s.GetString(StringSetting::kProgramFolder) + "zel4hlp.html";
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, ID_ZEL_ADDRESS_BOX, nullptr, 0, {}};
  frame->OnHelpInfo(&info);
  info.iCtrlId = 1001;  // another window, while the address is being edited
  frame->addressEditing_ = true;
  frame->OnHelpInfo(&info);
  frame->addressEditing_ = false;
  frame->OnHelpInfo(&info);  // nothing
  EXPECT_EQ(frame->navigated, (std::vector<std::string>{help + "#addressbar", help + "#addressbar"}));

  // A menu item: its own text by id, else the text of its menu's title.
  CMenu* view = frame->menu_.GetSubMenu(3);
  HELPINFO item{sizeof(HELPINFO), HELPINFO_MENUITEM, 1055, reinterpret_cast<HANDLE>(view->GetSafeHmenu()), 0, {}};
  frame->OnHelpInfo(&item);
  EXPECT_EQ(frame->status, Res(1055));
  CMenu bar;
  bar.CreateMenu();
  bar.AppendMenu(MF_STRING, 0, "&View");
  HELPINFO title{sizeof(HELPINFO), HELPINFO_MENUITEM, 0, reinterpret_cast<HANDLE>(bar.GetSafeHmenu()), 0, {}};
  frame->OnHelpInfo(&title);
  EXPECT_EQ(frame->status, Res(866));
  EXPECT_FALSE(frame->helpRequest_);
}

TEST_F(FrameMessagesTest, F1WithCtrlAndShiftHeldDoesNothing) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, ID_ZEL_ADDRESS_BOX, nullptr, 0, {}};
  EXPECT_EQ(frame->OnHelpInfo(&info), TRUE);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_TRUE(frame->navigated.empty());
}

TEST_F(FrameMessagesTest, TheDesktopsColoursAndFontBecomeTheDisplaySettingsWhenAsked) {
  CSettings& s = frame->S();
  for (int i = Number(IntSetting::kNormalRed); i <= Number(IntSetting::kMetaTextBlue); ++i) s.SetInt(i, 7);
  s.SetString(StringSetting::kNormalFont, "Nothing");
  s.SetBool(BoolSetting::kSystemColours, 0);
  frame->SendMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(s.GetInt(IntSetting::kBackgroundRed), 7);
  EXPECT_EQ(s.GetString(StringSetting::kNormalFont), "Nothing");

  s.SetBool(BoolSetting::kSystemColours, 1);
  // A new palette of the application reaches the frame as the system's colour change.
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Base, QColor(10, 20, 30));
  palette.setColor(QPalette::Text, QColor(200, 210, 220));
  QApplication::setPalette(palette);
  EXPECT_EQ(s.GetInt(IntSetting::kBackgroundRed), 10);
  EXPECT_EQ(s.GetInt(IntSetting::kBackgroundGreen), 20);
  EXPECT_EQ(s.GetInt(IntSetting::kBackgroundBlue), 30);
  for (IntSetting red :
       {IntSetting::kNormalRed, IntSetting::kSearchResultRed, IntSetting::kVisitedLinkRed, IntSetting::kLinkRed,
        IntSetting::kListItemRed, IntSetting::kHeadingRed, IntSetting::kMetaTextRed}) {
    EXPECT_EQ(s.GetInt(red), 200) << Number(red);
    EXPECT_EQ(s.GetInt(red + 2), 220) << Number(red);
  }
  LOGFONTA font{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0));
  const int size = std::max(8, static_cast<int>(std::lround(std::abs(font.lfHeight) * 72.0 / GetDeviceCaps(nullptr, LOGPIXELSY))));
  for (StringSetting face : {StringSetting::kNormalFont, StringSetting::kSearchResultFont,
                             StringSetting::kVisitedLinkFont, StringSetting::kLinkFont, StringSetting::kListItemFont,
                             StringSetting::kHeadingFont, StringSetting::kMetaTextFont})
    EXPECT_EQ(s.GetString(face), font.lfFaceName) << Number(face);
  for (IntSetting i : {IntSetting::kNormalSize, IntSetting::kSearchResultSize, IntSetting::kVisitedLinkSize,
                       IntSetting::kLinkSize, IntSetting::kListItemSize, IntSetting::kMetaTextSize})
    EXPECT_EQ(s.GetInt(i), size) << Number(i);
  EXPECT_EQ(s.GetInt(IntSetting::kHeadingSize), size + 4);
}

TEST_F(FrameMessagesTest, DialUpStatesAreSpokenAndShown) {
  struct Case {
    WPARAM state;
    LPARAM error;
    UINT text;  // 0: nothing said
  };
  for (const Case& c : {Case{5, 0, 115}, Case{14, 0, 116}, Case{8192, 0, 112}, Case{8193, 0, 114}, Case{7, 0, 0},
                        Case{8192, 691, 0}}) {
    SCOPED_TRACE(c.state);
    frame->shown.said.clear();
    frame->OnDialEvent(c.state, c.error);
    // The states' texts come with the dial-up helper's strings.
    if (c.text && !Res(c.text).empty()) EXPECT_EQ(frame->shown.said, std::vector<std::string>{Res(c.text)});
    else if (c.error) EXPECT_EQ(frame->shown.said, std::vector<std::string>{CDialUpHelper::GetErrorText(c.error)});
    else EXPECT_TRUE(frame->shown.said.empty());
  }
}

TEST_F(FrameMessagesTest, PageEventCommandsSayWhatTheyDo) {
  const UINT saved[7] = {CMainFrame::s_pageEventIds[0], CMainFrame::s_pageEventIds[1], CMainFrame::s_pageEventIds[2],
                         CMainFrame::s_pageEventIds[3], CMainFrame::s_pageEventIds[4], CMainFrame::s_pageEventIds[5],
                         CMainFrame::s_pageEventIds[6]};
  for (UINT i = 0; i < 7; ++i) CMainFrame::s_pageEventIds[i] = 0xC100 + i;
  struct Case {
    UINT id;
    UINT text;
  };
  for (const Case& c : {Case{0xC100, 237}, Case{0xC101, 0}, Case{0xC102, 410}, Case{0xC106, 172}, Case{0xC200, 0}}) {
    SCOPED_TRACE(c.id);
    frame->shown.said.clear();
    frame->OnPageEvent(c.id);
    if (c.text) EXPECT_EQ(frame->shown.said, std::vector<std::string>{Res(c.text)});
    else EXPECT_TRUE(frame->shown.said.empty());
  }
  for (UINT i = 0; i < 7; ++i) CMainFrame::s_pageEventIds[i] = saved[i];
}

TEST_F(FrameMessagesTest, TheSettingsPanelsStartFromThePathOrSayTheyCouldNot) {
  const std::string bin = zelora::test::TempDir("bin");
  const std::string out = zelora::test::TempDir("out") + "/panel.txt";
  const std::string program = bin + "/gnome-control-center";
  // Written aside and moved in whole, so that the file is never seen made but still empty.
  std::ofstream(program) << "#!/bin/sh\necho \"$@\" > '" << out << ".part' && /bin/mv '" << out << ".part' '" << out
                         << "'\n";
  chmod(program.c_str(), 0700);
  const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";

  setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(frame->RunControlPanelApplet(4), -2);
  EXPECT_EQ(frame->RunControlPanelApplet(1), 0);
  for (int i = 0; i < 200 && access(out.c_str(), F_OK) != 0; ++i) Sleep(25);
  std::stringstream panel;
  panel << std::ifstream(out).rdbuf();
  EXPECT_EQ(panel.str(), "universal-access\n");

  setenv("PATH", zelora::test::TempDir("empty").c_str(), 1);
  frame->shown.said.clear();
  EXPECT_EQ(frame->RunControlPanelApplet(3), -1);
  EXPECT_EQ(frame->shown.said, std::vector<std::string>{Res(1536)});
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
