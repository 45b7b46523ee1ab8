// The time limits of the speech-output library. The defaults are the library's own. A host program may set
// others by defining the variable zeloraVekLimits below and exporting it from the program: the tests of hanging
// threads do, so that they need not wait seconds for a time-out. The library reads it, when the program has it,
// at each set-up of the process's speech (the first vekInit after the last vekClose); it neither defines nor
// exports it.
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

}  // namespace zelora::vek

extern "C" zelora::vek::VekLimits zeloraVekLimits;

ZELORA_API_END
