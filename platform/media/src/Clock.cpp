#include "media/Clock.h"

#include <time.h>

namespace zelora::media {

namespace {

class SteadyClock : public Clock {
 public:
  int64_t NowMicros() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  bool IsReal() const override { return true; }
};

}  // namespace

Clock::~Clock() = default;

uint64_t Clock::AddListener(Listener) { return 0; }

void Clock::RemoveListener(uint64_t) {}

Clock& Clock::Steady() {
  static SteadyClock clock;
  return clock;
}

}  // namespace zelora::media
