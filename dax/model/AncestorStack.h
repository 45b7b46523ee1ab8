// CAncestorStack: the tags and effective languages of a position's ancestors, root first and parent last.
// A small inline array holds the usual depth, so copying a selector or a walker does not allocate; deeper
// pages spill into the heap.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class CAncestorStack {
 public:
  struct Entry {
    int32_t tag;
    int32_t language;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  CAncestorStack() = default;
  // A walk copies its positions often: only the entries in use are copied.
  CAncestorStack(const CAncestorStack& other) : heap_(other.heap_), size_(other.size_) {
    if (heap_.empty()) std::copy_n(other.inline_.begin(), size_, inline_.begin());
  }
  CAncestorStack& operator=(const CAncestorStack& other) {
    if (this == &other) return *this;
    if (!heap_.empty() || !other.heap_.empty()) heap_ = other.heap_;
    size_ = other.size_;
    if (heap_.empty()) std::copy_n(other.inline_.begin(), size_, inline_.begin());
    return *this;
  }

  long Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  const Entry& Back() const { return Data()[size_ - 1]; }
  const Entry& operator[](long i) const { return Data()[i]; }
  void Clear() {
    size_ = 0;
    heap_.clear();
  }
  void PushBack(Entry e) {
    if (heap_.empty() && size_ < kInline) {
      inline_[static_cast<size_t>(size_)] = e;
    } else {
      if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + size_);
      heap_.push_back(e);
    }
    ++size_;
  }
  void PopBack() {
    if (size_ == 0) return;
    if (!heap_.empty()) heap_.pop_back();
    --size_;
  }
  bool ContainsTag(int32_t tag) const { return ContainsEither(tag, tag); }
  // Whether either tag is on the stack, in one pass.
  bool ContainsEither(int32_t tag, int32_t other) const {
    const Entry* d = Data();
    for (long i = 0; i < size_; ++i)
      if (d[i].tag == tag || d[i].tag == other) return true;
    return false;
  }
  friend bool operator==(const CAncestorStack& a, const CAncestorStack& b) {
    if (a.size_ != b.size_) return false;
    for (long i = 0; i < a.size_; ++i)
      if (!(a[i] == b[i])) return false;
    return true;
  }

 private:
  static constexpr long kInline = 24;
  const Entry* Data() const { return heap_.empty() ? inline_.data() : heap_.data(); }

  std::array<Entry, kInline> inline_{};
  std::vector<Entry> heap_;
  long size_ = 0;
};
