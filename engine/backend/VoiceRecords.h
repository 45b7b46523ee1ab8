// The records of a voice's unit inventory: 66-byte occurrences, linked to the 48-byte leaf entries that the
// front end reads, by references that are 32-bit offsets into the voice arena (0: no record).
#pragma once

#include <cstdint>
#include <type_traits>

#include "VoiceView.h"

namespace zelora::engine {

// One recorded stretch of a leaf.
#pragma pack(push, 1)
struct Occurrence {
  uint32_t leaf;
  int16_t occId;
  uint32_t nextInLeaf;
  uint32_t nextInFile;
  uint16_t stem;  // 0xFFFF: the silence occurrence
  int32_t occIndex;
  int32_t start;  // samples
  int32_t end;
  int32_t firstVector;
  int32_t lastVector;
  float steps;
  float startPitch;  // Hz
  float endPitch;
  int16_t numUMarks;
  int16_t numVMarks;
  float uFraction;
  uint32_t markInfo;
  int8_t origin;
  uint8_t flag;
  uint32_t sortKey;
};
#pragma pack(pop)

static_assert(sizeof(Occurrence) == 66 && sizeof(LeafEntry) == 48);
static_assert(std::is_trivially_copyable_v<Occurrence> && std::is_trivially_copyable_v<LeafEntry>);

constexpr uint16_t kSilenceStem = 0xFFFF;
constexpr int kMaxLeafOccs = 32767;
constexpr int kMaxStems = 65534;

}  // namespace zelora::engine
