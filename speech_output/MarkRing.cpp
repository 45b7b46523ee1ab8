#include "speech_output/MarkRing.h"

#include "speech_output/CriticalLock.h"

namespace zelora::vek {

namespace {
int Next(int index) { return index == MarkRing::kSlots - 1 ? 0 : index + 1; }
}  // namespace

MarkRing::MarkRing() { InitializeCriticalSection(&lock_); }

MarkRing::~MarkRing() { DeleteCriticalSection(&lock_); }

void MarkRing::Push(int32_t mark) {
  CriticalLock hold(lock_);
  // The ring is full when one more write would make it read as empty; later marks queue behind it, and
  // marks already in the overflow keep their place ahead of any new one.
  if (!overflow_.empty() || Next(write_) == read_) {
    overflow_.push_back(mark);
    return;
  }
  slots_[write_] = mark;
  write_ = Next(write_);
}

bool MarkRing::Pop(int32_t* mark) {
  CriticalLock hold(lock_);
  if (read_ == write_) return false;
  *mark = slots_[read_];
  read_ = Next(read_);
  if (!overflow_.empty()) {
    slots_[write_] = overflow_.front();
    overflow_.pop_front();
    write_ = Next(write_);
  }
  return true;
}

bool MarkRing::Empty() {
  CriticalLock hold(lock_);
  return read_ == write_;
}

void MarkRing::Clear() {
  CriticalLock hold(lock_);
  read_ = write_ = 0;
  overflow_.clear();
}

size_t MarkRing::Size() {
  CriticalLock hold(lock_);
  const int inRing = write_ >= read_ ? write_ - read_ : kSlots - read_ + write_;
  return static_cast<size_t>(inRing) + overflow_.size();
}

}  // namespace zelora::vek
