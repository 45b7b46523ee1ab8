// Unit selection, waveform generation and streaming on a voice written from a synthetic source (pulse trains
// of period 220 with exact epochs): leaves become streamed samples at the requested pitch, the search's edge
// cases, overlap-add limits, the marks between pieces, the post filter, frequency-domain processing, the pitch
// of the selected units, the unit-selection command, the console's table writers and diagnostic listings, and
// the engine's own wave-out player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineTestSupport.h"
#include "PcmWave.h"
#include "SyntheticVoice.h"
#include "VandrelInst.h"
#include "VoiceCheck.h"
#include "tts/utility.h"
#include "win/station.h"

using namespace zelora::engine;
using zelora::engine::test::kRate;
using zelora::engine::test::LogCapture;

namespace {

struct Heard {
  std::vector<int32_t> samples;
  std::vector<int> pieces;
  std::vector<std::string> events;  // "audio N", "word V", "phone C"
};
Heard* g_heard = nullptr;

int OnAudio(int count, const int32_t* s, uint32_t) {
  g_heard->samples.insert(g_heard->samples.end(), s, s + count);
  g_heard->pieces.push_back(count);
  g_heard->events.push_back("audio " + std::to_string(count));
  return 0;
}
void OnWord(int value, uint32_t) { g_heard->events.push_back("word " + std::to_string(value)); }

const std::string& VoiceDir() {
  static const std::string dir = zelora::engine::test::WriteVoice(
      {"aa", "pau", "s"}, {"aa"}, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}, {"aa", "aa"}});
  return dir;
}

// The leaves of phone `name` that have occurrences.
std::vector<int> LeavesOf(CVandrelInst& inst, const char* name) {
  std::vector<int> out;
  const int phone = inst.reverse_spelling_of(1, name);
  for (int k = 0; k < inst.numLeaves; ++k) {
    const LeafEntry* e = inst.LeafEntryOf(k);
    if (e->phone == phone && e->occurrenceCount > 0) out.push_back(k);
  }
  return out;
}

syn_leaf Leaf(int id, int duration, double pitch = 150, float energy = 290000) {
  syn_leaf l;
  l.leafId = id;
  l.duration = duration;
  l.pitch = pitch;
  l.energy = energy;
  return l;
}

// A sentence: a pause, the two halves of "aa" twice, a pause.
std::unique_ptr<syn_sentence> Sentence(CVandrelInst& inst, double pitch = 150) {
  auto s = std::make_unique<syn_sentence>();
  const std::vector<int> aa = LeavesOf(inst, "aa");
  s->leaves.push_back(Leaf(-1, 1000));
  for (int k : aa) s->leaves.push_back(Leaf(k, 2200, pitch));
  s->leaves.push_back(Leaf(-1, 1000));
  return s;
}

long SumDurations(const syn_sentence& s) {
  long n = 0;
  for (const syn_leaf& l : s.leaves) n += l.duration;
  return n;
}

// The median distance between the pulses (samples above 2000) in [from, to).
double PulseSpacing(const std::vector<int16_t>& x, size_t from, size_t to) {
  std::vector<double> gaps;
  long last = -1;
  for (size_t n = from; n < to && n < x.size(); ++n) {
    if (x[n] <= 2000 || (n > 0 && x[n - 1] > 2000)) continue;
    if (last >= 0) gaps.push_back(static_cast<double>(static_cast<long>(n) - last));
    last = static_cast<long>(n);
  }
  if (gaps.empty()) return 0;
  std::sort(gaps.begin(), gaps.end());
  return gaps[gaps.size() / 2];
}

class Synthesis : public ::testing::Test {
 protected:
  void SetUp() override {
    g_heard = &heard;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    inst.audioCallback.fn = OnAudio;
  }
  void TearDown() override { g_heard = nullptr; }
  Heard heard;
  CVandrelInst inst;
};

}  // namespace

TEST_F(Synthesis, LeavesBecomeStreamedSamplesAtTheRequestedPitch) {
  for (double pitch : {150.0, 80.0}) {
    heard = Heard{};
    auto s = Sentence(inst, pitch);
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    ASSERT_TRUE(s->result);
    const std::vector<int16_t>& out = s->result->samples;
    EXPECT_EQ(static_cast<long>(out.size()), SumDurations(*s));
    ASSERT_EQ(heard.samples.size(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), heard.samples.begin()));
    EXPECT_GT(heard.pieces.size(), 2u);  // streamed leaf by leaf
    // Silence in the pauses, the requested period in the vowel.
    for (size_t n = 0; n < 500; ++n) ASSERT_EQ(out[n], 0) << n;
    EXPECT_NEAR(PulseSpacing(out, 1000, out.size() - 1000), kRate / pitch, 1.01) << pitch;
    for (const syn_leaf& l : s->leaves) EXPECT_NE(l.occ, 0u);
  }
}

