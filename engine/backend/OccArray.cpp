#include "OccArray.h"

#include "EngineLog.h"
#include "VoiceRecords.h"

namespace zelora::engine {

int COccArray::Init(CVoiceArena& arena, int count, const char* blockName) {
  arena_ = &arena;
  base_ = 0;
  local_.clear();
  if (count <= 0) return 0;
  const int r = arena.Block(static_cast<size_t>(count), sizeof(uint32_t), blockName, &block_);
  if (r == 2) return 2;
  base_ = count;
  return r;
}

uint32_t* COccArray::Slot(int stem) {
  if (stem >= 1 && stem <= base_) {
    return arena_->ReadOnly() ? nullptr : arena_->At<uint32_t>(block_ + static_cast<uint32_t>(stem - 1) * 4);
  }
  if (stem > base_ && stem <= Total()) return &local_[static_cast<size_t>(stem - base_ - 1)];
  return nullptr;
}

uint32_t COccArray::Item(int stem) const {
  if (stem >= 1 && stem <= base_) {
    const uint32_t* s = arena_->At<uint32_t>(block_ + static_cast<uint32_t>(stem - 1) * 4);
    return s ? *s : 0;
  }
  if (stem > base_ && stem <= Total()) return local_[static_cast<size_t>(stem - base_ - 1)];
  return 0;
}

int COccArray::resizeOccInfoArray(int total) {
  if (total <= base_) {
    local_.clear();
    local_.shrink_to_fit();
    return 0;
  }
  const bool first = local_.empty();
  try {
    local_.resize(static_cast<size_t>(total - base_));
  } catch (const std::bad_alloc&) {
    VLOG_ERROR("COccArray::resizeOccInfoArray",
               first ? "Problem allocating pLocalOccs pointer array." : "Problem reallocating next_in_file pointer array.");
    return 1;
  }
  return 0;
}

void COccArray::CutLinks() {
  if (arena_->ReadOnly()) return;
  for (int s = 1; s <= Total(); ++s) {
    for (Occurrence* o = arena_->At<Occurrence>(Item(s)); o;) {
      Occurrence* next = arena_->At<Occurrence>(o->nextInFile);
      if (next && next->occIndex != o->occIndex + 1) {
        o->nextInFile = 0;
        break;
      }
      o = next;
    }
  }
}

}  // namespace zelora::engine
