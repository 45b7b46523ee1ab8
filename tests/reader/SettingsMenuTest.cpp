// The spoken settings menu: walking the tree, changing values, the page voice and the classes that follow
// it, cancelling with Enter twice, leaving with keypad multiply, the resets and the cue-file list.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/reader/SettingsMenu.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "win/keys.h"
#include "testsupport/ReaderDoubles.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeBrowser;
using zelora::test::RecordingHistory;
using zelora::test::RecordingOutput;

std::string S(int id) { return LoadResString(static_cast<UINT>(id)); }

class SettingsMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { announcer_.AddSpeakOutput(&out_); }
  void Open() { menu_ = std::make_unique<CSettingsMenu>(&settings_, &announcer_, browser_.Get(), &history_); }
  // What the last key made the menu say.
  std::string Said() {
    for (auto it = out_.calls.rbegin(); it != out_.calls.rend(); ++it) {
      if (it->rfind("set 5:", 0) == 0) return it->substr(6, it->size() - 7);
    }
    return "";
  }
  std::string Key(UINT key) {
    out_.calls.clear();
    result_ = menu_->OnKey(key);
    return Said();
  }
  // Moves down among the siblings to the node whose label is string `id`.
  void GoTo(int id) {
    for (int i = 0; i < 40; ++i) {
      if (menu_->CurrentLabel() == id) return;
      Key(VK_NUMPAD2);
    }
    FAIL() << "no node " << S(id);
  }
  void Enter(int id) {
    GoTo(id);
    Key(VK_NUMPAD6);
  }

  CSettings settings_;
  CAnnouncer announcer_;
  RecordingOutput out_;
  ComPtr<FakeBrowser> browser_ = zelora::com::Make<FakeBrowser>();
  RecordingHistory history_;
  std::unique_ptr<CSettingsMenu> menu_;
  int result_ = 1;
};

TEST_F(SettingsMenuTest, WalksSiblingsAndValuesInCircles) {
  Open();
  EXPECT_EQ(Said(), S(1482));
  EXPECT_EQ(Key(VK_DOWN), S(1403));  // arrows act as the keypad
  EXPECT_EQ(Key(VK_NUMPAD2), S(1386));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1482));  // past the last sibling: the first
  EXPECT_EQ(Key(VK_NUMPAD8), S(1386));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1389) + " " + S(1118));  // entered: the first child with its value
  EXPECT_EQ(Key(VK_DIVIDE), S(1438));
  GoTo(504);
  settings_.SetInt(IntSetting::kNewWindows, 2);
  EXPECT_EQ(Key(VK_NUMPAD5), S(504) + " " + S(196));  // the shown value is the one chosen when built
  EXPECT_EQ(Key(VK_NUMPAD6), S(195));
  EXPECT_EQ(settings_.GetInt(IntSetting::kNewWindows), 1);
  EXPECT_EQ(Key(VK_NUMPAD6), S(197));
  EXPECT_EQ(Key(VK_NUMPAD6), S(196));  // past the last value: the first
  EXPECT_EQ(settings_.GetInt(IntSetting::kNewWindows), 0);
  EXPECT_EQ(Key(VK_NUMPAD4), S(197));
  EXPECT_EQ(Key('Q'), S(1164));
  EXPECT_EQ(Key(VK_MULTIPLY), S(1386));
  EXPECT_EQ(result_, 1);
  GoTo(1482);
  EXPECT_EQ(Key(VK_NUMPAD6), S(1483));  // no children
  EXPECT_EQ(Key(VK_NUMPAD4), S(1164));  // no values
}

TEST_F(SettingsMenuTest, AStoredValueNoLeafHoldsShowsTheFirst) {
  settings_.SetInt(IntSetting::kPageVoiceRate, 333);  // not a rate of the list
  settings_.SetInt(IntSetting::kMetaRefreshSeconds, 5000);
  Open();
  Enter(1403);
  Enter(1181);
  GoTo(1408);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1408) + " " + S(1385));
  Key(VK_MULTIPLY);
  Key(VK_MULTIPLY);
  Enter(1386);
  GoTo(508);
  EXPECT_EQ(Key(VK_NUMPAD5), S(508) + " 2");
}

TEST_F(SettingsMenuTest, PageVoiceReachesOnlyTheClassesThatFollowIt) {
  settings_.SetBool(BoolSetting::kLinkVoiceLikePage, 1);      // links follow the page voice
  settings_.SetBool(BoolSetting::kListItemVoiceLikePage, 0);  // list items have their own
  settings_.SetInt(IntSetting::kListItemVoice, 5);
  settings_.SetInt(IntSetting::kPageVoice, 0);
  Open();
  Enter(1403);
  Enter(1181);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1405) + " " + S(1249));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1252));
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoice), 1);
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoice), 1);
  EXPECT_EQ(settings_.GetInt(IntSetting::kListItemVoice), 5);
}

TEST_F(SettingsMenuTest, ClassFlagShowsOrHidesTheClassSettings) {
  settings_.SetBool(BoolSetting::kLinkVoiceLikePage, 0);
  settings_.SetInt(IntSetting::kLinkVoice, 3);
  settings_.SetString(StringSetting::kLinkTextBefore, "link");
  settings_.SetString(StringSetting::kLinkCue, "Bell-1.mid");
  settings_.SetInt(IntSetting::kPageVoice, 4);
  Open();
  Enter(1403);
  Enter(1184);
  EXPECT_EQ(Said(), S(1410) + " " + S(1118));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1405) + " " + S(1250));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1411) + " " + S(1218));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1413) + " " + S(1414));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1417) + " " + S(1431));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1418) + " " + S(1426));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1410) + " " + S(1118));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1117));  // follow the page voice
  EXPECT_EQ(settings_.GetBool(BoolSetting::kLinkVoiceLikePage), 1);
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoice), 4);
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkTextBefore), "");
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkCue), "");
  EXPECT_EQ(Key(VK_NUMPAD2), S(1410) + " " + S(1117));  // nothing else under the class
  EXPECT_EQ(Key(VK_NUMPAD6), S(1118));
  EXPECT_EQ(Key(VK_NUMPAD2), S(1405) + " " + S(1251));
  EXPECT_EQ(Key(VK_NUMPAD8), S(1410) + " " + S(1118));
  EXPECT_EQ(Key(VK_NUMPAD8), S(1418) + " " + S(532));
}

