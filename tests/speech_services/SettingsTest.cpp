// The numbered settings store: installation, per-start values, stamps across stores and processes.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "speech_services/settings/FindCharIndex.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/language.h"
#include "win/registry.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace {

const char16_t* const kSettings = u"HKCU\\Software\\Orv\\Zelora 3.04\\Settings";

DWORD ReadDword(const std::u16string& sub, const char16_t* name) {
  DWORD v = 0xDEAD;
  zelora::win::RegistryReadDword(std::u16string(kSettings) + sub, name, &v);
  return v;
}
void WriteDword(const std::u16string& sub, const char16_t* name, DWORD v) {
  zelora::win::RegistryWriteDword(std::u16string(kSettings) + sub, name, v);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::win::RegistryDeleteTree(u"HKCU\\Software\\Orv");
    zelora::win::RegistryDeleteTree(u"HKCU\\Software\\Microsoft");
  }
};

TEST_F(SettingsTest, FirstStartInstallsEveryDefault) {
  CSettings s;
  std::u16string version;
  ASSERT_EQ(zelora::win::RegistryReadString(kSettings, u"Version", &version), ERROR_SUCCESS);
  EXPECT_EQ(version, u"3.0420041114");
  EXPECT_EQ(ReadDword(u"\\BOOL", u"69"), 0xDEADu);  // never written
  EXPECT_EQ(s.GetBool(BoolSetting::kMetaTextSizeFollows), 1);
  EXPECT_EQ(s.GetBool(BoolSetting::kCellInfoAfter), 0);
  EXPECT_EQ(s.GetInt(IntSetting::kPageVoiceRate), 180);
  EXPECT_EQ(s.GetInt(IntSetting::kInstallLanguage), 0x409);
  EXPECT_EQ(s.GetInt(IntSetting::kCurrentLanguage), 0x409);
  EXPECT_EQ(s.GetInt(IntSetting::kZoomCommand), 972);
  EXPECT_EQ(s.GetInt(IntSetting::kToolbarButton10), 10);
  EXPECT_EQ(s.GetString(StringSetting::kSpokenByName), "`\\");
  EXPECT_EQ(s.GetString(StringSetting::kHeadingCue), "Triple-2.mid");
  EXPECT_EQ(s.GetString(StringSetting::kSearchResultFont), "Sans");  // resource string 1167
  EXPECT_EQ(s.GetString(StringSetting::kCustomZoom), "1.0");
  EXPECT_EQ(s.GetString(StringSetting::kPdfConvertForm).find("http"), std::string::npos);
  std::string folder = s.GetString(StringSetting::kProgramFolder);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  std::u16string start, apps;
  zelora::win::RegistryReadString(u"HKCU\\Software\\Microsoft\\Internet Explorer\\Main", u"Start Page", &start);
  EXPECT_EQ(zelora::win::WideToUtf8(start), folder + "zel4intro.html");
  zelora::win::RegistryReadString(u"HKCU\\Software\\Orv\\Zelora 3.04\\Apps", u"", &apps);
  EXPECT_EQ(apps, u"16");
  EXPECT_EQ(s.GetInt(IntSetting::kChangeStamp), 0);
}

