// CSyncQueue: a first-in first-out queue of item pointers, each operation under the queue's own lock.
#pragma once

#include <deque>
#include <mutex>
#include "zelora/export.h"

ZELORA_API_BEGIN

template <class T>
class CSyncQueue {
 public:
  CSyncQueue() = default;
  virtual ~CSyncQueue() { Clear(); }
  CSyncQueue(const CSyncQueue&) = delete;
  CSyncQueue& operator=(const CSyncQueue&) = delete;

  // Removes every item, deleting it when the queue owns its items.
  virtual void Clear() {
    std::deque<T*> items;
    {
      std::lock_guard<std::mutex> lock(lock_);
      items.swap(items_);
    }
    if (owns_) {
      for (T* item : items) delete item;
    }
  }
  // Adds at the newest end; 0 (refused) while the count already exceeds a non-zero capacity, else 1.
  virtual int Push(T* item) {
    std::lock_guard<std::mutex> lock(lock_);
    if (capacity_ != 0 && items_.size() > capacity_) return 0;
    items_.push_back(item);
    return 1;
  }
  // Removes and returns the oldest item; null when empty.
  virtual T* Pop() {
    std::lock_guard<std::mutex> lock(lock_);
    if (items_.empty()) return nullptr;
    T* item = items_.front();
    items_.pop_front();
    return item;
  }
  virtual size_t Count() {
    std::lock_guard<std::mutex> lock(lock_);
    return items_.size();
  }
  virtual void SetCapacity(size_t capacity) {
    std::lock_guard<std::mutex> lock(lock_);
    capacity_ = capacity;
  }
  virtual void SetOwnsItems(bool owns) {
    std::lock_guard<std::mutex> lock(lock_);
    owns_ = owns;
  }

 private:
  std::mutex lock_;
  std::deque<T*> items_;
  size_t capacity_ = 0;
  bool owns_ = true;
};

ZELORA_API_END
