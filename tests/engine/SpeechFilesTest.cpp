// Speech files: NIST, tagged PCM and mu-law written and read back, and NIST headers the reader refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "MuLaw.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::ReadAll;

namespace {

wav_info Ramp(int rate, int n) {
  wav_info w;
  w.sampleRate = rate;
  for (int i = 0; i < n; ++i) w.samples.push_back(static_cast<int16_t>(i * 997 - 30000));
  return w;
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(SpeechFiles, NistAndPcmRoundTrip) {
  CVandrelInst inst;
  inst.outputDir = zelora::test::TempDir("nist");
  inst.outputStem = "utt";
  wav_info w = Ramp(22050, 61);
  ASSERT_EQ(inst.write_NIST(w), 0);
  EXPECT_EQ(w.name, inst.outputDir + "/utt0.NIST");
  wav_info again = w;
  ASSERT_EQ(inst.write_NIST(again), 0);
  EXPECT_EQ(again.name, inst.outputDir + "/utt1.NIST");  // the next free number

  auto back = inst.read_speech_file(w.name, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->samples, w.samples);
  EXPECT_EQ(ReadAll(w.name).size(), 1024u + 2 * 61);

  ASSERT_EQ(inst.write_PCM(w), 0);
  const std::string pcm = inst.outputDir + "/utt0.PCM";
  EXPECT_EQ(ReadAll(pcm).substr(0, 8), "PCM22   ");
  back = inst.read_speech_file(pcm, 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->samples, w.samples);

  // A file written at 8000 Hz reads back at its rate; other tags keep their number in kHz.
  for (auto [rate, read] : {std::pair{8000, 8000}, {11025, 11025}, {16000, 16000}, {44100, 44100}, {48000, 48}}) {
    wav_info r = Ramp(rate, 3);
    r.name = inst.outputDir + "/rate" + std::to_string(rate) + ".NIST";
    ASSERT_EQ(inst.write_PCM(r), 0);
    back = inst.read_PCM_file(inst.outputDir + "/rate" + std::to_string(rate) + ".PCM", 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sampleRate, read) << rate;
  }

  wav_info empty;
  empty.sampleRate = 16000;
  ASSERT_EQ(inst.write_NIST(empty), 0);
  EXPECT_EQ(ReadAll(empty.name).size(), 1024u);
  back = inst.read_NIST_file(empty.name, 1);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->samples.empty());
}

TEST(SpeechFiles, MuLawTableAndRoundTrip) {
  EXPECT_EQ(MuLawCode(0), 0xFF);
  EXPECT_EQ(MuLawCode(-1), 0x7F);
  EXPECT_EQ(MuLawCode(32767), 0x80);
  EXPECT_EQ(MuLawCode(-32768), 0x00);
  for (int s = -32768; s < 32768; s += 37) {
    const int back = MuLawExpand(MuLawCode(static_cast<int16_t>(s)));
    EXPECT_LE(std::abs(back - s), std::max(16, std::abs(s) / 14)) << s;
  }
  CVandrelInst inst;
  wav_info w = Ramp(8000, 40);
  w.name = zelora::test::TempDir("ulaw") + "/speech.NIST";
  ASSERT_EQ(inst.write_mulaw(w), 0);
  const std::string bytes = ReadAll(w.name.substr(0, w.name.size() - 5) + ".ulaw");
  ASSERT_EQ(bytes.size(), 40u);
  for (size_t i = 0; i < 40; ++i) EXPECT_EQ(static_cast<uint8_t>(bytes[i]), MuLawCode(w.samples[i]));
}

TEST(SpeechFiles, NistHeadersRefused) {
  const std::string dir = zelora::test::TempDir("heads");
  const std::string good = "channel_count -i 1\nsample_rate -i 16000\nsample_count -i 2\nsample_byte_format -s2 01\n";
  struct Case {
    const char* name;
    std::string head;
    std::string message;
  } cases[] = {
      {"noformat", "channel_count -i 1\nsample_rate -i 16000\nsample_count -i 2\n", "No sample byte format specified"},
      {"swapped", "channel_count -i 1\nsample_rate -i 16000\nsample_count -i 2\nsample_byte_format -s2 10\n",
       "must be 01"},
      {"stereo", "channel_count -i 2\nsample_rate -i 16000\nsample_count -i 2\nsample_byte_format -s2 01\n",
       "Data must be single channel"},
      {"norate", "channel_count -i 1\nsample_count -i 2\nsample_byte_format -s2 01\n", "No sample rate specified"},
      {"long", "channel_count -i 1\nsample_rate -i 16000\nsample_count -i 99\nsample_byte_format -s2 01\n",
       "Problem reading the shorts"},
  };
  CVandrelInst inst;
  for (const Case& c : cases) {
    std::string file = "NIST_1A\n   1024\n" + c.head + "end_head\n";
    file.resize(1024, '\n');
    file += std::string(4, '\1');
    const std::string path = dir + "/" + c.name + ".nist";
    Put(path, file);
    LogCapture log(1);
    EXPECT_FALSE(inst.read_speech_file(path, 1)) << c.name;
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.name;
  }
  // A header of another size is used as stated; an absurd one is refused; other files are not speech.
  std::string small = "NIST_1A\n   512\n" + good + "end_head\n";
  small.resize(512, '\n');
  Put(dir + "/small.nist", small + std::string("\1\0\2\0", 4));
  auto w = inst.read_speech_file(dir + "/small.nist", 1);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->samples, (std::vector<int16_t>{1, 2}));
  Put(dir + "/huge.nist", "NIST_1A\n   2000000\n");
  LogCapture log(1);
  EXPECT_FALSE(inst.read_speech_file(dir + "/huge.nist", 1));
  Put(dir + "/other.wav", "RIFF0000WAVE");
  EXPECT_FALSE(inst.read_speech_file(dir + "/other.wav", 1));
  const std::string text = log.Text();
  EXPECT_NE(text.find("Very suspicous header size"), std::string::npos);
  EXPECT_NE(text.find("must be either NIST or ORV PCM format"), std::string::npos);
}
