#include "PackedBytes.h"

#include <malloc.h>
#include <zlib.h>

#include <climits>
#include <memory>
#include <new>

namespace zelora::html {

namespace {

// zlib's memory level for the match table: 1 << (level + 7) entries (its default is 8).
constexpr int kMatchTableLevel = 6;

}  // namespace

PackedBytes::PackedBytes(std::shared_ptr<const LoadResult> page) : size_(page->body.size()), page_(std::move(page)) {}

void PackedBytes::Pack() {
  std::shared_ptr<const LoadResult> page;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    page = page_;
  }
  // zlib counts in 32 bits.
  if (!page || size_ < kSmallest || size_ > UINT_MAX / 2) return;
  // Packed bytes are kept only when fewer than the body's: a packing that does not fit in as many is given up.
  // The room is left as allocated, not filled: only the pages the packing writes (a fraction of a page's
  // markup) become the process's memory, which counts most while the page's tree is being made beside it.
  std::unique_ptr<char[]> room(new (std::nothrow) char[size_]);
  if (!room) return;
  // The fastest level, with a smaller match table than zlib's default: the table then stays in the cache beside
  // the reading, which makes the packing faster for well under one percent more packed bytes.
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS, kMatchTableLevel, Z_DEFAULT_STRATEGY) != Z_OK) return;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(page->body.data()));
  stream.avail_in = static_cast<uInt>(size_);
  stream.next_out = reinterpret_cast<Bytef*>(room.get());
  stream.avail_out = static_cast<uInt>(size_);
  const int result = deflate(&stream, Z_FINISH);
  const uLong length = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END || length >= size_) return;
  std::string packed;
  try {
    packed.assign(room.get(), length);
  } catch (const std::bad_alloc&) {
    return;
  }
  room.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    packed_ = std::move(packed);
    page_.reset();
  }
  // The page goes with the last of its holders, here as a rule: what it and the packing took goes back to the
  // system, not only to the heap (which keeps large freed blocks for a while), so that the memory the page is
  // then read in is the smaller for it.
  page.reset();
  malloc_trim(0);
}

bool PackedBytes::Read(std::string* bytes) const {
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    if (page_) {
      *bytes = page_->body;
      return true;
    }
    bytes->resize(size_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uLongf length = static_cast<uLongf>(size_);
  if (uncompress(reinterpret_cast<Bytef*>(bytes->data()), &length, reinterpret_cast<const Bytef*>(packed_.data()),
                 static_cast<uLong>(packed_.size())) != Z_OK ||
      length != size_) {
    bytes->clear();
    return false;
  }
  return true;
}

bool PackedBytes::IsPacked() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !page_;
}

}  // namespace zelora::html
