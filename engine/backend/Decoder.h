// The records of the compressed-waveform decoder: Huffman trees, the bit sequence of one frame, the LPC
// calculator and the decoder's state.
#pragma once

#include <cstdint>
#include <vector>

namespace zelora::engine {

struct HuffTree {
  struct Node {
    int16_t symbol = 0;
    int32_t child0 = -1;
    int32_t child1 = -1;
  };
  int32_t escape = 0x8000;
  std::vector<Node> nodes;  // the root is the last node
};

// The bits of one frame, read most significant bit of each byte first.
struct bin_seq_binary {
  const uint8_t* bytes = nullptr;
  uint16_t numBytes = 0;
  int16_t numBits = 0;
  int16_t bitsRead = -1;
  int16_t byteIndex = -1;
  uint8_t mask = 1;
  void Reset(const uint8_t* data, int bits) {
    bytes = data;
    numBits = static_cast<int16_t>(bits);
    numBytes = static_cast<uint16_t>(bits > 0 ? (bits - 1) / 8 + 1 : 0);
    bitsRead = -1, byteIndex = -1, mask = 1;
  }
  // 0 or 1, or -1 once every bit is read.
  int Next() {
    if (bitsRead + 1 >= numBits) return -1;
    ++bitsRead;
    if (mask == 1) mask = 0x80, ++byteIndex;
    else mask = static_cast<uint8_t>(mask >> 1);
    return (bytes[byteIndex] & mask) ? 1 : 0;
  }
};

struct lpc_info {
  int order = 0;
  std::vector<double> k;                // k[1..order]
  std::vector<std::vector<double>> a;   // rows 0..order of order + 1 coefficients
};

struct decom {
  int frameLength = 0;
  int maxOrder = 0;
  double quantise = 1;
  int S = 1;
  std::vector<double> excitation;
  std::vector<int16_t> offsets;
  lpc_info lpc;
};

// The values of one frame, as read from its bits.
struct DecodedFrame {
  int P = 0;
  std::vector<int> coeffs;
  int freeFlow = -1;
  std::vector<int> offsets;
  int quant = 0;
  int firstSample = 0;
  std::vector<int> values;
};

}  // namespace zelora::engine
