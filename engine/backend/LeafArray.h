// CLeafArray: the voice's acoustic leaves, entries -1 (silence) to N-1 in one block of the voice arena (in
// place in an image read back). Synthesis reads the entries in place: their references are arena offsets in
// every form of the arena, so an image needs no conversion and nothing is copied at start-up.
//
// Adding occurrences at run time to a voice read from its image needs writable entries: MakeWritable() copies
// the entries into the arena's overlay once, and from then on they are read and written there. Occurrences keep
// naming their leaf by its first offset (refOf), which ByRef() maps to the entry in use.
#pragma once

#include <cstdint>

#include "VoiceArena.h"
#include "VoiceRecords.h"

namespace zelora::engine {

class CLeafArray {
 public:
  // 0 a fresh zeroed block, 1 the block of an image read back (its contents valid), 2 failure.
  int Init(CVoiceArena& arena, int count, const char* blockName);
  int Count() const { return count_; }  // N + 1
  // Entry k (-1..N-1), or null.
  LeafEntry* Entry(int k) const;
  // A copy of entry k (all zero when there is none).
  LeafEntry get(int k) const;
  // Stores a name, cut to 12 characters.
  void SetName(int k, const char* name);
  // The entries that synthesis reads, entry -1 first.
  const LeafEntry* getEntries() const { return Entry(-1); }
  // Whether the entries may be written; MakeWritable() copies an image's entries to writable memory. 0, or 2.
  bool Writable() const { return arena_ && arena_->Writable(block_); }
  int MakeWritable();
  // Where the entries were made or found (the block that names them in an image).
  uint32_t FirstOffset() const { return first_; }
  // The reference that names entry k in an occurrence (its offset before any copy), and the entry it names.
  uint32_t RefOf(int k) const {
    return k >= -1 && k < count_ - 1 ? first_ + static_cast<uint32_t>(k + 1) * sizeof(LeafEntry) : 0;
  }
  LeafEntry* ByRef(uint32_t ref) const {
    if (ref >= first_ && ref < first_ + static_cast<uint64_t>(count_) * sizeof(LeafEntry) &&
        (ref - first_) % sizeof(LeafEntry) == 0) {
      return Entry(static_cast<int>((ref - first_) / sizeof(LeafEntry)) - 1);
    }
    return arena_ ? arena_->At<LeafEntry>(ref) : nullptr;
  }

 private:
  CVoiceArena* arena_ = nullptr;
  uint32_t block_ = 0;  // the entries in use
  uint32_t first_ = 0;  // where they were made or found
  int count_ = 0;
};

}  // namespace zelora::engine
