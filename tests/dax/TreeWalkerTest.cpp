// The tree walker: document order forward and backward (element starts and ends, text once, PRE lines at
// their offsets), stacks that always equal freshly built ones, and a parent move that finds the page changed.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/model/DomException.h"
#include "dax/model/TextNode.h"

using namespace zelora::test::dax;

namespace {

class TreeWalkerTest : public ::testing::Test {
 protected:
  Page page{ReadFixture("walk.html")};
};

// A freshly built selector on the walker's position has the same stacks.
void ExpectFreshStacks(const CZelTreeWalker& w) {
  CNodeSelector fresh(w.GetDocument(), w.GetNode(), w.IsAtEnd(), w.GetOffset());
  EXPECT_TRUE(fresh.GetAncestors() == w.GetAncestors()) << Describe(w);
}

TEST_F(TreeWalkerTest, WalksForwardAndBackThroughEveryPosition) {
  CZelTreeWalker w(page.At(u"p"));
  w.MoveToDocumentStart();
  std::vector<std::string> forward;
  do {
    forward.push_back(Describe(w));
    ExpectFreshStacks(w);
  } while (w.MoveNext());
  const std::vector<std::string> expected = {
      "<HTML", "<HEAD", "<TITLE", "#text", "TITLE>", "HEAD>", "<BODY", "<P", "#text", "<B", "#text", "B>", "P>",
      "<PRE", "#text@0", "#text@3", "PRE>", "<DIV", "<UL", "<LI", "#text", "<SPAN", "#text", "SPAN>", "LI>", "UL>",
      "BODY>", "HTML>"};
  EXPECT_EQ(forward, expected);
  // At the document end no move is made and the position stays.
  EXPECT_FALSE(w.MoveNext());
  EXPECT_EQ(Describe(w), "HTML>");

  std::vector<std::string> backward;
  do {
    backward.push_back(Describe(w));
    ExpectFreshStacks(w);
  } while (w.MovePrev());
  EXPECT_EQ(backward, std::vector<std::string>(expected.rbegin(), expected.rend()));
  EXPECT_FALSE(w.MovePrev());
  EXPECT_EQ(Describe(w), "<HTML");
}

// Positions a walk passed (their tags read) and the same positions made afresh (tags not read yet) compare as
// IsEqual compares them: equal exactly at the same node, side and offset.
TEST_F(TreeWalkerTest, PositionsCompareAtOnceAsIsEqualDoes) {
  CZelTreeWalker w(page.At(u"p"));
  w.MoveToDocumentStart();
  std::vector<CZelTreeWalker> walked, fresh;
  do {
    w.GetTagEnum();
    walked.push_back(w);
    fresh.emplace_back(CNodeSelector(page.dom.get(), w.GetNode(), w.IsAtEnd(), w.GetOffset()));
  } while (w.MoveNext());
  for (size_t i = 0; i < walked.size(); ++i) {
    for (size_t j = 0; j < walked.size(); ++j) {
      for (const auto* other : {&walked[j], &fresh[j]}) {
        EXPECT_EQ(walked[i].IsAt(*other), i == j) << i << " " << j;
        EXPECT_EQ(fresh[i].IsAt(*other), i == j) << i << " " << j;
        EXPECT_EQ(walked[i].IsAt(*other), walked[i].IsEqual(*other)) << i << " " << j;
      }
    }
  }
}

TEST_F(TreeWalkerTest, ChildAndParentMovesKeepStacksAndLanguages) {
  CZelTreeWalker w(page.At(u"ul"));
  ASSERT_TRUE(w.MoveFirstChild(false));
  ASSERT_TRUE(w.MoveLastChild(false));  // SPAN inside the French LI
  ExpectFreshStacks(w);
  EXPECT_TRUE(w.IsAncestorTag(DAX_LI));
  EXPECT_EQ(w.GetLanguage(), 1036);
  ASSERT_TRUE(w.MoveFirstChild(false));
  EXPECT_EQ(w.GetLanguage(), 1036);
  ASSERT_TRUE(w.MoveParent(true));
  ASSERT_TRUE(w.MoveParent(false));
  ExpectFreshStacks(w);
  EXPECT_EQ(Describe(w), "<LI");
  EXPECT_EQ(w.GetLanguage(), 1036);
  // The root's stacks hold the root itself; the root has no parent to move to.
  w.MoveToDocumentStart();
  EXPECT_TRUE(w.IsDocumentRoot());
  EXPECT_TRUE(w.IsAncestorTag(DAX_HTML));
  EXPECT_FALSE(w.MoveParent(false));
  EXPECT_FALSE(w.MoveNextSibling(false));
}

TEST_F(TreeWalkerTest, ParentMoveOnAChangedPageThrowsAndKeepsThePosition) {
  CZelTreeWalker w(page.Child(u"deep"));  // the text inside SPAN
  ComPtr<IHTMLDOMNode> removed;
  ComPtr<IHTMLDOMNode> text = w.GetNode();
  ASSERT_EQ(text->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  try {
    w.MoveParent(false);
    ADD_FAILURE() << "no exception";
  } catch (const CDomException& e) {
    EXPECT_EQ(e.GetCode(), 19);
  }
  EXPECT_EQ(w.GetNode(), text.Get());
  EXPECT_TRUE(w.IsAncestorTag(DAX_SPAN));

  // A parent taken out of the page: the climb reaches it, and the next step up reports the change.
  CZelTreeWalker inner(page.Child(u"b"));
  ComPtr<IHTMLDOMNode> bold = page.Node(u"b");
  ASSERT_EQ(bold->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  ASSERT_TRUE(inner.MoveParent(false));
  EXPECT_THROW(inner.MoveParent(false), CDomException);
  EXPECT_EQ(inner.GetNode(), bold.Get());

  // A move on from the last line of preformatted text taken out of the page: the line, offset and all, stays.
  CZelTreeWalker line(page.Child(u"pre"));  // its first line
  ASSERT_TRUE(line.MoveNext());
  ASSERT_EQ(Describe(line), "#text@3");
  ComPtr<IHTMLDOMNode> lines = line.GetNode();
  ASSERT_EQ(lines->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  EXPECT_THROW(line.MoveNext(), CDomException);
  EXPECT_EQ(Describe(line), "#text@3");
  EXPECT_EQ(line.GetNode(), lines.Get());
}

TEST(LineScanTest, FindsLineStartsBothWays) {
  EXPECT_EQ(FindNextLineStart(u"ab\rcd", 0), 3);
  EXPECT_EQ(FindNextLineStart(u"ab\r", 0), -1);
  EXPECT_EQ(FindNextLineStart(u"abcd", 0), -1);
  const std::u16string_view lines(u"ab\rcd\ref");
  EXPECT_EQ(FindLineStartBack(lines, 6), 3);
  EXPECT_EQ(FindLineStartBack(lines, 3), 0);
  EXPECT_EQ(FindLineStartBack(lines, 8), 6);
}

TEST(PreLinesTest, TextEndingInABreakHasNoLineAfterIt) {
  Page page("<pre id=pre>ab\n</pre><p id=after>x</p>");
  CZelTreeWalker w(page.At(u"pre"));
  std::vector<std::string> seen;
  while (w.MoveNext() && !(w.GetTagEnum() == DAX_PRE && w.IsAtEnd())) seen.push_back(Describe(w));
  // CR LF: the second line is the lone LF; nothing after it.
  EXPECT_EQ(seen, (std::vector<std::string>{"#text@0", "#text@3"}));
}

}  // namespace
