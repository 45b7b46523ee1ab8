// The instance's memory pool: chunks of at least 102400 bytes with 8 guard bytes '@' on either side; blocks
// are carved in order and never freed singly. A shrunk chunk keeps its place: its size becomes what was used
// and the trailing guard moves there, so every block handed out stays valid.
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr size_t kGuard = 8;
constexpr size_t kFirstChunk = 102400;
constexpr char kGuardByte = '@';
}  // namespace

bool CVandrelInst::NewChunk(size_t size) {
  uint8_t* raw = static_cast<uint8_t*>(malloc(size + 2 * kGuard));
  if (!raw) return false;
  memset(raw, kGuardByte, kGuard);
  memset(raw + kGuard + size, kGuardByte, kGuard);
  Chunk c;
  c.data = raw + kGuard;
  c.size = c.capacity = size;
  chunks_.push_back(c);
  return true;
}

int CVandrelInst::my_malloc_init() {
  if (!chunks_.empty()) return 0;
  chunks_.reserve(10);
  if (!NewChunk(kFirstChunk)) {
    VLOG_ERROR("CVandrelInst::my_malloc_init", "Problem allocating chunk[%d]", 0);
    return 1;
  }
  currentChunk_ = 0;
  chunkPos_ = 0;
  return 0;
}

void* CVandrelInst::my_malloc(size_t count, size_t size, int plain) {
  if (count == 0 || size == 0) {
    VLOG_ERROR("CVandrelInst::my_malloc", "problem, attempt to allocate space of size 0");
    return nullptr;
  }
  if (count > (SIZE_MAX / 2) / size) {
    VLOG_ERROR("CVandrelInst::my_malloc", "Problem allocating %zu blocks of %zu bytes", count, size);
    return nullptr;
  }
  const size_t bytes = count * size;
  if (plain == 1) return calloc(count, size);
  if (chunks_.empty() && my_malloc_init() != 0) return nullptr;
  const size_t block = ((bytes + 3) & ~static_cast<size_t>(3)) + 4;
  Chunk* chunk = &chunks_[currentChunk_];
  if (chunkPos_ + block > chunk->size) {
    VLOG_TRACE("CVandrelInst::my_malloc",
               "chunk_pos + nBytes = %zu, chunks[current_chunk].this_chunks_size = %zu, current_chunk = %zu",
               chunkPos_ + block, chunk->size, currentChunk_);
    const size_t size = block > kFirstChunk ? block : kFirstChunk;
    if (chunkPos_ > 0) {
      if (my_malloc_flush() != 0) {
        VLOG_ERROR("CVandrelInst::my_malloc", "problem flushing chunk %zu", currentChunk_);
        return nullptr;
      }
      if (!NewChunk(size)) {
        VLOG_ERROR("CVandrelInst::my_malloc", "Problem allocating chunk[%zu]", chunks_.size());
        return nullptr;
      }
      currentChunk_ = chunks_.size() - 1;
    } else {
      // The current chunk is unused: replace it by one large enough.
      if (!NewChunk(size)) {
        VLOG_ERROR("CVandrelInst::my_malloc", "Problem allocating chunk[%zu]", currentChunk_);
        return nullptr;
      }
      free(chunks_[currentChunk_].data - kGuard);
      chunks_.erase(chunks_.begin() + static_cast<long>(currentChunk_));
    }
    chunkPos_ = 0;
    chunk = &chunks_[currentChunk_];
  }
  void* p = chunk->data + chunkPos_;
  chunkPos_ += block;
  chunk->used = true;
  return p;
}

int CVandrelInst::my_malloc_flush() {
  if (chunks_.empty()) return 0;
  Chunk& chunk = chunks_[currentChunk_];
  if (chunkPos_ == chunk.size) return 0;
  if (chunkPos_ > chunk.size) {
    VLOG_ERROR("CVandrelInst::my_malloc_flush", "chunk_pos %zu has got greater than this_chunks_size %zu", chunkPos_,
               chunk.size);
    VLOG_ERROR("CVandrelInst::my_malloc_flush", "This should never happen");
    return 1;
  }
  chunk.size = chunkPos_;
  memset(chunk.data + chunk.size, kGuardByte, kGuard);
  return 0;
}

int CVandrelInst::memory_check() {
  for (size_t i = 0; i < chunks_.size() && i <= currentChunk_; ++i) {
    const uint8_t* d = chunks_[i].data;
    for (size_t k = 0; k < kGuard; ++k) {
      if (d[-1 - static_cast<long>(k)] != kGuardByte) {
        VLOG_ERROR("CVandrelInst::memory_check", "chunk %zu corrputed at beginning", i);
        return 1;
      }
      if (d[chunks_[i].size + k] != kGuardByte) {
        VLOG_ERROR("CVandrelInst::memory_check", "chunk %zu corrputed at end", i);
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace zelora::engine
