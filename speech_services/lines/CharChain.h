// The characters of a page line that its multibyte text could not hold: one entry per UTF-16 unit at or above
// 161 (in a UTF-8 process, at or above 128), with its code and its index in the packet's text, in text order.
// A character beyond the first 65536 takes two entries, its surrogate pair, at two indexes that follow each other.
#pragma once

#include <cstdint>
#include <vector>
#include "zelora/export.h"

ZELORA_API_BEGIN

struct CharChainEntry {
  uint16_t code;
  int32_t index;  // a paragraph may run past 65 536 units
};

using CharChain = std::vector<CharChainEntry>;

// The entry at a text index; null when the character there is not in the chain.
const CharChainEntry* ChainEntryAt(const CharChain& chain, int index);

// The character that begins at a text index: its code point, and in *units the entries it takes (2 for a
// surrogate pair whose halves follow each other, else 1; 0 and the result 0 when the index is not in the chain).
char32_t ChainCharAt(const CharChain& chain, int index, int* units);

// A mark that belongs to the character before it (a combining accent, a variation selector, an emoji's skin
// tone, the joiner of an emoji sequence): a move by character takes them with that character.
bool IsCombiningChar(char32_t c);

// A character that is neither seen nor heard: controls, soft hyphens, zero-width spaces and joiners, direction
// marks, byte-order marks, variation selectors and lone halves of a surrogate pair. Reading leaves them out.
bool IsUnspokenChar(char32_t c);

ZELORA_API_END
