#include "GumboArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelora::html {

namespace {

// Regions are mapped on their own, so that a chunk given back leaves the process rather than staying with the
// C library's heap. A region starts on a multiple of `align`: a little more address space than it needs is
// reserved, and what lies outside the aligned region is given back.
char* MapRegion(size_t size, size_t align) {
  void* reserved = mmap(nullptr, size + align, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  char* const start = static_cast<char*>(reserved);
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  char* const region = start + ((align - at % align) % align);
  // The parser fills a region at once: its pages are made in one go rather than fault by fault.
  void* p = mmap(region, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_POPULATE, -1,
                 0);
  if (p == MAP_FAILED) {
    munmap(start, size + align);
    return nullptr;
  }
  if (region > start) munmap(start, static_cast<size_t>(region - start));
  char* const end = start + size + align;
  if (region + size < end) munmap(region + size, static_cast<size_t>(end - (region + size)));
  return region;
}

size_t SlotHash(uintptr_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }

uint64_t ReadMark(const char* at) {
  uint64_t mark;
  std::memcpy(&mark, at, sizeof mark);
  return mark;
}

void WriteMark(char* at, uint64_t mark) { std::memcpy(at, &mark, sizeof mark); }

}  // namespace

GumboArena::GumboArena() {
  for (ChunkSlot& slot : recent_) slot = ChunkSlot{0, kNoChunk};  // key 0 (the first 64 KB) is no chunk
}

GumboArena::~GumboArena() {
  for (const Region& r : regions_) munmap(const_cast<char*>(r.start), r.size);
  for (const void* block : large_) std::free(static_cast<Large*>(const_cast<void*>(block)) - 1);
}

// The parser allocates and frees a block for nearly every token it reads (its string buffers grow by copying),
// so the paths below stay short: a free list pop or a bump of the cursor, and a push back onto a free list once
// the block's chunk is found from its address.

inline size_t GumboArena::ChunkAt(uintptr_t key) {
  ChunkSlot& recent = recent_[key % kRecent];
  if (recent.key == key) return recent.index;
  const size_t index = FindChunk(key);
  if (index != kNoChunk) recent = ChunkSlot{key, index};
  return index;
}

size_t GumboArena::FindChunk(uintptr_t key) {
  if (chunkSlots_.empty()) return kNoChunk;
  const size_t mask = chunkSlots_.size() - 1;
  for (size_t i = SlotHash(key) & mask;; i = (i + 1) & mask) {
    const ChunkSlot& slot = chunkSlots_[i];
    if (slot.key == 0) return kNoChunk;
    if (slot.key == key) return slot.index;
  }
}

void GumboArena::AddChunkKey(uintptr_t key, size_t index) {
  if (2 * (chunks_.size() + 1) > chunkSlots_.size()) {
    std::vector<ChunkSlot> old(std::max<size_t>(64, 4 * chunkSlots_.size()), ChunkSlot{0, 0});
    old.swap(chunkSlots_);
    for (const ChunkSlot& slot : old)
      if (slot.key) AddChunkKey(slot.key, slot.index);
  }
  const size_t mask = chunkSlots_.size() - 1;
  size_t i = SlotHash(key) & mask;
  while (chunkSlots_[i].key) i = (i + 1) & mask;
  chunkSlots_[i] = ChunkSlot{key, index};
}

inline char* GumboArena::MarkOf(const void* block) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(block);
  const size_t offset = address & (kChunk - 1);
  if (offset < sizeof(uint64_t)) return nullptr;  // a block starts after its mark
  const size_t index = ChunkAt(address >> kChunkBits);
  if (index == kNoChunk) return nullptr;
  char* markAt = static_cast<char*>(const_cast<void*>(block)) - sizeof(uint64_t);
  // The start of a block the arena handed out carries a mark naming this chunk and a size class; a pointer
  // whose mark does not is none of its blocks.
  // One comparison: the mark less its chunk is the size class alone (a mark naming another chunk leaves far more,
  // or wraps around).
  const uint64_t rest = (ReadMark(markAt) & ~kGivenBack) - (uint64_t{index} << kChunkShift);
  return rest < kClasses ? markAt : nullptr;
}

void* GumboArena::Allocate(void* arena, size_t size) {
  auto* self = static_cast<GumboArena*>(arena);
  if (size <= kSmallMax) {
    // Most blocks come from a free list; the first block of all comes from a new chunk.
    const size_t cls = (size + kGrain - 1) / kGrain + (size == 0);
    if (void* b = self->PopFree(cls)) return b;
    return self->AllocateSmall(cls, size);
  }
  return self->AllocateLarge(size);
}

void GumboArena::Deallocate(void* arena, void* block) {
  if (!block) return;
  auto* self = static_cast<GumboArena*>(arena);
  if (char* markAt = self->MarkOf(block)) {
    const uint64_t mark = ReadMark(markAt);
    if (mark & kGivenBack) return;  // already free: never listed twice
    // Small blocks go back to their free list (the chunk memory stays with the arena).
    self->PushFree(block, markAt, mark);
    return;
  }
  self->FreeLarge(block);
}

inline void GumboArena::PushFree(void* block, char* markAt, uint64_t mark) {
  WriteMark(markAt, mark | kGivenBack);
  const size_t cls = mark & kClassMask;
  void* head = free_[cls];
  std::memcpy(block, &head, sizeof head);
  free_[cls] = block;
}

