// The highlight of the character or word being spoken: the text range over one position, the highlighter's
// length and selection, and the text nodes' Highlight that joins them.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/document/TextHighlighter.h"
#include "dax/model/DomException.h"
#include "dax/model/ZelTxtRange.h"

using namespace zelora::test::dax;

namespace {

std::string RangeText(IHTMLTxtRange* range) {
  ComBstr text;
  EXPECT_EQ(range->get_text(text.Out()), S_OK);
  return Page::ToUtf8(text.View());
}

// The text the page shows selected; empty when nothing is.
std::string Selected(const Page& page) {
  ComPtr<IHTMLSelectionObject> selection;
  EXPECT_EQ(page.doc->get_selection(selection.Out()), S_OK);
  ComPtr<IDispatch> range;
  EXPECT_EQ(selection->createRange(range.Out()), S_OK);
  return RangeText(As<IHTMLTxtRange>(range.Get()));
}

TEST(TextHighlighterTest, HighlightedLengths) {
  const CDaxString blanks(u"\t\r\n ");
  struct Case {
    bool character;
    const CDaxString& delimiters;
    const char16_t* spoken;
    long offset;
    long length;
  } cases[] = {
      {true, blanks, u"hello  world", 3, 1},
      {false, blanks, u"hello  world", 0, 7},  // the word and both blanks
      {false, blanks, u"hello  world", 7, 5},
      {false, blanks, u"end", 0, 3},
      {false, blanks, u"end", 3, 0},
      {false, blanks, u"end", 9, 0},  // past the end: nothing
      {false, blanks, u"word\r\n next", 0, 6},  // CR LF counts once
      {false, blanks, u"a\n\rb", 0, 3},          // LF CR is two units, as the range counts them
      {false, CDaxString(), u"hello world", 2, 9},
      {false, CDaxString(), u"ab\r\ncd", 0, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTextHighlighter::HighlightLength(c.character, c.delimiters, CDaxString(c.spoken), c.offset), c.length)
        << Page::ToUtf8(c.spoken) << " at " << c.offset;
  EXPECT_EQ(CTextHighlighter::RangeUnits(u"ab\r\ncd", 6), 5);
  EXPECT_EQ(CTextHighlighter::RangeUnits(u"ab\r\ncd", 3), 3);
  EXPECT_EQ(CTextHighlighter::RangeUnits(u"ab", 9), 2);
}

TEST(TextHighlighterTest, SelectsTheWordOrCharacterAndKeepsTheRange) {
  // The page collapses blank runs; a no-break space keeps two blanks in what is spoken.
  Page page("<p id=a>first</p><p id=p>hello&nbsp; world</p>");
  CTextHighlighter body(page.dom.get());
  EXPECT_EQ(body.SelectBody(), 0);
  EXPECT_EQ(U8(body.GetBodyText()), "first\r\nhello\xA0 world");
  // Its beginning counts a CR LF pair as one unit.
  bool whole = true;
  EXPECT_EQ(U8(body.GetBodyTextStart(7, &whole)), "first\r\nh");
  EXPECT_FALSE(whole);
  EXPECT_EQ(U8(body.GetBodyTextStart(100, &whole)), "first\r\nhello\xA0 world");
  EXPECT_TRUE(whole);

  CZelTxtRange range(page.Child(u"p"));
  const CDaxString spoken(u"hello  world");
  page.core.highlightStyle = 0;
  CTextHighlighter::HighlightRange(range.GetRange(), page.dom.get(), 0, spoken, 0);
  EXPECT_EQ(Selected(page), "hello\xA0 ");
  ASSERT_TRUE(range.Reset());
  CTextHighlighter::HighlightRange(range.GetRange(), page.dom.get(), 7, spoken, 7);
  EXPECT_EQ(Selected(page), "world");
  page.core.highlightStyle = HIGHLIGHT_CHARACTER;
  ASSERT_TRUE(range.Reset());
  CTextHighlighter::HighlightRange(range.GetRange(), page.dom.get(), 1, spoken, 1);
  EXPECT_EQ(Selected(page), "e");
  // A failing range call throws and leaves no highlight behind.
  EXPECT_THROW(CTextHighlighter::HighlightRange(nullptr, page.dom.get(), 0, spoken, 0), CDomException);
  EXPECT_EQ(Selected(page), "");
}

TEST(TextHighlighterTest, RangeCoversExactlyThePosition) {
  Page page(
      "<p id=only>hello</p><p id=ta><textarea>ab</textarea>tail</p><p id=bb><b>1</b>mid<b>2</b></p>"
      "<p id=cm>before<!-- note -->after</p><button id=btn>press <b>me</b></button>"
      "<input id=in value='typed text'><table id=t><tr><td>c</td></tr></table>");
  auto text = [&](const CNodeSelector& at) { return RangeText(CZelTxtRange(at).GetRange()); };
  EXPECT_EQ(text(page.Child(u"only")), "hello");
  EXPECT_EQ(text(page.Child(u"ta", 1)), "tail");
  EXPECT_EQ(text(page.Child(u"bb", 1)), "mid");
  EXPECT_EQ(text(page.Child(u"cm", 2)), "after");  // after a comment, not the whole body
  EXPECT_EQ(text(page.Child(u"btn")), "press ");     // in the BUTTON's own text
  EXPECT_EQ(text(page.At(u"in")), "typed text");
  EXPECT_THROW(CZelTxtRange(page.At(u"t")), CDomException);
  EXPECT_THROW(CZelTxtRange(page.At(u"only")), CDomException);

  // Reset undoes the highlighter's moves, every time.
  CZelTxtRange range(page.Child(u"only"));
  for (int i = 0; i < 2; ++i) {
    LONG moved = 0;
    range.GetRange()->moveStart(ComBstr(u"character"), 2, &moved);
    EXPECT_EQ(RangeText(range.GetRange()), "llo");
    ASSERT_TRUE(range.Reset());
    EXPECT_EQ(RangeText(range.GetRange()), "hello");
  }
}

TEST(TextHighlighterTest, TextNodesHighlightWhatIsSpoken) {
  Page page("<p id=p>hello&nbsp; world</p><pre id=pre>abc\ndef ghi</pre><select><option id=o>opt</option></select>"
            "<p><span id=hidden style='display:none'>hidden</span></p><p id=q>q</p>");
  page.core.highlightStyle = 0;
  CNodeProxy text(page.Child(u"p"));
  text.Highlight(0);
  EXPECT_EQ(Selected(page), "hello\xA0 ");
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.Child(u"p")));
  text.Highlight(7);  // the same node again: its range starts over
  EXPECT_EQ(Selected(page), "world");

