// The speech settings dialog over a settings store of the station, made modeless from the browser's template
// and driven through its controls, with the questions answered from the script: the page rate and volume,
// speech off, the checks written at once, OK and Cancel, the classes with their voices, sounds and texts,
// the enabling of the controls, the preview, the defaults, the dictionary button and the help texts.
#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/dialogs/SettingsDlg.h"
#include "mfc/App.h"
#include "mfc/Controls.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/module.h"

#include "testsupport/DialogDriver.h"  // last: its Qt headers follow the component's
#include "zelres/StringIds.h"

namespace {

using dialogs::HelpText;
using dialogs::Pump;
using dialogs::StartQt;
using dialogs::Text;

using zelora::mfc::PushScriptedAnswer;

// Records what the dialog speaks, plays and opens instead of doing it.
class RecordingSettingsDlg : public CSettingsDlg {
 public:
  using CSettingsDlg::CSettingsDlg;
  struct Spoken {
    std::string text;
    int language, voice, style, rate, volume;
    bool cue;
  };
  std::vector<Spoken> spoken;
  std::vector<std::string> played;
  std::vector<std::string> opened;  // "<language> <user>" of each dictionary
  int choices = 0;
  bool choose = true;
  LANGID chosen = 0x40C;

 protected:
  void Speak(const std::string& text, int language, int voice, int style, int rate, int volume, bool cue) override {
    spoken.push_back({text, language, voice, style, rate, volume, cue});
  }
  void PlaySoundFile(const std::string& path) override { played.push_back(path); }
  bool ChooseDictionaryLanguage(LANGID* language) override {
    ++choices;
    if (choose) *language = chosen;
    return choose;
  }
  void RunDictionaryDialog(LANGID language, const std::string& user) override {
    opened.push_back(std::to_string(language) + " " + user);
  }
};

class SpeechSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartQt();
    ASSERT_NO_FATAL_FAILURE(dialogs::LoadBrowserTexts());
    folder_ = zelora::test::TempDir("sounds") + "/";
    for (const char* name : {"Bell-1.mid", "Funk-2.mid", "not a sound.wav"}) std::ofstream(folder_ + name) << "x";
    settings_.ResetSpeechDefaults();
    settings_.SetBool(BoolSetting::kSpeechOn, 1);
    ASSERT_EQ(settings_.Save(), ERROR_SUCCESS);
    settings_.SetString(StringSetting::kProgramFolder, folder_);
  }
  void TearDown() override {
    if (dlg_ && dlg_->m_hWnd) dlg_->DestroyWindow();
  }

  RecordingSettingsDlg& Open() {
    dlg_ = std::make_unique<RecordingSettingsDlg>(&settings_, nullptr);
    EXPECT_TRUE(dlg_->Create(CSettingsDlg::IDD));
    dlg_->ShowWindow(SW_SHOW);
    Pump();
    return *dlg_;
  }
  HWND Item(int id) { return GetDlgItem(dlg_->m_hWnd, id); }
  void Click(int id) { SendDlgItemMessageA(dlg_->m_hWnd, id, BM_CLICK, 0, 0); }
  bool Checked(int id) { return SendDlgItemMessageA(dlg_->m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool On(int id) { return IsWindowEnabled(Item(id)) != FALSE; }
  bool Shown(int id) { return (GetWindowLongA(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  int Index(int id) { return static_cast<int>(SendDlgItemMessageA(dlg_->m_hWnd, id, CB_GETCURSEL, 0, 0)); }
  int Count(int id) { return static_cast<int>(SendDlgItemMessageA(dlg_->m_hWnd, id, CB_GETCOUNT, 0, 0)); }
  std::string Entry(int id, int index) {
    char buf[256] = {};
    SendDlgItemMessageA(dlg_->m_hWnd, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  int EntryOf(int id, const std::string& text) {
    for (int k = 0; k < Count(id); ++k) {
      if (Entry(id, k) == text) return k;
    }
    return -1;
  }
  void Choose(int id, int index) {
    SendDlgItemMessageA(dlg_->m_hWnd, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
  }
  void Ok() { dlg_->SendMessage(WM_COMMAND, IDOK, 0); }

  CSettings settings_;
  std::string folder_;
  std::unique_ptr<RecordingSettingsDlg> dlg_;
};

TEST_F(SpeechSettingsTest, PageRateAndVolumeEntriesAndWhatOkWrites) {
  const struct {
    int rate, volume;  // INT 7 and INT 8 stored
    int rateIndex, volumeIndex;
  } shown[] = {{180, 65535, 52, 0}, {185, 32768, 52, 1}, {700, 16385, 0, 1}, {70, 8192, 63, 3},
               {50, 2049, 63, 4},   {900, 2048, 0, 5},   {-40, 129, 63, 8}, {360, 128, 34, 9}};
  for (const auto& c : shown) {
    settings_.SetInt(IntSetting::kPageVoiceRate, c.rate);
    settings_.SetInt(IntSetting::kPageVoiceVolume, c.volume);
    Open();
    EXPECT_EQ(Index(243), c.rateIndex) << c.rate;
    EXPECT_EQ(Index(244), c.volumeIndex) << c.volume;
    // OK without choosing another entry keeps both values as they were.
    Ok();
    EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceRate), c.rate);
    EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoiceVolume), c.volume);
    dlg_->DestroyWindow();
  }
  settings_.SetInt(IntSetting::kPageVoiceRate, 185);
  settings_.SetInt(IntSetting::kPageVoiceVolume, 1000);
  const struct {
    int rateIndex, volumeIndex, rate, volume;
  } chosen[] = {{52, 0, 180, 65535}, {0, 9, 700, 127}, {63, 3, 70, 8191}};
  for (const auto& c : chosen) {
    Open();
    EXPECT_EQ(Count(243), CSettingsDlg::kRates);
    EXPECT_EQ(Count(244), CSettingsDlg::kVolumes);
    Choose(243, c.rateIndex);
    Choose(244, c.volumeIndex);
    Ok();
    CSettings stored;
    EXPECT_EQ(stored.GetInt(IntSetting::kPageVoiceRate), c.rate) << c.rateIndex;
    EXPECT_EQ(stored.GetInt(IntSetting::kPageVoiceVolume), c.volume) << c.volumeIndex;
    settings_.SetInt(IntSetting::kPageVoiceRate, 185);
    settings_.SetInt(IntSetting::kPageVoiceVolume, 1000);
    dlg_->DestroyWindow();
  }
}

TEST_F(SpeechSettingsTest, SpeechOffAsksAndOkHandsTheModeToTheHookLibrary) {
  const struct {
    int answer;
    bool off;
  } cases[] = {{IDNO, false}, {IDCANCEL, false}, {IDYES, true}};
  for (const auto& c : cases) {
    settings_.SetBool(BoolSetting::kSpeechOn, 1);
    settings_.SetInt(IntSetting::kDefaultReadingMode, 0);
    settings_.SetInt(IntSetting::kReadingMode, 0);
    ASSERT_EQ(settings_.Save(), ERROR_SUCCESS);
    Open();
    PushScriptedAnswer(c.answer);
    Click(256);
    EXPECT_FALSE(zelora::mfc::HasScriptedAnswer());
    EXPECT_EQ(Checked(256), !c.off) << c.answer;
    EXPECT_EQ(settings_.GetBool(BoolSetting::kSpeechOn), c.off ? 0 : 1) << c.answer;
    EXPECT_EQ(On(247), !c.off) << c.answer;
    EXPECT_EQ(On(338), !c.off) << c.answer;
    EXPECT_TRUE(On(347));
    EXPECT_TRUE(On(256));
    Ok();
    CSettings stored;
    EXPECT_EQ(stored.GetBool(BoolSetting::kSpeechOn), c.off ? 0 : 1) << c.answer;
    EXPECT_EQ(stored.GetInt(IntSetting::kDefaultReadingMode), c.off ? 1 : 0) << c.answer;
    EXPECT_EQ(stored.GetInt(IntSetting::kReadingMode), c.off ? 1 : 0) << c.answer;
    dlg_->DestroyWindow();
  }
  // Speech stays off: OK does not set the mode again; switching it on asks nothing.
  settings_.SetInt(IntSetting::kDefaultReadingMode, 0);
  settings_.SetInt(IntSetting::kReadingMode, 0);
  settings_.Save();
  Open();
  EXPECT_FALSE(Checked(256));
  EXPECT_FALSE(On(247));
  Ok();
  EXPECT_EQ(settings_.GetInt(IntSetting::kDefaultReadingMode), 0);
  dlg_->DestroyWindow();
  Open();
  Click(256);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kSpeechOn), 1);
  EXPECT_TRUE(On(247));
}

TEST_F(SpeechSettingsTest, ChecksWrittenAtOnceAndCancelRestoresTheSavedSettings) {
  settings_.SetBool(BoolSetting::kAnnounceTaskSwitch, 0);
  settings_.SetInt(IntSetting::kTaskSwitchLevel, 2);
  settings_.SetBool(BoolSetting::kEchoCharacters, 0);
  settings_.SetBool(BoolSetting::kEchoWords, 0);
  settings_.SetBool(BoolSetting::kVoiceFlag, 0);
  settings_.Save();
  for (bool ok : {false, true}) {
    Open();
    EXPECT_TRUE(Shown(296));
    EXPECT_TRUE(Checked(294));
    Click(296);
    Click(294);
    Click(263);
    Click(338);
    Click(340);
    EXPECT_EQ(settings_.GetBool(BoolSetting::kAnnounceTaskSwitch), 1);
    EXPECT_EQ(settings_.GetInt(IntSetting::kTaskSwitchLevel), 0);
    EXPECT_EQ(settings_.GetBool(BoolSetting::kVoiceFlag), 1);
    EXPECT_EQ(settings_.GetBool(BoolSetting::kEchoCharacters), 0);  // the echo checks wait for OK
    EXPECT_EQ(settings_.GetBool(BoolSetting::kEchoWords), 0);
    dlg_->SendMessage(WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    CSettings stored;
    for (CSettings* s : {&settings_, &stored}) {
      EXPECT_EQ(s->GetBool(BoolSetting::kAnnounceTaskSwitch), ok ? 1 : 0) << ok;
      EXPECT_EQ(s->GetInt(IntSetting::kTaskSwitchLevel), ok ? 0 : 2) << ok;
      EXPECT_EQ(s->GetBool(BoolSetting::kVoiceFlag), ok ? 1 : 0) << ok;
      EXPECT_EQ(s->GetBool(BoolSetting::kEchoCharacters), ok ? 1 : 0) << ok;
      EXPECT_EQ(s->GetBool(BoolSetting::kEchoWords), ok ? 1 : 0) << ok;
    }
    dlg_->DestroyWindow();
  }
}

TEST_F(SpeechSettingsTest, AnnouncementBySoundFile) {
  RecordingSettingsDlg& dlg = Open();
  ASSERT_EQ(Count(259), 5);  // three styles, two sound files
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Entry(259, k), LoadResString(k == 0 ? 1218 : k == 1 ? 1262 : 1261));
  EXPECT_EQ(Index(259), 1);
  ASSERT_EQ(Count(289), 3);
  EXPECT_EQ(Entry(289, 0), LoadResString(1243));
  const int funk = EntryOf(259, "Funk-2.mid");
  ASSERT_GE(funk, 3);
  Choose(259, funk);
  Ok();
  CSettings stored;
  EXPECT_EQ(stored.GetInt(IntSetting::kEventAnnouncement), funk);
  EXPECT_EQ(stored.GetString(StringSetting::kActivateableCue), "Funk-2.mid");
  dlg.DestroyWindow();

  // Reopened, the sound is found by its name; a style clears the name.
  Open();
  EXPECT_EQ(Index(259), funk);
  Choose(259, 2);
  Ok();
  EXPECT_EQ(settings_.GetInt(IntSetting::kEventAnnouncement), 2);
  EXPECT_EQ(settings_.GetString(StringSetting::kActivateableCue), "");
  dlg_->DestroyWindow();

  // An entry past the list selects nothing, and OK keeps what was stored.
  settings_.SetInt(IntSetting::kEventAnnouncement, 9);
  settings_.SetString(StringSetting::kActivateableCue, "Gone.mid");
  Open();
  EXPECT_EQ(Index(259), -1);
  Ok();
  EXPECT_EQ(settings_.GetInt(IntSetting::kEventAnnouncement), 9);
  EXPECT_EQ(settings_.GetString(StringSetting::kActivateableCue), "Gone.mid");
}

TEST_F(SpeechSettingsTest, ClassesLoadStoreAndEnableTheirControls) {
  // The link class with a voice of its own; list items like the page.
  settings_.SetBool(BoolSetting::kLinkVoiceLikePage, 0);
  settings_.SetInt(IntSetting::kLinkVoice, 3);
  settings_.SetInt(IntSetting::kLinkVoiceStyle, 2);
  settings_.SetInt(IntSetting::kLinkVoiceRateOffset, -50);
  settings_.SetInt(IntSetting::kLinkVoiceVolumeStep, 2);
  settings_.SetString(StringSetting::kLinkCue, "Bell-1.mid");
  settings_.SetString(StringSetting::kLinkTextBefore, "[");
  settings_.SetString(StringSetting::kLinkTextAfter, "]");
  settings_.SetBool(BoolSetting::kListItemVoiceLikePage, 1);
  settings_.SetInt(IntSetting::kPageVoice, 5);
  RecordingSettingsDlg& dlg = Open();
  const struct {
    int cls;
    bool likeShown, like, voiceOn, detailOn, textsOn, soundOn;
    int voice, style, rateOffset, volumeStep;
    const char *sound, *before;
  } cases[] = {
      {3, true, false, true, true, true, true, 3, 2, 25, 2, "Bell-1.mid", "["},
      {4, true, true, false, false, true, true, 5, 0, 20, 4, "", ""},
      {7, true, false, true, true, false, false, -1, -1, -1, -1, "", ""},
      {1, true, false, true, true, false, true, -1, -1, -1, -1, "", ""},
      {0, false, true, true, false, false, false, 5, 0, 20, 4, "", ""},
  };
  for (const auto& c : cases) {
    Choose(247, c.cls);
    EXPECT_EQ(Shown(280), c.likeShown) << c.cls;
    EXPECT_EQ(Checked(280), c.like) << c.cls;
    EXPECT_EQ(On(249), c.voiceOn) << c.cls;
    EXPECT_EQ(On(248), c.voiceOn) << c.cls;
    for (int id : {250, 251, 252, 253, 343, 344, 345, 346}) EXPECT_EQ(On(id), c.detailOn) << c.cls << " " << id;
    for (int id : {238, 241, 242, 255}) EXPECT_EQ(On(id), c.textsOn) << c.cls << " " << id;
    for (int id : {257, 289}) EXPECT_EQ(On(id), c.soundOn) << c.cls << " " << id;
    if (c.voice >= 0) {
      EXPECT_EQ(Index(249), c.voice) << c.cls;
      EXPECT_EQ(dlg.style_, c.style) << c.cls;
      EXPECT_EQ(Index(251), c.rateOffset) << c.cls;
      EXPECT_EQ(Index(253), c.volumeStep) << c.cls;
      EXPECT_EQ(Entry(289, Index(289)), *c.sound ? c.sound : LoadResString(1243)) << c.cls;
      EXPECT_EQ(Text(Item(242)), c.before) << c.cls;
    }
  }
  // Leaving the link class stores what its controls hold.
  Choose(247, 3);
  Choose(249, 6);
  Choose(251, 0);
  Choose(253, 8);
  SetDlgItemTextA(dlg.m_hWnd, 255, " end");
  Choose(289, 0);
  Choose(247, 5);
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoice), 6);
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoiceRateOffset), 200);
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoiceVolumeStep), -4);
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkTextAfter), " end");
  EXPECT_EQ(settings_.GetString(StringSetting::kLinkCue), "");

  // Marking the heading like the page and storing the page copies the page voice into it, offsets 0.
  settings_.SetString(StringSetting::kHeadingTextBefore, "heading:");
  settings_.SetInt(IntSetting::kHeadingVoiceRateOffset, 70);
  Click(280);
  EXPECT_EQ(settings_.GetBool(BoolSetting::kHeadingVoiceLikePage), 1);
  EXPECT_EQ(Index(249), 5);
  Choose(247, 0);
  Choose(249, 1);
  Choose(247, 2);  // the page is stored on leaving it
  EXPECT_EQ(settings_.GetInt(IntSetting::kPageVoice), 1);
  for (IntSetting first : {IntSetting::kListItemVoice, IntSetting::kHeadingVoice}) {
    EXPECT_EQ(settings_.GetInt(first), 1) << Number(first);
    EXPECT_EQ(settings_.GetInt(first + 1), 0) << Number(first);
    EXPECT_EQ(settings_.GetInt(first + 2), 0) << Number(first);
    EXPECT_EQ(settings_.GetInt(first + 3), 0) << Number(first);
  }
  EXPECT_EQ(settings_.GetString(StringSetting::kHeadingTextBefore), "");
  EXPECT_EQ(settings_.GetInt(IntSetting::kLinkVoice), 6);  // links keep their own voice
  // The page's like-page check cannot be cleared.
  Choose(247, 0);
  Click(280);
  EXPECT_EQ(dlg.likePage_, 1);
}

