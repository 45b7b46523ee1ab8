// PhoneContext: the context window that the decision trees ask about: positions -w..+w around a phone, each a
// phone-vocabulary number (-1 for none). The window has room for 1000 positions, so w is at most 499; the
// room outside the filled positions holds -1.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zelora::engine {

struct PhoneContext {
  static constexpr int kRoom = 1000;
  static constexpr int kMaxHalfWidth = 499;

  int centre = 0;  // the array index of position 0 (the half width)
  int16_t symbols[kRoom];

  PhoneContext() { std::fill(symbols, symbols + kRoom, static_cast<int16_t>(-1)); }
  void Reset(int halfWidth) {
    centre = halfWidth;
    std::fill(symbols, symbols + kRoom, static_cast<int16_t>(-1));
  }
  int16_t& At(int position) { return symbols[centre + position]; }
  int16_t At(int position) const { return symbols[centre + position]; }
};

}  // namespace zelora::engine
