// Speech services in a UTF-8 process (the browser's): the characters of a page line's chain reach the speech
// as their own UTF-8, a surrogate pair as one character, and characters that are neither seen nor heard
// (soft hyphens, zero-width spaces) add nothing to a word; the lines of a file the western browser wrote (its
// history, the user's dictionary and special-entity table) are read as the characters they held.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/dictionary/TextLines.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/TextPreparation.h"
#include "speech_services/speech/VoiceSelection.h"
#include "speech_services/dictionary/WordMap.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/SpeechRecordLines.h"
#include "testsupport/Support.h"
#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

// The other programs' code page is fixed at first use; choose it before anything converts.
const bool kSystemPageChosen = [] {
  setenv("ZELORA_ACP", "1252", 1);
  return true;
}();

using Lines = std::vector<std::string>;

class Utf8TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kSystemPageChosen);
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    zelora::test::Vek().Reset();
    zelora::test::Vek().languages = {1, 5};
    engine_.ProbeVoices(1);
    entities_.SetFolder(zelora::test::TempDir("utf8prep") + "/");
  }

  // The records as short lines (SpeechRecordLines).
  Lines Prepare(std::string_view text, int offset, const CharChain& chain) {
    CSpeechBuffer buffer;
    if (!prep_.PrepareText(0x40C, text, &buffer, offset, &chain)) return {"null"};
    buffer.CloseRecord();
    return zelora::test::SpeechRecordLines(buffer);
  }

  CSettings settings_;
  CCharNamer namer_{&settings_};
  CVekEngine engine_;
  CVoiceSelection voices_{&settings_, &engine_};
  CEntityTable entities_;
  CSpeechQueue pool_;
  CTextPreparation prep_{&settings_, &namer_, nullptr, &voices_, &entities_, &pool_};
};

TEST_F(Utf8TextTest, ChainCharactersAreSpokenAsThemselves) {
  // 日本 😀 (the emoji a surrogate pair)
  EXPECT_EQ(Prepare("?? ??", 0, {{0x65E5, 0}, {0x672C, 1}, {0xD83D, 3}, {0xDE00, 4}}),
            (Lines{"M0", "T:\u65e5\u672c", "T: ", "M3", "T:\U0001F600"}));
  // A letter of the western page and a combining accent are UTF-8 too.
  EXPECT_EQ(Prepare("caf? e?", 0, {{0xE9, 3}, {0x301, 6}}), (Lines{"M0", "T:caf\u00e9", "T: ", "M5", "T:e\u0301"}));
  // A soft hyphen and a zero-width space are not heard.
  EXPECT_EQ(Prepare("co?op a?b", 0, {{0xAD, 2}, {0x200B, 7}}), (Lines{"M0", "T:coop", "T: ", "M6", "T:ab"}));
}

TEST_F(Utf8TextTest, OneCharacterAlone) {
  EXPECT_EQ(Prepare("??", 3, {{0xD83D, 3}, {0xDE00, 4}}), (Lines{"M3", "T:\U0001F600"}));
  EXPECT_EQ(Prepare("?", 3, {{0xE9, 3}}), (Lines{"M3", "T:\u00e9"}));
  EXPECT_EQ(Prepare("?", 2, {{0x65E5, 2}}), (Lines{"M2", "T:\u65e5"}));
  // A zero-width space alone is said as the blank it shows as.
  EXPECT_EQ(Prepare("?", 8, {{0x200B, 8}}), (Lines{"M8", "C2=1", "T:blank", "C2=5", "T: "}));
}

TEST_F(Utf8TextTest, LinesOfTheWesternCodePageAreRead) {
  const std::string path = zelora::test::TempDir("utf8lines") + "/zelhist.txt";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("Caf\xe9 news\r\n\xe6\x97\xa5\xe6\x9c\xac\r\nplain", f);  // café in 1252, 日本 in UTF-8
  fclose(f);
  f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  std::string line;
  while (zelora::speech::ReadWholeLine(f, &line)) lines.push_back(line);
  fclose(f);
  EXPECT_EQ(lines, (std::vector<std::string>{"Caf\u00e9 news", "\u65e5\u672c", "plain"}));
}

TEST_F(Utf8TextTest, EntityLinesOfTheWesternCodePageAreRead) {
  const std::string dir = zelora::test::TempDir("utf8entities") + "/";
  FILE* f = fopen((dir + "specent.tbl").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // An em dash and é in 1252, then a line already in UTF-8
  fputs("8212,tiret long,\x97\r\n8364,euro \xe9t\xe9\r\n8482,marque d\xc3\xa9pos\xc3\xa9" "e\r\n", f);
  fclose(f);
  CEntityTable table(dir.c_str());
  std::string first, second;
  EXPECT_EQ(table.Lookup(8212, &first, &second), 1);
  EXPECT_EQ(second, "\u2014");
  EXPECT_EQ(table.Lookup(8364, &first, &second), 1);
  EXPECT_EQ(first, "euro \u00e9t\u00e9");
  EXPECT_EQ(table.Lookup(8482, &first, &second), 1);
  EXPECT_EQ(first, "marque d\u00e9pos\u00e9e");
}

TEST_F(Utf8TextTest, AnEntityLineTooLongForOneReadIsCutBetweenCharacters) {
  const std::string dir = zelora::test::TempDir("utf8longentity") + "/";
  FILE* f = fopen((dir + "specent.tbl").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The line's 1023rd byte is the first of the two of "\u00e9": a read of 1023 bytes ends inside it.
  const std::string text = "\u00fc" + std::string(1017, 'a');
  fputs(("65," + text + "\u00e9,tail\n66,b\n").c_str(), f);
  fclose(f);
  CEntityTable table(dir.c_str());
  std::string first, second;
  EXPECT_EQ(table.Lookup(65, &first, &second), 1);
  EXPECT_EQ(first, text);
  EXPECT_EQ(table.Lookup(0, &first, &second), 1);  // the rest of the line reads as a line of its own
  EXPECT_EQ(first, "tail");
  EXPECT_EQ(table.Lookup(66, &first, &second), 1);
  EXPECT_EQ(first, "b");
}

TEST_F(Utf8TextTest, DictionaryWordsMatchWithTheirFirstLetterInTheOtherCase) {
  CWordMap words(zelora::test::TempDir("utf8words") + "/");
  words.Insert(0x40C, "\u00e9lan", "ay lan");
  words.Insert(0x40C, "\u0416ук", "zhook");
  std::string reading;
  for (const char* word : {"\u00e9lan", "\u00c9lan", "\u00c9lan.", "\u0436ук"}) {
    reading.clear();
    EXPECT_EQ(words.Lookup(0x40C, word, &reading), 1) << word;
  }
  EXPECT_EQ(words.Lookup(0x40C, "\u00c9lans", &reading), 0);
}

}  // namespace
