#include "speech_services/settings/FindCharIndex.h"

#include "win/text.h"

bool IsDoubleByteCodePage() {
  static const bool doubleByte = [] {
    UINT cp = GetACP();
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
  }();
  return doubleByte;
}

int FindCharIndex(unsigned int code, std::string_view set) {
  // In a single-byte code page a character is a byte.
  if (!IsDoubleByteCodePage()) {
    if (code > 0xFF) return -1;
    size_t at = set.find(static_cast<char>(code));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }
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
