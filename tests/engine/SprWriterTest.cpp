// The runtime's SPR writer, read back by the engine's scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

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

// "Hello, 100% there?": a word, a pause and a word, with two marks.
tts::SpeechAnalysis Example() {
  tts::SpeechAnalysis a;
  a.rate = 22050;
  a.text = "Hello, 100% there?";
  a.markCount = 2;
  tts::AnalysedWord hello;
  hello.text = "Hello,";
  hello.phones = {Phone("h", 0, 1103), Phone("@", 1103, 2205, true, 0, 100), Phone("l", 2205, 3308),
                  Phone("oU", 3308, 5513, true, 1, 150), Phone("x%", 5513, 5600)};
  hello.lastMark = 0;
  hello.start = 0, hello.end = 5600;
  tts::AnalysedWord pause;
  pause.silence = true, pause.start = 5600, pause.end = 10010;
  tts::AnalysedWord there;
  there.text = "there";
  there.phones = {Phone("D", 10010, 11000), Phone("e@", 11000, 13230, true, 2, 120), Phone("t#", 13230, 14000),
                  Phone("r-", 14000, 15000)};
  there.lastMark = 1;
  there.start = 10010, there.end = 15000;
  a.words = {hello, pause, there};
  return a;
}

// The text of a stretch as the runtime hands it over: each word a piece, a mark after each.
std::vector<tts::SpeechPiece> WordPieces(const std::string& text) {
  std::vector<tts::SpeechPiece> pieces;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(' ', at);
    end = end == std::string::npos ? text.size() : end + 1;
    pieces.push_back({tts::SpeechPiece::Kind::kText, text.substr(at, end - at)});
    pieces.push_back({tts::SpeechPiece::Kind::kMark, {}});
    at = end;
  }
  return pieces;
}

}  // namespace

