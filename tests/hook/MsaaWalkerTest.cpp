// The accessibility walker over trees of test objects: document order with and without hidden objects, what is
// readable, the searches by role, and the bounds (depth 35, 100 search steps, 1000 siblings) raising instead of
// running on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MsaaWalker.h"
#include "TestWindows.h"
#include "TovException.h"
#include "WalkerTree.h"

using hooktest::TreeNode;
using zelora::com::ComPtr;
using zelora::com::Make;

namespace {

class MsaaWalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hooktest::RegisterClasses({u"WalkerTop"});
    top_ = hooktest::MakeWindow(u"WalkerTop", u"Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    root_ = Make<TreeNode>(top_, u"", ROLE_SYSTEM_CLIENT);
  }
  void TearDown() override { DestroyWindow(top_); }

  CMsaaWalker At(TreeNode* node) { return CMsaaWalker(CAccessible(node), CAccessible(root_.Get()), true); }
  static std::u16string NameOf(const CMsaaWalker& walker) { return walker.GetName().str(); }
  static int LineOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const CTovException& e) {
      EXPECT_EQ(e.GetFile(), u"MsaaWalker");
      return e.GetLine();
    }
    return 0;
  }

  HWND top_ = nullptr;
  ComPtr<TreeNode> root_;
};

TEST_F(MsaaWalkerTest, DocumentOrderWithAndWithoutHiddenObjects) {
  // Root: A (A1, A2 hidden), B, C hidden (C1).
  TreeNode* a = root_->Add(u"A", ROLE_SYSTEM_GROUPING);
  a->Add(u"A1", ROLE_SYSTEM_STATICTEXT);
  a->Add(u"A2", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_INVISIBLE);
  TreeNode* b = root_->Add(u"B", ROLE_SYSTEM_STATICTEXT);
  root_->Add(u"C", ROLE_SYSTEM_GROUPING, STATE_SYSTEM_INVISIBLE)->Add(u"C1", ROLE_SYSTEM_STATICTEXT);

  struct Case {
    bool shown;
    std::vector<std::u16string> order;
  } cases[] = {{false, {u"A", u"A1", u"A2", u"B", u"C", u"C1"}}, {true, {u"A", u"A1", u"B"}}};
  for (const Case& c : cases) {
    CMsaaWalker walker = At(root_.Get());
    std::vector<std::u16string> seen;
    while (c.shown ? walker.MoveNextShown() : walker.MoveNext()) seen.push_back(NameOf(walker));
    EXPECT_EQ(seen, c.order) << c.shown;
    // Past the last object: false, and the walker rests on the root or an ancestor.
    EXPECT_TRUE(walker.IsAtRoot());
  }

  // Backward: into the last children of the previous sibling; from the first child to the root is false.
  CMsaaWalker walker = At(b);
  EXPECT_TRUE(walker.MovePrevious());
  EXPECT_EQ(NameOf(walker), u"A2");
  walker = At(a);
  EXPECT_FALSE(walker.MovePrevious());
  EXPECT_TRUE(walker.IsAtRoot());
  // Shown only: the descent ends on the hidden last child, and the search for something readable skips it.
  walker = At(b);
  EXPECT_TRUE(walker.MovePreviousShown());
  EXPECT_EQ(NameOf(walker), u"A2");
  walker = At(b);
  EXPECT_TRUE(walker.FindReadable(NAVDIR_PREVIOUS));
  EXPECT_EQ(NameOf(walker), u"A1");
  EXPECT_TRUE(walker.FindReadable(NAVDIR_NEXT));
  EXPECT_EQ(NameOf(walker), u"B");
  EXPECT_FALSE(walker.FindReadable(NAVDIR_NEXT));

  // The first readable object below the root (the nameless root itself is not one).
  walker = At(b);
  EXPECT_TRUE(walker.MoveToFirstReadable());
  EXPECT_EQ(NameOf(walker), u"A");
}

