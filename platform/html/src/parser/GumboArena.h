// The memory of one parse: the HTML parser allocates through this arena, which serves small blocks from
// large chunks with free lists by size and frees everything at once when it goes. The parser's tree is
// never walked to be freed (so no depth of tree can exhaust the stack), and parsing is not slowed down by
// the general-purpose allocator.
#pragma once

#include <cstddef>
#include <cstdint>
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

  size_t Bytes() const { return bytes_; }
  size_t PeakBytes() const { return peak_; }

 private:
  static constexpr size_t kGrain = 8;
  static constexpr size_t kSmallMax = 512;
  static constexpr size_t kClasses = kSmallMax / kGrain + 1;
  static constexpr size_t kChunk = 64 * 1024;
  static constexpr uint64_t kLargeMark = ~uint64_t{0};

  struct Large {
    Large* prev;
    Large* next;
    size_t size;
    uint64_t mark;  // just before the block, as a small block's class
  };

  void* AllocateSmall(size_t cls);
  void* AllocateLarge(size_t size);
  void Count(ptrdiff_t delta) {
    bytes_ = static_cast<size_t>(static_cast<ptrdiff_t>(bytes_) + delta);
    if (bytes_ > peak_) peak_ = bytes_;
  }

  std::vector<char*> chunks_;
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  void* free_[kClasses] = {};
  Large* large_ = nullptr;
  size_t bytes_ = 0;
  size_t peak_ = 0;
};

}  // namespace zelora::html
