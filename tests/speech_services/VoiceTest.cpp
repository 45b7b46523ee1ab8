// Voice parameters, their scaling, and the choice and application of a line's voice.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/VoiceSelection.h"
#include "testsupport/FakeVekpch.h"

namespace {

std::vector<std::string> Commands(CSpeechBuffer& b) {
  std::vector<std::string> out;
  SpeechRecord r;
  for (bool more = b.First(&r); more; more = b.Next(&r)) {
    out.push_back(std::to_string(r.value1) + "=" + std::to_string(r.value2));
  }
  return out;
}

TEST(VoiceParamsTest, Scaling) {
  CVoiceParams p;
  struct {
    int rate, scaled;
  } rates[] = {{60, 0}, {70, 0}, {180, 55}, {500, 215}, {700, 250}};
  for (auto c : rates) {
    p.rate = c.rate;
    EXPECT_EQ(p.GetScaledRate(), c.scaled) << c.rate;
  }
  struct {
    int volume, scaled;
  } volumes[] = {{0, 0}, {127, 10}, {255, 20}, {65535, 100}, {-5, 0}};
  for (auto c : volumes) {
    p.volume = c.volume;
    EXPECT_EQ(p.GetScaledVolume(), c.scaled) << c.volume;
  }
  p.style1 = 1;
  p.style2 = 0;
  EXPECT_EQ(p.GetBreathValue(), 0);
  EXPECT_EQ(p.GetFlagValue(), 0);
  EXPECT_EQ(p.VoiceForElement(0, 2), 7);
  EXPECT_EQ(p.VoiceForElement(2, 1), 1);
  p.voice = 4;
  EXPECT_EQ(p.VoiceForElement(3, 0), 4);
  CVoiceParams q;
  q.Merge(2, -1, 180, -1, -1, -1, 0);
  EXPECT_EQ(q.voice, 2);
  EXPECT_EQ(q.volume, -1);
  EXPECT_TRUE(q != p);
  q = p;
  EXPECT_TRUE(q == p);
}

class VoiceSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::test::Vek().Reset();
    zelora::test::Vek().languages = {1, 5};
    engine_.ProbeVoices(1);
  }
  CSettings settings_;
  CVekEngine engine_;
  CVoiceSelection voices_{&settings_, &engine_};
  CSpeechBuffer buffer_;
};

TEST_F(VoiceSelectionTest, FullThenIncremental) {
  voices_.SelectVoice(0x409, 2, nullptr);  // status group: voice 6 + 1
  voices_.ApplyVoice(0x409, &buffer_, false);
  EXPECT_EQ(Commands(buffer_), (std::vector<std::string>{"3=7", "2=1", "4=100", "5=55", "1=0"}));
  buffer_.Reset();
  voices_.SelectVoice(0x409, 3, nullptr);
  voices_.ApplyVoice(0x409, &buffer_, true);
  EXPECT_EQ(buffer_.Count(), 0) << "nothing differs";
  voices_.ApplyVoice(0x409, &buffer_, false);
  EXPECT_EQ(Commands(buffer_), (std::vector<std::string>{"3=7", "2=1", "4=100", "5=55"}));
}

TEST_F(VoiceSelectionTest, PageLinesByAttributes) {
  LineAttributes link;
  link.object = &link;
  link.link = true;
  settings_.SetInt(IntSetting::kLinkVoiceVolumeStep, 10);  // link group volume step
  voices_.SelectVoice(0x40C, 1, &link);
  EXPECT_EQ(voices_.Wanted().voice, 2);
  EXPECT_EQ(voices_.Wanted().volume, 65545);
  voices_.ApplyVoice(0x40C, &buffer_, false);
  buffer_.Reset();
  // The same attributes object keeps the voice; a voice change sends volume and rate again.
  settings_.SetInt(IntSetting::kLinkVoice, 4);
  voices_.SelectVoice(0x40C, 1, &link);
  EXPECT_EQ(voices_.Wanted().voice, 2);
  LineAttributes plain;
  plain.object = &plain;
  voices_.SelectVoice(0x40C, 1, &plain);
  voices_.ApplyVoice(0x40C, &buffer_, true);
  EXPECT_EQ(Commands(buffer_), (std::vector<std::string>{"3=1", "4=100", "5=55"}));
  // A language without a voice falls back to INT 77, then to index 1.
  buffer_.Reset();
  voices_.SelectVoice(0x407, 4, nullptr);
  voices_.ApplyVoice(0x407, &buffer_, false);
  EXPECT_EQ(Commands(buffer_)[1], "2=1");
  settings_.SetInt(IntSetting::kInstallLanguage, 0x40C);
  buffer_.Reset();
  voices_.SelectVoice(0x413, 5, nullptr);
  voices_.ApplyVoice(0x413, &buffer_, false);
  EXPECT_EQ(Commands(buffer_)[1], "2=5");
  zelora::test::Vek().languages = {};
  engine_.ProbeVoices(1);
  buffer_.Reset();
  voices_.ApplyVoice(0x413, &buffer_, false);
  EXPECT_EQ(Commands(buffer_)[1], "2=1");
}

}  // namespace
