// The node store's preconditions are checked in every build: a caller that breaks one stops the process at
// the check, which names its file and line, before the tree's links are damaged.
#include <functional>
#include <gtest/gtest.h>

#include "Tree.h"

namespace zelora::html {
namespace {

struct Misuse {
  const char* what;
  std::function<void(Tree&)> call;
  const char* check;  // the failed condition as the check reports it
};

TEST(TreeDeathTest, BrokenPreconditionAbortsAtItsCheck) {
  const Misuse cases[] = {
      {"appending a node that has a parent",
       [](Tree& t) {
         NodeId a = t.NewElement(kTagDIV), b = t.NewElement(kTagP), c = t.NewElement(kTagSPAN);
         t.Append(a, c);
         t.Append(b, c);
       },
       "nodes_\\[child\\]\\.parent == kNoNode"},
      {"inserting before a node of another parent",
       [](Tree& t) {
         NodeId a = t.NewElement(kTagDIV), b = t.NewElement(kTagP), c = t.NewElement(kTagSPAN);
         t.Append(a, c);
         t.InsertBefore(b, t.NewElement(kTagEM), c);
       },
       "nodes_\\[ref\\]\\.parent == parent"},
      {"appending a node to itself", [](Tree& t) { NodeId a = t.NewElement(kTagDIV); t.Append(a, a); },
       "child != parent"},
      {"walking from a node that does not exist", [](Tree& t) { t.Next(7, kNoNode); }, "Valid\\(id\\)"},
      {"adding an element's attributes in two runs",
       [](Tree& t) {
         NodeId a = t.NewElement(kTagDIV), b = t.NewElement(kTagP);
         t.AddMarkupAttr(a, kAttrId, u"x");
         t.AddMarkupAttr(b, kAttrId, u"y");
         t.AddMarkupAttr(a, kAttrClass, u"z");
       },
       "n\\.data \\+ n\\.size == attrs_\\.size\\(\\)"},
  };
  for (const Misuse& m : cases) {
    SCOPED_TRACE(m.what);
    EXPECT_DEATH(
        {
          Tree t;
          m.call(t);
        },
        std::string("Tree\\.cpp:[0-9]+: check failed: .*") + m.check);
  }
}

TEST(TreeDeathTest, KeptPreconditionsLeaveTheTreeLinked) {
  Tree t;
  NodeId a = t.NewElement(kTagDIV), b = t.NewElement(kTagP), c = t.NewElement(kTagSPAN);
  t.Append(a, c);
  t.InsertBefore(a, b, c);
  t.Detach(c);
  t.Append(b, c);
  EXPECT_EQ(t[a].first, b);
  EXPECT_EQ(t[b].first, c);
  EXPECT_EQ(t.Next(a, a), b);
  EXPECT_EQ(t.Next(b, a), c);
  EXPECT_EQ(t.Next(c, a), kNoNode);
}

}  // namespace
}  // namespace zelora::html
