#include "speech_services/FindCharIndex.h"

#include "win/text.h"

int FindCharIndex(unsigned int code, std::string_view set) {
  int index = 0;
  size_t i = 0;
  while (i < set.size()) {
    auto b = static_cast<unsigned char>(set[i]);
    unsigned int c = b;
    size_t n = 1;
    if (IsDBCSLeadByte(b) && i + 1 < set.size() && set[i + 1] != '\0') {
      c = b << 8 | static_cast<unsigned char>(set[i + 1]);
      n = 2;
    }
    if (c == code) return index;
    i += n;
    ++index;
  }
  return -1;
}
