// The runtime's parameter changes and the time and pitch helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTestSupport.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::MakeDataset;

namespace {

class Parameters : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeDataset(
        "  synthesis_mode = 1\n  tsispeed = 50\n  dur_speed_factor = 1.0\n  f0_range = 2.0\n  f0_ref = 100\n"
        "  synthesis_mode_1 = 0x80000C0\n");
    LogCapture quiet(0);
    inst_.tts_init(dir_.c_str(), nullptr);
  }
  std::string dir_;
  CVandrelInst inst_;
};

}  // namespace

TEST_F(Parameters, ChangeStrings) {
  struct Case {
    const char* text;
    int type, n;
  } cases[] = {
      {"hz200", 1, 200}, {"hz+20", 2, 20}, {"hzx", 2, 0},    {"%-10", 0, -10}, {"%", 0, 0},
      {"st-3", 3, -3},   {"med", 4, 0},    {"medium", 5, 0}, {"wpm+20", 6, 20}, {"wpm-15", 6, -15},
  };
  for (const Case& c : cases) {
    int n = 99;
    EXPECT_EQ(inst_.parseChangeType(c.text, &n), c.type) << c.text;
    EXPECT_EQ(n, c.n) << c.text;
  }
}

TEST_F(Parameters, SpeedFromValuesAndStrings) {
  inst_.setParameter(15, 50);  // the reference speed gives the configured factor
  EXPECT_DOUBLE_EQ(inst_.SpeedFactor(), 1.0);
  EXPECT_EQ(inst_.BaseRate(), 175);
  inst_.setParameter(15, 100);
  EXPECT_NEAR(inst_.SpeedFactor(), (zelora::tts::SpeedRate(100) - zelora::tts::SpeedRate(50)) / 175 + 1, 1e-9);
  inst_.setParameter(15, 250);
  EXPECT_DOUBLE_EQ(inst_.SpeedFactor(), 4.0);  // at most four times the configured factor

  inst_.SetParameterText(21, "med");
  EXPECT_DOUBLE_EQ(inst_.SpeedFactor(), 1.0);
  EXPECT_EQ(inst_.CurrentRate(), 175);
  // Words per minute give the rate asked for.
  inst_.SetParameterText(21, "wpm+20");
  EXPECT_EQ(inst_.CurrentRate(), 195);
  EXPECT_NEAR(inst_.SpeedFactor() * 175, 195, 2.5);
  inst_.SetParameterText(21, "wpm+1000");
  EXPECT_EQ(inst_.CurrentRate(), 4 * 175);
  EXPECT_LE(inst_.SpeedFactor(), 4.0);
  inst_.SetParameterText(21, "%-50");
  EXPECT_LE(inst_.SpeedFactor(), 4.0);
  inst_.SetParameterText(21, "%-99");
  EXPECT_DOUBLE_EQ(inst_.SpeedFactor(), 0.1);  // clamped at a tenth of the configured factor
}

