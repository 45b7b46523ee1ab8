#include "LeafArray.h"

#include <cstring>

namespace zelora::engine {

int CLeafArray::Init(CVoiceArena& arena, int count, const char* blockName) {
  arena_ = &arena;
  count_ = 0;
  if (count <= 0) return 2;
  const int r = arena.Block(static_cast<size_t>(count), sizeof(LeafEntry), blockName, &block_);
  if (r == 2) return 2;
  first_ = block_;
  count_ = count;
  return r;
}

int CLeafArray::MakeWritable() {
  if (!arena_ || count_ <= 0) return 2;
  if (Writable()) return 0;
  uint32_t copy = 0;
  if (arena_->RuntimeBlock(static_cast<size_t>(count_), sizeof(LeafEntry), &copy) != 0) return 2;
  LeafEntry* to = arena_->At<LeafEntry>(copy, static_cast<uint64_t>(count_));
  const LeafEntry* from = Entry(-1);
  if (!to || !from) return 2;
  memcpy(to, from, static_cast<size_t>(count_) * sizeof(LeafEntry));
  block_ = copy;
  return 0;
}

LeafEntry* CLeafArray::Entry(int k) const {
  if (!arena_ || k < -1 || k >= count_ - 1) return nullptr;
  return arena_->At<LeafEntry>(block_ + static_cast<uint32_t>(k + 1) * sizeof(LeafEntry));
}

LeafEntry CLeafArray::get(int k) const {
  LeafEntry e;
  memset(&e, 0, sizeof e);
  if (const LeafEntry* p = Entry(k)) e = *p;
  return e;
}

void CLeafArray::SetName(int k, const char* name) {
  LeafEntry* e = Entry(k);
  if (!e || !Writable()) return;
  memset(e->name, 0, sizeof e->name);
  strncpy(e->name, name ? name : "", sizeof e->name - 1);
}

}  // namespace zelora::engine
