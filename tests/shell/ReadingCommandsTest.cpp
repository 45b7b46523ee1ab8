// The main frame's reading and speech commands on a window made as zel makes it, with an engine that speaks
// English only: the reading modes and what refuses them, the mode cycle, voice languages, punctuation, the rate,
// the dialogs' follow-ups, the desktop tools and the zoom of one and of two frames.
#include <cstdlib>
#include <string>

#include "FrameCommands.h"
#include "testsupport/FakeVekpch.h"
#include "win/keys.h"

namespace {

using zelora::test::Text;

class ReadingCommands : public zelora::test::FrameCommandTest {
 protected:
  static void SetUpTestSuite() {
    zelora::test::Vek().languages = {1};  // one voice: English (United States)
    FrameCommandTest::SetUpTestSuite();
  }

  void SetUp() override {
    FrameCommandTest::SetUp();
    if (HasFailure()) return;
    settings->SetInt(IntSetting::kReadingMode, 0);
    frame->readingModeIndex_ = -1;
    frame->objectMode_ = false;
    frame->quietModeChange_ = false;
    settings->SetBool(BoolSetting::kEmbeddedObjectSeen, 0);
    settings->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 0);
  }

  static void HoldShift(bool down) {
    BYTE keys[256] = {};
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }

  CString BodyZoom() {
    zelora::com::ComPtr<IDispatch> dispatch;
    if (FAILED(browser->get_DaxDocument(dispatch.Out())) || !dispatch) return CString("?");
    zelora::com::ComPtr<IDaxDocument> document = dispatch.As<IDaxDocument>();
    BSTR name = CString("zoom").AllocSysString();
    BSTR value = nullptr;
    CString zoom("?");
    if (document && SUCCEEDED(document->get_BodyStyleAttribute(name, &value))) zoom = CString(value);
    SysFreeString(name);
    SysFreeString(value);
    return zoom;
  }
};

// Each mode command on a page with a heading, a link and a table, and on one with none of them.
TEST_F(ReadingCommands, ModesFollowWhatThePageHas) {
  const struct {
    const char* page;
    UINT command;
    int mode;          // INT 114 afterwards (0 when refused)
    UINT spoken;       // the confirmation, or 0 when refused
    UINT missing;      // what the refusal names
  } kCases[] = {
      {"parts.html", 855, 4, 1097, 0}, {"parts.html", 860, 6, 1096, 0}, {"parts.html", 861, 7, 1100, 0},
      {"parts.html", 863, 0, 0, 1166},  // links but no form or control
      {"parts.html", 857, 2, 1101, 0}, {"parts.html", 858, 3, 1093, 0}, {"parts.html", 859, 1, 1094, 0},
      {"plain.html", 855, 0, 0, 1075}, {"plain.html", 860, 0, 0, 1073}, {"plain.html", 861, 0, 0, 1077},
      {"plain.html", 856, 0, 1095, 0},
  };
  std::string loaded;
  for (const auto& c : kCases) {
    if (loaded != c.page) {
      Load(c.page);
      loaded = c.page;
    }
    settings->SetInt(IntSetting::kReadingMode, 0);
    Clear();
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), c.mode) << c.page << " " << c.command;
    if (c.spoken) {
      EXPECT_EQ(Speak().Last(), Text(c.spoken)) << c.command;
      if (CMenu* modes = frame->GetFrameMenu().m_hMenu ? frame->GetFrameMenu().GetSubMenu(2) : nullptr) {
        EXPECT_TRUE(modes->GetMenuState(c.command, MF_BYCOMMAND) & MF_CHECKED) << c.command;
      }
    } else {
      EXPECT_EQ(Show().Last(), Text(1085, {Text(c.missing)})) << c.page << " " << c.command;
    }
  }
  // An embedded object that has taken over lets the link mode through on a page without links.
  Load("plain.html");
  settings->SetBool(BoolSetting::kEmbeddedObjectSeen, 1);
  settings->SetBool(BoolSetting::kEmbeddedObjectHasKeys, 1);
  frame->SendMessage(WM_COMMAND, 855);
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 4);
}

TEST_F(ReadingCommands, SettingsMenuOpenRefusesEveryMode) {
  Load("parts.html");
  for (UINT command = 855; command <= 863; ++command) {
    settings->SetInt(IntSetting::kReadingMode, 9);
    Clear();
    frame->SendMessage(WM_COMMAND, command);
    EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 9) << command;
    EXPECT_EQ(Show().Texts(), std::vector<std::string>{Text(1485)}) << command;
  }
}

// The quiet flag of an embedded object silences one change to mode 0 or 1, and only that one.
TEST_F(ReadingCommands, QuietModeChange) {
  Load("plain.html");
  frame->quietModeChange_ = true;
  frame->SetReadingMode(1);
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 1);
  EXPECT_TRUE(Speak().Texts().empty());
  EXPECT_FALSE(frame->quietModeChange_);
  frame->SetReadingMode(0);
  EXPECT_EQ(Speak().Last(), Text(1095));
}

