// Text preparation: marks, words, blanks, runs, names, chain characters and the dictionary.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/TextPreparation.h"
#include "speech_services/speech/VoiceSelection.h"
#include "speech_services/dictionary/WordMap.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/SpeechRecordLines.h"
#include "testsupport/Support.h"

namespace {

using Lines = std::vector<std::string>;

class PreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::Vek().Reset();
    zelora::test::Vek().languages = {1, 5};
    engine_.ProbeVoices(1);
    std::string dir = zelora::test::TempDir("prep") + "/";
    FILE* f = fopen((dir + "specent.tbl").c_str(), "wb");
    fputs("8212,dash,--\r\n8364,euro\r\n8240,%\r\n8482,\r\n", f);
    fclose(f);
    entities_.SetFolder(dir);
    words_ = std::make_unique<CWordMap>(dir);
    words_->Insert(0x40C, "Zelora", "zeh lora");
  }

  // The records as short lines (SpeechRecordLines).
  Lines Prepare(std::string_view text, int offset, const CharChain* chain = nullptr, int language = 0x40C) {
    CSpeechBuffer buffer;
    if (!prep_.PrepareText(language, text, &buffer, offset, chain)) return {"null"};
    buffer.CloseRecord();
    return zelora::test::SpeechRecordLines(buffer);
  }

  CSettings settings_;
  CCharNamer namer_{&settings_};
  CVekEngine engine_;
  CVoiceSelection voices_{&settings_, &engine_};
  CEntityTable entities_;
  std::unique_ptr<CWordMap> words_;
  CSpeechQueue pool_;
  CTextPreparation prep_{&settings_, &namer_, nullptr, &voices_, &entities_, &pool_};
};

TEST_F(PreparationTest, WordsBlanksAndRuns) {
  EXPECT_EQ(Prepare("Hello world", 10), (Lines{"M10", "T:Hello", "T: ", "M16", "T:world"}));
  EXPECT_EQ(Prepare("Hello  world", -1), (Lines{"T:Hello", "T: ", "T:world"}));
  EXPECT_EQ(Prepare("Wait.....", -1), (Lines{"C2=1", "T:Wait 5 period ", "C2=5"}));
  EXPECT_EQ(Prepare("Wait...", -1), (Lines{"T:Wait..."}));
  EXPECT_EQ(Prepare("1000000", -1), (Lines{"T:1000000"}));
  EXPECT_EQ(Prepare("   ", -1), (Lines{"C2=1", "T:blank", "C2=5", "T: "}));
  EXPECT_EQ(Prepare("", 0), (Lines{"null"}));
  EXPECT_EQ(Prepare("say `v8 now", 0),
            (Lines{"M0", "T:say", "T: ", "M4", "C2=1", "T:grave accent", "C2=5", "T:v8", "T: ", "M8", "T:now"}));
  settings_.SetBool(BoolSetting::kPunctuationByName, 1);
  EXPECT_EQ(Prepare("Wait...", -1), (Lines{"T:Wait", "C2=1", "T:period", "C2=5", "C2=1", "T:period", "C2=5",
                                           "C2=1", "T:period", "C2=5"}));
}

TEST_F(PreparationTest, ChainCharacters) {
  CharChain dash{{0x2014, 1}};
  EXPECT_EQ(Prepare("a?b", 0, &dash), (Lines{"M0", "T:a - b"}));
  CharChain euro{{0x20AC, 4}};
  EXPECT_EQ(Prepare("ten ?", 0, &euro), (Lines{"M0", "T:ten", "T: ", "M4", "T:euro "}));
  CharChain percent{{0x2030, 1}, {0x2122, 3}};
  EXPECT_EQ(Prepare("5?x?", 0, &percent), (Lines{"M0", "T:5%x\x99"}));
  settings_.SetBool(BoolSetting::kPunctuationByName, 1);
  EXPECT_EQ(Prepare("a?b", 0, &dash), (Lines{"M0", "T:a dash ", "T:b"}));
  // Entries before the offset are skipped; the single-character path reads the entity.
  EXPECT_EQ(Prepare("?", 7, &dash), (Lines{"M7", "C2=1", "T:question mark", "C2=5"}));
  CharChain at7{{0x2014, 7}};
  EXPECT_EQ(Prepare("?", 7, &at7), (Lines{"M7", "T: dash "}));
}

TEST_F(PreparationTest, SingleCharacters) {
  EXPECT_EQ(Prepare("x", -1), (Lines{"T:x"}));
  EXPECT_EQ(Prepare("`", 5), (Lines{"M5", "C2=1", "T:grave accent", "C2=5"}));
  EXPECT_EQ(Prepare(" ", -1), (Lines{"C2=1", "T:blank", "C2=5", "T: "}));
  settings_.SetInt(IntSetting::kReadingMode, 3);
  EXPECT_EQ(Prepare("x", -1), (Lines{"C2=1", "T:x", "C2=5"}));
  settings_.SetBool(BoolSetting::kSpeakCharacterName, 1);
  EXPECT_EQ(Prepare("x", -1), (Lines{"C2=1", "T:x-ray", "C2=5"}));
}

TEST_F(PreparationTest, DictionaryAndMixedCase) {
  CTextPreparation prep{&settings_, &namer_, words_.get(), &voices_, &entities_, &pool_};
  CSpeechBuffer buffer;
  EXPECT_TRUE(prep.ApplyDictionary(&buffer, 0x40C, " Zelora "));
  EXPECT_FALSE(prep.ApplyDictionary(&buffer, 0x40C, "WebPage"));
  EXPECT_FALSE(prep.ApplyDictionary(&buffer, 0x40C, "ABCdef"));
  EXPECT_FALSE(prep.ApplyDictionary(&buffer, 0x40C, "HTML"));
  EXPECT_FALSE(prep.ApplyDictionary(&buffer, 0x40C, "x.Net"));
  Lines texts;
  SpeechRecord r;
  for (bool more = buffer.First(&r); more; more = buffer.Next(&r)) texts.push_back(r.text);
  EXPECT_EQ(texts, (Lines{"zeh lora", "Web Page", "A B Cdef", "HTML", "x.Net"}));
  settings_.SetBool(BoolSetting::kSplitWordsAtCapitals, 0);
  buffer.Reset();
  prep.ApplyDictionary(&buffer, 0x40C, "WebPage");
  buffer.First(&r);
  EXPECT_STREQ(r.text, "WebPage");
}

}  // namespace
