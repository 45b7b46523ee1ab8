// The PDF viewer's walker over a document whose children come only through AccessibleChildren.
#include <algorithm>
#include <functional>

#include "CharWordReader.h"
#include "PdfFixture.h"
#include "PdfMsaaWalker.h"
#include "TovException.h"

namespace hooktest {
namespace {

class PdfMsaaWalkerTest : public PdfFixture {
 protected:
  // The texts FindReadable reaches from the root, in order.
  std::vector<std::string> Walk(long direction, bool fromEnd = false) {
    CPdfMsaaWalker walker(Root(), Root());
    if (fromEnd) walker.MoveToLastReadable();
    std::vector<std::string> texts;
    if (fromEnd) texts.push_back(Ansi(CPdfMsaaWalker::TextOf(walker)));
    while (walker.FindReadable(direction)) texts.push_back(Ansi(CPdfMsaaWalker::TextOf(walker)));
    return texts;
  }
  static int Line(const std::function<void()>& step) {
    try {
      step();
    } catch (const CTovException& e) {
      EXPECT_EQ(e.GetFile(), CWideString(u"PdfMsaaWalker"));
      return e.GetLine();
    }
    return 0;
  }
};

TEST_F(PdfMsaaWalkerTest, AtTheRootTheStackIsEmptyAndSiblingMovesFailQuietly) {
  CPdfMsaaWalker walker(Root(), Root());
  EXPECT_EQ(walker.GetIndex(), -1);
  EXPECT_EQ(walker.GetDepth(), 0);
  EXPECT_TRUE(walker.IsAtRoot());
  EXPECT_FALSE(walker.MoveNextSibling());
  EXPECT_FALSE(walker.MovePreviousSibling());
  EXPECT_FALSE(walker.MoveToParent());
}

TEST_F(PdfMsaaWalkerTest, PlacementByObjectSimpleElementAndThroughWindowObjects) {
  // A simple element starts the walk at its containing object; the row holds only simple elements.
  CPdfMsaaWalker atCell(Object(row_, 2), Root());
  EXPECT_TRUE(atCell.IsSameObject(Object(row_)));
  EXPECT_EQ(atCell.GetIndex(), 4);
  EXPECT_EQ(atCell.GetDepth(), 2);
  EXPECT_FALSE(atCell.MoveFirstChild());
  EXPECT_TRUE(atCell.MoveNextSibling());
  EXPECT_TRUE(atCell.IsSameObject(Object(link_)));
  EXPECT_TRUE(atCell.MoveToParent());
  EXPECT_TRUE(atCell.IsSameObject(Object(page1_)));
  EXPECT_EQ(atCell.GetIndex(), 0);

  // An object below a window object: the path leaves the window object out, placing looks through it, and
  // document order goes on after the window object.
  CPdfMsaaWalker inside(Object(inWindow_), Root());
  EXPECT_TRUE(inside.IsSameObject(Object(inWindow_)));
  EXPECT_EQ(inside.GetIndex(), 0);
  EXPECT_TRUE(inside.FindReadable(NAVDIR_NEXT));
  EXPECT_TRUE(inside.IsSameObject(Object(hidden_)));
  EXPECT_TRUE(inside.MoveToParent());
  EXPECT_TRUE(inside.IsSameObject(Object(page1_)));
}

TEST_F(PdfMsaaWalkerTest, SearchesReadHiddenTextsSkipBlankOnesAndMissSimpleElements) {
  const std::vector<std::string> expected{Ansi(CPdfMsaaWalker::TextOf(Object(page1_))), "Hello PDF world.",
                                          "Inside a window.", "Hidden note.", Ansi(CPdfMsaaWalker::TextOf(Object(row_))),
                                          Ansi(CPdfMsaaWalker::TextOf(Object(link_))),
                                          Ansi(CPdfMsaaWalker::TextOf(Object(field_))),
                                          Ansi(CPdfMsaaWalker::TextOf(Object(signature_)))};
  EXPECT_EQ(Walk(NAVDIR_NEXT), expected);
  std::vector<std::string> backward = Walk(NAVDIR_PREVIOUS, true);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, expected);
}

TEST_F(PdfMsaaWalkerTest, FirstAndLastReadableStartOverFromTheRoot) {
  CPdfMsaaWalker walker(Object(inWindow_), Root());
  ASSERT_TRUE(walker.MoveToLastReadable());
  EXPECT_TRUE(walker.IsSameObject(Object(signature_)));
  // The stack matches again: climbing back to the root raises nothing.
  while (walker.MoveToParent()) {
  }
  EXPECT_TRUE(walker.IsAtRoot());
  ASSERT_TRUE(walker.MoveToFirstReadable());  // the named document itself
  EXPECT_TRUE(walker.IsAtRoot());
  ASSERT_TRUE(walker.FindReadable(NAVDIR_NEXT));
  EXPECT_TRUE(walker.IsSameObject(Object(page1_)));
  EXPECT_TRUE(walker.MoveToParent());
  EXPECT_TRUE(walker.IsAtRoot());
}

TEST_F(PdfMsaaWalkerTest, BoundsOfDepthAndSearch) {
  // 34 parents are taken; the 35th raises line 300.
  FixtureNode* deep = page1_;
  for (int i = 0; i < 32; ++i) deep = deep->AddChild(Node(u"", ROLE_SYSTEM_GROUPING), true);
  FixtureNode* ok = deep->AddChild(Text(u"deep"), true);
  EXPECT_EQ(Line([&] { CPdfMsaaWalker walker(Object(ok), Root()); }), 0);
  FixtureNode* tooDeep = ok->AddChild(Text(u"deeper"), true);
  EXPECT_EQ(Line([&] { CPdfMsaaWalker walker(Object(tooDeep), Root()); }), 300);
  // An object outside the root's tree has no parent on the way: line 292.
  FixtureNode* loose = Make(page_, Text(u"loose"));
  EXPECT_EQ(Line([&] { CPdfMsaaWalker walker(Object(loose), Root()); }), 292);

  // The thousandth step still finds; a thousand steps of blank texts run into line 430.
  for (int blanks : {999, 1000}) {
    FixtureNode* root = Make(page_, Node(u"Doc", ROLE_SYSTEM_DOCUMENT));
    for (int i = 0; i < blanks; ++i) root->AddChild(Text(u" "), true);
    root->AddChild(Text(u"found"), true);
    CPdfMsaaWalker walker(Object(root), Object(root));
    if (blanks == 999) {
      EXPECT_TRUE(walker.FindReadable(NAVDIR_NEXT));
      EXPECT_EQ(Ansi(CPdfMsaaWalker::TextOf(walker)), "found");
    } else {
      EXPECT_EQ(Line([&] { walker.FindReadable(NAVDIR_NEXT); }), 430);
    }
  }
}

}  // namespace
}  // namespace hooktest
