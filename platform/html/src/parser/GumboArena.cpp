#include "GumboArena.h"

#include <cstdlib>
#include <cstring>

namespace zelora::html {

GumboArena::GumboArena() = default;

GumboArena::~GumboArena() {
  for (char* c : chunks_) std::free(c);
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
  uint64_t cls;
  std::memcpy(&cls, static_cast<char*>(block) - sizeof(uint64_t), sizeof cls);
  if (cls == kLargeMark) {
    Large* l = reinterpret_cast<Large*>(static_cast<char*>(block) - sizeof(Large));
    if (l->prev)
      l->prev->next = l->next;
    else
      self->large_ = l->next;
    if (l->next) l->next->prev = l->prev;
    self->Count(-static_cast<ptrdiff_t>(l->size + sizeof(Large)));
    std::free(l);
    return;
  }
  // Small blocks go back to their free list (the chunk memory stays with the arena).
  void* head = self->free_[cls];
  std::memcpy(block, &head, sizeof head);
  self->free_[cls] = block;
}

void* GumboArena::AllocateSmall(size_t cls) {
  if (void* b = free_[cls]) {
    void* next;
    std::memcpy(&next, b, sizeof next);
    free_[cls] = next;
    return b;
  }
  size_t need = sizeof(uint64_t) + cls * kGrain;
  if (static_cast<size_t>(limit_ - cursor_) < need) {
    char* chunk = static_cast<char*>(std::malloc(kChunk));
    if (!chunk) return nullptr;
    chunks_.push_back(chunk);
    cursor_ = chunk;
    limit_ = chunk + kChunk;
    Count(static_cast<ptrdiff_t>(kChunk));
  }
  uint64_t tag = cls;
  std::memcpy(cursor_, &tag, sizeof tag);
  void* b = cursor_ + sizeof(uint64_t);
  cursor_ += need;
  return b;
}

void* GumboArena::AllocateLarge(size_t size) {
  if (size > (size_t{1} << 40)) return nullptr;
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

}  // namespace zelora::html
