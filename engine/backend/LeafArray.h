// CLeafArray: the voice's acoustic leaves, entries -1 (silence) to N-1 in one block of the voice arena (in
// place in an image read back). Synthesis reads the entries in place: their references are arena offsets in
// every form of the arena, so an image needs no conversion and nothing is copied at start-up.
#pragma once

#include <cstdint>

#include "VoiceArena.h"
#include "VoiceRecords.h"

namespace zelora::engine {

class CLeafArray {
 public:
  // 0 a fresh zeroed block, 1 the block of an image read back (its contents valid), 2 failure.
  int init(CVoiceArena& arena, int count, const char* blockName);
  int count() const { return count_; }  // N + 1
  // Entry k (-1..N-1), or null.
  LeafEntry* entry(int k) const;
  // A copy of entry k (all zero when there is none).
  LeafEntry get(int k) const;
  // Stores a name, cut to 12 characters.
  void setName(int k, const char* name);
  // The entries that synthesis reads, entry -1 first.
  const LeafEntry* getEntries() const { return entry(-1); }

 private:
  CVoiceArena* arena_ = nullptr;
  uint32_t block_ = 0;
  int count_ = 0;
};

}  // namespace zelora::engine
