// Helpers of the media tests: writing WAV files and reading what a file sink recorded.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/WavReader.h"

namespace zelora::test {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 16-bit mono WAV file of `frames` frames of a square wave of the given amplitude.
inline void WriteTone(const std::string& path, uint32_t rate, uint32_t frames, int16_t amplitude) {
  std::vector<uint8_t> b;
  auto le = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  le(36 + frames * 2, 4);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(rate, 4);
  le(rate * 2, 4);
  le(2, 2);
  le(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  le(frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) le(static_cast<uint16_t>((i / 20) % 2 ? amplitude : -amplitude), 2);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// What a file sink recorded; frames 0 when the file is missing or not a WAV file.
struct Recording {
  media::WavReader::Sound sound;
  size_t frames = 0;
  int peak = 0;     // largest absolute 16-bit sample
  double rms = 0;   // root mean square of the 16-bit samples
};

inline Recording Recorded(const std::string& path) {
  Recording r;
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (!media::WavReader::Parse(bytes.data(), bytes.size(), &r.sound)) return r;
  r.frames = r.sound.pcm.size() / r.sound.format.BlockAlign();
  if (r.sound.format.bitsPerSample == 16 && r.sound.pcm.size() >= 2) {
    double sum = 0;
    for (size_t i = 0; i + 1 < r.sound.pcm.size(); i += 2) {
      const int v = static_cast<int16_t>(r.sound.pcm[i] | (r.sound.pcm[i + 1] << 8));
      r.peak = std::max(r.peak, std::abs(v));
      sum += static_cast<double>(v) * v;
    }
    r.rms = std::sqrt(sum / static_cast<double>(r.sound.pcm.size() / 2));
  }
  return r;
}

}  // namespace zelora::test