TEST_F(SettingsTest, OldValuesSeedTheInstallation) {
  struct Case {
    DWORD layout, taskSwitch, keypad;
    int bool0, int101, int98, int6, bool1;
  } cases[] = {
      {7, 0, 0, 1, 0, 2, 2, 0},
      {1, 1, 3, 0, 1, 1, 1, 1},
      {0, 2, 0, 1, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    WriteDword(u"\\INT", u"98", c.layout);
    WriteDword(u"\\INT", u"6", c.taskSwitch);
    WriteDword(u"\\BOOL", u"101", c.keypad);
    WriteDword(u"\\BOOL", u"22", 0);
    CSettings s;
    EXPECT_EQ(s.GetBool(BoolSetting::kHistoryPaneShown), c.bool0) << c.layout;
    EXPECT_EQ(s.GetBool(BoolSetting::kStatusPaneShown), c.bool0) << c.layout;
    EXPECT_EQ(s.GetInt(IntSetting::kLargeToolbarImages), c.int101) << c.layout;
    EXPECT_EQ(s.GetInt(IntSetting::kInstallLayout), c.int98) << c.layout;
    EXPECT_EQ(s.GetInt(IntSetting::kTaskSwitchLevel), c.int6) << c.layout;
    EXPECT_EQ(s.GetBool(BoolSetting::kKeypadReading), c.bool1) << c.layout;
    EXPECT_EQ(s.GetBool(BoolSetting::kSpeechOn), 1) << "without a Version everything is rewritten";
  }
}

TEST_F(SettingsTest, AnotherProgramsSetUpInstallsTheFirstStartKeepingStoredValues) {
  // What the desktop reader finds on an account where the browser never ran: nothing, or values of its own
  // and of the hook library (no Version).
  struct Case {
    const char* what;
    DWORD storedTaskSwitch;  // 0: none stored
    DWORD storedBool22;      // 2: none stored
    int int6, bool22;
  } cases[] = {
      {"a fresh account", 0, 2, 2, 1},
      {"values stored without a Version", 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.storedTaskSwitch) WriteDword(u"\\INT", u"6", c.storedTaskSwitch);
    if (c.storedBool22 != 2) WriteDword(u"\\BOOL", u"22", c.storedBool22);
    WriteDword(u"\\INT", u"tov_lang", 0x40C);
    zelora::win::RegistryWriteString(u"HKCU\\Software\\Microsoft\\Internet Explorer\\Main", u"Start Page",
                                     u"https://example.org/");
    CSettings::InstallMissingDefaults();
    std::u16string version;
    EXPECT_EQ(zelora::win::RegistryReadString(kSettings, u"Version", &version), ERROR_SUCCESS) << c.what;
    EXPECT_EQ(ReadDword(u"\\INT", u"6"), static_cast<DWORD>(c.int6)) << c.what;
    EXPECT_EQ(ReadDword(u"\\BOOL", u"22"), static_cast<DWORD>(c.bool22)) << c.what;
    EXPECT_EQ(ReadDword(u"\\INT", u"7"), 180u) << c.what;
    EXPECT_EQ(ReadDword(u"\\INT", u"tov_lang"), 0x40Cu) << c.what;
    std::u16string start;
    zelora::win::RegistryReadString(u"HKCU\\Software\\Microsoft\\Internet Explorer\\Main", u"Start Page", &start);
    EXPECT_EQ(start, u"https://example.org/") << c.what;
    // The browser's first start then finds this build's settings and changes nothing.
    WriteDword(u"\\INT", u"7", 222);
    CSettings browser;
    EXPECT_EQ(browser.GetInt(IntSetting::kPageVoiceRate), 222) << c.what;
    EXPECT_EQ(browser.GetString(StringSetting::kProgramFolder), zelora::test::ProgramDir() + "/") << c.what;
  }
}

TEST_F(SettingsTest, AnUpdateOnlyAddsMissingDefaults) {
  { CSettings first; }
  zelora::win::RegistryWriteString(kSettings, u"Version", u"3.0420030101");
  WriteDword(u"\\BOOL", u"22", 0);
  WriteDword(u"\\INT", u"116", 9);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, KEY_WRITE, &key),
            ERROR_SUCCESS);
  RegDeleteValueW(key, u"7");
  RegCloseKey(key);
  CSettings s;
  EXPECT_EQ(s.GetBool(BoolSetting::kSpeechOn), 0);
  EXPECT_EQ(s.GetInt(IntSetting::kPageVoiceRate), 180);
  EXPECT_EQ(s.GetInt(IntSetting::kChangeStamp), 9);
}

