// The records of the splice dictionary: the words of a recorded phrase with the prosody of their states, the
// dictionary's entries and tables with its settings, and the steps of covering a sentence with recorded phrases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SynSentence.h"

namespace zelora::engine {

struct SpliceState {
  float duration = 0;  // seconds
  float energy = 0;
  float pitch = 0;     // Hz
};

struct SpliceWord {
  std::string lexeme;
  char kind = 'e';    // 'p', 'i', 't': a splice file of that residence; 'd' a dummy word; 'e' the sentence's own
  std::string stem;   // the splice file's stem path, "dummy_dict" or "dru"
  std::vector<syn_phone> phones;
  std::vector<SpliceState> states;  // one per leaf of the phones (a pause: one)
  float silence = -1;               // a recorded silence's duration in seconds (-1: none)
};

struct SpliceEntry {
  std::string key;  // the words, each followed by a blank
  std::vector<SpliceWord> words;
  char residence = 'p';  // 'p' the dictionary, 'e' the current sentence, 'd' a dummy word
  int32_t next = -1;     // the next entry of its chain
};

// A table of the dictionary: the heads of 2^n chains and the entries.
struct SpliceTable {
  std::vector<int32_t> heads;
  std::vector<SpliceEntry> entries;
};

struct SpliceDictSettings {
  long minProsPhones = 6;
  std::string silence, terminal;
  double unspecifiedSilence = 0.1, pauseSeconds = 0.06, bailPercent = 0;
  long bailMode = 0, bailMode2 = 0, integerF0 = 100;
  std::optional<std::string> oovFile;
};

// A match: a dictionary entry covering sentence words from `first` on (its first word shared with the match
// before when that one ended in a silence), and its phones with boundaries.
struct SpliceMatch {
  const SpliceEntry* entry;
  size_t first;
  bool sharedStart;
  int phones;
};

// Where a matched word's phones went in the sentence's table (`lastPhone` one past).
struct SplicePlacement {
  size_t match, word;
  size_t firstPhone, lastPhone;
};

}  // namespace zelora::engine
