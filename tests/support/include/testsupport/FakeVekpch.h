// A recording fake of the speech-output library Vekpch with the same exports. A test program that compiles
// tests/support/FakeVekpch.cpp and exports its symbols (ENABLE_EXPORTS) takes the place of Vekpch.so for every
// library it loads: the calls are recorded as lines ("text `v2", "index 65546", "talk", "stop",
// "param 1=0", "voice 9=3", "listener set", "close").
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "speech_output/Vekpch.h"

namespace zelora::test {

struct FakeVek {
  std::mutex lock;
  std::vector<std::string> calls;
  int initResult = 0;                      // what vekInit answers
  int nextId = 1;
  int speaking = 0;                        // what vekSpeaking answers
  std::set<unsigned> languages{1, 2, 5, 7};  // language indices vekSetVoice(9, n) accepts
  IMarkerListener* listener = nullptr;

  std::vector<std::string> Take();
  void Reset();
};

FakeVek& Vek();

}  // namespace zelora::test
