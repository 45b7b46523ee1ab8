// The record of one speech instance. The records of a process form a circular doubly linked ring; the
// library's pointer into the ring is the current client. A record whose id is 0 is free and is reused by the
// next vekInit; records are freed only when the process's speech shuts down.
#pragma once

#include "speech_output/Vekpch.h"

namespace zelora::vek {

struct VekClient {
  VekClient* previous = nullptr;
  VekClient* next = nullptr;
  int id = 0;
  IMarkerListener* listener = nullptr;
  // The voice levels last set (see VEK_LEVEL_...).
  unsigned int levels[VEK_LEVEL_COUNT] = {};
};

}  // namespace zelora::vek
