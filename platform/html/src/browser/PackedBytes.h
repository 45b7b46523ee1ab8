// The bytes a shown page was made from, kept as they were received for as long as the page is shown (Save As
// and View Source write them out unchanged). They are packed with zlib once the page is built, on a thread of
// their own so that reading the page does not wait, and a long page's source then costs a small part of its
// size while the page is read. Bytes that do not pack smaller are kept as they are.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "Loader.h"

namespace zelora::html {

class PackedBytes {
 public:
  // Keeps the received page's body (the page is held until its body is packed).
  explicit PackedBytes(std::shared_ptr<const LoadResult> page);
  PackedBytes(const PackedBytes&) = delete;
  PackedBytes& operator=(const PackedBytes&) = delete;

  // Bodies shorter than this cost less than packing them would save, and are kept as received.
  static constexpr size_t kSmallest = 4096;

  // Packs the body; the page is let go of once its body is packed. Safe while Read runs on another thread.
  void Pack();
  // The body as received; false only when memory is out.
  bool Read(std::string* bytes) const;
  size_t size() const { return size_; }
  bool IsPacked() const;

 private:
  const size_t size_;
  mutable std::mutex mutex_;
  std::shared_ptr<const LoadResult> page_;  // until packed
  std::string packed_;
};

}  // namespace zelora::html
