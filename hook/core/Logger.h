// CLogger: diagnostic lines filtered by category and level. A line whose level is on in its category's mask
// goes to the libraries' diagnostics (zelora/log.h). Every mask starts at 0, so by default nothing is written;
// callers keep their lines for whoever turns a mask on.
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