TEST_F(SettingsTest, IndicesValuesAndTypesAreChecked) {
  CSettings s;
  s.SetBool(BoolSetting::kHighlighting, 5);
  EXPECT_EQ(s.GetBool(BoolSetting::kHighlighting), 1);
  for (int bad : {-1, 98, 1000}) {
    s.SetBool(bad, 1);
    EXPECT_EQ(s.GetBool(bad), 0);
  }
  s.SetInt(119, 3);
  EXPECT_EQ(s.GetInt(119), 0);
  s.SetString(35, "x");
  EXPECT_EQ(s.GetString(35), "");
  zelora::win::RegistryWriteString(std::u16string(kSettings) + u"\\INT", u"7", u"fast");
  zelora::win::RegistryWriteDword(std::u16string(kSettings) + u"\\STRING", u"8", 3);
  s.LoadAll();
  EXPECT_EQ(s.GetInt(IntSetting::kPageVoiceRate), 0);
  EXPECT_EQ(s.GetString(StringSetting::kHeadingCue), "");
}

TEST_F(SettingsTest, StoresFollowEachOthersSaves) {
  CSettings a;
  CSettings b;
  a.SetInt(IntSetting::kPageVoiceRate, 250);
  b.SetInt(IntSetting::kPageVoiceVolume, 1234);  // unsaved change of b
  WriteDword(u"\\BOOL", u"88", 1);  // the hook library writes directly
  ASSERT_EQ(a.Save(), ERROR_SUCCESS);
  EXPECT_EQ(a.GetInt(IntSetting::kChangeStamp), 1);
  EXPECT_EQ(b.GetInt(IntSetting::kPageVoiceRate), 250);
  EXPECT_EQ(b.GetInt(IntSetting::kPageVoiceVolume), 1234) << "a reload keeps unsaved changes";
  EXPECT_EQ(ReadDword(u"\\BOOL", u"88"), 1u) << "a save writes only what the store changed";
  ASSERT_EQ(b.Save(), ERROR_SUCCESS);
  EXPECT_EQ(b.GetInt(IntSetting::kChangeStamp), 2);
  {
    CSettings c;
    c.SetInt(IntSetting::kHistoryEntries, 40);
  }  // destroyed unsaved: nothing written
  EXPECT_EQ(ReadDword(u"\\INT", u"116"), 2u);
  EXPECT_EQ(a.GetInt(IntSetting::kPageVoiceVolume), 1234);
  EXPECT_EQ(a.GetInt(IntSetting::kHistoryEntries), 25);
  // A store whose cached stamp is behind still raises the stored one.
  WriteDword(u"\\INT", u"116", 10);
  ASSERT_EQ(a.Save(), ERROR_SUCCESS);
  EXPECT_EQ(ReadDword(u"\\INT", u"116"), 11u);
}

// Cancelling a dialog or the spoken menu: Reload drops the unsaved changes, and a later save writes none.
TEST_F(SettingsTest, ReloadDropsUnsavedChanges) {
  CSettings s;
  s.SetInt(IntSetting::kPageVoiceRate, 250);
  s.SetString(StringSetting::kLinkTextBefore, "link");
  s.Reload();
  EXPECT_EQ(s.GetInt(IntSetting::kPageVoiceRate), 180);
  EXPECT_EQ(s.GetString(StringSetting::kLinkTextBefore), "");
  s.SetInt(IntSetting::kHistoryEntries, 40);
  ASSERT_EQ(s.Save(), ERROR_SUCCESS);
  CSettings other;
  EXPECT_EQ(other.GetInt(IntSetting::kPageVoiceRate), 180);
  EXPECT_EQ(other.GetInt(IntSetting::kHistoryEntries), 40);
}

ZELORA_CHILD(SaveRate) {
  CSettings s;
  s.SetInt(IntSetting::kPageVoiceRate, std::atoi(args.at(0).c_str()));
  return s.Save() == ERROR_SUCCESS ? 0 : 1;
}

TEST_F(SettingsTest, AnotherProcessSaveIsSeen) {
  CSettings s;
  ASSERT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("SaveRate", {"310"})), 0);
  EXPECT_EQ(s.GetInt(IntSetting::kPageVoiceRate), 310);
  EXPECT_EQ(s.GetInt(IntSetting::kChangeStamp), 1);
}

