// The frame's view, layout and tool commands on the browser's first window: the bar toggles that must keep the
// toolbar or the menu bar, the text sizes, the status bar, the browser's colour overrides, the access keys of
// the key held, the address box's editing flag, and the export and import of the settings through the file
// dialogs (an outside key refused with its box).
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameHost.h"
#include "browser/reader/Announcer.h"
#include "browser/reader/PageSummary.h"
#include "browser/shell/frame/GraphicsView.h"
#include "com/ptr.h"
#include "browser/shell/frame/MainFrame.h"
#include "mfc/App.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/keys.h"
#include "win/registry.h"
#include "zelres/StringIds.h"

namespace {

// Keeps what the announcer says, on any channel.
class HeardLines : public ILineListOutput {
 public:
  void SetLines(CLineList* lines) override {
    for (int i = 0; lines && i < lines->GetCount(); ++i) said.push_back(lines->GetAt(i)->GetText());
  }
  void Stop() override {}
  std::vector<std::string> said;
};

DWORD Stored(const char16_t* kind, const char16_t* index) {
  DWORD value = 0xFFFF;
  zelora::win::RegistryReadDword(HKEY_CURRENT_USER, std::u16string(u"Software\\Orv\\Zelora 3.04\\Settings\\") + kind,
                                 index, &value);
  return value;
}

// One browser window for the whole program, made as zel makes it.
class ToolCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new zelora::test::FrameHost(); }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(host_->Ready());
    frame_ = host_->Frame();
    if (!heardAdded_) {
      frame_->GetAnnouncer()->AddSpeakOutput(&heard_);
      frame_->GetAnnouncer()->AddStatusOutput(&heard_);
      frame_->GetAnnouncer()->AddShowOutput(&heard_);
      heardAdded_ = true;
    }
    heard_.said.clear();
  }
  CSettings& Settings() { return *frame_->GetSettings(); }
  bool Checked(UINT id) { return frame_->menu_.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED; }

  static zelora::test::FrameHost* host_;
  static HeardLines heard_;
  static bool heardAdded_;
  CMainFrame* frame_ = nullptr;
};
zelora::test::FrameHost* ToolCommandsTest::host_ = nullptr;
HeardLines ToolCommandsTest::heard_;
bool ToolCommandsTest::heardAdded_ = false;

// One of the toolbar and the menu bar always stays; every toggle is saved at once.
TEST_F(ToolCommandsTest, ToolbarAndMenuBarNeverBothGo) {
  const struct {
    int toolbar, menuBar;
    UINT command;
    int toolbarAfter, menuBarAfter;
  } cases[] = {
      {1, 1, 59392, 0, 1}, {0, 1, 59392, 1, 1}, {1, 0, 59392, 1, 0},  // the menu bar hidden: the toolbar stays
      {1, 1, 991, 1, 0},   {1, 0, 845, 1, 1},   {0, 1, 993, 0, 1},    // the toolbar hidden: the menu bar stays
  };
  for (const auto& c : cases) {
    Settings().SetBool(BoolSetting::kToolbarShown, c.toolbar);
    Settings().SetBool(BoolSetting::kMenuBarShown, c.menuBar);
    if (c.command == 59392) {
      frame_->OnToolbar();
    } else {
      frame_->OnMenuBar();
    }
    EXPECT_EQ(Settings().GetBool(BoolSetting::kToolbarShown), c.toolbarAfter)
        << c.command << " " << c.toolbar << c.menuBar;
    EXPECT_EQ(Settings().GetBool(BoolSetting::kMenuBarShown), c.menuBarAfter)
        << c.command << " " << c.toolbar << c.menuBar;
    EXPECT_EQ(Stored(u"BOOL", u"82"), static_cast<DWORD>(c.toolbarAfter));
    EXPECT_EQ(Stored(u"BOOL", u"83"), static_cast<DWORD>(c.menuBarAfter));
  }
}

