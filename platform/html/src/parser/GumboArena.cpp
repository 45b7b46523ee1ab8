#include "GumboArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelora::html {

namespace {

// Regions are mapped on their own, so that a chunk given back leaves the process rather than staying with the
// C library's heap.
char* MapRegion(size_t size) {
  // The parser fills a region at once: its pages are made in one go rather than fault by fault.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

}  // namespace

GumboArena::GumboArena() = default;

GumboArena::~GumboArena() {
  for (const auto& [region, size] : regions_) munmap(region, size);
  for (Large* l = large_; l;) {
    Large* next = l->next;
    std::free(l);
    l = next;
  }
}

void* GumboArena::Allocate(void* arena, size_t size) {
  auto* self = static_cast<GumboArena*>(arena);
  if (size == 0) size = 1;
  if (size <= kSmallMax) return self->AllocateSmall((size + kGrain - 1) / kGrain);
  return self->AllocateLarge(size);
}

void GumboArena::Deallocate(void* arena, void* block) {
  if (!block) return;
  auto* self = static_cast<GumboArena*>(arena);
  uint64_t mark;
  std::memcpy(&mark, static_cast<char*>(block) - sizeof(uint64_t), sizeof mark);
  if (mark == kLargeMark) {
    self->FreeLarge(reinterpret_cast<Large*>(static_cast<char*>(block) - sizeof(Large)));
    return;
  }
  // Small blocks go back to their free list (the chunk memory stays with the arena).
  const size_t cls = mark & ((uint64_t{1} << kChunkShift) - 1);
  --self->live_[mark >> kChunkShift];
  void* head = self->free_[cls];
  std::memcpy(block, &head, sizeof head);
  self->free_[cls] = block;
}

void* GumboArena::AllocateSmall(size_t cls) {
  if (void* b = free_[cls]) {
    void* next;
    std::memcpy(&next, b, sizeof next);
    free_[cls] = next;
    uint64_t mark;
    std::memcpy(&mark, static_cast<char*>(b) - sizeof(uint64_t), sizeof mark);
    ++live_[mark >> kChunkShift];
    return b;
  }
  size_t need = sizeof(uint64_t) + cls * kGrain;
  if (static_cast<size_t>(limit_ - cursor_) < need && !NewChunk()) return nullptr;
  const uint64_t mark = cls | (uint64_t{chunks_.size() - 1} << kChunkShift);
  std::memcpy(cursor_, &mark, sizeof mark);
  void* b = cursor_ + sizeof(uint64_t);
  cursor_ += need;
  ++live_.back();
  return b;
}

bool GumboArena::NewChunk() {
  if (parsed_) return false;
  if (regionCursor_ == regionLimit_) {
    const size_t size = regions_.empty() ? kFirstRegion : std::min(kLargestRegion, 2 * regions_.back().second);
    char* region = MapRegion(size);
    if (!region) return false;
    regions_.emplace_back(region, size);
    regionCursor_ = region;
    regionLimit_ = region + size;
  }
  char* chunk = regionCursor_;
  regionCursor_ += kChunk;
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
  l->prev = nullptr;
  l->next = large_;
  l->size = size;
  l->mark = kLargeMark;
  if (large_) large_->prev = l;
  large_ = l;
  Count(static_cast<ptrdiff_t>(sizeof(Large) + size));
  return l + 1;
}

void GumboArena::FreeLarge(Large* l) {
  if (l->prev)
    l->prev->next = l->next;
  else
    large_ = l->next;
  if (l->next) l->next->prev = l->prev;
  Count(-static_cast<ptrdiff_t>(l->size + sizeof(Large)));
  std::free(l);
}

void GumboArena::FreeChunk(size_t index) {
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
  // The free lists point into the chunks; nothing is allocated any more, so they go.
  std::fill(std::begin(free_), std::end(free_), nullptr);
  cursor_ = limit_ = nullptr;
  chunksByAddress_.reserve(chunks_.size());
  for (size_t i = 0; i < chunks_.size(); ++i) {
    if (live_[i] == 0)
      FreeChunk(i);
    else
      chunksByAddress_.emplace_back(chunks_[i], static_cast<uint32_t>(i));
  }
  ReturnPending();
  std::sort(chunksByAddress_.begin(), chunksByAddress_.end());
  for (Large* l = large_; l; l = l->next) largeByAddress_.emplace_back(l, false);
  std::sort(largeByAddress_.begin(), largeByAddress_.end());
}

void GumboArena::Release(const void* block) {
  if (!block || !parsed_) return;
  const char* b = static_cast<const char*>(block);
  // A small block: in the last chunk that starts at or before it, when it lies inside that chunk.
  auto c = std::upper_bound(chunksByAddress_.begin(), chunksByAddress_.end(), b,
                            [](const char* p, const std::pair<const char*, uint32_t>& e) { return p < e.first; });
  if (c != chunksByAddress_.begin()) {
    --c;
    if (b < c->first + kChunk) {
      const uint32_t index = c->second;
      if (b < c->first + sizeof(uint64_t)) return;  // a block starts after its mark
      if (!chunks_[index]) return;
      // Each block is counted off once, even when two parts of the parser's tree should share it.
      char* markAt = chunks_[index] + (b - c->first) - sizeof(uint64_t);
      uint64_t mark;
      std::memcpy(&mark, markAt, sizeof mark);
      // The start of a block the arena handed out carries a mark naming this chunk and a size class; a pointer
      // whose mark does not is none of its blocks.
      if ((mark >> kChunkShift) != index || (mark & (kGivenBack - 1)) >= kClasses) return;
      if (mark & kGivenBack) return;
      mark |= kGivenBack;
      std::memcpy(markAt, &mark, sizeof mark);
      if (live_[index] > 0 && --live_[index] == 0) FreeChunk(index);
      return;
    }
  }
  // A large block: it starts right after its record.
  const char* record = b - sizeof(Large);
  auto l = std::lower_bound(largeByAddress_.begin(), largeByAddress_.end(), record,
                            [](const std::pair<Large*, bool>& e, const char* p) {
                              return reinterpret_cast<const char*>(e.first) < p;
                            });
  if (l != largeByAddress_.end() && reinterpret_cast<const char*>(l->first) == record && !l->second) {
    l->second = true;
    FreeLarge(l->first);
  }
}

}  // namespace zelora::html
