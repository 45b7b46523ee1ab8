// The window walker and the window-tree helpers: moving up to the end window, the previous sibling, ancestor
// search by class, containment within 35 levels, top-level windows, and the PDF viewer's view search.
#include <gtest/gtest.h>

#include <vector>

#include "AcrobatViewWindow.h"
#include "TestWindows.h"
#include "WinWalker.h"
#include "win/user.h"

namespace {

class WindowWalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"HookPlain", u"HookPanel", u"AVL_AVView"});
    top_ = hooktest::MakeWindow(u"HookPlain", u"Top", WS_OVERLAPPEDWINDOW);
  }
  void TearDown() override { DestroyWindow(top_); }
  HWND Child(HWND parent, const char16_t* cls = u"HookPlain", const char16_t* text = u"") {
    return hooktest::MakeWindow(cls, text, WS_CHILD, parent);
  }
  HWND top_ = nullptr;
};

TEST_F(WindowWalkerTest, WalksUpToItsRootAndNoFurther) {
  HWND panel = Child(top_, u"HookPanel", u"Panel");
  HWND button = Child(panel);
  CWinWalker walker(button);
  EXPECT_FALSE(walker.IsAtEnd());
  ASSERT_TRUE(walker.MoveToParent());
  EXPECT_EQ(walker.GetCurrent(), panel);
  EXPECT_EQ(walker.GetWindowText(), u"Panel");
  EXPECT_EQ(walker.GetClassName(), u"HookPanel");
  ASSERT_TRUE(walker.MoveToParent());
  EXPECT_TRUE(walker.IsAtEnd());
  EXPECT_FALSE(walker.MoveToParent());
  EXPECT_EQ(walker.GetCurrent(), top_);

  CWinWalker atTop(top_);  // a top-level window is its own root: it cannot move up
  EXPECT_TRUE(atTop.IsAtEnd());
  EXPECT_FALSE(atTop.MoveToParent());

  CWinWalker toDesktop(top_, GetDesktopWindow());
  ASSERT_TRUE(toDesktop.MoveToParent());
  EXPECT_TRUE(toDesktop.IsAtDesktop());
  EXPECT_FALSE(toDesktop.MoveToParent());
}

TEST_F(WindowWalkerTest, PreviousSiblingAndAncestorByClass) {
  HWND panel = Child(top_, u"HookPanel");
  HWND first = Child(panel);
  HWND second = Child(panel);
  CWinWalker walker(first);
  // Children are in z-order, the newest on top: `first` lies below `second`.
  if (GetWindow(first, GW_HWNDPREV) == second) {
    ASSERT_TRUE(walker.MovePreviousSibling());
    EXPECT_EQ(walker.GetCurrent(), second);
    EXPECT_FALSE(walker.MovePreviousSibling());
  } else {
    CWinWalker other(second);
    ASSERT_TRUE(other.MovePreviousSibling());
    EXPECT_EQ(other.GetCurrent(), first);
  }

  CWinWalker search(first);
  EXPECT_FALSE(search.FindAncestorByClass(u"HookPanel", 0));  // 0 steps: the current window only
  EXPECT_EQ(search.GetCurrent(), first);
  EXPECT_TRUE(search.FindAncestorByClass(u"HookPlain", 0));
  EXPECT_FALSE(search.FindAncestorByClass(u"hookpanel", 5));  // exact case
  EXPECT_TRUE(search.FindAncestorByClass(u"HookPanel", 1));
  EXPECT_EQ(search.GetCurrent(), panel);
}

TEST_F(WindowWalkerTest, WithinThirtyFiveLevels) {
  std::vector<HWND> chain{top_};
  for (int i = 0; i < 37; ++i) chain.push_back(Child(chain.back()));
  HWND deepest = chain.back();
  EXPECT_TRUE(IsWindowWithin(deepest, deepest));
  EXPECT_TRUE(IsWindowWithin(deepest, chain[chain.size() - 1 - 35]));
  EXPECT_FALSE(IsWindowWithin(deepest, chain[chain.size() - 1 - 36]));
  EXPECT_FALSE(IsWindowWithin(chain[1], chain[2]));
  EXPECT_TRUE(IsTopLevelWindow(top_));
  EXPECT_FALSE(IsTopLevelWindow(chain[1]));
  EXPECT_FALSE(IsTopLevelWindow(nullptr));
}

TEST_F(WindowWalkerTest, AcrobatViewWindow) {
  HWND outer = Child(top_, u"AVL_AVView", u"AVOverView");
  HWND page = Child(outer, u"AVL_AVView", u"AVPageView");
  HWND other = Child(page, u"AVL_AVView", u"Tools");
  HWND leaf = Child(other);
  EXPECT_EQ(FindAcrobatViewWindow(leaf), page);   // the first qualifying ancestor
  EXPECT_EQ(FindAcrobatViewWindow(outer), outer);  // a page view itself
  HWND plainPage = Child(top_, u"HookPlain", u"AVPageView");
  EXPECT_EQ(FindAcrobatViewWindow(Child(plainPage)), nullptr);  // the ancestor must be of the view's class
  EXPECT_EQ(FindAcrobatViewWindow(nullptr), nullptr);
}

}  // namespace
