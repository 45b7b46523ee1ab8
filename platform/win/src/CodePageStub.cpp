// Temporary Latin-1 conversions until the code-page tables land; replaced by the real implementation.
#include "win/text.h"

namespace zelora::win {

std::u16string AnsiToWide(std::string_view text, UINT) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 256 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace zelora::win