TEST_F(MsaaWalkerTest, ReadableObjects) {
  HWND trackBar = CreateWindowExW(0, u"msctls_trackbar32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top_, nullptr,
                                  nullptr, nullptr);
  HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, top_, nullptr, nullptr,
                               nullptr);
  struct Case {
    const char16_t* name;
    LONG role;
    LONG state;
    HWND hwnd;
    const char16_t* description;
    bool listItems;
    bool readable;
  } cases[] = {
      {u"Label", ROLE_SYSTEM_STATICTEXT, 0, nullptr, u"", true, true},
      {u"", ROLE_SYSTEM_STATICTEXT, 0, nullptr, u"", true, false},
      {u"", ROLE_SYSTEM_STATICTEXT, 0, nullptr, u"said", true, true},
      {u"", ROLE_SYSTEM_TEXT, 0, nullptr, u"", true, true},
      {u"", ROLE_SYSTEM_TEXT, STATE_SYSTEM_READONLY, nullptr, u"", true, false},
      {u"", ROLE_SYSTEM_PUSHBUTTON, 0, nullptr, u"", true, true},
      {u"", ROLE_SYSTEM_ROW, 0, nullptr, u"", true, true},
      {u"Item", ROLE_SYSTEM_LISTITEM, 0, nullptr, u"", true, true},
      {u"Item", ROLE_SYSTEM_LISTITEM, 0, nullptr, u"", false, false},
      {u"Top", ROLE_SYSTEM_WINDOW, 0, nullptr, u"", true, false},
      {u"Hidden", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_INVISIBLE, nullptr, u"", true, false},
      {u"Position", ROLE_SYSTEM_PUSHBUTTON, 0, trackBar, u"", true, false},
      {u"Open", ROLE_SYSTEM_PUSHBUTTON, 0, combo, u"", true, false},
  };
  for (const Case& c : cases) {
    TreeNode* node = root_->Add(c.name, c.role, c.state, c.hwnd);
    node->description = c.description;
    CMsaaWalker walker(CAccessible(node), CAccessible(root_.Get()), true);
    walker.SetFlags(c.listItems);
    EXPECT_EQ(walker.IsReadable(), c.readable) << std::string(CWideString(c.name).ToUtf8()) << " role " << c.role;
  }
  EXPECT_FALSE(CMsaaWalker().IsReadable());
}

TEST_F(MsaaWalkerTest, SearchesByRoleStopAtTheFirstMatch) {
  TreeNode* hiddenGroup = root_->Add(u"Outer", ROLE_SYSTEM_GROUPING)->Add(u"Inner", ROLE_SYSTEM_GROUPING,
                                                                          STATE_SYSTEM_INVISIBLE);
  TreeNode* check = hiddenGroup->Add(u"Check", ROLE_SYSTEM_CHECKBUTTON);
  CMsaaWalker walker = At(check);
  // The hidden group is the first ancestor of the role: the search ends there with false.
  EXPECT_FALSE(walker.FindAncestorByRole(ROLE_SYSTEM_GROUPING));
  EXPECT_EQ(NameOf(walker), u"Inner");

  TreeNode* page = root_->Add(u"Page", ROLE_SYSTEM_PROPERTYPAGE);
  TreeNode* box = page->Add(u"Options", ROLE_SYSTEM_GROUPING);
  box->Add(u"Label", ROLE_SYSTEM_STATICTEXT);
  TreeNode* edit = page->Add(u"Field", ROLE_SYSTEM_TEXT);
  walker = At(edit);
  EXPECT_TRUE(walker.FindAncestorByRole(ROLE_SYSTEM_PROPERTYPAGE));
  EXPECT_EQ(NameOf(walker), u"Page");
  walker = At(edit);
  EXPECT_TRUE(walker.FindPreviousByRole(ROLE_SYSTEM_GROUPING));
  EXPECT_EQ(NameOf(walker), u"Options");
  EXPECT_FALSE(At(edit).FindAncestorByRole(ROLE_SYSTEM_LIST));
}

