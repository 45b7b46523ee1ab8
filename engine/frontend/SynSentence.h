// The records of one utterance: the runtime's phrase record as the scanner reads it, and the sentence that
// carries the utterance through the stages. Sentences and their parts live on the general heap (not in the
// instance's pool), so each is freed on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelora::engine {

// A phone of the runtime with its three timing values (ms).
struct druSprPhone {
  int p = 0;
  int b = 0;
  int t = 0;
  std::string name;
};

struct druSprSyllable {
  int stress = 0;
  std::vector<druSprPhone> phones;
};

struct druSprWord {
  std::string label;
  int stress = 0;
  int phraseNumber = 0;   // "{" tokens read before the word
  int length = 0;         // the word end's number: the word's index value
  int timingSum = 0;
  int markerCount = 0;    // "ui" markers of the word
  uint8_t endKind = 1;    // 1 for a "c" end, 0 for "w"
  std::vector<druSprSyllable> syllables;
  std::string phraseInfo;
  uint8_t reserved = 0;
};

struct druSprPitchPoint {
  int time = 0;  // ms
  int value = 0;
};

struct druSprPhrase {
  std::optional<std::string> intonationalPhraseInfo;
  std::vector<druSprWord> words;
  std::vector<druSprPitchPoint> pitchPoints;
  std::vector<int> phone_durs;
  std::optional<std::string> normalisedText;
};

struct syn_phone {
  int16_t phone = 0;
  int8_t syllableStart = 0;  // -1 on a syllable's first phone
  uint8_t accentMark = 0;
  int32_t duration = 0;      // samples
  float weight = 0;
  int32_t firstLeaf = -1;
  int32_t lastLeaf = -1;
};

struct syn_leaf {
  int32_t leafId = 0;
  int32_t duration = -1;
  int32_t runtimeEndTime = 0;
  std::string durLeafName;
  float energy = -1.0f;
  std::string enLeafName;
  double runtimePitch = 0;
  double pitch = 0;       // requested pitch at the leaf's end (Hz); above 0 counts as given
  uint8_t wordStart = 0;  // 1 on the first leaf after a word boundary
  float weight = 0;       // the phone's duration weight
  uint32_t occ = 0;       // the selected occurrence (arena offset; 0 until decided)
  float cost = 0;         // its path cost
};

struct pitch_elem {
  double time = 0;      // seconds
  int32_t samples = 0;  // the same time in samples
  double pitch = 0;     // Hz
};

struct syn_pitch {
  std::vector<pitch_elem> elems;
};

// A word of the splice path.
struct syn_word {
  std::string text;
  int32_t values[4] = {0, 0, 0, 0};
};

// The synthesised waveform of a sentence.
struct wav_info {
  std::string name;  // the file it was read from or written to
  int32_t sampleRate = 0;
  std::vector<int16_t> samples;
  std::vector<uint8_t> mulaw;  // the samples' mu-law codes, when the output mode asks for them
};

struct syn_sentence {
  std::string sentence;
  std::string spr;
  std::unique_ptr<druSprPhrase> druphrase;
  std::vector<syn_word> words;
  std::vector<syn_phone> phones;
  std::vector<syn_leaf> leaves;
  int32_t total_leaf_duration_samples = 0;
  std::unique_ptr<syn_pitch> pitch;
  std::unique_ptr<wav_info> result;
  int32_t decidedSamples = 0;
};

// A phoneme record of the index data.
struct PhonemeIndex {
  uint32_t code = 0;
  int durationMs = 0;
  int samples = 0;
  long endPosition = 0;
};

// A word record of the index data.
struct WordIndex {
  int value = 0;
  int kind = 0;  // 1 character index, else word index
  int userMarks = 0;
  int durationMs = 0;
  int samples = 0;
  long endPosition = 0;
};

// Where a walk through the runtime's pitch targets stands: the target it reached and the end of the one before.
struct RuntimePitchCursor {
  size_t target = 0;
  double end = 0;
};

}  // namespace zelora::engine
