// CHistoryEntry: one visited page of the history list.
#pragma once

#include <ctime>

#include "mfc/String.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

struct CHistoryEntry {
  CString title;        // the page title, or its replacement
  CString address;      // as visited; no two entries share one
  time_t time = 0;      // the last visit
  int visits = 1;
};

ZELORA_API_END