TEST_F(SettingsTest, ClassTextsClearLikePageFlagsOnSave) {
  CSettings s;
  s.SetBool(BoolSetting::kLinkVoiceLikePage, 1);
  s.SetBool(BoolSetting::kLinkLikeNormal, 1);
  s.SetBool(BoolSetting::kListItemVoiceLikePage, 1);
  s.SetString(StringSetting::kLinkTextBefore, "link");
  s.Save();
  EXPECT_EQ(s.GetBool(BoolSetting::kLinkVoiceLikePage), 0);
  EXPECT_EQ(s.GetBool(BoolSetting::kLinkLikeNormal), 0);
  EXPECT_EQ(s.GetBool(BoolSetting::kListItemVoiceLikePage), 1);
  EXPECT_EQ(ReadDword(u"\\BOOL", u"28"), 0u);
}

TEST_F(SettingsTest, InstallLanguageAndVoiceDefaults) {
  EXPECT_EQ(CSettings::InstallLanguage("dk"), 0x406);
  EXPECT_EQ(CSettings::InstallLanguage("ct"), 0x804);
  EXPECT_EQ(CSettings::InstallLanguage("xx"), 0x409);
  EXPECT_EQ(CSettings::InstallLanguage(""), 0x409);
  CSettings s;
  struct Case {
    LANGID language;
    IntSetting index;
    int value;
  } cases[] = {{0x41E, IntSetting::kPageVoiceRate, 300},
               {0x41E, IntSetting::kLinkVoice, 0},
               {0x411, IntSetting::kVisitedLinkVoiceRateOffset, 30},
               {0x804, IntSetting::kStatusVoiceRateOffset, -30},
               {0x412, IntSetting::kSearchResultVoiceStyle, 1},
               {0x409, IntSetting::kHeadingVoiceRateOffset, -30},
               {0x409, IntSetting::kStatusVoice, 6}};
  for (const Case& c : cases) {
    s.SetVoiceDefaults(c.language);
    EXPECT_EQ(s.GetInt(c.index), c.value) << std::hex << c.language << " INT " << std::dec << Number(c.index);
  }
}

TEST_F(SettingsTest, ResetsAndDisplayDefaults) {
  CSettings::SetDisplayMetricsSource([] {
    SettingsDisplayMetrics m;
    m.fontHeight = -20;
    m.dpi = 96;
    m.faceName = "Serif";
    m.textColour = 0x112233;
    return m;
  });
  CSettings s;
  CSettings::SetDisplayMetricsSource(nullptr);
  EXPECT_EQ(s.GetInt(IntSetting::kNormalSize), 15);
  EXPECT_EQ(s.GetInt(IntSetting::kHeadingSize), 19);
  EXPECT_EQ(s.GetInt(IntSetting::kNormalRed), 0x33);
  EXPECT_EQ(s.GetInt(IntSetting::kNormalBlue), 0x11);
  EXPECT_EQ(s.GetString(StringSetting::kNormalFont), "Serif");
  s.ResetReadingDefaults();
  EXPECT_EQ(s.GetBool(BoolSetting::kCellInfoAfter), 1);
  s.SetInt(IntSetting::kInstallLanguage, 0x411);
  s.ResetSpeechDefaults();
  EXPECT_EQ(s.GetString(StringSetting::kSpokenByName), "\\<");
  EXPECT_EQ(s.GetString(StringSetting::kSearchResultCue), "Funk-2.mid");
  EXPECT_EQ(s.GetInt(IntSetting::kStatusVoice), 1);
  // With no source of its own the store asks the system: here the layer's fixed 9-point icon-title font.
  s.ResetDisplayDefaults();
  EXPECT_EQ(s.GetInt(IntSetting::kNormalSize), 9);
  EXPECT_EQ(s.GetString(StringSetting::kNormalFont), "Sans Serif");
  EXPECT_EQ(s.GetString(StringSetting::kSearchResultFont), "Sans Serif");
}

TEST(ResourceStringsTest, NumberedTexts) {
  EXPECT_EQ(LoadResString(569), "capital A");
  EXPECT_EQ(LoadResString(761), "capital alpha");
  EXPECT_EQ(LoadResString(StringId::kCharacterNumber), "character %d");
  EXPECT_EQ(LoadResString(StringId::kInstallLanguage), "");
  EXPECT_EQ(LoadResString(64000), "");
}

