// The process clock and what reads it: GetTickCount, GetTickCount64, ProcessClockMs; Sleep and the
// performance counter.
#include <cerrno>
#include <sched.h>
#include <time.h>

#include "win/time.h"

namespace zelora::win {

namespace {

uint64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

const SteadyClock gSteady;
std::atomic<const Clock*> gOverride{nullptr};

}  // namespace

uint64_t SteadyClock::NowMs() const { return MonotonicNs() / 1000000ull; }

const Clock& ProcessClock() {
  const Clock* c = gOverride.load(std::memory_order_acquire);
  return c ? *c : gSteady;
}

void SetClockForTesting(const Clock* clock) { gOverride.store(clock, std::memory_order_release); }

int64_t ProcessClockMs() {
  static const uint64_t start = gSteady.NowMs();
  if (const Clock* c = gOverride.load(std::memory_order_acquire)) return static_cast<int64_t>(c->NowMs());
  return static_cast<int64_t>(gSteady.NowMs() - start);
}

}  // namespace zelora::win

DWORD GetTickCount() { return static_cast<DWORD>(zelora::win::ProcessClock().NowMs()); }

ULONGLONG GetTickCount64() { return zelora::win::ProcessClock().NowMs(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) {
      timespec ts{3600, 0};
      nanosleep(&ts, nullptr);
    }
  }
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000LL;
  return TRUE;
}
