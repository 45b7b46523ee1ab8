// Futex waits and wakes on 32-bit words, for the layer's own synchronisation objects. A "shared" word may live
// in memory mapped by several processes (named objects); the others use the cheaper process-private form.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "win/types.h"

namespace zelora::win::detail {

// Sleeps while *word == expected, at most `ms` milliseconds (INFINITE: no limit). Wakes spuriously at times;
// callers re-check their condition.
inline void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, DWORD ms, bool shared) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE, expected,
          ms == INFINITE ? nullptr : &ts, nullptr, 0);
}

inline void FutexWake(std::atomic<uint32_t>* word, int count, bool shared) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, count, nullptr,
          nullptr, 0);
}

// A wait's time limit on the monotonic clock.
class Deadline {
 public:
  explicit Deadline(DWORD ms) : infinite_(ms == INFINITE), end_(Clock::now() + std::chrono::milliseconds(ms)) {}
  // Milliseconds left (rounded up, so a wait never ends early), INFINITE for no limit, 0 when expired.
  DWORD Left() const {
    if (infinite_) return INFINITE;
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(end_ - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<DWORD>((left + 999) / 1000);
  }
  bool Infinite() const { return infinite_; }
  // The limit as an absolute CLOCK_MONOTONIC time (for pthread_mutex_clocklock).
  timespec Absolute() const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end_.time_since_epoch()).count();
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool infinite_;
  Clock::time_point end_;
};

}  // namespace zelora::win::detail
