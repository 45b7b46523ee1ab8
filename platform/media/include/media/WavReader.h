// Reading WAV files for PlaySound: RIFF "WAVE" with a PCM "fmt " chunk (8-bit unsigned or 16-bit signed,
// 1 or 2 channels, 1 000 to 192 000 frames a second) and a "data" chunk. Any bytes may come in (a sound name
// is a setting that an import can set): every chunk size is checked against the file, files over 1 MB are
// refused, and anything else is an error with nothing played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/PcmStream.h"

namespace zelora::media {

class WavReader {
 public:
  static constexpr size_t kMaxFileBytes = 1 << 20;

  struct Sound {
    PcmFormat format;
    std::vector<uint8_t> pcm;  // whole frames only
  };

  // True with `out` filled for a playable file; false for anything else.
  static bool Parse(const uint8_t* data, size_t size, Sound* out);
};

}  // namespace zelora::media