// The cycle: from mode 8 to 0, with Shift from 0 to 8; a refused mode keeps its place in the cycle.
TEST_F(ReadingCommands, NextReadingModeWraps) {
  Load("plain.html");
  settings->SetInt(IntSetting::kReadingMode, 8);
  frame->SendMessage(WM_COMMAND, 1056);
  EXPECT_EQ(frame->readingModeIndex_, 0);
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 0);
  HoldShift(true);
  frame->SendMessage(WM_COMMAND, 1056);
  HoldShift(false);
  EXPECT_EQ(frame->readingModeIndex_, 8);
  EXPECT_EQ(Show().Last(), Text(1079));  // no table here: mode 8 refused
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 0);
  frame->SendMessage(WM_COMMAND, 1056);  // on from the refused place
  EXPECT_EQ(frame->readingModeIndex_, 0);
  frame->SendMessage(WM_COMMAND, 1056);
  EXPECT_EQ(frame->readingModeIndex_, 1);
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 1);
  Clear();
  frame->SendMessage(WM_COMMAND, 1041);
  EXPECT_EQ(Speak().Last(), Text(1094));
}

// With one English voice: languages the engine lacks sound the error and change nothing.
TEST_F(ReadingCommands, VoiceLanguagesTheEngineHas) {
  Load("plain.html");
  const struct {
    UINT command;
    int language;  // 0: refused
    UINT spoken;
  } kCases[] = {
      {904, 1033, 1125}, {905, 2057, 1126}, {906, 0, 0}, {907, 0, 0},   {908, 0, 0},
      {909, 0, 0},       {910, 0, 0},       {911, 0, 0}, {892, 0, 1102},
  };
  for (const auto& c : kCases) {
    settings->SetInt(IntSetting::kCurrentLanguage, 7);
    Clear();
    frame->SendMessage(WM_COMMAND, c.command);
    LONG component = -1;
    browser->get_IntSetting(CURRENT_LANGUAGE, &component);
    if (c.spoken) {
      EXPECT_EQ(settings->GetInt(IntSetting::kCurrentLanguage), c.language) << c.command;
      EXPECT_EQ(component, c.language) << c.command;
      EXPECT_EQ(Speak().Last(), Text(c.spoken)) << c.command;
      EXPECT_EQ(ErrorSounds(), 0) << c.command;
    } else {
      EXPECT_EQ(settings->GetInt(IntSetting::kCurrentLanguage), 7) << c.command;
      EXPECT_TRUE(Speak().Texts().empty()) << c.command;
      EXPECT_EQ(ErrorSounds(), 1) << c.command;
    }
  }
  // The default language: refused alike, else stored and made current.
  settings->SetInt(IntSetting::kSpeechLanguage, 0);
  frame->SendMessage(WM_COMMAND, 961);  // Finnish
  EXPECT_EQ(settings->GetInt(IntSetting::kSpeechLanguage), 0);
  frame->SendMessage(WM_COMMAND, 954);  // English (United States)
  EXPECT_EQ(settings->GetInt(IntSetting::kSpeechLanguage), 1033);
  EXPECT_EQ(settings->GetInt(IntSetting::kCurrentLanguage), 1033);
  frame->SendMessage(WM_COMMAND, 953);
  EXPECT_EQ(settings->GetInt(IntSetting::kSpeechLanguage), 0);
  EXPECT_EQ(settings->GetInt(IntSetting::kCurrentLanguage), 0);
}

TEST_F(ReadingCommands, PunctuationByName) {
  settings->SetBool(BoolSetting::kPunctuationByName, 0);
  frame->SendMessage(WM_COMMAND, 896);
  EXPECT_EQ(settings->GetBool(BoolSetting::kPunctuationByName), 1);
  EXPECT_EQ(Speak().Last(), Text(1104));
  frame->SendMessage(WM_COMMAND, 896);
  EXPECT_EQ(settings->GetBool(BoolSetting::kPunctuationByName), 0);
  EXPECT_EQ(Speak().Last(), Text(1103));
}

TEST_F(ReadingCommands, SpeechRate) {
  const struct {
    const char* engine;
    int rate;
    UINT command;
    int after;
    std::string spoken;
  } kCases[] = {
      {"Kavoder", 180, 920, 200, Text(924, {"7"})},  // levels of 20: (200 - 80) / 20 + 1
      {"Kavoder", 180, 921, 160, Text(924, {"5"})},
      {"Other", 200, 921, 190, Text(924, {"190"})},
      {"kavoder", 200, 920, 210, Text(924, {"210"})},  // the name is compared exactly
      {"Other", 495, 920, 495, Text(922)},             // beyond the engine's range
      {"Other", 75, 921, 75, Text(923)},
  };
  const std::string engine = settings->GetString(StringSetting::kEngineName);
  for (const auto& c : kCases) {
    settings->SetString(StringSetting::kEngineName, c.engine);
    settings->SetInt(IntSetting::kPageVoiceRate, c.rate);
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(settings->GetInt(IntSetting::kPageVoiceRate), c.after) << c.engine << " " << c.rate;
    EXPECT_EQ(Speak().Last(), c.spoken) << c.engine << " " << c.rate;
  }
  settings->SetString(StringSetting::kEngineName, engine);
}

