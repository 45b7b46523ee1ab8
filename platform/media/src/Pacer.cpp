#include <algorithm>
#include <limits>

#include "Sink.h"
#include "media/Clock.h"

namespace zelora::media {

namespace {
// The pretend device buffer of the null and file sinks: 100 ms, like a sound card's.
constexpr int64_t kBufferMillis = 100;
// While audio is pending, the player looks again at least this often (to top the buffer up).
constexpr int64_t kTopUpMicros = 10000;
}  // namespace

Pacer::Pacer(Clock* clock, uint32_t sampleRate, bool fast)
    : clock_(clock), rate_(sampleRate), fast_(fast), bufferFrames_(sampleRate * kBufferMillis / 1000) {}

uint64_t Pacer::PlayedNow() {
  if (fast_) return startFrames_ + taken_;
  uint64_t end = startFrames_ + taken_;
  if (!running_ || paused_) return std::min(playedAtStart_, end);
  int64_t elapsed = clock_->NowMicros() - startMicros_;
  if (elapsed < 0) elapsed = 0;
  uint64_t played = playedAtStart_ + static_cast<uint64_t>(elapsed) * rate_ / 1000000;
  return std::min(played, end);
}

size_t Pacer::Room() {
  // A hand-moved clock jumps: a bounded buffer would run dry at every jump although the audio was there
  // all along, so the sink takes everything and the clock alone decides what has been heard.
  if (fast_ || !clock_->IsReal()) return std::numeric_limits<size_t>::max() / 4;
  size_t pending = Pending();
  return pending >= bufferFrames_ ? 0 : bufferFrames_ - pending;
}

void Pacer::Took(size_t frames) {
  if (frames == 0) return;
  if (!fast_) {
    uint64_t end = startFrames_ + taken_;
    if (PlayedNow() >= end) {
      // Idle or run dry: the clock starts again from here.
      playedAtStart_ = end;
      startMicros_ = clock_->NowMicros();
      running_ = true;
    }
  }
  taken_ += frames;
}

size_t Pacer::Pending() {
  uint64_t end = startFrames_ + taken_;
  return static_cast<size_t>(end - PlayedNow());
}

void Pacer::Drop() {
  startFrames_ += taken_;
  taken_ = 0;
  playedAtStart_ = startFrames_;
  startMicros_ = clock_->NowMicros();
  running_ = false;
}

void Pacer::SetPaused(bool paused) {
  if (paused == paused_ || fast_) {
    paused_ = paused;
    return;
  }
  if (paused) {
    playedAtStart_ = PlayedNow();
    paused_ = true;
  } else {
    paused_ = false;
    startMicros_ = clock_->NowMicros();
  }
}

int64_t Pacer::NextChangeMicros() {
  if (fast_ || paused_) return -1;
  size_t pending = Pending();
  if (pending == 0) return -1;
  int64_t untilEmpty = static_cast<int64_t>((pending * 1000000 + rate_ - 1) / rate_);
  return std::max<int64_t>(1, std::min(kTopUpMicros, untilEmpty));
}

}  // namespace zelora::media
