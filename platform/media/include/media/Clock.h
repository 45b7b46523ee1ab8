// Clocks for the audio layer. Sinks that keep real time without a device (the null sink and the WAV file
// sink) pace themselves by a Clock, so that tests can drive time by hand instead of sleeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::media {

class Clock {
 public:
  using Listener = std::function<void()>;

  virtual ~Clock();
  // Monotonic microseconds.
  virtual int64_t NowMicros() const = 0;
  // True for a clock that moves by itself, so that waiting for it may use real time-outs. A clock that is
  // moved by hand answers false and calls its listeners whenever it moves.
  virtual bool IsReal() const = 0;
  // Listeners are called, on the thread that moves the clock, after every move. Only hand-moved clocks call
  // them; the default implementation keeps nothing. RemoveListener waits for a call in progress, so a
  // listener is never called after RemoveListener has returned; a listener must not add or remove listeners.
  virtual uint64_t AddListener(Listener listener);
  virtual void RemoveListener(uint64_t id);

  // The process's monotonic clock (CLOCK_MONOTONIC).
  static Clock& Steady();
};

// A clock that stands still until Advance is called. Starts at 0. Reading it never blocks.
class ManualClock : public Clock {
 public:
  int64_t NowMicros() const override;
  bool IsReal() const override { return false; }
  uint64_t AddListener(Listener listener) override;
  void RemoveListener(uint64_t id) override;

  void Advance(int64_t micros);
  void AdvanceMillis(int64_t millis) { Advance(millis * 1000); }

 private:
  std::atomic<int64_t> now_{0};
  std::mutex listenersMu_;  // held while listeners are called
  uint64_t nextId_ = 1;
  std::map<uint64_t, Listener> listeners_;
};

}  // namespace zelora::media

ZELORA_API_END
