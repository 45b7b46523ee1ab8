// The characters of a page line that its multibyte text could not hold: one entry per character at or above
// 161, with its UTF-16 code and its index in the packet's text, in text order.
#pragma once

#include <cstdint>
#include <vector>
#include "zelora/export.h"

ZELORA_API_BEGIN

struct CharChainEntry {
  uint16_t code;
  uint16_t index;
};

using CharChain = std::vector<CharChainEntry>;

ZELORA_API_END
