// Helpers of the engine tests: dataset folders with a configuration, captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "EngineLog.h"
#include "testsupport/Support.h"
#include "tts/utility.h"

namespace zelora::engine::test {

// A fresh dataset folder whose "synthInfo" holds stanza SYNTH with the given item lines.
inline std::string MakeDataset(const std::string& items, const std::string& hint = "voice") {
  std::string dir = zelora::test::TempDir(hint);
  std::ofstream(dir + "/synthInfo") << "SYNTH\n" << items;
  return dir;
}

// The whole of a file ("" when it cannot be read).
inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Captures what the runtime's log writes while it lives, at the given level.
class LogCapture {
 public:
  explicit LogCapture(int level = 3) : saved_(tts::Log::Level()) {
    tts::Log::SetLevel(level);
    ::testing::internal::CaptureStderr();
  }
  ~LogCapture() {
    if (!done_) ::testing::internal::GetCapturedStderr();
    tts::Log::SetLevel(saved_);
  }
  std::string Text() {
    done_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  int saved_;
  bool done_ = false;
};

}  // namespace zelora::engine::test