  // A PRE line is highlighted within the whole text node; its line break counts once.
  CZelTreeWalker line(page.Child(u"pre"));
  ASSERT_TRUE(line.MoveNext());
  CNodeProxy(line).Highlight(1);
  EXPECT_EQ(Selected(page), "def ");
  page.core.highlightStyle = HIGHLIGHT_CHARACTER;
  CNodeProxy(line).Highlight(6);
  EXPECT_EQ(Selected(page), "h");

  // Nothing is highlighted in an OPTION, in a hidden element or while highlighting is off.
  page.dom->SetHighlightRange(nullptr);
  for (const char16_t* id : {u"o", u"hidden"}) {
    CNodeProxy(page.Child(id)).Highlight(0);
    EXPECT_EQ(Selected(page), "") << Page::ToUtf8(id);
  }
  page.core.highlighting = false;
  CNodeProxy(page.Child(u"q")).Highlight(0);
  EXPECT_EQ(Selected(page), "");
  page.core.highlighting = true;

  // The node bound to the point of regard highlights itself and moves the point of regard onto itself.
  page.dom->SetPOR(page.Child(u"q"));
  page.dom->GetPORNode()->Highlight(0);
  EXPECT_EQ(Selected(page), "q");
  EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.Child(u"q")));
}

}  // namespace
