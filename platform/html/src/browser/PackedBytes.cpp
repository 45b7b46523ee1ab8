#include "PackedBytes.h"

#include <malloc.h>
#include <zlib.h>

#include <climits>
#include <new>

namespace zelora::html {

PackedBytes::PackedBytes(std::shared_ptr<const LoadResult> page) : size_(page->body.size()), page_(std::move(page)) {}

void PackedBytes::Pack() {
  std::shared_ptr<const LoadResult> page;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    page = page_;
  }
  // zlib counts in 32 bits.
  if (!page || size_ < kSmallest || size_ > UINT_MAX / 2) return;
  std::string packed;
  try {
    packed.resize(compressBound(static_cast<uLong>(size_)));
  } catch (const std::bad_alloc&) {
    return;
  }
  uLongf length = static_cast<uLongf>(packed.size());
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(page->body.data()),
                static_cast<uLong>(size_), Z_BEST_SPEED) != Z_OK ||
      length >= size_)
    return;
  packed.resize(length);
  packed.shrink_to_fit();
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
