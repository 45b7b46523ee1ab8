#include "speech_services/lines/CharChain.h"

#include <algorithm>

const CharChainEntry* ChainEntryAt(const CharChain& chain, int index) {
  auto e = std::lower_bound(chain.begin(), chain.end(), index,
                            [](const CharChainEntry& entry, int i) { return entry.index < i; });
  return e != chain.end() && e->index == index ? &*e : nullptr;
}

char32_t ChainCharAt(const CharChain& chain, int index, int* units) {
  *units = 0;
  const CharChainEntry* e = ChainEntryAt(chain, index);
  if (!e) return 0;
  *units = 1;
  const CharChainEntry* next = e + 1;
  if (e->code >= 0xD800 && e->code <= 0xDBFF && next != chain.data() + chain.size() && next->index == index + 1 &&
      next->code >= 0xDC00 && next->code <= 0xDFFF) {
    *units = 2;
    return 0x10000 + ((static_cast<char32_t>(e->code) - 0xD800) << 10) + (next->code - 0xDC00);
  }
  return e->code;
}

bool IsCombiningChar(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kMarks[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
      {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
      {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903},
      {0x093A, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},
      {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200D, 0x200D}, {0x20D0, 0x20FF},
      {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF},
      {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}};
  for (const Range& r : kMarks) {
    if (c < r.first) return false;
    if (c <= r.last) return true;
  }
  return false;
}

bool IsUnspokenChar(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F) || c == 0xAD ||
         c == 0x034F || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || (c >= 0xD800 && c <= 0xDFFF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}