inline void* GumboArena::PopFree(size_t cls) {
  void* b = free_[cls];
  if (!b) return nullptr;
  void* next;
  std::memcpy(&next, b, sizeof next);
  free_[cls] = next;
  char* markAt = static_cast<char*>(b) - sizeof(uint64_t);
  WriteMark(markAt, ReadMark(markAt) & ~kGivenBack);
  return b;
}

void* GumboArena::AllocateSmall(size_t cls, size_t size) {
  size_t need = sizeof(uint64_t) + cls * kGrain;
  if (static_cast<size_t>(limit_ - cursor_) < need) {
    // Before the arena grows, whoever reads the parser's tree may give back what it is done with.
    if (hook_ && !inHook_ && !parsed_) {
      inHook_ = true;
      hook_(hookContext_);
      inHook_ = false;
      if (void* b = PopFree(cls)) return b;
    }
    if (!NewChunk()) return nullptr;
  }
  const uint64_t mark = cls | (uint64_t{chunks_.size() - 1} << kChunkShift);
  WriteMark(cursor_, mark);
  void* b = cursor_ + sizeof(uint64_t);
  cursor_ += need;
  ++live_.back();
  if (!first_) {
    first_ = b;
    firstSize_ = size;
  }
  return b;
}

bool GumboArena::NewChunk() {
  if (parsed_) return false;
  if (regionCursor_ == regionLimit_) {
    const size_t size = regions_.empty() ? kFirstRegion : std::min(kLargestRegion, 2 * lastRegionSize_);
    char* region = MapRegion(size, kChunk);
    if (!region) return false;
    regions_.push_back(Region{region, size});
    lastRegionSize_ = size;
    regionCursor_ = region;
    regionLimit_ = region + size;
  }
  char* chunk = regionCursor_;
  regionCursor_ += kChunk;
  AddChunkKey(reinterpret_cast<uintptr_t>(chunk) >> kChunkBits, chunks_.size());
  chunks_.push_back(chunk);
  live_.push_back(0);
  cursor_ = chunk;
  limit_ = chunk + kChunk;
  Count(static_cast<ptrdiff_t>(kChunk));
  return true;
}

void* GumboArena::AllocateLarge(size_t size) {
  if (size > (size_t{1} << 40) || parsed_) return nullptr;
  auto* l = static_cast<Large*>(std::malloc(sizeof(Large) + size));
  if (!l) return nullptr;
  l->size = size;
  large_.insert(l + 1);
  Count(static_cast<ptrdiff_t>(sizeof(Large) + size));
  if (!first_) {
    first_ = l + 1;
    firstSize_ = size;
  }
  return l + 1;
}

void GumboArena::FreeLarge(void* block) {
  auto it = large_.find(block);
  if (it == large_.end()) return;  // none of the arena's blocks, or given back already
  large_.erase(it);
  Large* l = static_cast<Large*>(block) - 1;
  Count(-static_cast<ptrdiff_t>(l->size + sizeof(Large)));
  std::free(l);
}

void GumboArena::FreeChunk(size_t index) {
  // The chunk's key names no chunk any more: a pointer into it is none of the arena's blocks.
  const uintptr_t key = reinterpret_cast<uintptr_t>(chunks_[index]) >> kChunkBits;
  const size_t mask = chunkSlots_.size() - 1;
  for (size_t i = SlotHash(key) & mask; chunkSlots_[i].key; i = (i + 1) & mask)
    if (chunkSlots_[i].key == key) chunkSlots_[i].index = kNoChunk;
  if (recent_[key % kRecent].key == key) recent_[key % kRecent].index = kNoChunk;
  pending_.push_back(chunks_[index]);
  chunks_[index] = nullptr;
  Count(-static_cast<ptrdiff_t>(kChunk));
  if (pending_.size() >= kBatch) ReturnPending();
}

void GumboArena::ReturnPending() {
  // Neighbouring chunks go back in one call.
  std::sort(pending_.begin(), pending_.end());
  for (size_t i = 0; i < pending_.size();) {
    size_t j = i + 1;
    while (j < pending_.size() && pending_[j] == pending_[j - 1] + kChunk) ++j;
    madvise(pending_[i], (j - i) * kChunk, MADV_DONTNEED);
    i = j;
  }
  pending_.clear();
}

void GumboArena::EndParse() {
  if (parsed_) return;
  parsed_ = true;
  // While the parser ran, a chunk counted the blocks carved from it: those on the free lists are not in use.
  // The free lists point into the chunks; nothing is allocated any more, so they go.
  for (void*& head : free_) {
    for (void* b = head; b;) {
      --live_[ReadMark(static_cast<char*>(b) - sizeof(uint64_t)) >> kChunkShift];
      std::memcpy(&b, b, sizeof b);
    }
    head = nullptr;
  }
  cursor_ = limit_ = nullptr;
  for (size_t i = 0; i < chunks_.size(); ++i)
    if (live_[i] == 0) FreeChunk(i);
  ReturnPending();
}

void GumboArena::Release(const void* block) {
  if (!block) return;
  if (char* markAt = MarkOf(block)) {
    // Each block is counted off once, even when two parts of the parser's tree should share it.
    const uint64_t mark = ReadMark(markAt);
    if (mark & kGivenBack) return;
    const size_t index = mark >> kChunkShift;
    if (!parsed_) {
      PushFree(const_cast<void*>(block), markAt, mark);
      return;
    }
    WriteMark(markAt, mark | kGivenBack);
    if (live_[index] > 0 && --live_[index] == 0) FreeChunk(index);
    return;
  }
  // A large block goes back to the C library at once.
  FreeLarge(const_cast<void*>(block));
}

}  // namespace zelora::html
