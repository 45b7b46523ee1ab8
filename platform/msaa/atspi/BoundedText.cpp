#include "BoundedText.h"

#include <algorithm>

#include "win/text.h"

namespace zelora::msaa::atspi {
namespace {

// How many bytes of `utf8` are kept: all of it within the bound, else up to the last character that ends
// within the bound (a character's continuation bytes go with it).
size_t KeptBytes(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::u16string BoundedText(std::string_view utf8, size_t maxBytes) {
  return win::Utf8ToWide(utf8.substr(0, KeptBytes(utf8, maxBytes)));
}

std::u16string BoundedLines(std::string_view utf8, size_t maxBytes) {
  size_t kept = KeptBytes(utf8, maxBytes);
  if (kept < utf8.size()) {
    const size_t lineEnd = utf8.substr(0, kept).rfind('\n');
    if (lineEnd != std::string_view::npos) kept = lineEnd + 1;
  }
  return win::Utf8ToWide(utf8.substr(0, kept));
}

RECT BoundedRect(LONG x, LONG y, LONG width, LONG height) {
  const LONG left = std::clamp(x, -kMaxPlace, kMaxPlace), top = std::clamp(y, -kMaxPlace, kMaxPlace);
  return RECT{left, top, left + std::clamp(width, LONG{0}, kMaxPlace), top + std::clamp(height, LONG{0}, kMaxPlace)};
}

}  // namespace zelora::msaa::atspi
