// The engine's output on known phrase records, sample for sample: the built voice on three recorded phrase
// records (a short sentence, a question with commas, ninety words without a sentence end) and the synthetic
// voice on a long generated phrase. Work on the engine's speed must leave every sample and every index mark
// where it was, and a voice speaks the same whether it starts from its folder, from its image alone in memory,
// or from a folder that holds nothing but its image.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "SyntheticVoice.h"
#include "VandrelWrap.h"
#include "VoiceCheck.h"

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

// The ways a voice is started: from its folder, from its one-file image alone (in memory, no folder), and from
// a folder that holds nothing but that image.
struct Start {
  const char* what;
  std::string folder;
  std::string image;  // the image's bytes, given without a folder
};

std::vector<Start> Starts(const std::string& voice, bool withImage) {
  std::vector<Start> starts = {{"its folder", voice, {}}};
  if (!withImage) return starts;
  const std::string image = test::ReadAll(voice + "/OFFLImage");
  EXPECT_FALSE(image.empty());
  const std::string alone = zelora::test::TempDir("alone") + "/voice";
  std::filesystem::create_directories(alone);
  std::filesystem::copy_file(voice + "/OFFLImage", alone + "/OFFLImage");
  starts.push_back({"its image alone", {}, image});
  starts.push_back({"a folder of its image alone", alone, {}});
  return starts;
}

bool Activate(VandrelWrap& w, const Start& s) {
  const bool ok = s.image.empty() ? w.setActiveInstance(s.folder.c_str(), 0, nullptr, 0) == 0
                                  : w.setActiveInstance(nullptr, 0, s.image.data(), 0) == 0;
  if (ok) Listen(w);
  return ok;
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
      // A short record after a long one is made in the long one's buffer: nothing of it may be heard.
      {"hello.spr", 17155, 0x60cd4758e2af42b0ull, 0xe548dc1bede6f52cull},
  };
  for (const Start& start : Starts(voice, true)) {
    VandrelWrap w;
    w.AddRef();
    ASSERT_TRUE(Activate(w, start)) << start.what;
    for (const Case& c : cases) {
      std::string spr = test::ReadAll(zelora::test::Fixture(std::string("engine/") + c.fixture));
      while (!spr.empty() && spr.back() == '\n') spr.pop_back();
      const Output out = Speak(w, spr);
      EXPECT_EQ(out.count, c.count) << c.fixture << " from " << start.what;
      EXPECT_EQ(out.samples, c.samples) << c.fixture << " from " << start.what;
      EXPECT_EQ(out.marks, c.marks) << c.fixture << " from " << start.what;
    }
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
  ASSERT_TRUE(writer.Write(voice, d, source)) << writer.Error();
  // From its files, then from the image the voice builder makes of it.
  for (bool image : {false, true}) {
    std::string error;
    if (image) {
      ASSERT_TRUE(voicebuild::BuildVoiceImage(voice, &error)) << error;
    }
    for (const Start& start : Starts(voice, image)) {
      VandrelWrap w;
      w.AddRef();
      ASSERT_TRUE(Activate(w, start)) << start.what;
      const Output out = Speak(w, SyntheticPhrase(300));
      EXPECT_EQ(out.count, 1233015) << start.what;
      EXPECT_EQ(out.samples, 0xefbbffc5a496c7eaull) << start.what;
      EXPECT_EQ(out.marks, 0x2ba78ac766db21e6ull) << start.what;
    }
  }
}
