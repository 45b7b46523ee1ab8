// The records of waveform generation: the pitch marks of an occurrence, the synthesis marks laid out for a
// leaf, the state of one sentence's generation, the Viterbi columns of unit selection and the post filter.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelora::engine {

constexpr int kMaxMarksPerSpan = 65533;

// An analysis mark: offset from the occurrence's start and, for U and V marks, the period (samples).
struct PitchMark {
  enum Type : uint8_t { kU = 0, kV = 1, kT = 2 };
  float offset = 0;
  uint8_t type = kU;
  float period = 0;
};

// The synthesis information of one occurrence: its marks (never empty) where they lie, in a voice image or
// in marks read from a file.
struct OccMarks {
  std::span<const PitchMark> marks;
  int16_t numU = 0;
  int16_t numV = 0;
  float uFraction = 0;
};

// Synthesis information read from a marks file: the marks are its own. With no marks, the occurrence has
// none (whatever a voice image keeps for it).
struct ReadMarks {
  OccMarks info;
  std::vector<PitchMark> own;
};

struct syn_mark {
  enum Type : uint8_t { kUnvoiced = 0, kVoiced = 1, kTransition = 2, kLeafStart = 3, kLeafEnd = 4 };
  uint8_t type = kUnvoiced;
  double synTime = 0;    // samples
  double occTime = 0;    // analysis offset from the occurrence's start
  int occMark = -1;      // the analysis mark used
  uint8_t regionType = kUnvoiced;
  double synPeriod = -1;
  uint8_t modified = 0;
};

// One sentence's waveform generation.
struct o2s_process {
  std::vector<int16_t> samples;  // reused between sentences: only the first `cleared` are known to be zero
  long length = 0;               // samples of the sentence; the buffer may hold more
  long cleared = 0;
  long leafStart = 0;      // samples
  double synTime = 0;      // samples
  long streamed = 0;       // samples already handed on
  long finalPos = 0;       // samples no later segment can change
  int pitchHint = -1;
  std::vector<float> window;  // 2 x psla_time_samples + 1
  std::vector<float> hann;    // the Hann window of half-length hannHalf, 2 x hannHalf + 1 entries
  long hannHalf = -1;
  int voicedState = 0;        // 0 unvoiced, 1 first voiced epoch pending, 2 inside a voiced run
  long buttPos = 0;
  long totalVoiced = 0, unmodifiedVoiced = 0;
  std::vector<std::vector<syn_mark>> marks;  // per leaf of the sentence
  std::vector<uint8_t> sandwiched;           // per leaf
};

// A node of unit selection's search.
struct vit_elem {
  uint32_t occ = 0;  // the occurrence's arena offset
  double cost = 0;
  int back = -1;
  int active = 0;
};

struct vit_info {
  std::vector<vit_elem> nodes;
  int chosen = -1;
};

// The frequency-domain processor's tables and its work arrays for the current transform size.
struct FdState {
  double nyquist = 0;
  int largest = 0;
  int n = 0;                  // current transform size (0: none)
  std::vector<float> data;    // 2n, interleaved
  std::vector<float> mag, cosp, sinp;
  std::vector<float> pulse, pulseData, pulseMag, env;
};

// A voice's waveform settings: where its recordings and marks lie, how they are loaded, and the output's
// volume, pre-emphasis, silence, vibrato and pitch modification.
struct WaveSettings {
  std::string wavDir, wavExt, markDir, cwavDir, cwavExt;
  long preload = 1;
  long pslaTimeSamples = 0;
  double volume = 1.0, preEmph = 0, optionalSilence = 0, vibratoAmplitude = 0, vibratoFrequency = 6.0;
  double pitchModLow = 5.0, pitchModHigh = 0.0;
  long integerF0 = 100;
};

// The fixed recursive filter run over the output before it is streamed.
struct PostFilter {
  std::vector<double> num, den, buf;
};

}  // namespace zelora::engine
