// The frame's view, layout and tool commands on a frame without a window: the bar toggles that must keep the
// toolbar or the menu bar, the text sizes, the status bar, the browser's colour overrides, the access keys of
// the key held, the address box's editing flag, and the export and import of the settings through the file
// dialogs (an outside key refused with its box).
#include <QApplication>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/shell/MainFrame.h"
#include "mfc/App.h"
#include "mfc/CommonDialogs.h"
#include "speech_services/ResourceStrings.h"
#include "speech_services/Settings.h"
#include "testsupport/Support.h"
#include "win/keys.h"
#include "win/registry.h"

namespace {

QApplication& StartQt() {
  static int argc = 1;
  static char name[] = "shelltest";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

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

class ToolCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    frame_ = std::make_unique<CMainFrame>();
    // The parts a frame makes for itself, where this frame has not made them.
    if (!frame_->m_pSettings) frame_->m_pSettings = settings_ = new CSettings();
    if (!frame_->m_pAnnouncer) frame_->m_pAnnouncer = announcer_ = new CAnnouncer();
    frame_->m_pAnnouncer->AddSpeakOutput(&heard_);
    frame_->m_pAnnouncer->AddStatusOutput(&heard_);
    frame_->m_pAnnouncer->AddShowOutput(&heard_);
    // The View menu as submenu 3, with the items these commands check.
    if (!frame_->m_menu.GetSafeHmenu()) {
      frame_->m_menu.CreateMenu();
      for (int i = 0; i < 6; ++i) {
        CMenu popup;
        popup.CreatePopupMenu();
        if (i == 3)
          for (UINT id : {837u, 838u, 839u, 840u, 841u, 988u, 990u, 991u, 1038u, 1040u, 59392u})
            popup.AppendMenu(MF_STRING, id, "item");
        frame_->m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "menu");
      }
    }
  }
  void TearDown() override {
    if (settings_) frame_->m_pSettings = nullptr;
    if (announcer_) frame_->m_pAnnouncer = nullptr;
    frame_.reset();
    delete settings_;
    delete announcer_;
  }
  CSettings& Settings() { return *frame_->m_pSettings; }
  bool Checked(UINT id) { return frame_->m_menu.GetSubMenu(3)->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED; }

  std::unique_ptr<CMainFrame> frame_;
  CSettings* settings_ = nullptr;
  CAnnouncer* announcer_ = nullptr;
  HeardLines heard_;
};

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
    Settings().SetBool(82, c.toolbar);
    Settings().SetBool(83, c.menuBar);
    if (c.command == 59392) {
      frame_->OnToolbar();
    } else {
      frame_->OnMenuBar();
    }
    EXPECT_EQ(Settings().GetBool(82), c.toolbarAfter) << c.command << " " << c.toolbar << c.menuBar;
    EXPECT_EQ(Settings().GetBool(83), c.menuBarAfter) << c.command << " " << c.toolbar << c.menuBar;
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
    Settings().SetBool(33, 1);
    frame_->OnTextSize(s.command);
    for (int index : {46, 53, 57, 61, 65, 73}) EXPECT_EQ(Settings().GetInt(index), s.size) << s.command << " " << index;
    EXPECT_EQ(Settings().GetInt(69), s.heading) << s.command;
    EXPECT_EQ(Stored(u"INT", u"46"), static_cast<DWORD>(s.size)) << "saved";
    EXPECT_EQ(Settings().GetBool(33), 0);
    for (const auto& other : sizes) EXPECT_EQ(Checked(other.command), other.command == s.command) << s.command;
  }
  frame_->OnSystemColors();
  EXPECT_EQ(Settings().GetBool(33), 1);
  EXPECT_TRUE(Checked(1038));

  for (int round = 0; round < 2; ++round) {
    const int band = Settings().GetBool(81), bar = Settings().GetBool(84);
    frame_->OnAddressBand();
    frame_->OnStatusBar();
    EXPECT_EQ(Settings().GetBool(81), !band);
    EXPECT_EQ(Checked(988), !band);
    EXPECT_EQ(Stored(u"BOOL", u"81"), static_cast<DWORD>(!band));
    EXPECT_EQ(Settings().GetBool(84), !bar);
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
  const std::string noKey = LoadResString(966);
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
  EXPECT_TRUE(frame_->m_bAddressEditing);
  EXPECT_EQ(result, 0);
  result = 1;
  frame_->OnAddressEndEdit(nullptr, &result);
  EXPECT_FALSE(frame_->m_bAddressEditing);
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
  Settings().SetInt(77, 1033);
  Settings().Save();
  PushScriptedText(file);
  frame_->OnExportSettings();
  EXPECT_FALSE(HasScriptedAnswer()) << "no box after a good export";
  ASSERT_TRUE(std::ifstream(file).good());

  zelora::win::RegistryWriteDword(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", u"77", 1041);
  PushScriptedText(file);
  frame_->OnImportSettings();
  EXPECT_EQ(Stored(u"INT", u"77"), 1033u);
  EXPECT_EQ(Settings().GetInt(77), 1033) << "the frame's store reloads";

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

}  // namespace
