// The element highlight colour: the default text and the system colour as "#rrggbb".
#include <gtest/gtest.h>

#include "dax/com/HighlightColor.h"

namespace {

constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

TEST(HighlightColorTest, SystemColourBecomesSixLowerCaseHexDigits) {
  struct Case {
    COLORREF color;
    const char16_t* text;
  } cases[] = {
      {Rgb(0x33, 0x99, 0xFF), u"#3399ff"},
      {Rgb(1, 2, 3), u"#010203"},  // each channel keeps its leading zero
      {Rgb(0, 0, 0), u"#000000"},
      {Rgb(255, 255, 255), u"#ffffff"},
      {Rgb(0x0A, 0x24, 0x6A), u"#0a246a"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatHtmlColor(c.color).View(), c.text);
  EXPECT_EQ(FormatHtmlColor(0xFF000000u | Rgb(1, 2, 3)).View(), u"#010203");  // the high byte is not a channel
}

TEST(HighlightColorTest, DefaultUntilTheCoreSetsIt) {
  EXPECT_EQ(CHighlightColor::The().View(), u"midnightblue");
  SetHighlightColor(Rgb(0x31, 0x6A, 0xC5));
  EXPECT_EQ(CHighlightColor::The().View(), u"#316ac5");
  EXPECT_EQ(CHighlightColor::The().renderStart, 0);
}

}  // namespace
