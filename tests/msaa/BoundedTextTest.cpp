// How much of an application's name or text the bridge takes.
#include <gtest/gtest.h>

#include <climits>

#include "BoundedText.h"

namespace {

using zelora::msaa::atspi::BoundedLines;
using zelora::msaa::atspi::BoundedRect;
using zelora::msaa::atspi::kMaxPlace;
using zelora::msaa::atspi::BoundedText;
using zelora::msaa::atspi::kMaxTextBytes;

TEST(BoundedText, CutsOnAWholeCharacterAndAfterAWholeLine) {
  const struct {
    const char* utf8;
    size_t bound;
    const char16_t* text;
    const char16_t* lines;
  } kCases[] = {
      {"Open", 4, u"Open", u"Open"},
      {"Open file", 4, u"Open", u"Open"},
      {"caf\xC3\xA9!", 4, u"caf", u"caf"},                  // é's second byte lies over the bound
      {"caf\xC3\xA9!", 5, u"caf\u00E9", u"caf\u00E9"},
      {"a\xF0\x9F\x98\x80", 4, u"a", u"a"},                 // a four-byte character is kept whole or not at all
      {"one\ntwo\nthree", 10, u"one\ntwo\nth", u"one\ntwo\n"},
      {"one\ntwo\n", 8, u"one\ntwo\n", u"one\ntwo\n"},      // within the bound: whole
      {"a long first line", 6, u"a long", u"a long"},        // no line end: cut on the character
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BoundedText(c.utf8, c.bound), c.text) << c.utf8 << " " << c.bound;
    EXPECT_EQ(BoundedLines(c.utf8, c.bound), c.lines) << c.utf8 << " " << c.bound;
  }
}

TEST(BoundedText, AHugeNameIsCutToTheBound) {
  const std::string huge(4 * 1024 * 1024, 'x');
  EXPECT_EQ(BoundedText(huge).size(), kMaxTextBytes);
  const std::string document = std::string(kMaxTextBytes - 10, 'y') + "\n" + std::string(100, 'z');
  EXPECT_EQ(BoundedLines(document), std::u16string(kMaxTextBytes - 10, u'y') + u"\n");
}

// A place and size an application tells are held within the bounds, so that the sides, the width and the
// height the bridge works out from them stay within the 32-bit range.
TEST(BoundedText, PlacesAndSizesAreHeldWithinTheBounds) {
  const struct {
    LONG x, y, width, height;
    RECT rect;
  } kCases[] = {
      {10, 20, 30, 40, {10, 20, 40, 60}},
      {-5, -6, 0, 1, {-5, -6, -5, -5}},
      {INT_MAX - 5, INT_MAX, 100, INT_MAX, {kMaxPlace, kMaxPlace, kMaxPlace + 100, 2 * kMaxPlace}},
      {INT_MIN, INT_MIN, INT_MAX, -7, {-kMaxPlace, -kMaxPlace, 0, -kMaxPlace}},
  };
  for (const auto& c : kCases) {
    const RECT r = BoundedRect(c.x, c.y, c.width, c.height);
    EXPECT_EQ(r.left, c.rect.left) << c.x;
    EXPECT_EQ(r.top, c.rect.top) << c.y;
    EXPECT_EQ(r.right, c.rect.right) << c.x << " " << c.width;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.y << " " << c.height;
  }
}

}  // namespace