TEST_F(Synthesis, SelectionEdgeCases) {
  {
    // One pause leaf: one node, cost 0, finalised alone.
    syn_sentence s;
    s.leaves.push_back(Leaf(-1, 300));
    ASSERT_EQ(inst.leaves2occs(&s), 0);
    EXPECT_EQ(s.leaves[0].cost, 0.0f);
    EXPECT_EQ(s.result->samples.size(), 300u);
  }
  {
    // A hold-back longer than the sentence: everything is decided at the last leaf, as one block.
    auto s = Sentence(inst);
    inst.base.f0Delay = 1000;
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    EXPECT_EQ(heard.pieces.size() >= 1, true);
    inst.base.f0Delay = 50;
  }
  {
    // A phrase record asking for more than ten minutes at once is refused before anything is allocated.
    LogCapture log(1);
    syn_sentence s;
    s.leaves.push_back(Leaf(-1, 600 * kRate + 1));
    EXPECT_EQ(inst.leaves2occs(&s), 1);
    EXPECT_NE(log.Text().find("more than ten minutes"), std::string::npos);
  }
  const std::vector<int> aa = LeavesOf(inst, "aa");
  const LeafEntry* e = inst.LeafEntryOf(aa[0]);
  const uint32_t* table = inst.OccTable(*e);
  {
    // A leaf without synthesis information: the search completes, and the sentence fails with its cost.
    std::vector<OccMarks> saved;
    for (int k = 0; k < e->occurrenceCount; ++k) saved.push_back(*inst.MarksOf(table[k])), inst.DropMarks(table[k]);
    LogCapture log(1);
    auto s = Sentence(inst);
    EXPECT_EQ(inst.leaves2occs(s.get()), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("The cost for this sentence is"), std::string::npos) << text;
    EXPECT_NE(text.find("which indicates that there are no valid occurrences"), std::string::npos);
    EXPECT_NE(text.find("valid synthesis information) for at least one of the leaves"), std::string::npos);
  }
  {
    // Every occurrence of a leaf switched off (negative origin): "no occs".
    std::vector<int8_t> origins;
    for (int k = 0; k < e->occurrenceCount; ++k) origins.push_back(inst.OccurrenceAt(table[k])->origin), inst.OccurrenceAt(table[k])->origin = -1;
    LogCapture log(1);
    auto s = Sentence(inst);
    EXPECT_EQ(inst.leaves2occs(s.get()), 1);
    EXPECT_NE(log.Text().find("Attempt to synthesise feneme " + inst.LeafName(aa[0]) + " which has no occs"), std::string::npos);
    for (int k = 0; k < e->occurrenceCount; ++k) inst.OccurrenceAt(table[k])->origin = origins[static_cast<size_t>(k)];
  }
}

TEST_F(Synthesis, OverlapAddLimitsAndTheUnmodifiedBand) {
  // Window entries: 1 at the centre, 0.5 half-way, 0 at the edges.
  EXPECT_FLOAT_EQ(inst.HannWindow(0, 100), 1.0f);
  EXPECT_NEAR(inst.HannWindow(50, 100), 0.5f, 1e-6);
  EXPECT_NEAR(inst.HannWindow(-100, 100), 0.0f, 1e-6);
  // A loud gain clips at 32767 instead of wrapping round.
  auto quiet = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(quiet.get()), 0);
  inst.setParameter(TSI_PLUGIN_GAIN, 8.0);
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  const std::vector<int16_t>& loud = s->result->samples;
  ASSERT_EQ(loud.size(), quiet->result->samples.size());
  int clipped = 0;
  for (size_t n = 0; n < loud.size(); ++n) {
    if (quiet->result->samples[n] <= 4200) continue;
    ASSERT_EQ(loud[n], 32767) << n;
    ++clipped;
  }
  EXPECT_GT(clipped, 10);
  inst.setParameter(TSI_PLUGIN_GAIN, 1.0);
  // Period ratios inside the band keep the recorded period (220) whatever pitch is asked.
  inst.wave.pitchModLow = 0.5, inst.wave.pitchModHigh = 2.0;
  auto kept = Sentence(inst, 150);
  ASSERT_EQ(inst.leaves2occs(kept.get()), 0);
  EXPECT_NEAR(PulseSpacing(kept->result->samples, 1000, kept->result->samples.size() - 1000), 220, 1.01);
}

TEST_F(Synthesis, ImageAndFilesGiveIdenticalSamples) {
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  CVandrelInst fromImage;
  ASSERT_EQ(fromImage.tts_init(VoiceDir().c_str(), nullptr), 0);
  EXPECT_EQ(fromImage.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
  auto again = Sentence(fromImage);
  ASSERT_EQ(fromImage.leaves2occs(again.get()), 0);
  EXPECT_EQ(again->result->samples, s->result->samples);

  // The image keeps the recordings: without the waveform files the voice still loads and says the same.
  const std::string wav = VoiceDir() + "/wav", moved = VoiceDir() + "/wav.moved";
  std::filesystem::rename(wav, moved);
  {
    CVandrelInst noFiles;
    const int loaded = noFiles.tts_init(VoiceDir().c_str(), nullptr);
    std::filesystem::rename(moved, wav);
    ASSERT_EQ(loaded, 0);
    auto third = Sentence(noFiles);
    ASSERT_EQ(noFiles.leaves2occs(third.get()), 0);
    EXPECT_EQ(third->result->samples, s->result->samples);
  }

  // A damaged waveform table (a stem's samples outside the image, or a foreign rate) is reported, and the
  // recordings are read from the files: the same samples again.
  const std::string offlPath = VoiceDir() + "/OFFLImage";
  const std::string original = zelora::engine::test::ReadAll(offlPath);
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &h));
  const size_t at = h.offsets.find(" /wav_info=");
  ASSERT_NE(at, std::string::npos) << h.offsets;
  const size_t table = static_cast<size_t>(h.image - reinterpret_cast<const uint8_t*>(original.data())) +
                       std::stoul(h.offsets.substr(at + 11));
  for (const auto& [field, value] : std::vector<std::pair<size_t, uint32_t>>{{0, 0xFFFFFF00u}, {4, 0x7FFFFFFFu}, {8, 8000u}}) {
    std::string damaged = original;
    memcpy(damaged.data() + table + field, &value, 4);
    std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << damaged;
    LogCapture log(1);
    CVandrelInst fallback;
    ASSERT_EQ(fallback.tts_init(VoiceDir().c_str(), nullptr), 0) << field;
    EXPECT_NE(log.Text().find("The recordings of the image are damaged"), std::string::npos) << field;
    auto fourth = Sentence(fallback);
    ASSERT_EQ(fallback.leaves2occs(fourth.get()), 0);
    EXPECT_EQ(fourth->result->samples, s->result->samples) << field;
  }
  std::ofstream(offlPath, std::ios::binary | std::ios::trunc) << original;
}

