// CInlineList: a short list kept in place for its first N items and spilling into the heap only past them, so
// the usual list does not allocate: the elements a climb up the tree asked about, a position's ancestors. A copy
// takes only the items in use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

template <class T, size_t N>
class CInlineList {
 public:
  CInlineList() = default;
  CInlineList(const CInlineList& other) : spill_(other.spill_), size_(other.size_) {
    if (spill_.empty()) std::copy_n(other.inline_.begin(), size_, inline_.begin());
  }
  CInlineList& operator=(const CInlineList& other) {
    if (this == &other) return *this;
    if (!spill_.empty() || !other.spill_.empty()) spill_ = other.spill_;
    size_ = other.size_;
    if (spill_.empty()) std::copy_n(other.inline_.begin(), size_, inline_.begin());
    return *this;
  }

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
  void PopBack() {
    if (size_ == 0) return;
    if (!spill_.empty()) spill_.pop_back();
    --size_;
  }
  void Clear() {
    spill_.clear();
    size_ = 0;
  }
  size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  const T& operator[](size_t i) const { return begin()[i]; }
  const T& Back() const { return begin()[size_ - 1]; }
  const T* begin() const { return spill_.empty() ? inline_.data() : spill_.data(); }
  const T* end() const { return begin() + size_; }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  size_t size_ = 0;
};