TEST_F(SpeechSettingsTest, PreviewSpeaksTheSampleAtTheEnginesRate) {
  settings_.SetInt(IntSetting::kInstallLanguage, 0x407);
  settings_.SetBool(BoolSetting::kLinkVoiceLikePage, 0);
  settings_.SetString(StringSetting::kLinkTextBefore, "before ");
  settings_.SetString(StringSetting::kLinkTextAfter, " after");
  settings_.SetString(StringSetting::kLinkCue, "Bell-1.mid");
  RecordingSettingsDlg& dlg = Open();
  const std::string sample = FormatResText(LoadResString(StringId::kVoiceSample), {LoadResString(1184)});
  const std::string word = LoadResString(StringId::kClickable);
  const struct {
    int rate, offset, step, volume;
    const char* announcement;  // "0", "1", "2" or a sound file
    std::string text;
    int speed, loudness;
    bool cue;
    std::vector<std::string> played;
  } cases[] = {
      {52, 20, 4, 0, "0", "before " + sample + " after", 180, 65535, false, {"Bell-1.mid"}},
      {52, 20, 4, 0, "1", "before " + sample + " after " + word, 180, 65535, false, {"Bell-1.mid"}},
      {52, 20, 4, 0, "2", word + " before " + sample + " after", 180, 65535, false, {"Bell-1.mid"}},
      {52, 20, 4, 0, "Funk-2.mid", "before " + sample + " after", 180, 65535, true, {"Funk-2.mid", "Bell-1.mid"}},
      {0, 0, 4, 3, "0", "before " + sample + " after", 500, 8191, false, {"Bell-1.mid"}},  // 900 held at 500
      {63, 40, 0, 9, "0", "before " + sample + " after", 70, 2032, false, {"Bell-1.mid"}},  // -130 held at 70
      {40, 15, 8, 2, "0", "before " + sample + " after", 350, 1023, false, {"Bell-1.mid"}},
      {40, 15, 8, 9, "0", "before " + sample + " after", 350, 127, false, {"Bell-1.mid"}},
  };
  Choose(247, 3);
  for (const auto& c : cases) {
    Choose(243, c.rate);
    Choose(244, c.volume);
    Choose(251, c.offset);
    Choose(253, c.step);
    const std::string a = c.announcement;
    Choose(259, a.size() == 1 ? a[0] - '0' : EntryOf(259, a));
    dlg.spoken.clear();
    dlg.played.clear();
    Click(347);
    ASSERT_EQ(dlg.spoken.size(), 1u);
    const auto& s = dlg.spoken[0];
    EXPECT_EQ(s.text, c.text) << a;
    EXPECT_EQ(s.language, 0x407);
    EXPECT_EQ(s.rate, c.speed) << c.rate << " " << c.offset;
    EXPECT_EQ(s.volume, c.loudness) << c.volume << " " << c.step;
    EXPECT_EQ(s.cue, c.cue) << a;
    std::vector<std::string> played;
    for (const std::string& p : c.played) played.push_back(folder_ + p);
    EXPECT_EQ(dlg.played, played) << a;
  }
}

