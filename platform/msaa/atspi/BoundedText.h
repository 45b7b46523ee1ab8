// The most of an application's text the bridge takes: another application on the bus may send names,
// descriptions and texts of any size, and the reader can say no more than its speech block holds (65535
// bytes) of any one of them. A text over the bound is cut on a whole character; a field's or document's text,
// read by its lines, is cut after its last whole line within the bound, when it has one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win/user.h"

namespace zelora::msaa::atspi {

constexpr size_t kMaxTextBytes = 65535;

// `utf8` (as an application gives it, whole or not) cut to at most `maxBytes` bytes, as UTF-16.
std::u16string BoundedText(std::string_view utf8, size_t maxBytes = kMaxTextBytes);
// The same, but a text over the bound is cut after its last line feed within it, when it has one.
std::u16string BoundedLines(std::string_view utf8, size_t maxBytes = kMaxTextBytes);

// The farthest from the origin a place an application tells is taken, and the largest size: far past any
// screen, and small enough that the sides of a rectangle, and its width and height, are worked out without
// going past the 32-bit range.
constexpr LONG kMaxPlace = 1 << 28;
// The rectangle of a place and size an application tells (x, y, width, height), each held within the bounds
// above; a negative size is none.
RECT BoundedRect(LONG x, LONG y, LONG width, LONG height);

}  // namespace zelora::msaa::atspi