TEST_F(Synthesis, AStopFromTheAudioCallbackEndsTheUtteranceAtOnce) {
  // Sixty words without a pause: a phrase record whose audio comes in many pieces.
  std::string spr = "{. 1$ ", points;
  for (int k = 1; k <= 60; ++k) {
    spr += "<w 1 [.1 s(p60 b0 t0) A:(p" + std::to_string(90 + k % 40) + " b0 t0) w" + std::to_string(k) + "> ";
    points += "(150," + std::to_string(100 + k % 30) + ") ";
  }
  spr += "} " + points + "%words%";
  std::string buffer(1, '\0');
  buffer += spr;
  buffer.append(2, '\0');
  static int stopAfter = 0, ends = 0;
  inst.audioCallback.fn = [](int count, const int32_t* s, uint32_t u) {
    OnAudio(count, s, u);
    return static_cast<int>(stopAfter > 0 && static_cast<int>(g_heard->pieces.size()) >= stopAfter);
  };
  inst.wordIndexCallback.fn = OnWord;
  inst.sixthCallback.fn = [](int, uint32_t) { ++ends; };
  // Whole: every piece, every mark and the end.
  stopAfter = 0, ends = 0;
  ASSERT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
  const Heard whole = heard;
  ASSERT_GT(whole.pieces.size(), 10u);
  EXPECT_EQ(ends, 1);
  // Stopped at the second piece: nothing more is handed over, no end, and the stop is no failure.
  heard = Heard{};
  stopAfter = 2, ends = 0;
  EXPECT_FALSE(inst.synthesise(buffer.data(), buffer.size()));
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(heard.pieces.size(), 2u);
  EXPECT_EQ(heard.events.back(), "audio " + std::to_string(heard.pieces.back()));
  EXPECT_EQ(ends, 0);
  // The next utterance is whole again, sample for sample.
  heard = Heard{};
  stopAfter = 0;
  ASSERT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
  EXPECT_EQ(heard.samples, whole.samples);
  EXPECT_EQ(heard.events, whole.events);
  EXPECT_EQ(ends, 1);
}

TEST_F(Synthesis, ModeTwoBit0x200StopsOnceTheLeavesAreDecided) {
  // Two words: with the bit set the utterance ends after its leaves, silently, yet is no failure and still
  // delivers its word marks; without it the same phrase is heard and ended.
  std::string buffer(1, '\0');
  buffer += "{. 1$ <w 1 [.1 s(p60 b0 t0) A:(p90 b0 t0) w1> <w 2 [.1 s(p60 b0 t0) A:(p95 b0 t0) w2> } "
            "(150,100) (150,110) %words%";
  buffer.append(2, '\0');
  static int ends = 0;
  inst.wordIndexCallback.fn = OnWord;
  inst.sixthCallback.fn = [](int, uint32_t) { ++ends; };
  const struct {
    long mode2Bit;
    bool heard;
  } cases[] = {{0x200, false}, {0, true}};
  for (const auto& c : cases) {
    heard = Heard{};
    ends = 0;
    inst.synthesisMode2 = (inst.synthesisMode2 & ~0x200L) | c.mode2Bit;
    const bool spoke = inst.synthesise(buffer.data(), buffer.size()) != nullptr;
    EXPECT_EQ(spoke, c.heard) << c.mode2Bit;
    EXPECT_FALSE(inst.LastFailed()) << c.mode2Bit;
    EXPECT_EQ(heard.samples.empty(), !c.heard) << c.mode2Bit;
    EXPECT_EQ(ends, c.heard ? 1 : 0) << c.mode2Bit;
    EXPECT_EQ(std::count(heard.events.begin(), heard.events.end(), "word 2"), 1) << c.mode2Bit;
  }
}

TEST_F(Synthesis, SpeedPitchAndFluctuationParametersActOnTheSound) {
  // Twenty words whose runtime contour swings between 110 and 130 Hz.
  std::string spr = "{. 1$ ", points;
  for (int k = 1; k <= 20; ++k) {
    spr += "<w 1 [.1 s(p60 b0 t0) A:(p140 b0 t0) w" + std::to_string(k) + "> ";
    points += std::string(k % 2 ? "(100,110) " : "(100,130) ");
  }
  spr += "} " + points + "%words%";
  std::string buffer(1, '\0');
  buffer += spr;
  buffer.append(2, '\0');
  struct Spoken {
    size_t samples;
    double spacing, spread;  // median pulse spacing, and the spread of spacings in the middle half
  };
  auto speak = [&] {
    heard = Heard{};
    EXPECT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
    std::vector<double> gaps;
    long last = -1;
    const std::vector<int32_t>& x = heard.samples;
    for (size_t n = 1; n < x.size(); ++n) {
      if (x[n] <= 2000 || x[n - 1] > 2000) continue;
      if (last >= 0 && n - last < 400) gaps.push_back(static_cast<double>(n - last));
      last = static_cast<long>(n);
    }
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty()) return Spoken{x.size(), 0, 0};
    return Spoken{x.size(), gaps[gaps.size() / 2], gaps[gaps.size() * 7 / 8] - gaps[gaps.size() / 8]};
  };
  const Spoken standard = speak();
  ASSERT_GT(standard.spacing, 0);
  ASSERT_GT(standard.spread, 10);  // the contour swings
  struct Case {
    const char* what;
    int id;
    double value;
    const char* text;
    double lengthRatio, pitchRatio;  // 0: not checked
    bool flat;
  } cases[] = {
      {"speed 100", 15, 100, nullptr, zelora::tts::SpeedRate(50) / zelora::tts::SpeedRate(100), 1.0, false},
      {"speed 20", 15, 20, nullptr, zelora::tts::SpeedRate(50) / zelora::tts::SpeedRate(20), 1.0, false},
      {"pitch 50 % up", 22, 0, "%50", 1.0, 1.5, false},
      {"pitch 12 semitones down", 22, 0, "st-12", 1.0, 0, false},
      {"no fluctuation", 23, 0, "hz0", 1.0, 0, true},
  };
  for (const Case& c : cases) {
    if (c.text) {
      inst.SetParameterText(c.id, c.text);
    } else {
      inst.setParameter(c.id, c.value);
    }
    const Spoken s = speak();
    EXPECT_NEAR(static_cast<double>(s.samples) / standard.samples, c.lengthRatio, 0.02 * c.lengthRatio) << c.what;
    if (c.pitchRatio > 0) {
      EXPECT_NEAR(standard.spacing / s.spacing, c.pitchRatio, 0.03 * c.pitchRatio) << c.what;
    } else if (c.flat) {
      // Level at the voice's reference pitch: periods differ only by the rounding of the joins.
      EXPECT_NEAR(s.spacing, kRate / inst.base.f0Ref, 1.0) << c.what;
      EXPECT_LE(s.spread, 3.0) << c.what;
    } else {
      EXPECT_GT(s.spacing, 1.5 * standard.spacing) << c.what;  // an octave down
    }
    if (!c.flat) {
      EXPECT_GT(s.spread, 5.0) << c.what;
    }
    // Back to the voice's own: the same sound as before.
    inst.setParameter(15, 50);
    inst.SetParameterText(22, "med");
    inst.SetParameterText(23, "med");
    const Spoken again = speak();
    EXPECT_EQ(again.samples, standard.samples) << c.what;
    EXPECT_EQ(again.spacing, standard.spacing) << c.what;
  }
}