TEST(FindCharIndexTest, SingleByteSets) {
  EXPECT_EQ(FindCharIndex(' ', "\t\r \xA0"), 2);
  EXPECT_EQ(FindCharIndex(0xA0, "\t\r \xA0"), 3);
  EXPECT_EQ(FindCharIndex('x', "abc"), -1);
  EXPECT_EQ(FindCharIndex('x', ""), -1);
}

ZELORA_CHILD(DoubleByteSets) {
  if (GetACP() != 932) return 2;
  bool ok = FindCharIndex(0x8140, "\x09\x20\x81\x40") == 2 && FindCharIndex(0x40, "\x09\x20\x81\x40") == -1 &&
            FindCharIndex(0x81, "\x09\x20\x81\x40") == -1 && GetUserDefaultLangID() == 0x411;
  return ok ? 0 : 1;
}

TEST(FindCharIndexTest, DoubleByteSetsIn932) {
  setenv("ZELORA_ACP", "932", 1);
  setenv("ZELORA_LANGID", "0x411", 1);
  pid_t child = zelora::test::SpawnChild("DoubleByteSets");
  unsetenv("ZELORA_ACP");
  unsetenv("ZELORA_LANGID");
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
}

}  // namespace

// The hook library and the desktop reader read these values by their stored numbers: a value set by its name
// must land under that number.
TEST_F(SettingsTest, SharedSettingsKeepTheirStoredNumbers) {
  CSettings s;
  const struct {
    BoolSetting id;
    const char16_t* stored;
  } flags[] = {{BoolSetting::kKeypadReading, u"1"},         {BoolSetting::kAnnounceTaskSwitch, u"18"},
               {BoolSetting::kEchoCharacters, u"19"},       {BoolSetting::kEchoWords, u"20"},
               {BoolSetting::kSplitWordsAtCapitals, u"23"}, {BoolSetting::kEmbeddedObjectHasKeys, u"88"}};
  const struct {
    IntSetting id;
    const char16_t* stored;
  } numbers[] = {{IntSetting::kDefaultReadingMode, u"3"},
                 {IntSetting::kTaskSwitchLevel, u"6"},
                 {IntSetting::kPageVoiceRate, u"7"},
                 {IntSetting::kPageVoiceVolume, u"8"},
                 {IntSetting::kMessageVoice, u"10"},
                 {IntSetting::kMessageVoiceStyle, u"11"},
                 {IntSetting::kMessageVoiceRateOffset, u"12"},
                 {IntSetting::kMessageVoiceVolumeStep, u"13"},
                 {IntSetting::kSearchResultVoiceVolumeStep, u"21"},
                 {IntSetting::kInstallLanguage, u"77"},
                 {IntSetting::kReadingMode, u"114"}};
  const struct {
    StringSetting id;
    const char16_t* stored;
  } texts[] = {{StringSetting::kWordDelimiters, u"0"}, {StringSetting::kEngineName, u"1"}};
  for (const auto& f : flags) {
    s.SetBool(f.id, 0);
    ASSERT_EQ(s.Save(), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(u"\\BOOL", f.stored), 0u) << "BOOL " << zelora::win::WideToUtf8(f.stored);
    s.SetBool(f.id, 1);
    ASSERT_EQ(s.Save(), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(u"\\BOOL", f.stored), 1u) << "BOOL " << zelora::win::WideToUtf8(f.stored);
  }
  DWORD value = 4000;
  for (const auto& n : numbers) {
    s.SetInt(n.id, static_cast<int>(++value));
    ASSERT_EQ(s.Save(), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(u"\\INT", n.stored), value) << "INT " << zelora::win::WideToUtf8(n.stored);
  }
  for (const auto& t : texts) {
    const std::string text = "text " + zelora::win::WideToUtf8(t.stored);
    s.SetString(t.id, text);
    ASSERT_EQ(s.Save(), ERROR_SUCCESS);
    std::u16string stored;
    zelora::win::RegistryReadString(std::u16string(kSettings) + u"\\STRING", t.stored, &stored);
    EXPECT_EQ(zelora::win::WideToUtf8(stored), text);
  }
}
