// Helpers of the tests that run the reading program and the stand-ins as processes of their own: the test
// programs' paths, waiting on a condition, and tov's text box as another process reads it (tests/desktop/TovText.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "testsupport/StandIn.h"
#include "testsupport/Support.h"

namespace tovtest {

inline std::string Program(const char* name) { return std::string(ZELORA_TEST_PROGRAMS) + "/" + name; }

// The loudest sample of the WAV files the audio sink wrote under `base` (base.wav, base-2.wav ...).
inline int Loudest(const std::string& base) {
  int loudest = 0;
  for (int i = 1; i < 10; ++i) {
    const std::string data = zelora::test::ReadAll(i == 1 ? base + ".wav" : base + "-" + std::to_string(i) + ".wav");
    for (std::size_t at = 44; at + 1 < data.size(); at += 2) {
      const int sample = static_cast<std::int16_t>(static_cast<unsigned char>(data[at]) |
                                                   (static_cast<unsigned char>(data[at + 1]) << 8));
      loudest = std::max(loudest, std::abs(sample));
    }
  }
  return loudest;
}

// The text box of the running instance; "<none>" when tovtext could not read it.
inline std::string TextBox() {
  const std::string out = zelora::test::TempDir("tovtext") + "/out";
  zelora::desktop::StandIn reader({Program("tovtext")}, out);
  if (reader.Wait(10000) != 0) return "<none>";
  return zelora::test::ReadAll(out);
}

}  // namespace tovtest
