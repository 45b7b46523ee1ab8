// The engine's output on known phrase records, sample for sample: the built voice on three recorded phrase
// records (a short sentence, a question with commas, ninety words without a sentence end) and the synthetic
// voice on a long generated phrase. Work on the engine's speed must leave every sample and every index mark
// where it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SyntheticVoice.h"
#include "VandrelWrap.h"

using namespace zelora::engine;

namespace {

// What the engine handed over: FNV-1a of the samples, their count, and of the sample positions the word
// marks came at.
struct Output {
  uint64_t samples = 1469598103934665603ull;
  uint64_t marks = 1469598103934665603ull;
  long count = 0;
};
Output* g_out = nullptr;

void Mix(uint64_t& h, int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= static_cast<uint8_t>(v >> (8 * i));
    h *= 1099511628211ull;
  }
}

int OnAudio(int count, const int32_t* s, uint32_t) {
  for (int i = 0; i < count; ++i) Mix(g_out->samples, s[i]);
  g_out->count += count;
  return 0;
}

void OnWord(int value, uint32_t) {
  Mix(g_out->marks, value);
  Mix(g_out->marks, g_out->count);
}

Output Speak(VandrelWrap& w, const std::string& spr) {
  Output out;
  g_out = &out;
  EXPECT_EQ(w.command(spr.c_str()), 0);
  g_out = nullptr;
  return out;
}

void Listen(VandrelWrap& w) {
  w.ops->setAudioCallback(&w, &OnAudio, 0);
  w.ops->setWordIndexCallback(&w, &OnWord, 0);
  w.ops->setCharIndexCallback(&w, &OnWord, 0);
}

// A phrase record of `words` words of the synthetic voice's phones, with varying lengths and pitch.
std::string SyntheticPhrase(int words) {
  std::string spr = "{. 1$ ", points;
  for (int k = 0; k < words; ++k) {
    const int a = 60 + (k * 37) % 90, s = 40 + (k * 53) % 70;
    spr += "<w 1 [.1 s(p" + std::to_string(s) + " b0 t0) A:(p" + std::to_string(a) + " b0 t0) w" +
           std::to_string(k + 1) + "> ";
    if (k % 7 == 6) spr += "#(p" + std::to_string(30 + k % 50) + ",t0) w0 ";
    points += "(" + std::to_string(s + a) + "," + std::to_string(90 + (k * 29) % 60) + ") ";
  }
  return spr + "} " + points + "%words%";
}

}  // namespace

TEST(KnownOutput, TheBuiltVoiceSpeaksKnownRecordsAsItAlwaysHas) {
  const std::string voice = zelora::test::ProgramDir() + "/tts/voices/en-us-1";
  if (!std::filesystem::exists(voice + "/OFFLImage")) GTEST_SKIP() << "the voice en-us-1 is not built here";
  struct Case {
    const char* fixture;
    long count;
    uint64_t samples, marks;
  };
  const Case cases[] = {
      {"hello.spr", 17155, 0x60cd4758e2af42b0ull, 0xe548dc1bede6f52cull},
      {"question.spr", 101893, 0xf1cad742edfab577ull, 0x8c3273fa306cbcf8ull},
      {"long.spr", 631688, 0x09000e63eb9aae9eull, 0xd18a4e5a778121daull},
  };
  VandrelWrap w;
  w.AddRef();
  ASSERT_EQ(w.setActiveInstance(voice.c_str(), 0, nullptr, 0), 0);
  Listen(w);
  for (const Case& c : cases) {
    std::string spr = test::ReadAll(zelora::test::Fixture(std::string("engine/") + c.fixture));
    while (!spr.empty() && spr.back() == '\n') spr.pop_back();
    const Output out = Speak(w, spr);
    EXPECT_EQ(out.count, c.count) << c.fixture;
    EXPECT_EQ(out.samples, c.samples) << c.fixture;
    EXPECT_EQ(out.marks, c.marks) << c.fixture;
  }
}

TEST(KnownOutput, TheSyntheticVoiceSpeaksALongPhraseAsItAlwaysHas) {
  const std::vector<std::string> phones = {"aa", "pau", "s"}, voiced = {"aa"};
  std::vector<voicebuild::SourceDiphone> source;
  for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
           {"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}, {"aa", "aa"}, {"pau", "s"}, {"s", "pau"}}) {
    source.push_back(test::Synthetic(a, b, voiced));
  }
  voicebuild::VoiceDescription d = test::Description(phones, voiced);
  d.runtimeMap["$"] = "D$";
  const std::string voice = zelora::test::TempDir("known") + "/voice";
  voicebuild::CVoiceWriter writer;
  ASSERT_TRUE(writer.write(voice, d, source)) << writer.error();
  VandrelWrap w;
  w.AddRef();
  ASSERT_EQ(w.setActiveInstance(voice.c_str(), 0, nullptr, 0), 0);
  Listen(w);
  const Output out = Speak(w, SyntheticPhrase(300));
  EXPECT_EQ(out.count, 1233015);
  EXPECT_EQ(out.samples, 0xefbbffc5a496c7eaull);
  EXPECT_EQ(out.marks, 0x2ba78ac766db21e6ull);
}
