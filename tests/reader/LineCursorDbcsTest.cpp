// The reading cursor under the Japanese code page: a double-byte character is stepped over whole, and a byte
// of a character the text could not hold is one character even where it looks like a lead byte.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "browser/reader/LineCursor.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/ReaderDoubles.h"
#include "win/text.h"

namespace {

using zelora::test::Calls;
using zelora::test::PageLines;
using zelora::test::RecordingOutput;
using zelora::test::RecordingTextView;

// The ANSI code page is fixed at first use; choose it before anything converts.
const bool kAcpChosen = [] {
  setenv("ZELORA_ACP", "932", 1);
  return true;
}();

class LineCursorDbcsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kAcpChosen);
    ASSERT_EQ(GetACP(), 932u);
    settings_.SetString(StringSetting::kWordDelimiters, " ");
    view_.settings = &settings_;
    cursor_.SetTextView(&view_);
    cursor_.AddObserver(&out_);
  }
  // The piece narrowed by a move from (line 0, offset), as start and length.
  std::pair<int, int> Moved(int offset, DAXNAVDIRECTION direction, DAXUNIT unit) {
    cursor_.SetPosition(CNodePosition(lines_.nodes[0].Get(), offset, 0, 0));
    if (!cursor_.Move(direction, unit)) return {-1, -1};
    const CLineRecord* r = cursor_.GetLines()->GetAt(0);
    return {r->start, r->length};
  }

  CSettings settings_;
  RecordingTextView view_;
  RecordingOutput out_;
  PageLines lines_;
  CLineCursor cursor_;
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
