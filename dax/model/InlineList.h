// CInlineList: a short list that one call gathers and drops (the elements a climb up the tree asked about),
// kept in place for its first N items and spilling into the heap only past them, so the usual climb does not
// allocate.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, size_t N>
class CInlineList {
 public:
  void PushBack(T item) {
    if (spill_.empty() && size_ < N) {
      inline_[size_] = std::move(item);
    } else {
      if (spill_.empty()) {
        spill_.reserve(2 * N);
        for (T& kept : inline_) spill_.push_back(std::move(kept));
      }
      spill_.push_back(std::move(item));
    }
    ++size_;
  }
  size_t Size() const { return size_; }
  const T* begin() const { return spill_.empty() ? inline_.data() : spill_.data(); }
  const T* end() const { return begin() + size_; }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  size_t size_ = 0;
};
