#include "TovClock.h"

#include "win/time.h"

namespace {
std::function<void(DWORD)>& SleepHook() {
  static std::function<void(DWORD)> hook;
  return hook;
}
}  // namespace

void TovSleep(DWORD milliseconds) {
  if (SleepHook()) SleepHook()(milliseconds);
  else Sleep(milliseconds);
}

void SetTovSleepForTesting(std::function<void(DWORD)> sleep) { SleepHook() = std::move(sleep); }
