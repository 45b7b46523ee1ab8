#include "LeafArray.h"

#include <cstring>

namespace zelora::engine {

int CLeafArray::init(CVoiceArena& arena, int count, const char* blockName) {
  arena_ = &arena;
  count_ = 0;
  if (count <= 0) return 2;
  const int r = arena.block(static_cast<size_t>(count), sizeof(LeafEntry), blockName, &block_);
  if (r == 2) return 2;
  count_ = count;
  return r;
}

LeafEntry* CLeafArray::entry(int k) const {
  if (!arena_ || k < -1 || k >= count_ - 1) return nullptr;
  return arena_->at<LeafEntry>(block_ + static_cast<uint32_t>(k + 1) * sizeof(LeafEntry));
}

LeafEntry CLeafArray::get(int k) const {
  LeafEntry e;
  memset(&e, 0, sizeof e);
  if (const LeafEntry* p = entry(k)) e = *p;
  return e;
}

void CLeafArray::setName(int k, const char* name) {
  LeafEntry* e = entry(k);
  if (!e || !arena_ || arena_->readOnly()) return;
  memset(e->name, 0, sizeof e->name);
  strncpy(e->name, name ? name : "", sizeof e->name - 1);
}

}  // namespace zelora::engine
