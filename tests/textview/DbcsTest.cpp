// Under the Japanese code page a character the line text could not hold shows as its two bytes but takes one
// position of the control: positions after it, and the word or character at it, land where they are shown.
#include <cstdlib>

#include "TextViewFixture.h"
#include "win/text.h"

namespace zelora::test {
namespace {

// The ANSI code page is fixed at first use; choose it before anything converts.
const bool kAcpChosen = [] {
  setenv("ZELORA_ACP", "932", 1);
  return true;
}();

TEST_F(TextViewTest, DoubleByteCharactersTakeOnePositionEach) {
  ASSERT_TRUE(kAcpChosen);
  ASSERT_EQ(GetACP(), 932u);
  settings.SetString(StringSetting::kWordDelimiters, " \n");
  ViewLines page;
  page.Add(u"A \u65E5\u672C end", nullptr, 0x0411);
  page.Add(u"next")->item = 1;
  view->SetLines(&page.list);
  EXPECT_EQ(view->GetShownText().GetLength(), 10 + 1 + 4);  // two bytes for each of the two characters
  EXPECT_EQ(view->GetLineEnds(), (std::vector<int>{8, 13}));
  EXPECT_EQ(view->GetNodeStart(1), 9);
  EXPECT_EQ(view->SendMessage(WM_GETTEXTLENGTH), 15);
  const struct {
    int mode, line, offset;
    LONG start, end;
  } cases[] = {
      {0, 0, 5, 5, 9},   // "end" and the break after it, after both characters
      {0, 0, 2, 2, 5},   // the word of the two characters and its blank
      {1, 0, 5, 5, 5},   // the caret alone
      {0, 1, 0, 9, 13},  // the next line's node
  };
  for (const auto& c : cases) {
    settings.SetInt(IntSetting::kReadingMode, c.mode);
    view->SetPosition(CNodePosition(page.NodeOf(c.line), c.offset, 0, 0));
    EXPECT_EQ(Selection().cpMin, c.start) << c.offset;
    EXPECT_EQ(Selection().cpMax, c.end) << c.offset;
  }
  // Reading mode 3 with a one-character line: the one character at the position, both of its bytes.
  settings.SetInt(IntSetting::kReadingMode, 3);
  page.Add(u"x");
  view->SetLines(&page.list);
  view->SetPosition(CNodePosition(page.NodeOf(0), 2, 0, 0));
  EXPECT_EQ(Selection().cpMin, 2);
  EXPECT_EQ(Selection().cpMax, 3);
}

}  // namespace
}  // namespace zelora::test
