// The reading cursor under the Japanese code page: a double-byte character is stepped over whole, and a byte
// of a character the text could not hold is one character even where it looks like a lead byte.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/CursorMoves.h"
#include "win/text.h"

namespace {

using zelora::test::Calls;

// The ANSI code page is fixed at first use; choose it before anything converts.
const bool kAcpChosen = [] {
  setenv("ZELORA_ACP", "932", 1);
  return true;
}();

class LineCursorDbcsTest : public zelora::test::CursorMoves {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kAcpChosen);
    ASSERT_EQ(GetACP(), 932u);
    CursorMoves::SetUp();
  }
};

TEST_F(LineCursorDbcsTest, DoubleByteCharactersAreSteppedOverWhole) {
  CLineList* list = lines_.Make({u"x"});
  list->GetAt(0)->SetText("\x82\xa0\x82\xa2 a");  // two hiragana, a blank, a letter
  cursor_.SetLines(list);
  EXPECT_EQ(Moved(0, DAXNAV_CURRENT, DAXUNIT_CHARACTER), std::make_pair(0, 2));
  EXPECT_EQ(Moved(0, DAXNAV_NEXT, DAXUNIT_CHARACTER), std::make_pair(2, 2));
  EXPECT_EQ(Moved(2, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER), std::make_pair(0, 2));
  EXPECT_EQ(Moved(4, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER), std::make_pair(2, 2));
  EXPECT_EQ(Moved(2, DAXNAV_CURRENT, DAXUNIT_WORD), std::make_pair(0, 5));
  EXPECT_EQ(Moved(0, DAXNAV_LAST, DAXUNIT_CHARACTER), std::make_pair(4, 1));
}

TEST_F(LineCursorDbcsTest, ChainBytesAreSingleCharacters) {
  // "éé x": both é are held as the byte 0xE9, a lead byte of 932.
  cursor_.SetLines(lines_.Make({u"\u00e9\u00e9 x"}));
  ASSERT_EQ(cursor_.GetLines()->GetAt(0)->GetText(), "\xe9\xe9 x");
  EXPECT_EQ(Moved(0, DAXNAV_CURRENT, DAXUNIT_CHARACTER), std::make_pair(0, 1));
  EXPECT_EQ(Moved(0, DAXNAV_NEXT, DAXUNIT_CHARACTER), std::make_pair(1, 1));
  EXPECT_EQ(Moved(2, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER), std::make_pair(1, 1));
  EXPECT_EQ(Moved(1, DAXNAV_CURRENT, DAXUNIT_WORD), std::make_pair(0, 3));
  EXPECT_EQ(Moved(0, DAXNAV_NEXT, DAXUNIT_WORD), std::make_pair(3, 1));
}

}  // namespace
