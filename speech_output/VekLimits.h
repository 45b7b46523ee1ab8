// The time limits of the speech-output library. The defaults are the library's own; tests of hanging
// threads shorten them (SetLimitsForTesting) so that they need not wait seconds for a time-out. A change
// takes effect at the next set-up of the process's speech (the first vekInit after the last vekClose).
#pragma once

#include <cstdint>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::vek {

struct VekLimits {
  uint32_t pollMs = 56;            // one cycle of the monitor thread
  uint32_t engineStartMs = 8000;   // vekInit's wait for the engine thread to create the engine
  uint32_t threadStopMs = 8000;    // the last vekClose's wait for each thread; a removed listener's call
};

void SetLimitsForTesting(const VekLimits& limits);

}  // namespace zelora::vek

ZELORA_API_END
