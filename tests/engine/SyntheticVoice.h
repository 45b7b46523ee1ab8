// A voice written by the voice builder from a synthetic source: voiced halves are pulse trains of a known
// period with exact epochs, unvoiced halves noise.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "VoiceWriter.h"
#include "testsupport/Support.h"

namespace zelora::engine::test {

constexpr int kRate = 22050;

// A diphone whose voiced halves are pulse trains of `period` samples and whose unvoiced halves are noise.
inline voicebuild::SourceDiphone Synthetic(const std::string& left, const std::string& right, const std::vector<std::string>& voiced,
                        int period = 220) {
  voicebuild::SourceDiphone d;
  d.name = left + "-" + right;
  d.left = left, d.right = right;
  d.samples.assign(4400, 0);
  d.boundary = 2200;
  uint32_t noise = 12345;
  for (size_t n = 0; n < d.samples.size(); ++n) {
    const bool v = std::find(voiced.begin(), voiced.end(), n < d.boundary ? left : right) != voiced.end();
    if (v) {
      d.samples[n] = static_cast<int16_t>(n % static_cast<size_t>(period) == 0 ? 8000 : 0);
    } else {
      noise = noise * 1103515245 + 12345;
      d.samples[n] = static_cast<int16_t>(static_cast<int>((noise >> 16) % 2001) - 1000);
    }
  }
  for (size_t n = 0; n < d.samples.size(); n += static_cast<size_t>(period)) d.epochs.push_back(static_cast<double>(n) / kRate);
  return d;
}

inline voicebuild::VoiceDescription Description(const std::vector<std::string>& phones, const std::vector<std::string>& voiced) {
  voicebuild::VoiceDescription v;
  v.name = "test-voice";
  v.phones = phones;
  v.voicedPhones = voiced;
  v.runtimeMap = {{"A:", "aa"}, {"s", "s"}};
  v.copying = "copyright\n";
  v.notice = "notice\n";
  return v;
}

inline std::string WriteVoice(const std::vector<std::string>& phones, const std::vector<std::string>& voiced,
                       const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<voicebuild::SourceDiphone> source;
  for (const auto& [a, b] : pairs) source.push_back(Synthetic(a, b, voiced));
  const std::string dir = zelora::test::TempDir("built") + "/voice";
  voicebuild::CVoiceWriter w;
  EXPECT_TRUE(w.Write(dir, Description(phones, voiced), source)) << w.Error();
  return dir;
}


}  // namespace zelora::engine::test