TEST(Streaming, MarksFallBetweenPieces) {
  Heard heard;
  g_heard = &heard;
  CVandrelInst inst;
  inst.sampleRate = 22050;
  inst.audioCallback.fn = OnAudio;
  inst.wordIndexCallback.fn = OnWord;
  syn_sentence s;
  s.druphrase = std::make_unique<druSprPhrase>();
  for (int k = 1; k <= 3; ++k) {
    druSprWord w;
    w.label = "w";
    w.length = k;
    w.timingSum = 10;  // 220.5 samples each: ends at 220, 441, 661
    w.endKind = 0;     // word index marks
    s.druphrase->words.push_back(w);
  }
  inst.formantPhones = 0;
  inst.prepareIndexData(s);
  std::vector<int16_t> x(1000, 1);
  long start = 0;
  // A mark 10 samples into a piece does not split it: it follows the piece.
  ASSERT_EQ(inst.stream_speech(230, &start, x.data(), OnAudio, 0), 0);
  std::vector<std::string> expected = {"audio 230", "word 1"};
  EXPECT_EQ(heard.events, expected);
  // A mark well inside a piece splits it; the last word's mark waits for the end of the utterance.
  heard.events.clear();
  ASSERT_EQ(inst.stream_speech(700, &start, x.data(), OnAudio, 0), 0);
  expected = {"audio 211", "word 2", "audio 259"};
  EXPECT_EQ(heard.events, expected);
  // A piece under 16 samples is carried; the last piece is padded to 16.
  heard.events.clear();
  ASSERT_EQ(inst.stream_speech(705, &start, x.data(), OnAudio, 0), 0);
  EXPECT_TRUE(heard.events.empty());
  inst.FlushStream(OnAudio, 0);
  inst.sendRemainingIndexData();
  expected = {"audio 16", "word 3"};
  EXPECT_EQ(heard.events, expected);
  EXPECT_EQ(heard.samples.back(), 0);
  EXPECT_EQ(inst.SamplesStreamed(), 705);
  EXPECT_EQ(inst.stream_speech(705, &start, x.data(), OnAudio, 0), 0);  // nothing new
  g_heard = nullptr;
}