// What OK of the settings and options dialogs pushes into the component.
TEST_F(ReadingCommands, DialogFollowUps) {
  Load("plain.html");
  settings->SetString(StringSetting::kLinkTextBefore, "[link]");
  settings->SetString(StringSetting::kHeadingTextAfter, "[end of heading]");
  settings->SetInt(IntSetting::kDefaultReadingMode, 1);
  settings->SetInt(IntSetting::kEventAnnouncement, 2);
  frame->ApplySettingsDialog(0, 1);
  EXPECT_EQ(settings->GetInt(IntSetting::kReadingMode), 1);  // the default mode changed: mode 1's command ran
  BSTR text = nullptr;
  ASSERT_EQ(browser->get_StringSetting(LINK_TEXT_BEFORE, &text), S_OK);
  EXPECT_EQ(CString(text), CString("[link]"));
  SysFreeString(text);
  ASSERT_EQ(browser->get_StringSetting(HEADING_TEXT_AFTER, &text), S_OK);
  EXPECT_EQ(CString(text), CString("[end of heading]"));
  SysFreeString(text);
  LONG value = -1;
  browser->get_IntSetting(EVENT_ANNOUNCEMENT, &value);
  EXPECT_EQ(value, 2);
  settings->SetInt(IntSetting::kDefaultReadingMode, 0);

  const struct {
    int metaOn;
    int metaSeconds;
    int cellAfter;
    LONG meta;
    LONG cell;
  } kOptions[] = {{1, 30, 1, 30, 1}, {0, 30, 0, 0, 0}};  // the refresh only while BOOL 8 is on
  for (const auto& o : kOptions) {
    settings->SetBool(BoolSetting::kAutoMetaRefresh, o.metaOn);
    settings->SetInt(IntSetting::kMetaRefreshSeconds, o.metaSeconds);
    settings->SetBool(BoolSetting::kCellInfoAfter, o.cellAfter);
    frame->ApplyOptionsDialog();
    LONG meta = -1, cell = -1;
    browser->get_IntSetting(AUTO_META_REFRESH_VAL, &meta);
    browser->get_BoolSetting(CELL_INFO_AFTER, &cell);
    EXPECT_EQ(meta, o.meta);
    EXPECT_EQ(cell, o.cell);
  }
}

// Neither tool on the search path: the failure's message box, nothing else.
TEST_F(ReadingCommands, DesktopToolsMissing) {
  const char* path = getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", zelora::test::TempDir("nopath").c_str(), 1);
  frame->SendMessage(WM_COMMAND, 986);
  frame->SendMessage(WM_COMMAND, 985);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(zelora::test::ShownBoxes(), (std::vector<std::string>{Text(987), Text(989)}));
}

TEST_F(ReadingCommands, ZoomSteps) {
  Load("plain.html");
  const struct {
    const char* stored;
    UINT command;
    const char* after;  // STRING 30 afterwards
    bool refused;
  } kCases[] = {
      {"1.0", 975, "2.000000", false}, {"abc", 975, "2.000000", false}, {"0", 975, "2.000000", false},
      {"2.5", 980, "1.500000", false}, {"1.0", 980, "1.0", true},       {"0.5", 980, "0.5", true},
      {"-3", 980, "-3", true},         {"7", 972, "1.0", false},        {"7", 973, "1.5", false},
      {"7", 974, "2.0", false},
  };
  for (const auto& c : kCases) {
    settings->SetString(StringSetting::kCustomZoom, c.stored);
    settings->SetInt(IntSetting::kZoomCommand, 1);
    Clear();
    frame->SendMessage(WM_COMMAND, c.command);
    EXPECT_EQ(settings->GetString(StringSetting::kCustomZoom), c.after) << c.stored << " " << c.command;
    EXPECT_EQ(settings->GetInt(IntSetting::kZoomCommand), c.refused ? 1 : static_cast<int>(c.command))
        << c.stored << " " << c.command;
    EXPECT_EQ(ErrorSounds(), c.refused ? 1 : 0) << c.stored << " " << c.command;
  }
  frame->SendMessage(WM_COMMAND, 973);
  EXPECT_EQ(BodyZoom(), CString("1.5"));
}

// Two frames, the second current: both documents get the factor and the second stays current.
TEST_F(ReadingCommands, ZoomOfTwoFrames) {
  Load("frames.html", 2);
  ASSERT_EQ(browser->put_CurrentFrame(1), S_OK);
  frame->SendMessage(WM_COMMAND, 974);
  LONG current = -1;
  browser->get_CurrentFrame(&current);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(BodyZoom(), CString("2"));
  ASSERT_EQ(browser->put_CurrentFrame(0), S_OK);
  EXPECT_EQ(BodyZoom(), CString("2"));
}

}  // namespace
