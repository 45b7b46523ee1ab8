// CQuickSummary: the page summary that script injection fills (the page title and twelve counters). Value 1
// is the parent frame's index (-1 for a top page); the last three say whether the page holds a TEXTAREA, an
// ABBR or ACRONYM, and a RUBY.
#pragma once

#include <array>

#include "dax/model/DaxString.h"

struct CQuickSummary {
  enum Value : int {
    kFrames = 0,
    kParentFrame = 1,
    kLinks = 2,
    kHasText = 3,
    kForms = 4,
    kControls = 5,
    kTables = 6,
    kHeaders = 7,
    kHasTextCopy = 8,
    kHasTextArea = 9,
    kHasAbbr = 10,
    kHasRuby = 11,
    kCount = 12,
  };
  CQuickSummary() { values[kParentFrame] = -1; }

  CDaxString title;
  std::array<long, kCount> values{};
};
