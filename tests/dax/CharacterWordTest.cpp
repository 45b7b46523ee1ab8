// Character and word navigation: the word and character searches, and jumps that cut the current item's
// packets to the character or word found, across element edges.
#include "PacketListing.h"

namespace zelora::test::dax {
namespace {

struct Found {
  long start, end;
  bool operator==(const Found&) const = default;
};

TEST(WordSearch, FindsTheRangesOfTheDefaultDelimiters) {
  Page page("<body><p>x</p></body>");
  CZelDom& dom = *page.dom;
  struct Case {
    const char16_t* text;
    long from;
    long direction;
    bool word;
    Found expected;
  } cases[] = {
      {u"foo bar baz", 5, DAXNAV_CURRENT, true, {4, 7}},
      {u"foo bar baz", 5, DAXNAV_NEXT, true, {8, 10}},
      {u"foo bar baz", 5, DAXNAV_PREVIOUS, true, {0, 3}},
      {u"foo bar baz", 5, DAXNAV_NEXT10, true, {8, 10}},  // ten words on searches forward, as NEXT does
      {u"foo bar baz", 9, DAXNAV_FIRST, true, {0, 3}},
      {u"foo bar baz", 1, DAXNAV_LAST, true, {8, 10}},
      {u"foo bar baz", 9, DAXNAV_NEXT, true, {-1, -1}},
      {u"ab c", 0, DAXNAV_CURRENT, true, {0, 2}},
      {u"  ab", 0, DAXNAV_FIRST, true, {2, 3}},
      {u"", 0, DAXNAV_CURRENT, true, {-1, -1}},
      {u"foo bar", 1, DAXNAV_LAST, false, {3, 3}},
      {u"foo bar", 5, DAXNAV_FIRST, false, {4, 4}},
      {u"foo bar", 0, DAXNAV_PREVIOUS, false, {-1, -1}},
      {u"foo bar", 6, DAXNAV_NEXT, false, {-1, -1}},
      {u"foo bar", 7, DAXNAV_CURRENT, false, {-1, -1}},
      {u"foo bar", 3, DAXNAV_CURRENT, false, {3, 3}},
  };
  for (const Case& c : cases) {
    Found f{0, 0};
    const long result = c.word ? dom.FindWord(CDaxString(c.text), c.from, c.direction, f.start, f.end)
                               : dom.FindChar(CDaxString(c.text), c.from, c.direction, f.start, f.end);
    EXPECT_EQ(f, c.expected) << Page::ToUtf8(c.text) << " from " << c.from << " direction " << c.direction;
    EXPECT_EQ(result, c.expected.start);
  }
  long s = 0, e = 0;
  EXPECT_THROW(dom.FindChar(CDaxString(u"abc"), 1, DAXNAV_NEXT10, s, e), CDomException);
  page.settings.PutString(WORD_DELIMITER_CHARS, CDaxString(u""));
  EXPECT_EQ(dom.FindWord(CDaxString(u"a b"), 1, DAXNAV_CURRENT, s, e), 0);
  EXPECT_EQ(e, 2);
}

// The part of every packet that is read, joined.
std::string ReadParts(IDispatch* collection) {
  std::string out;
  for (const auto& r : Records(collection)) out += r.Read();
  return out;
}

std::string Step(Page& page, long direction, long unit) {
  ComPtr<IDispatch> packets;
  packets.Attach(page.dom->JumpCharacterOrWord(direction, unit));
  return ReadParts(packets);
}

TEST(CharacterJumps, CutPacketsAndCrossElementEdges) {
  Page page("<body><p id=p>ab<b id=b>cd</b></p><p id=blank> </p><p id=q>ef gh</p></body>");
  page.dom->SetPOR(page.Child(u"p"));
  std::vector<std::string> read;
  for (int i = 0; i < 6; ++i) read.push_back(Step(page, DAXNAV_NEXT, DAXUNIT_CHARACTER));
  // Repeated NEXT advances, across the B and over the paragraph that holds only a blank.
  EXPECT_EQ(read, (std::vector<std::string>{"b", "c", "d", "e", "f", " "}));
  EXPECT_EQ(Describe(page.dom->GetPOR()), "#text");
  EXPECT_EQ(page.dom->GetPOROffset(), 2);
  EXPECT_EQ(Step(page, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER), "f");
  // At the last character of the page NEXT is the end of the page, and the position is kept.
  page.dom->SetPOR(page.Child(u"q"));
  page.dom->SetPOROffset(5);  // the text's length counts as its last character
  EXPECT_EQ(Step(page, DAXNAV_CURRENT, DAXUNIT_CHARACTER), "h");
  try {
    Step(page, DAXNAV_NEXT, DAXUNIT_CHARACTER);
    ADD_FAILURE() << "no end of page";
  } catch (const CDomException& e) {
    EXPECT_EQ(e.GetCode(), DAXERR_NAV_EndOfPage);
  }
  EXPECT_EQ(page.dom->GetPOROffset(), 4);
  EXPECT_THROW(Step(page, DAXNAV_NEXT10, DAXUNIT_CHARACTER), CDomException);
}

TEST(WordJumps, WalkWordsAcrossElements) {
  Page page("<body><p id=p>one two <b>three</b> four</p><p id=q>five six</p></body>");
  page.dom->SetPOR(page.Child(u"p"));
  std::vector<std::string> read;
  for (int i = 0; i < 5; ++i) read.push_back(Step(page, DAXNAV_NEXT, DAXUNIT_WORD));
  EXPECT_EQ(read, (std::vector<std::string>{"two ", "three", "four", "five ", "six"}));
  EXPECT_EQ(Step(page, DAXNAV_PREVIOUS, DAXUNIT_WORD), "five ");
  EXPECT_EQ(Step(page, DAXNAV_FIRST, DAXUNIT_WORD), "five ");
  EXPECT_EQ(Step(page, DAXNAV_LAST, DAXUNIT_WORD), "six");
}

}  // namespace
}  // namespace zelora::test::dax
