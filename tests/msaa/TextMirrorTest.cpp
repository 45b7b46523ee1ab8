// A mirrored field's text in the edit's form: its lines, whatever ends them, and the edit's positions of the
// application's.
#include <gtest/gtest.h>

#include "TextMirror.h"

namespace {

TEST(TextMirror, EveryLineEndIsTheEditsAndPositionsFollow) {
  // Qt ends a paragraph with U+2029 and a line within one with U+2028, GTK with a line feed.
  const struct {
    const char* what;
    const char* text;
  } kCases[] = {
      {"line feed", "ab\nc"},
      {"paragraph separator", "ab\xE2\x80\xA9" "c"},
      {"line separator", "ab\xE2\x80\xA8" "c"},
  };
  for (const auto& c : kCases) {
    zelora::msaa::atspi::TextMirror mirror;
    mirror.Assign(c.text, 4);
    EXPECT_EQ(mirror.Text(), u"ab\r\nc") << c.what;
    EXPECT_EQ(mirror.Length(), 4) << c.what;
    EXPECT_EQ(mirror.EditOffset(3), 4) << c.what << ": the start of the second line";
    ASSERT_TRUE(mirror.Insert(4, "\xE2\x80\xA9" "d", 2)) << c.what;
    EXPECT_EQ(mirror.Text(), u"ab\r\nc\r\nd") << c.what;
    EXPECT_EQ(mirror.EditOffset(6), 8) << c.what;
  }
}

}  // namespace
