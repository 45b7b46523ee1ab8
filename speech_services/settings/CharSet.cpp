#include "speech_services/settings/CharSet.h"

#include "speech_services/settings/FindCharIndex.h"
#include "win/text.h"

void CCharSet::Assign(std::string_view set) {
  text_.assign(set);
  for (uint64_t& b : bytes_) b = 0;
  wide_.clear();
  // The characters as FindCharIndex reads them: in a double-byte code page a lead byte and the byte after
  // it (unless that is a NUL or missing) are one character.
  const bool doubleByte = IsDoubleByteCodePage();
  for (size_t i = 0; i < set.size();) {
    auto b = static_cast<unsigned char>(set[i]);
    if (doubleByte && IsDBCSLeadByte(b) && i + 1 < set.size() && set[i + 1] != '\0') {
      wide_.push_back(b << 8 | static_cast<unsigned char>(set[i + 1]));
      i += 2;
    } else {
      bytes_[b >> 6] |= uint64_t{1} << (b & 63);
      ++i;
    }
  }
}
