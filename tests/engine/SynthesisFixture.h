// A voice written from a synthetic source (pulse trains of period 220 with exact epochs), an instance speaking
// with it, what its callbacks heard, and sentences of its leaves.
#pragma once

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

namespace zelora::engine::test {

struct Heard {
  std::vector<int32_t> samples;
  std::vector<int> pieces;
  std::vector<std::string> events;  // "audio N", "word V", "phone C"
};
inline Heard* g_heard = nullptr;

inline int OnAudio(int count, const int32_t* s, uint32_t) {
  g_heard->samples.insert(g_heard->samples.end(), s, s + count);
  g_heard->pieces.push_back(count);
  g_heard->events.push_back("audio " + std::to_string(count));
  return 0;
}
inline void OnWord(int value, uint32_t) { g_heard->events.push_back("word " + std::to_string(value)); }

inline const std::string& VoiceDir() {
  static const std::string dir = zelora::engine::test::WriteVoice(
      {"aa", "pau", "s"}, {"aa"}, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}, {"aa", "aa"}});
  return dir;
}

// The leaves of phone `name` that have occurrences.
inline std::vector<int> LeavesOf(CVandrelInst& inst, const char* name) {
  std::vector<int> out;
  const int phone = inst.reverse_spelling_of(1, name);
  for (int k = 0; k < inst.numLeaves; ++k) {
    const LeafEntry* e = inst.LeafEntryOf(k);
    if (e->phone == phone && e->occurrenceCount > 0) out.push_back(k);
  }
  return out;
}

inline syn_leaf Leaf(int id, int duration, double pitch = 150, float energy = 290000) {
  syn_leaf l;
  l.leafId = id;
  l.duration = duration;
  l.pitch = pitch;
  l.energy = energy;
  return l;
}

// A sentence: a pause, the two halves of "aa" twice, a pause.
inline std::unique_ptr<syn_sentence> Sentence(CVandrelInst& inst, double pitch = 150) {
  auto s = std::make_unique<syn_sentence>();
  const std::vector<int> aa = LeavesOf(inst, "aa");
  s->leaves.push_back(Leaf(-1, 1000));
  for (int k : aa) s->leaves.push_back(Leaf(k, 2200, pitch));
  s->leaves.push_back(Leaf(-1, 1000));
  return s;
}

inline long SumDurations(const syn_sentence& s) {
  long n = 0;
  for (const syn_leaf& l : s.leaves) n += l.duration;
  return n;
}

// The median distance between the pulses (samples above 2000) in [from, to).
inline double PulseSpacing(const std::vector<int16_t>& x, size_t from, size_t to) {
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

}  // namespace zelora::engine::test
