// String and entity map tables, the special-entity file, and the character namer (code pages 1252 and 932).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/dictionary/StringMapTable.h"
#include "testsupport/Support.h"
#include "win/text.h"

namespace {

void WriteFile(const std::string& path, const std::string& content) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

TEST(StringMapTableTest, OrderedIterationEndsOnInsert) {
  CStringMapTable t;
  std::string k, v;
  EXPECT_EQ(t.First(&k, &v), 0);
  t.Insert("b", "2");
  t.Insert("B", "1");
  t.Insert("a", "3");
  t.Insert("b", "4");
  EXPECT_EQ(t.Count(), 3);
  ASSERT_EQ(t.First(&k, &v), 1);
  EXPECT_EQ(k + v, "B1");
  ASSERT_EQ(t.Next(&k, &v), 1);
  EXPECT_EQ(k + v, "a3");
  t.Insert("c", "5");
  EXPECT_EQ(t.Next(&k, &v), 0);
  EXPECT_EQ(t.Remove("a"), 1);
  EXPECT_EQ(t.Remove("a"), 0);
  EXPECT_EQ(t.Lookup("b", &v), 1);
  EXPECT_EQ(v, "4");
  t.Clear();
  EXPECT_EQ(t.Lookup("b", &v), 0);
}

TEST(EntityTableTest, FileFormat) {
  std::string dir = zelora::test::TempDir("entities") + "/";
  CEntityTable table(dir.c_str());
  std::string first, second;
  EXPECT_EQ(table.Lookup(8212, &first, &second), -1) << "no file yet";
  WriteFile(dir + "specent.tbl",
            "8212,dash\r\n#8211,ignored\r\n\r\n8213,\r\n8212,other\r\n8230,dot dot dot,...\n"
            "65,,A\r\nx,zero\r\n8216\r\n" + std::string(1500, '9') + ",long\r\n");
  struct Case {
    int code, result;
    const char* first;
    const char* second;
  } cases[] = {{8212, 1, "dash", ""}, {8211, 0, "", ""}, {8213, 0, "", ""}, {8230, 1, "dot dot dot", "..."},
               {65, 1, "", "A"},      {0, 1, "zero", ""}, {8216, 0, "", ""}};
  for (const Case& c : cases) {
    first = second = "";
    EXPECT_EQ(table.Lookup(c.code, &first, &second), c.result) << c.code;
    EXPECT_EQ(first, c.first) << c.code;
    EXPECT_EQ(second, c.second) << c.code;
  }
  CEntityTable overlong((std::string(250, 'd') + "/").c_str());
  EXPECT_EQ(overlong.Load(), -1);
}

TEST(EntityTableTest, ShippedTableReads) {
  CEntityTable table((zelora::test::ProgramDir() + "/").c_str());
  std::string first;
  EXPECT_EQ(table.Lookup(8212, &first, nullptr), 1);
  EXPECT_EQ(first, "dash");
}

class CharNamerTest : public ::testing::Test {
 protected:
  void SetUp() override { CCharNamer::ResetTables(); }
  CSettings settings_;
};

TEST_F(CharNamerTest, WesternNames) {
  CCharNamer namer(&settings_);
  EXPECT_EQ(namer.GetCharName(65), LoadResString(569));
  EXPECT_EQ(namer.GetCharName(65), "capital A");
  EXPECT_EQ(namer.GetCharName(127), "character 127");
  EXPECT_EQ(namer.GetCharName(10), "line feed");
  EXPECT_EQ(namer.GetCharName(0xE9), "e acute");
  EXPECT_EQ(namer.GetCharNameLang(65), LoadResString(761));
  EXPECT_EQ(namer.GetCharNameLang(122), "zulu");
  EXPECT_EQ(namer.GetCharNameLang(46), "period");
  EXPECT_EQ(namer.FormatRepeated(0x2E, 5), "5 period");
  EXPECT_EQ(FormatResText("%d%% of %s %x %s", {"5", "it"}), "5% of it %x ");
}

TEST_F(CharNamerTest, TableLinesForChineseNames) {
  std::string dir = zelora::test::TempDir("tables") + "/";
  WriteFile(dir + "t.tbl",
            "/* comment */\r\n\r\n  \xA4\x40,reading,x,first name,description,extra  \r\n"
            "\xA4\x40,,,second name\n,,comma reading\nabc,too,long,name\n");
  CCharNamer::LoadTable(dir + "t.tbl");
  settings_.SetInt(IntSetting::kInstallLanguage, 0x404);
  CCharNamer namer(&settings_);
  EXPECT_EQ(namer.GetCharName(0xA440), "second name");
  EXPECT_EQ(namer.GetCharNameLang(0xA440), "description");
  EXPECT_EQ(namer.GetCharName(0xA441), "\xA4\x41");
  EXPECT_EQ(namer.GetCharName(65), "capital A");
  settings_.SetInt(IntSetting::kInstallLanguage, 0x412);
  EXPECT_EQ(namer.GetCharNameLang(0xA441), "\xA4\x41");
  EXPECT_EQ(namer.GetCharNameLang(0xA440), "description");
}

TEST_F(CharNamerTest, ATableTooBigIsNotTaken) {
  // A good line, then the file grown past 16 MiB (sparse: no disk is spent on it).
  std::string dir = zelora::test::TempDir("huge") + "/";
  WriteFile(dir + "t.tbl", "\xA4\x40,,,name\r\n");
  ASSERT_EQ(truncate((dir + "t.tbl").c_str(), 16 * 1024 * 1024 + 1), 0);
  CCharNamer::LoadTable(dir + "t.tbl");
  settings_.SetInt(IntSetting::kInstallLanguage, 0x404);
  CCharNamer namer(&settings_);
  EXPECT_EQ(namer.GetCharName(0xA440), "\xA4\x40");
}

ZELORA_CHILD(JapaneseNames) {
  if (GetACP() != 932) return 2;
  std::string dir = zelora::test::TempDir("jp") + "/";
  FILE* f = fopen((dir + "symbol.tbl").c_str(), "wb");
  const char table[] =
      "\x82\xA0,READ-A,,name-a,desc-a\r\n"  // hiragana a
      "\x81\x41,,,name-comma\r\n"            // ideographic comma: no suffix
      "A,ei,,name-A\r\n"
      "\x82\xA2,,,name-i\r\n";
  fwrite(table, 1, sizeof table - 1, f);
  fclose(f);
  CCharNamer::LoadTable(dir + "symbol.tbl");
  CSettings settings;
  settings.SetInt(IntSetting::kInstallLanguage, 0x411);
  // The program folder's own tables (western ones) stay out: only the fixture's names count here.
  settings.SetString(StringSetting::kProgramFolder, dir);
  CCharNamer namer(&settings);
  int failures = 0;
  auto check = [&failures](const std::string& got, const std::string& want) {
    if (got != want) {
      fprintf(stderr, "got [%s] want [%s]\n", got.c_str(), want.c_str());
      ++failures;
    }
  };
  check(namer.GetCharName(0x82A0), "name-a\x82\xCC\x20READ-A");
  check(namer.GetCharName(0x8141), "name-comma");
  check(namer.GetCharName(65), "name-A\x82\xCC\x20" "ei");
  check(namer.GetCharName(0x82A2), "name-i\x82\xCC\x81\x75\x82\xA2\x81\x76");
  check(namer.GetCharName(0x82A4), "\x82\xA4");
  check(namer.GetCharName(32), "space");
  check(namer.GetCharNameLang(0x82A0), "desc-a\x82\xCC\x20READ-A");
  check(namer.GetCharNameLang(66), "B");
  check(namer.GetCharNameLang(20), "character 20");
  return failures;
}

TEST(CharNamerJapaneseTest, NamesIn932) {
  setenv("ZELORA_ACP", "932", 1);
  pid_t child = zelora::test::SpawnChild("JapaneseNames");
  unsetenv("ZELORA_ACP");
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
}

}  // namespace