// Each text size sets every class's size and the headings', turns the system colours off and checks only its
// own item; the address band and status bar toggles follow their settings.
TEST_F(ToolCommandsTest, TextSizesAndBarToggles) {
  const struct {
    UINT command;
    int size, heading;
  } sizes[] = {{837, 24, 28}, {838, 20, 24}, {839, 16, 20}, {840, 12, 16}, {841, 8, 12}};
  for (const auto& s : sizes) {
    Settings().SetBool(BoolSetting::kSystemColours, 1);
    frame_->OnTextSize(s.command);
    for (IntSetting index : {IntSetting::kNormalSize, IntSetting::kSearchResultSize, IntSetting::kVisitedLinkSize,
                             IntSetting::kLinkSize, IntSetting::kListItemSize, IntSetting::kMetaTextSize})
      EXPECT_EQ(Settings().GetInt(index), s.size) << s.command << " " << Number(index);
    EXPECT_EQ(Settings().GetInt(IntSetting::kHeadingSize), s.heading) << s.command;
    EXPECT_EQ(Stored(u"INT", u"46"), static_cast<DWORD>(s.size)) << "saved";
    EXPECT_EQ(Settings().GetBool(BoolSetting::kSystemColours), 0);
    for (const auto& other : sizes) EXPECT_EQ(Checked(other.command), other.command == s.command) << s.command;
  }
  frame_->OnSystemColors();
  EXPECT_EQ(Settings().GetBool(BoolSetting::kSystemColours), 1);
  EXPECT_TRUE(Checked(1038));

  for (int round = 0; round < 2; ++round) {
    const int band = Settings().GetBool(BoolSetting::kAddressBarShown),
              bar = Settings().GetBool(BoolSetting::kStatusBarShown);
    frame_->OnAddressBand();
    frame_->OnStatusBar();
    EXPECT_EQ(Settings().GetBool(BoolSetting::kAddressBarShown), !band);
    EXPECT_EQ(Checked(988), !band);
    EXPECT_EQ(Stored(u"BOOL", u"81"), static_cast<DWORD>(!band));
    EXPECT_EQ(Settings().GetBool(BoolSetting::kStatusBarShown), !bar);
    EXPECT_EQ(Checked(990), !bar);
    EXPECT_EQ(Stored(u"BOOL", u"84"), static_cast<DWORD>(!bar));
  }
}