TEST_F(SpeechSettingsTest, DefaultsAskFirst) {
  settings_.SetInt(IntSetting::kEventAnnouncement, 2);
  settings_.SetInt(IntSetting::kPageVoiceRate, 300);
  RecordingSettingsDlg& dlg = Open();
  Choose(247, 3);
  Choose(249, 7);
  for (int answer : {IDNO, IDCANCEL}) {
    PushScriptedAnswer(answer);
    Click(254);
    EXPECT_EQ(Index(249), 7) << answer;
    EXPECT_EQ(Index(259), 2) << answer;
  }
  PushScriptedAnswer(IDYES);
  Click(254);
  EXPECT_EQ(settings_.GetInt(IntSetting::kEventAnnouncement), 1);
  EXPECT_EQ(Index(259), 1);
  EXPECT_EQ(Index(243), 70 - settings_.GetInt(IntSetting::kPageVoiceRate) / 10);
  EXPECT_EQ(dlg.class_, 3);
  EXPECT_EQ(Index(249), settings_.GetInt(IntSetting::kLinkVoice));
}

TEST_F(SpeechSettingsTest, DictionaryButtonAsksForTheLanguageUnlessChineseOrKorean) {
  const struct {
    int install;
    bool choose;
    int choices;
    int opened;  // the dictionary's language, or -1 for none
  } cases[] = {{0x404, true, 0, 0x404}, {0x412, true, 0, 0x412}, {0x804, true, 0, 0x804},
               {0x407, true, 1, 0x40C}, {0x409, false, 1, -1}};
  for (const auto& c : cases) {
    settings_.SetInt(IntSetting::kInstallLanguage, c.install);
    RecordingSettingsDlg& dlg = Open();
    dlg.choose = c.choose;
    Click(293);
    EXPECT_EQ(dlg.choices, c.choices) << c.install;
    ASSERT_EQ(dlg.opened.size(), c.opened < 0 ? 0u : 1u) << c.install;
    if (c.opened >= 0) {
      EXPECT_EQ(dlg.opened[0].substr(0, dlg.opened[0].find(' ')), std::to_string(c.opened));
    }
    dlg.DestroyWindow();
  }
}

