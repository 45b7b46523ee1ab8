// What the speech-file readers and writers share with the voice builder: the compressed waveform record and
// the NIST writer by path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SynSentence.h"

namespace zelora::engine {

// A compressed waveform: per frame its bit count and bit sequence.
struct C_wav {
  struct Frame {
    uint16_t bits = 0;
    std::vector<uint8_t> data;
  };
  std::string name;
  std::vector<Frame> frames;
};

// The 1024-byte NIST header of a waveform.
std::string NistHeader(const wav_info& w);
// Writes a NIST file; false on failure (logged).
bool WriteNistFile(const std::string& path, const wav_info& w);

}  // namespace zelora::engine