// The browser's own colour and font overrides go on and off together, and the menu follows what was written.
TEST_F(ToolCommandsTest, BrowserOverridesToggleTogether) {
  for (DWORD expected : {1u, 0u, 1u}) {
    frame_->OnBrowserColors();
    for (const char16_t* name : {u"Always Use My Colors", u"Always Use My Font Face", u"Always Use My Font Size"}) {
      DWORD value = 7;
      EXPECT_EQ(zelora::win::RegistryReadDword(HKEY_CURRENT_USER, u"Software\\Microsoft\\Internet Explorer\\Settings",
                                               name, &value),
                ERROR_SUCCESS);
      EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(Checked(1040), expected == 1);
  }
}

// Without a letter or digit held (a key outside them held, or none) the command says that no element has the key.
TEST_F(ToolCommandsTest, AccessKeyWithNoLetterOrDigitHeld) {
  const std::string noKey = LoadResString(StringId::kNoElementWithAccessKey);
  ASSERT_FALSE(noKey.empty());
  for (BYTE held : {BYTE(0), BYTE(0x2E) /* Delete */, BYTE(0x5B) /* left Windows key */}) {
    BYTE state[256] = {};
    if (held) state[held] = 0x80;
    SetKeyboardState(state);
    heard_.said.clear();
    frame_->OnAccessKey(1010);
    EXPECT_EQ(heard_.said, std::vector<std::string>{noKey}) << int(held);
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

// The address box's editing flag lives from its begin-edit to its end-edit notification, with the prompt.
TEST_F(ToolCommandsTest, AddressEditingFlag) {
  LRESULT result = 1;
  frame_->OnAddressBeginEdit(nullptr, &result);
  EXPECT_TRUE(frame_->addressEditing_);
  EXPECT_EQ(result, 0);
  result = 1;
  frame_->OnAddressEndEdit(nullptr, &result);
  EXPECT_FALSE(frame_->addressEditing_);
  EXPECT_EQ(result, 0);
}

// Export writes the product key to the file chosen (blanks in its path included); import reads it back; a file
// naming another key is refused with box 203 and writes nothing.
TEST_F(ToolCommandsTest, ExportImportAndAnOutsideKeyRefused) {
  using zelora::mfc::HasScriptedAnswer;
  using zelora::mfc::PushScriptedAnswer;
  using zelora::mfc::PushScriptedText;
  const std::string dir = zelora::test::TempDir("tools");
  const std::string file = dir + "/my settings.reg";
  Settings().SetInt(IntSetting::kInstallLanguage, 1033);
  Settings().Save();
  PushScriptedText(file);
  frame_->OnExportSettings();
  EXPECT_FALSE(HasScriptedAnswer()) << "no box after a good export";
  ASSERT_TRUE(std::ifstream(file).good());

  zelora::win::RegistryWriteDword(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", u"77", 1041);
  PushScriptedText(file);
  frame_->OnImportSettings();
  EXPECT_EQ(Stored(u"INT", u"77"), 1033u);
  EXPECT_EQ(Settings().GetInt(IntSetting::kInstallLanguage), 1033) << "the frame's store reloads";

  const std::string outside = dir + "/outside.reg";
  std::ofstream(outside) << "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\Settings\\INT]\r\n\"77\"=dword:00000411\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"
                            "\"x\"=\"/tmp/x\"\r\n";
  PushScriptedText(outside);
  PushScriptedAnswer(IDOK);
  frame_->OnImportSettings();
  EXPECT_FALSE(HasScriptedAnswer()) << "box 203 was shown";
  EXPECT_EQ(Stored(u"INT", u"77"), 1033u);
  HKEY run = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ, &run),
            ERROR_FILE_NOT_FOUND);

  PushScriptedText(dir + "/no/such/folder/x.reg");
  PushScriptedAnswer(IDOK);
  frame_->OnExportSettings();
  EXPECT_FALSE(HasScriptedAnswer()) << "box 201 was shown";
}

// A page without frames answers with 1071 and opens no dialog; a page of three frames opens the frame list, and
// the frame it closes on stays the current one.
TEST_F(ToolCommandsTest, FrameList) {
  using zelora::mfc::HasScriptedAnswer;
  using zelora::mfc::PushScriptedAnswer;
  using zelora::mfc::TakeScriptedAnswer;
  auto frames = [&] {
    zelora::com::ComPtr<IDispatch> summary;
    if (!frame_->browser_ || FAILED(frame_->browser_->get_QuickSummary(summary.Out()))) return -1;
    return CPageSummary(summary.Get()).Frames;
  };
  auto loaded = [&](const char* page) {
    CGraphicsView* view = host_->Graphics();
    return view && !view->GetBusy() && std::string(view->GetLocationURL()).find(page) != std::string::npos;
  };
  host_->Navigate(zelora::test::FrameHost::PageUrl("reader/frame-a.html"));
  ASSERT_TRUE(host_->PumpUntil([&] { return loaded("frame-a.html") && frames() >= 0; }));
  host_->Pump(200);
  heard_.said.clear();
  PushScriptedAnswer(IDCANCEL);  // would close a dialog, were one opened
  frame_->OnFrameList();
  int answer = 0;
  EXPECT_TRUE(TakeScriptedAnswer(&answer)) << "no dialog";
  EXPECT_EQ(heard_.said, std::vector<std::string>{LoadResString(StringId::kPageHasNoFrames)});

  host_->Navigate(zelora::test::FrameHost::PageUrl("reader/frames3.html"));
  ASSERT_TRUE(host_->PumpUntil([&] { return loaded("frames3.html") && frames() == 3; }));
  host_->Pump(200);
  heard_.said.clear();
  frame_->browser_->put_CurrentFrame(2);
  PushScriptedAnswer(IDOK);
  frame_->OnFrameList();
  EXPECT_FALSE(HasScriptedAnswer()) << "the frame list was shown";
  LONG current = -1;
  frame_->browser_->get_CurrentFrame(&current);
  EXPECT_EQ(current, 2);
  // The page state is brought up to date as after a new document: the chosen frame is announced (with the
  // panes the views' activation names); the one-frame answer is not.
  const std::set<std::string> said(heard_.said.begin(), heard_.said.end());
  EXPECT_EQ(said.count(FormatResText(LoadResString(StringId::kFrameOf), {"3", "3"})), 1u);
  EXPECT_EQ(said.count(LoadResString(StringId::kPageHasNoFrames)), 0u);
}

}  // namespace
