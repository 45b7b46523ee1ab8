// The memory of one parse: the HTML parser allocates through this arena, which serves small blocks from
// large chunks with free lists by size and frees everything at once when it goes. The parser's tree is
// never walked to be freed (so no depth of tree can exhaust the stack), and parsing is not slowed down by
// the general-purpose allocator.
//
// Whoever reads the parser's tree can give its blocks back one by one as it is done with them (Release).
// While the parser runs, a block given back serves the parser's next allocations of its size; the arena
// calls its growth hook each time it is about to take more memory, so that a reader that builds its own
// tree from the finished parts of the parser's can give them back first. Once the parse is over, a chunk
// whose blocks are all given back goes back to the system at once. Either way the parser's tree shrinks as
// the reader's grows, and the two are never both whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace zelora::html {

class GumboArena {
 public:
  GumboArena();
  ~GumboArena();
  GumboArena(const GumboArena&) = delete;
  GumboArena& operator=(const GumboArena&) = delete;

  // The parser's allocator and deallocator (userdata is the arena).
  static void* Allocate(void* arena, size_t size);
  static void Deallocate(void* arena, void* block);

  // Called, while the parser runs, when the arena is about to take a new chunk (never from inside itself).
  using GrowthHook = void (*)(void* context);
  void SetGrowthHook(GrowthHook hook, void* context) {
    hook_ = hook;
    hookContext_ = context;
  }
  // The first block the parser asked for, and its size (null before the parse starts).
  const void* FirstBlock() const { return first_; }
  size_t FirstBlockSize() const { return firstSize_; }

  // The parser is done: nothing more is allocated, and chunks that hold no live block go back at once.
  void EndParse();
  bool Parsed() const { return parsed_; }
  // The block (one the parser allocated, else it is left alone) is no longer read. A block given back again
  // is left alone; reading one once it is given back is an error of the caller.
  void Release(const void* block);

  size_t Bytes() const { return bytes_; }
  size_t PeakBytes() const { return peak_; }

 private:
  static constexpr size_t kGrain = 8;
  static constexpr size_t kSmallMax = 512;
  static constexpr size_t kClasses = kSmallMax / kGrain + 1;
  // Blocks are carved from chunks, and a chunk is the unit given back. Chunks are cut from regions mapped
  // from the system, which grow from the first to the largest size: a small page takes little, and a large one
  // is mapped in few pieces. Chunks given back return to the system in batches of neighbours, since each
  // return costs the process a flush of its address caches.
  static constexpr unsigned kChunkBits = 16;
  static constexpr size_t kChunk = size_t{1} << kChunkBits;
  static constexpr size_t kFirstRegion = 64 * 1024;
  static constexpr size_t kLargestRegion = 1024 * 1024;
  static constexpr size_t kBatch = 16;  // chunks given back at once
  // A small block's mark, just before it: its size class in the low byte, whether it is free, and its chunk
  // above kChunkShift.
  static constexpr uint64_t kClassMask = 0xFF;
  static constexpr uint64_t kGivenBack = uint64_t{1} << 15;
  static constexpr unsigned kChunkShift = 16;

  struct Large {
    size_t size;
    uint64_t pad;  // keeps the block 16-byte aligned
  };
  struct Region {
    const char* start;
    size_t size;
  };

  void* AllocateSmall(size_t cls, size_t size);  // from the current chunk, else a new one
  void* PopFree(size_t cls);
  void PushFree(void* block, char* markAt, uint64_t mark);
  void* AllocateLarge(size_t size);
  void FreeLarge(void* block);
  bool NewChunk();
  void FreeChunk(size_t index);
  void ReturnPending();
  // Where the mark of a small block the arena handed out lies; null for any other pointer.
  char* MarkOf(const void* block);
  // The index of the chunk that starts at the address `key` << kChunkBits, or kNoChunk (also for a chunk given
  // back).
  static constexpr size_t kNoChunk = ~size_t{0};
  size_t ChunkAt(uintptr_t key);
  size_t FindChunk(uintptr_t key);
  void AddChunkKey(uintptr_t key, size_t index);
  void Count(ptrdiff_t delta) {
    bytes_ = static_cast<size_t>(static_cast<ptrdiff_t>(bytes_) + delta);
    if (bytes_ > peak_) peak_ = bytes_;
  }

  std::vector<Region> regions_;  // in the order they were mapped
  // The chunks by address (open addressing, a power of two of slots, at most half full; key 0 is a free slot).
  struct ChunkSlot {
    uintptr_t key;
    size_t index;
  };
  std::vector<ChunkSlot> chunkSlots_;
  // The chunks found last, by the low bits of their key: blocks given back one after another mostly lie in a
  // few chunks, and neighbouring chunks take different places.
  static constexpr size_t kRecent = 16;
  ChunkSlot recent_[kRecent] = {};
  char* regionCursor_ = nullptr;
  char* regionLimit_ = nullptr;
  size_t lastRegionSize_ = 0;
  std::vector<char*> chunks_;    // in the order they were made; null once given back
  std::vector<uint32_t> live_;   // by chunk: blocks carved while the parser runs, blocks in use after
  std::vector<char*> pending_;   // chunks given back whose pages the system has not had yet
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  void* free_[kClasses] = {};
  std::unordered_set<const void*> large_;  // the large blocks in use
  GrowthHook hook_ = nullptr;
  void* hookContext_ = nullptr;
  bool inHook_ = false;
  const void* first_ = nullptr;
  size_t firstSize_ = 0;
  bool parsed_ = false;
  size_t bytes_ = 0;
  size_t peak_ = 0;
};

}  // namespace zelora::html
