// CLogger: diagnostic lines filtered by category and level. Every mask is 0 and the output routine writes
// nothing, so logging has no observable effect; callers keep their lines for whoever turns a mask on.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "WideString.h"

class CLogger {
 public:
  enum Category : int {
    kEventQueue = 9,
    kExcludedApps = 10,
    kObservers = 12,
    kAttach = 14,
  };
  static constexpr int kCategories = 32;

  static CLogger& The();

  // True when bit `level` of the category's mask is set; the text then goes to the output routine.
  bool Log(int category, int level, const CWideString& text);
  void SetMask(int category, std::uint32_t mask);

 private:
  void Output(const CWideString& text);
  std::array<std::atomic<std::uint32_t>, kCategories> masks_{};
};