TEST_F(SpeechSettingsTest, HelpTextsAndScreenshot) {
  RecordingSettingsDlg& dlg = Open();
  const std::pair<int, int> cases[] = {{1, 416},   {2, 417},   {242, 419}, {243, 413}, {247, 415}, {256, 412},
                                       {259, 155}, {263, 444}, {280, 429}, {293, 424}, {296, 432}, {346, 437},
                                       {347, 441}, {248, 0}};
  for (auto [id, text] : cases) {
    EXPECT_EQ(HelpText(dlg.m_hWnd, id), text ? LoadResString(static_cast<UINT>(text)) : "") << id;
    if (text) {
      EXPECT_FALSE(LoadResString(static_cast<UINT>(text)).empty()) << id;
    }
  }
  const std::string path = zelora::test::TempDir("shots") + "/speech-settings.png";
  ASSERT_TRUE(dlg.GetWidget()->grab().save(QString::fromStdString(path), "PNG"));
  std::ifstream shot(path, std::ios::binary | std::ios::ate);
  EXPECT_GT(static_cast<long>(shot.tellg()), 0);
}

}  // namespace

namespace {

// The frame's entry point runs the dialog modally and tells what changed.
TEST_F(SpeechSettingsTest, EntryPointRunsTheDialogModally) {
  settings_.SetInt(IntSetting::kEventAnnouncement, 2);
  settings_.SetInt(IntSetting::kDefaultReadingMode, 0);
  settings_.Save();
  for (int answer : {IDCANCEL, IDOK}) {
    PushScriptedAnswer(answer);
    const SettingsDialogOutcome outcome = RunSettingsDialog(&settings_, nullptr, nullptr);
    EXPECT_FALSE(zelora::mfc::HasScriptedAnswer());
    EXPECT_EQ(outcome.ok, answer == IDOK);
    EXPECT_FALSE(outcome.readingModeChanged);
    EXPECT_FALSE(outcome.announcementChanged);
  }
  EXPECT_EQ(settings_.GetInt(IntSetting::kEventAnnouncement), 2);
}

}  // namespace
