// The engine's mu-law conversion: one table of 8192 codes, indexed by a 16-bit sample's pattern (read as
// unsigned) divided by 8, and the expansion back to a linear sample.
#pragma once

#include <cstdint>

namespace zelora::engine {

uint8_t MuLawCode(int16_t sample);
int16_t MuLawExpand(uint8_t code);

}  // namespace zelora::engine
