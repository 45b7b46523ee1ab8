// The memory of one parse: the HTML parser allocates through this arena, which serves small blocks from
// large chunks with free lists by size and frees everything at once when it goes. The parser's tree is
// never walked to be freed (so no depth of tree can exhaust the stack), and parsing is not slowed down by
// the general-purpose allocator.
//
// Once the parse is over, whoever reads the parser's tree can give its blocks back one by one as it is done
// with them (Release): a chunk whose blocks are all given back goes back to the system at once, so that a
// tree built from the parser's tree grows while the parser's tree shrinks, and the two are never both whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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

  // The parser is done: nothing more is allocated, and chunks that hold no live block go back at once.
  void EndParse();
  // After EndParse: the block (one the parser allocated, else it is left alone) is no longer read. A block
  // given back again is left alone; reading one once it is given back is an error of the caller.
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
  static constexpr size_t kChunk = 64 * 1024;
  static constexpr size_t kFirstRegion = 64 * 1024;
  static constexpr size_t kLargestRegion = 1024 * 1024;
  static constexpr size_t kBatch = 16;  // chunks given back at once
  static constexpr uint64_t kLargeMark = ~uint64_t{0};
  static constexpr unsigned kChunkShift = 16;  // a small block's mark: its class, and its chunk above this bit
  static constexpr uint64_t kGivenBack = uint64_t{1} << 15;  // and whether Release has had it

  struct Large {
    Large* prev;
    Large* next;
    size_t size;
    uint64_t mark;  // just before the block, as a small block's mark
  };

  void* AllocateSmall(size_t cls);
  void* AllocateLarge(size_t size);
  void FreeLarge(Large* l);
  bool NewChunk();
  void FreeChunk(size_t index);
  void ReturnPending();
  void Count(ptrdiff_t delta) {
    bytes_ = static_cast<size_t>(static_cast<ptrdiff_t>(bytes_) + delta);
    if (bytes_ > peak_) peak_ = bytes_;
  }

  std::vector<std::pair<char*, size_t>> regions_;
  char* regionCursor_ = nullptr;
  char* regionLimit_ = nullptr;
  std::vector<char*> chunks_;    // in the order they were made; null once given back
  std::vector<uint32_t> live_;   // blocks in use, by chunk
  std::vector<char*> pending_;   // chunks given back whose pages the system has not had yet
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  void* free_[kClasses] = {};
  Large* large_ = nullptr;
  // After EndParse: the chunks and the large blocks by address, to tell the parser's blocks from others.
  std::vector<std::pair<const char*, uint32_t>> chunksByAddress_;
  std::vector<std::pair<Large*, bool>> largeByAddress_;  // and whether given back
  bool parsed_ = false;
  size_t bytes_ = 0;
  size_t peak_ = 0;
};

}  // namespace zelora::html
