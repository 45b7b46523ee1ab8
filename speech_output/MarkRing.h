// The ring of index marks: the runtime's callback writes the marks it reports, the monitor thread reads them
// and hands them to the listener, one per poll, in the order they were reported.
//
// The ring holds 100 marks. A burst of more undelivered marks than that (a long utterance spoken faster than
// the monitor delivers, or a listener that is slow to return) spills into an overflow queue behind the ring
// instead of overwriting unread marks, so no mark is ever lost and the order is kept; the overflow moves
// back into the ring as the monitor reads.
//
// The ring lock guards the ring, its indices and the overflow; it is always the innermost lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "win/sync.h"

namespace zelora::vek {

class MarkRing {
 public:
  static constexpr int kSlots = 100;

  MarkRing();
  ~MarkRing();
  MarkRing(const MarkRing&) = delete;
  MarkRing& operator=(const MarkRing&) = delete;

  void Push(int32_t mark);
  // Takes the oldest mark; false when there is none.
  bool Pop(int32_t* mark);
  bool Empty();
  // Discards every mark (both indices back to 0).
  void Clear();
  // Marks waiting, ring and overflow together.
  size_t Size();

 private:
  CRITICAL_SECTION lock_;
  int32_t slots_[kSlots] = {};
  int read_ = 0;
  int write_ = 0;
  std::deque<int32_t> overflow_;
};

}  // namespace zelora::vek