TEST_F(SettingsMenuTest, KavoderRatesWrap) {
  settings_.SetString(StringSetting::kEngineName, "Kavoder");
  settings_.SetInt(IntSetting::kPageVoiceRate, 260);
  settings_.SetBool(BoolSetting::kLinkVoiceLikePage, 0);
  settings_.SetInt(IntSetting::kLinkVoiceRateOffset, 100);  // the links' rate change
  Open();
  Enter(1403);
  Enter(1181);
  GoTo(1408);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1408) + " " + S(1376));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1385));
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), 80);
  Key(VK_MULTIPLY);
  Enter(1184);
  GoTo(1411);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1411) + " " + S(1213));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1234));
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoiceRateOffset), -100);
}

TEST_F(SettingsMenuTest, DigitsNodeShowsAndWritesIntSix) {
  settings_.SetInt(IntSetting::kTaskSwitchLevel, 2);
  settings_.SetBool(BoolSetting::kAltNullAnnouncement, 1);
  Open();
  Enter(1403);
  GoTo(455);
  EXPECT_EQ(Key(VK_NUMPAD5), S(455) + " " + S(1117));
  Key(VK_NUMPAD6);
  EXPECT_EQ(settings_.GetInt(IntSetting::kTaskSwitchLevel), 0);
  Key(VK_NUMPAD6);
  EXPECT_EQ(settings_.GetInt(IntSetting::kTaskSwitchLevel), 2);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kAltNullAnnouncement), 1);
}

TEST_F(SettingsMenuTest, EnterTwiceCancelsAndMultiplySaves) {
  Open();
  Enter(1403);
  Enter(1181);
  GoTo(1408);
  Key(VK_NUMPAD6);
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), 190);
  Key(VK_RETURN);
  EXPECT_EQ(result_, 1);
  Key(VK_NUMPAD5);  // any other key disarms
  Key(VK_CONTROL);
  EXPECT_EQ(result_, 1);
  EXPECT_EQ(Key(VK_RETURN), S(1480));
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), 180);

  Open();
  Enter(1403);
  Enter(1181);
  GoTo(1408);
  Key(VK_NUMPAD4);
  Key(VK_MULTIPLY);
  Key(VK_MULTIPLY);
  EXPECT_TRUE(browser_->calls.empty());
  EXPECT_EQ(Key(VK_MULTIPLY), S(1479));
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(CSettings().GetInt(IntSetting::kPageVoiceRate), 170);
  EXPECT_EQ(browser_->calls.front(), "noalt " + std::to_string(settings_.GetBool(BoolSetting::kAltNullAnnouncement)));
  EXPECT_EQ(browser_->calls.back(), "int 10=" + std::to_string(settings_.GetInt(IntSetting::kEventAnnouncement)));
  EXPECT_EQ(browser_->calls.size(), 12u);
}

TEST_F(SettingsMenuTest, ConfirmationsResetOrClearThenReturnToNo) {
  settings_.SetInt(IntSetting::kPageVoiceRate, 300);
  settings_.SetInt(IntSetting::kDefaultReadingMode, 1);
  Open();
  Enter(1403);
  GoTo(1402);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1402) + " " + S(1118));
  EXPECT_EQ(Key(VK_NUMPAD6), S(1117));
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), 180);
  EXPECT_EQ(Key(VK_NUMPAD5), S(1402) + " " + S(1118));  // back to "no"
  Key(VK_MULTIPLY);
  Enter(1386);
  GoTo(1398);
  EXPECT_EQ(Key(VK_NUMPAD4), S(1117));
  EXPECT_EQ(history_.calls, (Calls{"clear history"}));
  EXPECT_EQ(Key(VK_NUMPAD5), S(1398) + " " + S(1118));
  GoTo(1402);
  Key(VK_NUMPAD6);
  EXPECT_EQ(settings_.GetInt(IntSetting::kDefaultReadingMode), 0);
}

TEST_F(SettingsMenuTest, CueFilesOfTheProgramFolder) {
  char folder[] = "/tmp/zelora-cuesXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const char* name : {"Ding.MID", "notes.txt", "b.mid"}) std::ofstream(std::string(folder) + "/" + name) << "x";
  settings_.SetString(StringSetting::kProgramFolder, std::string(folder) + "/");
  settings_.SetInt(IntSetting::kEventAnnouncement, 4);
  settings_.SetString(StringSetting::kActivateableCue, "B.MID");
  Open();
  std::vector<CString> names;
  EXPECT_EQ(menu_->ListCueFiles(&names), 2);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<CString>{"b.mid", "ding.mid"}));
  Enter(1403);
  GoTo(199);
  EXPECT_EQ(Key(VK_NUMPAD5), S(199) + " b.mid");
  settings_.SetString(StringSetting::kProgramFolder, std::string(folder) + "/missing/");
  names.clear();
  EXPECT_EQ(menu_->ListCueFiles(&names), -1);
  std::string cleanup = std::string("rm -rf ") + folder;
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace
