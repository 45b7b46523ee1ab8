// What the front end reads of the voice database: the phonegraph table (which states, i.e. fenemes, make up
// each phone) and the leaf entries with their statistics. Base initialisation fills them from the voice's
// files; the front end only reads them.
#pragma once

#include <cstdint>
#include <vector>

namespace zelora::engine {

struct PhoneGraph {
  int numPhones = 0;
  std::vector<int> numStates;          // per phone
  std::vector<std::vector<int>> arcs;  // per phone, its arc (feneme) numbers in state order
  std::vector<int> fen2phn;            // per feneme, its phone
};

// One acoustic leaf of the voice: a 48-byte entry; references are 32-bit offsets or slots of the voice's
// own arrays.
#pragma pack(push, 1)
struct LeafEntry {
  char name[13];               // at most 12 characters and the terminator
  int16_t phone;               // the phone of the leaf's feneme
  uint8_t state;               // the feneme's state within its phone
  int32_t index;               // the leaf's number (-1 for silence)
  int32_t meanDuration;        // samples
  int32_t durationDeviation;   // samples
  float meanSteps;             // mean energy of the occurrences
  int16_t occurrenceCount;
  int16_t usableCount;
  uint32_t firstOccurrence;
  uint32_t occurrenceTable;
  uint32_t accumulators;
};
#pragma pack(pop)
static_assert(sizeof(LeafEntry) == 48, "a leaf entry is 48 bytes");

}  // namespace zelora::engine