TEST(SprWriter, AnalysisBecomesAPhraseTheEngineReads) {
  const tts::SpeechAnalysis a = Example();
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

// Cut after a pause, a stretch written part by part, each part with the stretch's mean pitch, holds the words,
// durations and pitch of the whole; pitch points are timed from each part's start.
TEST(SprWriter, AStretchWrittenInPartsHoldsTheWhole) {
  const tts::SpeechAnalysis a = Example();
  const tts::SprVoice voice{200};
  const tts::SpeechSettings settings;
  const double mean = tts::MeanPitch(a, 0, a.words.size());
  EXPECT_NEAR(mean, 123.33, 0.01);
  EXPECT_NEAR(tts::MeanPitch(a, 0, 2), 125, 1e-9);
  EXPECT_EQ(tts::MeanPitch(a, 1, 2), 0);
  druSprPhrase whole, first, rest;
  const std::string spr = tts::WriteSpr(a, voice, settings);
  const std::string part1 = tts::WriteSpr(a, voice, settings, tts::SprPart{0, 2, mean});
  const std::string part2 = tts::WriteSpr(a, voice, settings, tts::SprPart{2, 3, mean});
  ASSERT_EQ(SprScanner::Scan(spr.c_str(), spr.size() + 1, &whole), 0) << spr;
  ASSERT_EQ(SprScanner::Scan(part1.c_str(), part1.size() + 1, &first), 0) << part1;
  ASSERT_EQ(SprScanner::Scan(part2.c_str(), part2.size() + 1, &rest), 0) << part2;
  // The words of a phrase, between its type and its end.
  auto words = [](const std::string& s) { return s.substr(s.find("$ ") + 2, s.find('}') - s.find("$ ") - 2); };
  EXPECT_EQ(words(spr), words(part1) + words(part2));
  ASSERT_EQ(first.pitchPoints.size(), 2u);
  ASSERT_EQ(rest.pitchPoints.size(), 1u);
  EXPECT_EQ(first.pitchPoints[0].value, whole.pitchPoints[0].value);
  EXPECT_EQ(first.pitchPoints[1].value, whole.pitchPoints[1].value);
  EXPECT_EQ(rest.pitchPoints[0].value, whole.pitchPoints[2].value);
  EXPECT_EQ(rest.pitchPoints[0].time, 549 - 454);  // the middle of "e@" from the start of "there"
  EXPECT_EQ(rest.intonationalPhraseInfo, whole.intonationalPhraseInfo);
}

// espeak-ng's analysis passes on a stretch's first phrase while it goes on: the words up to the pause after the
// first sentence (one of at least 40 bytes), or after the first 200 bytes of a text without one; word for word
// what the whole analysis begins with. A stretch of one sentence has none.
TEST(SprWriter, EspeakPassesOnTheFirstPhraseAhead) {
  const std::string dusk = "The old lighthouse keeper climbed the narrow stairs every evening at dusk.";
  const std::string runOn =
      "he carried a small lamp, a notebook and a thermos of strong tea and from the gallery he could see the "
      "harbour, the fishing boats returning with their catch, and the long grey line of the breakwater and some "
      "nights the wind blew so hard that the whole tower seemed to hum, and he would write down the speed of the "
      "gusts";
  struct Case {
    std::string text;
    bool passed;
    std::string firstPhrase;  // its words; "" for the words up to a pause past the first 200 bytes
  } cases[] = {
      {dusk + " He carried a small lamp.", true, dusk},
      {"Hello. " + dusk + " He carried a small lamp.", true, "Hello. " + dusk},
      {dusk, false, ""},
      {runOn, true, ""},
  };
  for (const Case& c : cases) {
    std::optional<tts::SpeechAnalysis> first;
    tts::SpeechAnalysis whole;
    auto onFirst = [&](tts::SpeechAnalysis phrase) { first = std::move(phrase); };
    ASSERT_TRUE(tts::AnalyseSpeech(tts::SpeechSettings{}, WordPieces(c.text), &whole, onFirst)) << c.text;
    if (!c.passed) {
      EXPECT_FALSE(first) << c.text;
      continue;
    }
    ASSERT_TRUE(first) << c.text;
    ASSERT_FALSE(first->words.empty());
    ASSERT_LT(first->words.size(), whole.words.size()) << c.text;
    EXPECT_TRUE(first->words.back().silence) << c.text;
    EXPECT_EQ(first->leadingMark, whole.leadingMark);
    EXPECT_EQ(first->markCount, whole.markCount);
    EXPECT_EQ(first->text, whole.text);
    size_t spoken = 0;  // words that are not pauses
    for (size_t k = 0; k < first->words.size(); ++k) {
      const tts::AnalysedWord& w = first->words[k];
      const tts::AnalysedWord& x = whole.words[k];
      EXPECT_EQ(w.silence, x.silence) << k;
      EXPECT_EQ(w.text, x.text) << k;
      EXPECT_EQ(w.start, x.start) << k;
      EXPECT_EQ(w.end, x.end) << k;
      EXPECT_EQ(w.lastMark, x.lastMark) << k;
      ASSERT_EQ(w.phones.size(), x.phones.size()) << k;
      for (size_t i = 0; i < w.phones.size(); ++i) {
        EXPECT_EQ(w.phones[i].name, x.phones[i].name) << k;
        EXPECT_EQ(w.phones[i].start, x.phones[i].start) << k;
        EXPECT_EQ(w.phones[i].end, x.phones[i].end) << k;
        EXPECT_EQ(w.phones[i].pitch, x.phones[i].pitch) << k;
        EXPECT_EQ(w.phones[i].stress, x.phones[i].stress) << k;
      }
      spoken += !w.silence;
    }
    // The text of the words spoken.
    size_t bytes = 0;
    for (size_t k = 0; k < spoken && bytes < c.text.size(); ++k) {
      bytes = std::min(c.text.find(' ', bytes + 1), c.text.size());
    }
    if (!c.firstPhrase.empty()) {
      EXPECT_EQ(c.text.substr(0, bytes), c.firstPhrase);
    } else {
      EXPECT_GE(bytes, 200u) << c.text.substr(0, bytes);
    }
  }
}