TEST(SignalProcessing, PostFilterAndFrequencyDomain) {
  CVandrelInst inst;
  inst.sampleRate = 22050;
  const std::string dir = zelora::test::TempDir("filter");
  std::ofstream(dir + "/identity") << "1 1.0\n1 1.0\n";
  std::ofstream(dir + "/zero") << "1 1.0\n2 0.0 0.5\n";
  inst.SetDatasetText("SYNTH\n  post_filter = ./identity\n", dir);
  std::vector<int16_t> y = {0, 100, -32768, 32767, 32760, -5};
  std::vector<int16_t> want = {0, 100, -32760, 32760, 32760, -5};
  ASSERT_EQ(inst.post_filter(static_cast<long>(y.size()), 0, y.data()), 0);
  EXPECT_EQ(y, want);
  {
    LogCapture log(1);
    inst.SetDatasetText("SYNTH\n  post_filter = ./zero\n", dir);
    EXPECT_EQ(inst.post_filter_init(), nullptr);
  }
  // Fractional shifts of 0 give the segment back; a 3-sample segment uses a 4-point transform.
  std::vector<float> unset(3);
  {
    LogCapture log(1);
    EXPECT_EQ(inst.FD_sigproc(unset.data(), 3, 100, 100, 0), 1);
  }
  ASSERT_EQ(inst.FD_sigproc_init(1025), 0);
  inst.synthesisMode2 = 0x10000;
  for (int n : {3, 201}) {
    std::vector<float> seg(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) seg[static_cast<size_t>(i)] = static_cast<float>(1000 * std::sin(i * 0.3) + 200);
    const std::vector<float> before = seg;
    ASSERT_EQ(inst.FD_sigproc(seg.data(), n, 120, 120, 0.0), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(seg[static_cast<size_t>(i)], before[static_cast<size_t>(i)], 0.5) << n << " " << i;
  }
}

TEST_F(Synthesis, UnitPitchAndTheCommandTable) {
  // f0_lo = f0_hi becomes a band of 0.000001 Hz, and the pitch lands inside it.
  inst.base.f0Smooth = 1;
  inst.base.f0Lo = inst.base.f0Hi = 100;
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  EXPECT_DOUBLE_EQ(inst.base.f0Hi, 100.000001);
  for (const syn_leaf& l : s->leaves) {
    EXPECT_GE(l.pitch, 100.0);
    EXPECT_LE(l.pitch, 100.000001);
  }
  struct Case {
    const char* text;
    int result;
  } cases[] = {{"l2op beamwidth 3.5", 0}, {"l2op max_transitions 7", 0}, {"l2op beamwidth", 2},
               {"l2op nothing 1", 1},      {"l2op", 1},                   {"pval 1", 2}};
  LogCapture log(1);
  for (const Case& c : cases) EXPECT_EQ(inst.leaves2occs_command(c.text), c.result) << c.text;
  EXPECT_EQ(inst.beamwidth, 3.5);
  EXPECT_EQ(inst.maxTransitions, 7);

  // The waveform commands.
  const double volume = inst.wave.volume;
  const Case waveCases[] = {{"ovol ?", 0},          {"ovol loud", 0},     {"f0_tc x", 0},         {"f0_dru_dur 1", 0},
                            {"f0_dru_dur 0", 0},    {"factors 0.5", 2},   {"factors 0.5 2", 0},   {"f0 anything", 0},
                            {"f0_smooth", 2},       {"bad_occ_file /etc/passwd", 1}, {"l2op ?", 2}};
  inst.synthesisMode |= 0x1000000;
  for (const Case& c : waveCases) EXPECT_EQ(inst.occs2speech_command(c.text), c.result) << c.text;
  EXPECT_EQ(inst.wave.volume, volume);
  EXPECT_EQ(inst.base.f0Tc, 0.0);
  EXPECT_EQ(inst.synthesisMode & 0x3000000, 0);
  EXPECT_EQ(inst.wave.pitchModLow, 0.5);
  EXPECT_EQ(inst.wave.pitchModHigh, 2.0);
}

TEST_F(Synthesis, UntrustedMarkFiles) {
  const std::vector<int> aa = LeavesOf(inst, "aa");
  const uint32_t off = inst.OccTable(*inst.LeafEntryOf(aa[0]))[0];
  const Occurrence* o = inst.OccurrenceAt(off);
  const double a = o->start / double(kRate), d = (o->end - o->start) / double(kRate);
  auto line = [&](double at, char type, double value) {
    char b[96];
    snprintf(b, sizeof b, "%.6f 121 %c ; %.6f\n", a + at * d, type, value);
    return std::string(b);
  };
  struct Case {
    const char* what;
    std::string marks;
    int result;
    int voiced;  // -1: the occurrence is left without marks
  } cases[] = {
      {"plain", line(0.1, 'V', 0.01) + line(0.5, 'V', 0.01), 0, 2},
      {"leading T skipped", line(0.05, 'T', 0) + line(0.1, 'V', 0.01) + line(0.5, 'U', 0.01), 0, 1},
      {"two T in a row", line(0.1, 'V', 0.01) + line(0.3, 'T', 0) + line(0.4, 'T', 0) + line(0.6, 'U', 0.01), 0, -1},
      {"period 0", line(0.1, 'V', 0.01) + line(0.5, 'V', 0.0), 0, -1},
      {"none inside", line(1.5, 'V', 0.01), 0, -1},
      {"out of order", line(0.5, 'V', 0.01) + line(0.1, 'V', 0.01), 1, -1},
  };
  const std::string path = zelora::test::TempDir("marks") + "/m.marks";
  LogCapture log(1);
  for (const Case& c : cases) {
    std::ofstream(path) << "marks\n#\n" << c.marks;
    EXPECT_EQ(inst.load_marks_file(o->stem, path), c.result) << c.what;
    const OccMarks* m = inst.MarksOf(off);
    if (c.result != 0) continue;
    if (c.voiced < 0) {
      EXPECT_EQ(m, nullptr) << c.what;
    } else {
      ASSERT_NE(m, nullptr) << c.what;
      EXPECT_EQ(m->numV, c.voiced) << c.what;
      for (const PitchMark& pm : m->marks) EXPECT_TRUE(pm.offset >= 0 && pm.offset < o->end - o->start) << c.what;
    }
    inst.DropMarks(off);
  }
}

namespace {
// Frames for the decoder, written bit by bit (most significant bit of each byte first).
struct BitWriter {
  C_wav::Frame frame;
  void bit(int b) {
    if (frame.bits % 8 == 0) frame.data.push_back(0);
    if (b) frame.data.back() |= static_cast<uint8_t>(0x80 >> (frame.bits % 8));
    ++frame.bits;
  }
  void code(const char* bits) {
    for (const char* c = bits; *c; ++c) bit(*c == '1');
  }
  void raw(int v, bool lsbFirst) {
    for (int i = 0; i < 16; ++i) bit(lsbFirst ? (v >> i) & 1 : (v >> (15 - i)) & 1);
  }
};
}  // namespace

TEST(Decoder, FramesTreesAndReflectionCoefficients) {
  CVandrelInst inst;
  // Symbols -1 "00", 0 "01", 1 "10", escape "11"; the root last.
  const std::string dir = zelora::test::TempDir("decoder");
  std::ofstream(dir + "/tree") << "7\n32768\n-1 0 0 -1 -1\n0 0 0 -1 -1\n1 0 0 -1 -1\n-32768 0 0 -1 -1\n"
                                  "0 0 0 0 1\n0 0 0 2 3\n0 0 0 4 5\n";
  std::ofstream(dir + "/cycle") << "3\n32768\n1 0 0 -1 -1\n0 0 0 0 2\n0 0 0 1 0\n";
  std::ofstream(dir + "/outside") << "2\n32768\n1 0 0 -1 -1\n0 0 0 0 5\n";
  std::unique_ptr<HuffTree> tree = inst.load_huf_tree(dir + "/tree");
  ASSERT_TRUE(tree);
  {
    LogCapture log(1);
    EXPECT_FALSE(inst.load_huf_tree(dir + "/cycle"));
    EXPECT_FALSE(inst.load_huf_tree(dir + "/outside"));
  }
  const HuffTree* trees[3] = {tree.get(), tree.get(), tree.get()};
  std::unique_ptr<decom> d = inst.decompress_init(8, 4, 10.0, 1);
  ASSERT_TRUE(d);
  int16_t out[8];

  // f = -1: a value at every position from 1 on; P = 0 leaves them unfiltered, with a warning; an escape
  // carries a value outside the tree's symbols.
  BitWriter noise;
  noise.code("01" "00" "10");  // P 0, f -1, quant 1
  noise.raw(100, true);
  noise.code("10" "10" "11");
  noise.raw(1000, false);
  noise.code("10" "10" "10" "10");
  {
    SetTraceSwitch(1);
    LogCapture log(2);
    ASSERT_EQ(inst.decompress_frame(noise.frame, *d, trees, out), 0);
    EXPECT_NE(log.Text().find("LP_order is 0"), std::string::npos);
  }
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{100, 1, 1, 1000, 1, 1, 1, 1}));

  // A pulse train of period 2 whose phase offset puts its first pulse before the frame: that pulse is dropped.
  BitWriter pulses;
  pulses.code("01" "01" "00" "10");  // P 0, f 0 (period 2), offset -1, quant 1
  pulses.raw(-7, true);
  pulses.code("10" "10" "10");
  ASSERT_EQ(inst.decompress_frame(pulses.frame, *d, trees, out), 0);
  EXPECT_EQ(std::vector<int16_t>(out, out + 8), (std::vector<int16_t>{-7, 0, 1, 0, 1, 0, 1, 0}));

  // More values than the frame has places fails the frame.
  BitWriter many = noise;
  many.code("10");
  LogCapture log(1);
  EXPECT_EQ(inst.decompress_frame(many.frame, *d, trees, out), 1);

  // The step-up recursion, and an order beyond the calculator's.
  lpc_info c = inst.calc_lpcs_init(2);
  c.k[1] = 0.5, c.k[2] = 0.25;
  ASSERT_EQ(inst.ks2as(c, 2), 0);
  EXPECT_EQ(c.a[2], (std::vector<double>{1, 0.625, 0.25}));
  EXPECT_EQ(inst.ks2as(c, 3), 1);
  EXPECT_NE(log.Text().find("Requested LP_order 3 greater than initialisation LP_order 2"), std::string::npos);

  // A compressed recording decoded whole at load: its frames in order, the total counted; a frame that fails
  // fails the recording.
  auto write = [&](const std::string& path, const std::vector<const C_wav::Frame*>& frames) {
    std::ofstream f(path, std::ios::binary);
    const int32_t n = static_cast<int32_t>(frames.size());
    f.write(reinterpret_cast<const char*>(&n), 4);
    for (const C_wav::Frame* fr : frames) {
      const uint16_t bits = static_cast<uint16_t>(fr->bits);
      f.write(reinterpret_cast<const char*>(&bits), 2);
      f.write(reinterpret_cast<const char*>(fr->data.data()), static_cast<std::streamsize>(fr->data.size()));
    }
  };
  write(dir + "/good.cwav", {&noise.frame, &pulses.frame});
  write(dir + "/bad.cwav", {&pulses.frame, &many.frame});
  long total = 5;
  std::unique_ptr<wav_info> w = inst.preload_Cwaveform(dir + "/good.cwav", 1, *d, trees, &total);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->samples, (std::vector<int16_t>{100, 1, 1, 1000, 1, 1, 1, 1, -7, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(total, 21);
  LogCapture badLog(1);
  EXPECT_FALSE(inst.preload_Cwaveform(dir + "/bad.cwav", 1, *d, trees, &total));
  EXPECT_EQ(total, 21);
  EXPECT_NE(badLog.Text().find("problem in file " + dir + "/bad.cwav, frame number = 1"), std::string::npos);
}

TEST_F(Synthesis, LabelFilesOnlyInTheConsoleFolder) {
  auto s = Sentence(inst);
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  inst.base.outputMode = 0x2 | 0x20;
  // Outside console mode nothing is written.
  const std::string console = zelora::station::DataDir() + "/console";
  ASSERT_EQ(inst.speech2output(s.get()), 0);
  EXPECT_FALSE(std::filesystem::exists(console + "/temp0.clab"));
  inst.SetConsoleMode(true);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(inst.speech2output(s.get()), 0);
  EXPECT_TRUE(std::filesystem::exists(console + "/temp2.clab"));
  EXPECT_EQ(std::filesystem::status(console + "/temp2.clab").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string text = zelora::engine::test::ReadAll(console + "/temp0.clab");
  zelora::tts::Cipher(31).Decipher(text.data(), text.size());
  EXPECT_NE(text.find("nfields 18"), std::string::npos) << text;
  EXPECT_NE(text.find("Splice count = "), std::string::npos) << text;
  // An output folder that leaves the console folder is refused.
  LogCapture log(1);
  for (const char* dir : {"/tmp", "../x"}) {
    inst.outputDir = dir;
    EXPECT_FALSE(inst.OutputFolder()) << dir;
  }
}

TEST_F(Synthesis, CoreCommandTable) {
  inst.SetConsoleMode(true);
  inst.base.synthesisModeAtInit = 0;
  inst.base.synthesisMode2AtInit = 0;
  inst.synthesisMode1 = 5;
  const std::string console = zelora::station::DataDir() + "/console";
  std::filesystem::create_directories(console);
  long* const omod = &inst.base.outputMode;
  struct Row {
    const char* text;
    int result;
    long* word;  // null: no word to check
    long want;
  } rows[] = {
      {"vers", 0, nullptr, 0},           {"echo", 2, nullptr, 0},
      {"cachestats", 0, nullptr, 0},     {"pval 1", 2, nullptr, 0},
      {"repl", 1, nullptr, 0},           {"exit", 0, nullptr, 0},
      {"omod 0x10", 0, omod, 16},        {"omod 0x4000001", 1, omod, 0},
      {"omod 020", 0, omod, 16},         {"omod loud", 1, omod, 16},
      {"verb 0x200", 0, &inst.verbosity, 0x200},
      {"verb -1", 1, &inst.verbosity, 0},
      {"smod 0x41", 0, &inst.synthesisMode, 1},
      {"smod -3", 1, &inst.synthesisMode, 0},
      {"smod_1 7", 0, &inst.synthesisMode1, 7},
      {"smod_2 x", 1, &inst.synthesisMode2Prosody, inst.synthesisMode2Prosody},
      {"smod2 0x401", 0, &inst.synthesisMode2, 1},
      {"smod2 -1", 1, &inst.synthesisMode2, 0},
      {"spit /etc/deltas", 1, nullptr, 0},
      {"infn /etc/passwd", 1, nullptr, 0},
      {"write_lastoccindex /tmp", 0, nullptr, 0},
  };
  LogCapture log(1);
  for (const Row& r : rows) {
    EXPECT_EQ(inst.core_command(r.text), r.result) << r.text;
    if (r.word) {
      EXPECT_EQ(*r.word, r.want) << r.text;
    }
  }
  // "smod" also sets synthesis_mode_1, but not when it fails.
  EXPECT_EQ(inst.synthesisMode1, 7);

  // Pitch deltas: one line per feneme, a ratio above 0 each.
  ASSERT_EQ(inst.core_command(("spit " + console + "/deltas").c_str()), 0);
  // The voice's own folder is read, never written.
  EXPECT_EQ(inst.core_command(("spit " + VoiceDir() + "/deltas").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/deltas"));
  std::istringstream deltas(zelora::engine::test::ReadAll(console + "/deltas"));
  std::string name;
  double ratio = 0;
  int lines = 0;
  while (deltas >> name >> ratio) {
    EXPECT_GT(ratio, 0.0) << name;
    ++lines;
  }
  EXPECT_EQ(lines, inst.number_of(2));

  // A file of inputs runs each line; a file naming itself again is not followed.
  {
    std::ofstream f(console + "/inputs");
    f << "*verb 7\n*infn " << console << "/inputs\n*omod 3\n";
  }
  const std::string input = "*infn " + console + "/inputs";
  inst.synthesise(input.c_str(), input.size() + 1);
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(inst.verbosity, 7);
  EXPECT_EQ(inst.base.outputMode, 3);
}

TEST_F(Synthesis, TableWritersAndAnotherConfiguration) {
  inst.SetConsoleMode(true);
  const std::string console = zelora::station::DataDir() + "/console";
  std::filesystem::create_directories(console);
  using zelora::engine::test::ReadAll;
  // The tree set, the vector list and the configuration are written back as the voice's own files hold them.
  ASSERT_EQ(inst.core_command(("write_dcstrees " + console).c_str()), 0);
  ASSERT_EQ(inst.core_command(("write_vectorlist " + console).c_str()), 0);
  ASSERT_EQ(inst.core_command(("write_synthinfo " + console).c_str()), 0);
  EXPECT_EQ(ReadAll(console + "/synth.TreeName"), ReadAll(VoiceDir() + "/synth.tree"));
  EXPECT_FALSE(std::filesystem::exists(console + "/dur.TreeName"));  // not loaded, skipped
  EXPECT_EQ(ReadAll(console + "/vectorlist"), ReadAll(VoiceDir() + "/vectors"));
  // The configuration in memory is the image's: the voice's items and those the image build added.
  const std::string info = ReadAll(console + "/synthInfo");
  EXPECT_EQ(info.rfind(ReadAll(VoiceDir() + "/synthInfo"), 0), 0u);
  EXPECT_NE(info.find("ReadOnlyMemorySize"), std::string::npos);
  // Never outside the console folder, the voice's own folder included.
  LogCapture log(1);
  const std::string outside = zelora::test::TempDir("outside");
  for (const char* cmd : {"write_dcstrees ", "write_vectorlist ", "write_synthinfo "}) {
    EXPECT_EQ(inst.core_command((cmd + outside).c_str()), 0) << cmd;
    EXPECT_EQ(inst.core_command((cmd + VoiceDir()).c_str()), 0) << cmd;
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/vectorlist"));
  EXPECT_FALSE(std::filesystem::exists(VoiceDir() + "/synth.TreeName"));

  // Another configuration file replaces the reader; a missing or outside one leaves the current one.
  EXPECT_EQ(inst.core_command(("synthInfoExt " + console + "/missing").c_str()), 1);
  EXPECT_EQ(inst.core_command("synthInfoExt /etc/passwd"), 1);
  EXPECT_TRUE(inst.getSynthInfoString("vector_list_fn", nullptr).has_value());
  {
    std::ofstream f(console + "/synthInfo.ext");
    f << "SYNTH\n  splice_list = stems\n";
  }
  ASSERT_EQ(inst.core_command(("synthInfoExt " + console + "/synthInfo.ext").c_str()), 0);
  EXPECT_EQ(inst.getSynthInfoString("splice_list", nullptr).value_or(""), "stems");
  EXPECT_FALSE(inst.getSynthInfoString("vector_list_fn", nullptr).has_value());
}

namespace {
// The debug-stream lines written while `f` runs (trace switch on), without their log prefix.
template <class F>
std::vector<std::string> DebugLines(F f) {
  SetTraceSwitch(1);
  LogCapture log(3);
  f();
  SetTraceSwitch(0);
  std::vector<std::string> lines;
  std::istringstream in(log.Text());
  const std::string tag = " COUT (";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(tag);
    const size_t text = at == std::string::npos ? at : line.find("): ", at);
    if (text != std::string::npos) lines.push_back(line.substr(text + 3));
  }
  return lines;
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}
}  // namespace

TEST_F(Synthesis, LeafArrayDumpAndCostBreakdown) {
  // Verbosity 0x8: every leaf, every occurrence with its stem and, when it has them, each of its marks.
  inst.verbosity = 0x8;
  const std::vector<std::string> dump = DebugLines([&] { ASSERT_EQ(inst.occs2speech_init(), 0); });
  int occurrences = 0;
  for (int k = -1; k < inst.numLeaves; ++k) occurrences += inst.LeafEntryOf(k)->occurrenceCount;
  EXPECT_EQ(CountPrefix(dump, "Writing out contents of vandrel_leafs[] memory structure"), 1u);
  EXPECT_EQ(CountPrefix(dump, "leaf_name      : "), static_cast<size_t>(inst.numLeaves + 1));
  EXPECT_EQ(CountPrefix(dump, "  leaf name "), static_cast<size_t>(occurrences));
  EXPECT_EQ(CountPrefix(dump, "  num pitch marks : ") + CountPrefix(dump, "  This occurrence has no valid"),
            static_cast<size_t>(occurrences));
  EXPECT_EQ(CountPrefix(dump, "  No waveform stem."), 1u);  // the silence occurrence
  const auto lines1 = [&](const std::string& l) { return std::count(dump.begin(), dump.end(), l); };
  EXPECT_EQ(lines1("  waveform stem : " + inst.stems[0]), lines1("  waveform cell : 1"));
  EXPECT_GT(lines1("  waveform cell : 1"), 0);
  size_t marks = 0;
  for (const std::string& l : dump) {
    if (l.rfind("  num pitch marks : ", 0) == 0) marks += std::stoul(l.substr(20));
  }
  EXPECT_GT(marks, 0u);
  EXPECT_EQ(CountPrefix(dump, "    offset samples: "), marks);
  EXPECT_EQ(CountPrefix(dump, "ERROR : no mark_type"), 0u);

  // Verbosity 0x200: a line per decided leaf whose costs add up to the path's cost.
  inst.verbosity = 0x200;
  auto s = Sentence(inst);
  const std::vector<std::string> lines = DebugLines([&] { ASSERT_EQ(inst.leaves2occs(s.get()), 0); });
  EXPECT_EQ(CountPrefix(lines, "verb  & 0x200 set : Displaying cost breakdown"), 1u);
  std::vector<std::string> rows;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string req, act;
    int position = -1;
    if (in >> req >> act >> position && req == act) rows.push_back(l);
  }
  ASSERT_EQ(rows.size(), s->leaves.size());
  double sum = 0;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    std::string req, act;
    int position = 0;
    in >> req >> act >> position;
    for (double c; in >> c;) sum += c;
  }
  EXPECT_NEAR(sum, s->leaves.back().cost, 0.01 * static_cast<double>(rows.size()));
  EXPECT_NE(rows[0].find("0.00           0.00"), std::string::npos);
}

// A copy of the synthetic voice with its configuration edited.
std::string EditedVoice(const std::string& from, const std::string& to) {
  const std::string dir = zelora::test::TempDir("edited") + "/voice";
  std::filesystem::copy(VoiceDir(), dir, std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir + "/OFFLImage");  // an image another test built would bring its own configuration
  std::string config = test::ReadAll(dir + "/synthInfo");
  const size_t at = config.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) config.replace(at, from.size(), to);
  std::ofstream(dir + "/synthInfo", std::ios::trunc) << config;
  return dir;
}

TEST(SetUpSteps, LeafDumpPitchDeltasAndTheMuLawCopy) {
  {
    // Verbosity 0x4: the leaf array as the base synthesiser made it, without marks (none are loaded yet).
    const std::string voice = EditedVoice("verbosity = 0", "verbosity = 4");
    CVandrelInst inst;
    const std::vector<std::string> dump = DebugLines([&] { ASSERT_EQ(inst.tts_init(voice.c_str(), nullptr), 0); });
    EXPECT_EQ(CountPrefix(dump, "Writing out contents of vandrel_leafs[] memory structure"), 1u);
    EXPECT_EQ(CountPrefix(dump, "leaf_name      : "), static_cast<size_t>(inst.numLeaves + 1));
    EXPECT_GT(CountPrefix(dump, "  occurrence "), 0u);
    EXPECT_EQ(CountPrefix(dump, "  num pitch marks : "), 0u);
  }
  {
    // Pitch deltas for every leaf (synthesis_mode2 0x8000) are loaded with the voice: without them it does not start.
    const std::string voice = EditedVoice("synthesis_mode2 = 0", "synthesis_mode2 = 0x8000");
    CVandrelInst inst;
    LogCapture log(1);
    EXPECT_EQ(inst.tts_init(voice.c_str(), nullptr), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("fen_pit_del_fn not specified in DDINF"), std::string::npos) << text;
    EXPECT_NE(text.find("Problem loading pitch deltas"), std::string::npos) << text;
  }
  {
    // Output mode 0x40000000: the result keeps a mu-law copy of its samples.
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    inst.base.outputMode = 0x40000000;
    auto s = Sentence(inst);
    ASSERT_EQ(inst.leaves2occs(s.get()), 0);
    const wav_info& w = *s->result;
    ASSERT_EQ(w.mulaw.size(), w.samples.size());
    EXPECT_EQ(w.mulaw, inst.linear2ulaw_data(w));
    EXPECT_EQ(w.mulaw[0], 0xFF);  // silence
    inst.base.outputMode = 0;
    auto plain = Sentence(inst);
    ASSERT_EQ(inst.leaves2occs(plain.get()), 0);
    EXPECT_TRUE(plain->result->mulaw.empty());
  }
}

TEST(WavePlayer, PlaybacksEachAtTheirOwnRateAndRefusals) {
  const std::string file = zelora::test::TempDir("player") + "/out.wav";
  setenv("ZELORA_AUDIO_FILE", file.c_str(), 1);
  setenv("ZELORA_AUDIO_FAST", "1", 1);
  CVandrelInst inst;
  // Each playback reopens the device, so the sink holds the last one, at its rate.
  for (const auto& [rate, count] : {std::pair{8000, 800}, std::pair{16000, 1200}}) {
    wav_info w;
    w.sampleRate = rate;
    w.samples.assign(static_cast<size_t>(count), 1000);
    ASSERT_EQ(inst.play_waveform(&w), 0);
    PcmWaveClose();
    const std::string b = zelora::engine::test::ReadAll(file);
    ASSERT_GE(b.size(), 44u);
    uint32_t got = 0, bytes = 0;
    memcpy(&got, b.data() + 24, 4);
    memcpy(&bytes, b.data() + 40, 4);
    EXPECT_EQ(got, static_cast<uint32_t>(rate));
    EXPECT_EQ(bytes, static_cast<uint32_t>(2 * count));
  }
  LogCapture log(1);
  wav_info empty, rate0, rate48001;
  rate0.samples.assign(10, 1);
  rate48001.samples.assign(10, 1);
  rate48001.sampleRate = 48001;
  const wav_info* const refused[] = {nullptr, &empty, &rate0, &rate48001};
  for (const wav_info* w : refused) {
    EXPECT_EQ(inst.play_waveform(w), 1);
  }
  EXPECT_EQ(pcm_wave_play(nullptr, 5), -1);
  unsetenv("ZELORA_AUDIO_FILE");
  unsetenv("ZELORA_AUDIO_FAST");
}
