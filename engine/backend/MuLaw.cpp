#include "MuLaw.h"

#include <array>
#include <cstddef>

namespace zelora::engine {

namespace {

// G.711 mu-law of one linear sample.
uint8_t Encode(int sample) {
  constexpr int kBias = 0x84, kClip = 32635;
  const int sign = sample < 0 ? 0x80 : 0;
  int magnitude = sample < 0 ? -sample : sample;
  if (magnitude > kClip) magnitude = kClip;
  magnitude += kBias;
  int exponent = 7;
  for (int mask = 0x4000; exponent > 0 && !(magnitude & mask); mask >>= 1) --exponent;
  const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | exponent << 4 | mantissa));
}

// Each bucket of eight samples takes the code of its member nearest to zero, so that index 0 gives 0xFF and
// the last index (samples -8..-1) gives 0x7F.
const std::array<uint8_t, 8192>& Table() {
  static const std::array<uint8_t, 8192> table = [] {
    std::array<uint8_t, 8192> t{};
    for (int i = 0; i < 8192; ++i) {
      const int low = static_cast<int16_t>(static_cast<uint16_t>(i * 8));
      t[static_cast<size_t>(i)] = Encode(low < 0 ? low + 7 : low);
    }
    return t;
  }();
  return table;
}

}  // namespace

uint8_t MuLawCode(int16_t sample) { return Table()[static_cast<uint16_t>(sample) >> 3]; }

int16_t MuLawExpand(uint8_t code) {
  const int u = ~code & 0xFF;
  const int exponent = (u >> 4) & 0x07;
  const int magnitude = (((u & 0x0F) << 3) + 0x84) << exponent;
  return static_cast<int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

}  // namespace zelora::engine
