#include "media/Clock.h"

namespace zelora::media {

int64_t ManualClock::NowMicros() const { return now_.load(std::memory_order_acquire); }

uint64_t ManualClock::AddListener(Listener listener) {
  std::lock_guard<std::mutex> lock(listenersMu_);
  uint64_t id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ManualClock::RemoveListener(uint64_t id) {
  std::lock_guard<std::mutex> lock(listenersMu_);
  listeners_.erase(id);
}

void ManualClock::Advance(int64_t micros) {
  if (micros <= 0) return;
  std::lock_guard<std::mutex> lock(listenersMu_);
  now_.fetch_add(micros, std::memory_order_acq_rel);
  for (auto& [id, listener] : listeners_) listener();
}

}  // namespace zelora::media
