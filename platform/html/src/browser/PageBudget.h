// The bytes one top-level page may load for itself, its frames and their style sheets together. Loads take
// from it as bytes arrive; one that finds it spent fails as too large (and gives back what it took), so that
// further frames show error pages while what was loaded stays readable.
#pragma once

#include <atomic>
#include <cstddef>

namespace zelora::html {

class PageBudget {
 public:
  explicit PageBudget(size_t bytes) : left_(bytes) {}
  // Takes n bytes; false (taking nothing) when fewer are left.
  bool Take(size_t n) {
    size_t left = left_.load(std::memory_order_relaxed);
    do {
      if (left < n) return false;
    } while (!left_.compare_exchange_weak(left, left - n, std::memory_order_relaxed));
    return true;
  }
  // Returns what a load took before it failed, so that the loads still running may use it.
  void Give(size_t n) { left_.fetch_add(n, std::memory_order_relaxed); }
  size_t Left() const { return left_.load(std::memory_order_relaxed); }

 private:
  std::atomic<size_t> left_;
};

}  // namespace zelora::html