TEST_F(MsaaWalkerTest, DepthBound) {
  // A chain of 34 below the root is walked; one of 35 raises.
  struct Case {
    int depth;
    int line;  // 0: no exception
  } cases[] = {{34, 0}, {35, 206}};
  for (const Case& c : cases) {
    TreeNode* branch = root_->Add(u"Branch", ROLE_SYSTEM_GROUPING);
    TreeNode* deepest = branch->AddChain(c.depth - 1);
    EXPECT_EQ(LineOf([&] { At(deepest).MoveNext(); }), c.line) << c.depth;
    EXPECT_EQ(LineOf([&] { At(deepest).MoveNextShown(); }), c.line ? 233 : 0) << c.depth;
  }
  // 34 nested last children below a previous sibling raise instead of looping; 33 are walked.
  for (int depth : {33, 34}) {
    TreeNode* parent = root_->Add(u"Parent", ROLE_SYSTEM_GROUPING);
    TreeNode* before = parent->Add(u"Before", ROLE_SYSTEM_GROUPING);
    before->AddChain(depth);
    TreeNode* after = parent->Add(u"After", ROLE_SYSTEM_STATICTEXT);
    EXPECT_EQ(LineOf([&] { At(after).MovePrevious(); }), depth == 34 ? 260 : 0) << depth;
    EXPECT_EQ(LineOf([&] { At(after).MovePreviousShown(); }), depth == 34 ? 283 : 0) << depth;
  }
}

TEST_F(MsaaWalkerTest, StepAndSiblingBounds) {
  // A readable object found on the hundredth step is returned; one step further the bound raises.
  for (int steps : {100, 101}) {
    ComPtr<TreeNode> root = Make<TreeNode>(top_, u"List", ROLE_SYSTEM_CLIENT);
    TreeNode* start = root->Add(u"Start", ROLE_SYSTEM_STATICTEXT);
    for (int i = 1; i < steps; ++i) root->Add(u"", ROLE_SYSTEM_STATICTEXT);
    root->Add(u"Far", ROLE_SYSTEM_STATICTEXT);
    CMsaaWalker walker(CAccessible(start), CAccessible(root.Get()), true);
    if (steps == 100) {
      EXPECT_TRUE(walker.FindReadable(NAVDIR_NEXT));
      EXPECT_EQ(NameOf(walker), u"Far");
    } else {
      EXPECT_EQ(LineOf([&] { walker.FindReadable(NAVDIR_NEXT); }), 345);
    }
  }
  // A thousand hidden siblings in a row end the search for a shown one.
  TreeNode* first = root_->Add(u"First", ROLE_SYSTEM_STATICTEXT);
  for (int i = 0; i < CMsaaWalker::kSiblingLimit; ++i) root_->Add(u"", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_INVISIBLE);
  root_->Add(u"Shown", ROLE_SYSTEM_STATICTEXT);
  EXPECT_EQ(LineOf([&] { At(first).MoveToShownSibling(NAVDIR_NEXT); }), 172);
}

TEST_F(MsaaWalkerTest, SimpleElementsAndTheWindowRoot) {
  TreeNode* list = root_->Add(u"Languages", ROLE_SYSTEM_LIST);
  list->items = {u"one", u"two"};
  CAccessible listObject(list);
  // The root is the top-level window's window object.
  CMsaaWalker walker(listObject, true);
  EXPECT_EQ(walker.GetRoot().GetHwnd(), top_);
  EXPECT_EQ(walker.GetRoot().GetRole(), ROLE_SYSTEM_WINDOW);
  ASSERT_TRUE(walker.MoveFirstChild());
  EXPECT_EQ(walker.GetChildId(), 1);
  EXPECT_EQ(walker.GetName(), u"one");
  ASSERT_TRUE(walker.MoveNextSibling());
  EXPECT_EQ(walker.GetName(), u"two");
  EXPECT_FALSE(walker.MoveNextSibling());
  // A simple element's parent is its containing object.
  ASSERT_TRUE(walker.MoveToParent());
  EXPECT_EQ(walker.GetChildId(), CHILDID_SELF);
  EXPECT_FALSE(walker.IsDifferentFrom(listObject));
  // Nothing moves above the root.
  CMsaaWalker atRoot(walker.GetRoot(), walker.GetRoot(), true);
  EXPECT_FALSE(atRoot.MoveToParent());
}

}  // namespace
