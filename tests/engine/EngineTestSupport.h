// Helpers of the engine tests: dataset folders with a configuration, captured log lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "EngineLog.h"
#include "testsupport/Support.h"
#include "tts/utility.h"

namespace zelora::engine::test {

using zelora::test::ReadAll;

// A fresh dataset folder whose "synthInfo" holds stanza SYNTH with the given item lines.
inline std::string MakeDataset(const std::string& items, const std::string& hint = "voice") {
  std::string dir = zelora::test::TempDir(hint);
  std::ofstream(dir + "/synthInfo") << "SYNTH\n" << items;
  return dir;
}

// The bytes of a one-file image: total, version 31.0, name, configuration, offsets, image size, version, image.
inline std::string OfflBytes(const std::string& name, const std::string& config, const std::string& offsets,
                             const std::string& image) {
  std::string b(4, '\0');
  auto put = [&b](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  put(0x41F80000);
  put(static_cast<uint32_t>(name.size()));
  b += name;
  put(static_cast<uint32_t>(config.size()));
  b += config;
  put(static_cast<uint32_t>(offsets.size()));
  b += offsets;
  put(static_cast<uint32_t>(image.size()));
  put(0x41F80000);
  b += image;
  const uint32_t total = static_cast<uint32_t>(b.size());
  memcpy(b.data(), &total, 4);
  return b;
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