TEST_F(Parameters, PitchRangeGainAndIgnoredIds) {
  inst_.setParameter(16, 50);
  const double base = inst_.PitchBase();
  EXPECT_NEAR(base, 35.11023877 + 4.889761232 * std::exp2(0.06306456 * 50), 1e-9);
  inst_.SetParameterText(22, "hz+10");
  EXPECT_DOUBLE_EQ(inst_.PitchBase(), base + 10);
  inst_.SetParameterText(22, "hz150");
  EXPECT_DOUBLE_EQ(inst_.PitchBase(), 150);
  inst_.SetParameterText(22, "st12");  // 86.75 + 12 semitones, truncated to 98
  EXPECT_NEAR(inst_.PitchBase(), 287.35, 1e-9);
  LogCapture log(2);
  SetTraceSwitch(1);
  inst_.SetParameterText(22, "wpm+10");  // words per minute are for the speed only
  SetTraceSwitch(0);
  EXPECT_NEAR(inst_.PitchBase(), 287.35, 1e-9);
  EXPECT_NE(log.Text().find("Invalid Parameter Change Value = wpm+10"), std::string::npos);

  inst_.SetParameterText(23, "hz0");
  EXPECT_DOUBLE_EQ(inst_.PitchRange1(), 0.0);
  EXPECT_DOUBLE_EQ(inst_.PitchRange2(), 0.0);
  inst_.SetParameterText(23, "med");
  EXPECT_DOUBLE_EQ(inst_.PitchRange1(), 2.0);
  EXPECT_DOUBLE_EQ(inst_.base.f0Lo, 50.0);
  inst_.SetParameterText(23, "hz100");  // a width of 100 Hz around 100 Hz
  EXPECT_NEAR(inst_.PitchRange1(), 2 * std::log2(0.5 + std::sqrt(1.25)), 1e-9);

  inst_.setParameter(12, 0.25);
  EXPECT_EQ(inst_.getParameter(12), 0.25);
  const double factor = inst_.SpeedFactor();
  for (int id : {20, 30, 21, 22, 23, 17}) EXPECT_EQ(inst_.setParameter(id, 1234.5), 0);
  EXPECT_EQ(inst_.SpeedFactor(), factor);
  EXPECT_EQ(inst_.getParameter(12), 0.25);
}

TEST_F(Parameters, ResetLastsOneUtterance) {
  inst_.setParameter(19, 0);
  EXPECT_TRUE(inst_.RestorePending());
  EXPECT_EQ(inst_.synthesisMode1, (0x80000C0L & ~0x084040C0L) | 0x06000800L);
  LogCapture quiet(0);
  inst_.synthesise(std::string("\0e {. 1$\0\0", 10).data(), 10);
  EXPECT_FALSE(inst_.RestorePending());
  EXPECT_EQ(inst_.synthesisMode1, 0x80000C0L);
}

TEST(Time, SamplesSecondsAndPitch) {
  CVandrelInst inst;
  LogCapture log(1);
  EXPECT_LT(inst.time2samp(0.5f), 0);  // no rate yet: the stage fails
  EXPECT_LT(inst.samp2time(100), 0);
  EXPECT_NE(log.Text().find("Attempt to use time2samp before initialising sample_rate."), std::string::npos);
  inst.sampleRate = 22050;
  EXPECT_EQ(inst.time2samp(0.5f), 11025);
  EXPECT_DOUBLE_EQ(inst.samp2time(11025), 0.5);

  syn_sentence s;
  EXPECT_EQ(inst.calc_syn_pitch(s, 0, nullptr), -10.0);
  s.pitch = std::make_unique<syn_pitch>();
  EXPECT_EQ(inst.calc_syn_pitch(s, 0, nullptr), -10.0);
  s.pitch->elems = {{0, 100, 100.0}, {0, 200, 200.0}, {0, 400, 120.0}};
  struct Case {
    long t;
    int hint;
    double pitch;
    int hintAfter;
  } cases[] = {
      {50, 0, 100.0, -1}, {100, 0, 100.0, 0}, {150, 0, 150.0, 0}, {200, 0, 200.0, 1},
      {300, 0, 160.0, 1}, {400, 0, 120.0, 2}, {900, 1, 120.0, 2}, {150, 2, 150.0, 0},
  };
  for (const Case& c : cases) {
    int hint = c.hint;
    EXPECT_DOUBLE_EQ(inst.calc_syn_pitch(s, c.t, &hint), c.pitch) << c.t;
    EXPECT_EQ(hint, c.hintAfter) << c.t;
  }
  s.pitch->elems = {{0, 100, 100.0}, {0, 100, 200.0}, {0, 300, 120.0}};
  LogCapture log2(1);
  EXPECT_EQ(inst.calc_syn_pitch(s, 50, nullptr), 100.0);
  int hint = 0;
  EXPECT_EQ(inst.calc_syn_pitch(s, 100, &hint), 200.0);  // the second of two equal times starts the segment
}
