// A growable array of trivially copyable values that grows with realloc, so that large arrays grow in place
// (the C library moves their pages instead of copying them) and never need twice their size while growing.
// Appending makes room without clearing it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace zelora::html {

template <class T>
class PodVector {
  static_assert(std::is_trivially_copyable_v<T>, "PodVector holds plain values");

 public:
  PodVector() = default;
  ~PodVector() { std::free(data_); }
  PodVector(const PodVector&) = delete;
  PodVector& operator=(const PodVector&) = delete;

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  void reserve(size_t n) {
    if (n > capacity_) Reallocate(n);
  }
  void push_back(const T& v) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = v;
  }
  // Room for n more values at the end (not cleared); the array is n longer.
  T* extend(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    T* p = data_ + size_;
    size_ += n;
    return p;
  }
  void clear() { size_ = 0; }
  void truncate(size_t n) {
    if (n < size_) size_ = n;
  }
  void shrink_to_fit() {
    if (capacity_ > size_ && size_ > 0) Reallocate(size_);
  }

 private:
  // Small arrays grow by half, large ones by an eighth: a large block grows in place (realloc moves its
  // pages), so growing often costs little and keeps the unused room small.
  void Grow(size_t need) {
    size_t step = capacity_ * sizeof(T) < (size_t{256} << 10) ? capacity_ / 2 : capacity_ / 8;
    size_t c = capacity_ + step;
    if (c < need) c = need;
    if (c < 16) c = 16;
    Reallocate(c);
  }
  void Reallocate(size_t c) {
    if (c > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = std::realloc(data_, c * sizeof(T));
    if (!p) throw std::bad_alloc();
    data_ = static_cast<T*>(p);
    capacity_ = c;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zelora::html
