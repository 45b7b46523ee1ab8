// The reading cursor in a UTF-8 process (the browser's): a page line keeps one byte per UTF-16 unit of the
// page's text, and a move by character steps over a whole character: a surrogate pair, a letter with its
// combining accent, an emoji sequence joined by zero-width joiners.
#include <string>

#include <gtest/gtest.h>

#include "testsupport/CursorMoves.h"
#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {


class LineCursorUtf8Test : public zelora::test::CursorMoves {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    CursorMoves::SetUp();
  }
};

TEST_F(LineCursorUtf8Test, EveryCharacterPastAsciiIsInTheChain) {
  CLineList* list = lines_.Make({u"caf\u00e9 \u65e5", u"plain"});
  const auto* line = dynamic_cast<const CPacketLine*>(list->GetAt(0));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetText(), "caf? ?");
  ASSERT_EQ(line->Chain().size(), 2u);
  EXPECT_EQ(line->Chain()[0].code, 0xE9);
  EXPECT_EQ(line->Chain()[0].index, 3);
  EXPECT_EQ(line->Chain()[1].code, 0x65E5);
  EXPECT_EQ(list->GetAt(1)->GetText(), "plain");
  // What the lists of links and headings show: the characters in their places.
  EXPECT_EQ(line->ShownText(), "caf\u00e9 \u65e5");
  delete list;
  list = lines_.Make({u"\U0001F600 x\u00a0y"});
  EXPECT_EQ(list->GetAt(0)->GetText(), "?? x?y");
  EXPECT_EQ(list->GetAt(0)->ShownText(), "\U0001F600 x\u00a0y");
  delete list;
  // A paragraph longer than 65 536 units keeps the places of its characters past that far.
  std::u16string longText(70000, u'a');
  longText += u"\u00e9";
  list = lines_.Make({longText});
  const auto* longLine = dynamic_cast<const CPacketLine*>(list->GetAt(0));
  ASSERT_NE(longLine, nullptr);
  ASSERT_EQ(longLine->Chain().size(), 1u);
  EXPECT_EQ(longLine->Chain()[0].index, 70000);
  EXPECT_EQ(longLine->ShownText().substr(69999), "a\u00e9");
  delete list;
}

TEST_F(LineCursorUtf8Test, CharactersAreSteppedOverWhole) {
  // 日本, a blank, 😀 (a surrogate pair), a blank, e with a combining acute, x, a blank, and a man, a joiner
  // and a woman (one emoji of five units).
  cursor_.SetLines(lines_.Make({u"\u65e5\u672c \U0001F600 e\u0301x \U0001F468\u200D\U0001F469"}));
  ASSERT_EQ(cursor_.GetLines()->GetAt(0)->GetText(), "?? ?? e?x ?????");
  struct Case {
    int from;
    DAXNAVDIRECTION direction;
    DAXUNIT unit;
    std::pair<int, int> span;
  };
  const Case cases[] = {
      {0, DAXNAV_CURRENT, DAXUNIT_CHARACTER, {0, 1}},  {0, DAXNAV_NEXT, DAXUNIT_CHARACTER, {1, 1}},
      {2, DAXNAV_NEXT, DAXUNIT_CHARACTER, {3, 2}},     {3, DAXNAV_NEXT, DAXUNIT_CHARACTER, {5, 1}},
      {5, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, {3, 2}}, {3, DAXNAV_CURRENT, DAXUNIT_CHARACTER, {3, 2}},
      {5, DAXNAV_NEXT, DAXUNIT_CHARACTER, {6, 2}},     {6, DAXNAV_NEXT, DAXUNIT_CHARACTER, {8, 1}},
      {8, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, {6, 2}}, {9, DAXNAV_NEXT, DAXUNIT_CHARACTER, {10, 5}},
      {10, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, {9, 1}}, {10, DAXNAV_CURRENT, DAXUNIT_CHARACTER, {10, 5}},
      {3, DAXNAV_CURRENT, DAXUNIT_WORD, {3, 3}},       {0, DAXNAV_NEXT, DAXUNIT_WORD, {3, 3}},
      {3, DAXNAV_NEXT, DAXUNIT_WORD, {6, 4}},          {6, DAXNAV_NEXT, DAXUNIT_WORD, {10, 5}},
      {10, DAXNAV_PREVIOUS, DAXUNIT_WORD, {6, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Moved(c.from, c.direction, c.unit), c.span) << "from " << c.from << " direction " << c.direction
                                                           << " unit " << c.unit;
  }
  // From the end of the line back to its start, character by character: the starts of whole characters only.
  std::vector<int> starts;
  cursor_.SetPosition(CNodePosition(lines_.nodes[0].Get(), 10, 0, 0));
  while (cursor_.Move(DAXNAV_PREVIOUS, DAXUNIT_CHARACTER)) starts.push_back(cursor_.GetLines()->GetAt(0)->start);
  EXPECT_EQ(starts, (std::vector<int>{9, 8, 6, 5, 3, 2, 1, 0}));
}

}  // namespace
