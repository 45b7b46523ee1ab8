// CInlineList: a short list kept in place for its first N items and spilling into the heap only past them, so
// the usual list does not allocate: the elements a climb up the tree asked about, a position's ancestors. A copy
// takes only the items in use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, size_t N>
class CInlineList {
 public:
  CInlineList() = default;
  CInlineList(const CInlineList& other) : size_(other.size_) {
    // Copied on every copy of a position: a list in place copies its items without touching the heap's list.
    if (other.spill_.empty())
      CopyInPlace(other);
    else
      spill_ = other.spill_;
  }
  CInlineList& operator=(const CInlineList& other) {
    if (this == &other) return *this;
    if (!spill_.empty() || !other.spill_.empty()) spill_ = other.spill_;
    size_ = other.size_;
    if (spill_.empty()) CopyInPlace(other);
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
  static constexpr size_t kBlock = 8;
  // The first size_ items of other's place into this one's. Plain items go as whole blocks of a few (a block's
  // items past size_ are plain bytes, copied and never read): a short stack costs a few moves, not a call.
  void CopyInPlace(const CInlineList& other) {
    if constexpr (std::is_trivially_copyable_v<T> && N % kBlock == 0) {
      for (size_t i = 0; i < size_; i += kBlock) std::memcpy(&inline_[i], &other.inline_[i], kBlock * sizeof(T));
    } else {
      std::copy_n(other.inline_.begin(), size_, inline_.begin());
    }
  }

  // Plain items are left unset until pushed: a copy of a position need not clear the whole place first.
  std::array<T, N> inline_;
  std::vector<T> spill_;
  size_t size_ = 0;
};
