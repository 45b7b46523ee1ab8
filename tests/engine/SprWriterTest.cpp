// The runtime's SPR writer, read back by the engine's scanner.
#include <gtest/gtest.h>

#include <string>

#include "SprScanner.h"
#include "tts/SprWriter.h"

using namespace zelora;
using engine::druSprPhrase;
using engine::SprScanner;

namespace {

tts::AnalysedPhone Phone(const char* name, uint32_t start, uint32_t end, bool vowel = false, int stress = 0,
                         double pitch = 0) {
  tts::AnalysedPhone p;
  p.name = name, p.start = start, p.end = end, p.vowel = vowel, p.stress = stress, p.pitch = pitch;
  return p;
}

}  // namespace

TEST(SprWriter, AnalysisBecomesAPhraseTheEngineReads) {
  tts::SpeechAnalysis a;
  a.rate = 22050;
  a.text = "Hello, 100% there?";
  a.markCount = 2;
  tts::AnalysedWord hello;
  hello.text = "Hello,";
  hello.phones = {Phone("h", 0, 1103), Phone("@", 1103, 2205, true, 0, 100), Phone("l", 2205, 3308),
                  Phone("oU", 3308, 5513, true, 1, 150), Phone("x%", 5513, 5600)};
  hello.lastMark = 0;
  tts::AnalysedWord pause;
  pause.silence = true, pause.start = 5600, pause.end = 10010;
  tts::AnalysedWord there;
  there.text = "there";
  there.phones = {Phone("D", 10010, 11000), Phone("e@", 11000, 13230, true, 2, 120), Phone("t#", 13230, 14000),
                  Phone("r-", 14000, 15000)};
  there.lastMark = 1;
  a.words = {hello, pause, there};

  tts::SpeechSettings settings;
  size_t dropped = 0;
  const std::string spr = tts::WriteSpr(a, tts::SprVoice{200}, settings, &dropped);
  EXPECT_EQ(dropped, 1u);
  druSprPhrase ph;
  ASSERT_EQ(SprScanner::Scan(spr.c_str(), spr.size() + 1, &ph), 0) << spr;
  EXPECT_EQ(ph.intonationalPhraseInfo.value_or(""), "? 1$");
  EXPECT_EQ(ph.normalisedText.value_or(""), "Hello, 100 there?");
  ASSERT_EQ(ph.words.size(), 3u) << spr;
  EXPECT_EQ(ph.words[0].label, "Hello");
  EXPECT_EQ(ph.words[0].stress, 1);
  EXPECT_EQ(ph.words[0].length, 1);  // mark 0 falls after it
  ASSERT_EQ(ph.words[0].syllables.size(), 2u);
  EXPECT_EQ(ph.words[0].syllables[0].stress, 0);
  EXPECT_EQ(ph.words[0].syllables[1].stress, 1);
  EXPECT_EQ(ph.words[0].syllables[1].phones[0].name, "l");  // the consonant before a vowel opens its syllable
  EXPECT_EQ(ph.words[1].label, "SIL");
  EXPECT_EQ(ph.words[1].timingSum, 200);
  EXPECT_EQ(ph.words[2].length, 2);
  EXPECT_EQ(ph.words[2].stress, 2);
  ASSERT_EQ(ph.words[2].syllables[0].phones.size(), 4u);
  EXPECT_EQ(ph.words[2].syllables[0].phones[2].name, "t_");
  EXPECT_EQ(ph.words[2].syllables[0].phones[3].name, "r_");
  // Durations add up to the stretch (the dropped phone excepted).
  EXPECT_EQ(ph.words[0].timingSum + ph.words[1].timingSum + ph.words[2].timingSum, 680 - 4);
  // Pitch moved to the voice's mean: espeak-ng's 100, 150 and 120 Hz around their mean of 123.3 Hz.
  ASSERT_EQ(ph.pitchPoints.size(), 3u);
  EXPECT_EQ(ph.pitchPoints[0].value, 162);
  EXPECT_EQ(ph.pitchPoints[1].value, 243);
  EXPECT_EQ(ph.pitchPoints[2].value, 195);
  EXPECT_EQ(ph.pitchPoints[0].time, 75);  // the middle of "@", then the distance from the point before
  EXPECT_EQ(ph.pitchPoints[1].time, 200 - 75);

  settings.voice[TSI_VOICE_PITCH_FLUCTUATION] = 0;  // monotone
  settings.voice[TSI_VOICE_PITCH] = 150;
  const std::string flat = tts::WriteSpr(a, tts::SprVoice{200}, settings);
  ASSERT_EQ(SprScanner::Scan(flat.c_str(), flat.size() + 1, &ph), 0);
  for (const auto& p : ph.pitchPoints) EXPECT_EQ(p.value, 400);
}

TEST(SprWriter, RenamesNamesOutsideTheAlphabet) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"t#", "t_"}, {"a#", "a_"}, {"r-", "r_"}, {";", "_j"}, {"3:", "3:"}, {"@2", "@2"},
               {"x%", ""},   {".a", ""},   {"", ""},     {"aI@", "aI@"}};
  for (const Case& c : cases) EXPECT_EQ(tts::SprPhoneName(c.from), c.to) << c.from;
}

TEST(SprWriter, EspeakAnalysisOfASentenceWithMarks) {
  std::vector<tts::SpeechPiece> pieces = {
      {tts::SpeechPiece::Kind::kMark, {}},         {tts::SpeechPiece::Kind::kText, "Hello "},
      {tts::SpeechPiece::Kind::kMark, {}},         {tts::SpeechPiece::Kind::kText, "world, "},
      {tts::SpeechPiece::Kind::kMark, {}},         {tts::SpeechPiece::Kind::kText, "again."},
      {tts::SpeechPiece::Kind::kMark, {}},
  };
  tts::SpeechAnalysis a;
  ASSERT_TRUE(tts::AnalyseSpeech(tts::SpeechSettings{}, pieces, &a));
  EXPECT_EQ(a.leadingMark, 0);
  const std::string spr = tts::WriteSpr(a, tts::SprVoice{}, tts::SpeechSettings{});
  druSprPhrase ph;
  ASSERT_EQ(SprScanner::Scan(spr.c_str(), spr.size() + 1, &ph), 0) << spr;
  std::vector<int> values;
  int primary = 0;
  for (const auto& w : ph.words) {
    if (w.label != "SIL") values.push_back(w.length);
    for (const auto& y : w.syllables) primary += y.stress == 1;
  }
  EXPECT_EQ(values, (std::vector<int>{2, 3, 4})) << spr;
  EXPECT_GE(primary, 3) << spr;
  EXPECT_GE(ph.pitchPoints.size(), 3u) << spr;
  EXPECT_EQ(ph.normalisedText.value_or(""), "Hello world, again.");
}
