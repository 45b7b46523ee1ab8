// The node store's preconditions are checked in every build: a caller that breaks one stops the process at
// the check, which names its file and line, before the tree's links are damaged. Its child lists read the same
// forwards and backwards through every insertion and removal.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>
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
       "n\\.data \\+ count == attrs_\\.size\\(\\)"},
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

// Every way of putting children in and taking them out, checked after each step against a plain list of the
// parent's children, read forwards (first, next) and backwards (LastChild, PrevSibling): the last child is
// kept through the first child's link, so the ends are where a fault would show.
TEST(TreeTest, ChildListsStayLinkedBothWays) {
  struct Step {
    char op;   // 'a' append, 'i' insert before the child at `at`, 'd' detach the child at `at`
    size_t at;
  };
  const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
      {"append to empty, then detach the only child", {{'a', 0}, {'d', 0}}},
      {"insert before the first child", {{'a', 0}, {'i', 0}, {'i', 0}}},
      {"insert before the last child", {{'a', 0}, {'a', 0}, {'i', 1}}},
      {"detach a middle, the last and the first child",
       {{'a', 0}, {'a', 0}, {'a', 0}, {'a', 0}, {'d', 1}, {'d', 2}, {'d', 0}}},
      {"append after detaching the last", {{'a', 0}, {'a', 0}, {'d', 1}, {'a', 0}, {'i', 0}}},
      {"empty a list, then fill it again", {{'a', 0}, {'a', 0}, {'d', 1}, {'d', 0}, {'a', 0}, {'i', 0}}},
  };
  auto check = [](const Tree& t, NodeId parent, const std::vector<NodeId>& model, const std::string& where) {
    std::vector<NodeId> forward, backward;
    for (NodeId c = t[parent].first; c != kNoNode; c = t[c].next) forward.push_back(c);
    for (NodeId c = t.LastChild(parent); c != kNoNode; c = t.PrevSibling(c)) backward.push_back(c);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, model) << where;
    EXPECT_EQ(backward, model) << where;
    for (NodeId c : model) EXPECT_EQ(t[c].parent, parent) << where;
  };
  for (const auto& [name, steps] : cases) {
    Tree t;
    const NodeId parent = t.NewElement(kTagDIV);
    std::vector<NodeId> model, detached;
    for (size_t k = 0; k < steps.size(); ++k) {
      const Step& s = steps[k];
      if (s.op == 'd') {
        t.Detach(model[s.at]);
        detached.push_back(model[s.at]);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(s.at));
      } else {
        const NodeId child = t.NewElement(kTagSPAN);
        if (s.op == 'a') {
          t.Append(parent, child);
          model.push_back(child);
        } else {
          t.InsertBefore(parent, child, model[s.at]);
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(s.at), child);
        }
      }
      check(t, parent, model, std::string(name) + ", step " + std::to_string(k));
    }
    for (NodeId d : detached) {
      EXPECT_EQ(t.PrevSibling(d), kNoNode) << name;
      EXPECT_EQ(t[d].next, kNoNode) << name;
    }
  }

  // A long run of random steps, moving children between two parents, and the element list kept in step, with
  // and without the elements' places (sourceIndex) asked for along the way.
  for (const bool placesAsked : {false, true}) {
    SCOPED_TRACE(placesAsked ? "places asked along the way" : "places asked at the end");
    std::mt19937 random(52);
    Tree t;
    const NodeId root = t.NewElement(kTagDIV);
    t.SetRoot(root);
    const NodeId parents[2] = {t.NewElement(kTagDIV), t.NewElement(kTagDIV)};
    t.Append(root, parents[0]);
    t.Append(root, parents[1]);
    std::vector<NodeId> model[2], loose;
    for (int k = 0; k < 400; ++k) {
      const size_t side = random() % 2;
      std::vector<NodeId>& kids = model[side];
      const unsigned op = random() % 3;
      if (op == 0 && !kids.empty()) {
        const size_t at = random() % kids.size();
        t.Detach(kids[at]);
        loose.push_back(kids[at]);
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        NodeId child;
        if (!loose.empty() && random() % 2) {
          child = loose.back();
          loose.pop_back();
        } else {
          child = t.NewElement(kTagSPAN);
        }
        const size_t at = kids.empty() ? 0 : random() % (kids.size() + 1);
        t.InsertBefore(parents[side], child, at < kids.size() ? kids[at] : kNoNode);
        kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), child);
      }
      if (k % 7 == 0) t.AllElements();  // so that leaves go into the kept list one at a time
      if (placesAsked && k % 5 == 0) t.SourceIndex(root);
      check(t, parents[side], kids, "random step " + std::to_string(k));
    }
    std::vector<NodeId> order{root, parents[0]};
    order.insert(order.end(), model[0].begin(), model[0].end());
    order.push_back(parents[1]);
    order.insert(order.end(), model[1].begin(), model[1].end());
    EXPECT_EQ(t.AllElements(), order);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(t.SourceIndex(order[i]), static_cast<int32_t>(i));
  }
}

// A text's length and an element's number of attributes share the record's bits with its tag and flags, and
// move to a table of their own when too large for them: each size reads back whole across those edges, written
// again smaller or larger, and leaves the tag, the flags and the neighbours' sizes as they were.
TEST(TreeTest, SizesReadBackAcrossTheRecordsBits) {
  Tree t;
  const NodeId before = t.NewText(u"ab");
  // One long run of the pool, and texts over its start.
  constexpr uint32_t kLongest = 0x1000001;
  const uint32_t at = static_cast<uint32_t>(t.PoolBuffer().size());
  std::memset(t.PoolBuffer().extend(kLongest), 'w', kLongest * sizeof(char16_t));
  for (const uint32_t length : {0u, 0xFFFFu, 0x10000u, 0xFFFFFEu, 0xFFFFFFu, kLongest, 5u}) {
    SCOPED_TRACE(length);
    for (const NodeKind kind : {NodeKind::kText, NodeKind::kComment}) {
      const NodeId n = t.NewTextAt(at, length, kind);
      EXPECT_EQ(t.Text(n).size(), length);
      EXPECT_EQ(t.Text(n).data(), t.Pool(at, length).data());
      EXPECT_EQ(t[n].kind, kind);
      EXPECT_EQ(t.Tag(n), 0);
      EXPECT_EQ(t.FindState(n), nullptr);
      t.SetText(n, u"short");  // from apart back into the record
      EXPECT_EQ(t.Text(n), u"short");
    }
  }
  const NodeId grown = t.NewText(u"short");
  t.SetText(grown, t.Pool(at, kLongest));  // and out again
  EXPECT_EQ(t.Text(grown).size(), kLongest);
  EXPECT_EQ(t.Text(grown).back(), u'\u7777');
  EXPECT_EQ(t.Text(before), u"ab");

  for (const uint32_t count : {0u, 1u, 30u, 31u, 32u, 300u}) {
    SCOPED_TRACE(count);
    const NodeId e = t.NewElement(kTagTD);
    t.State(e);  // a flag set before the attributes come
    for (uint32_t i = 0; i < count; ++i)
      t.AddMarkupAttr(e, t.AttrIdFor(u"data-" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                     std::u16string(i / 26, u'x')),
                      std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    EXPECT_EQ(t.SizeOf(e), count);
    EXPECT_EQ(t.Tag(e), kTagTD);
    EXPECT_NE(t.FindState(e), nullptr);
    uint32_t seen = 0;
    t.ForEachAttr(e, [&](std::u16string_view, const AttrValue& v) {
      EXPECT_EQ(v.text, std::u16string(1, static_cast<char16_t>(u'0' + seen % 10)));
      ++seen;
    });
    EXPECT_EQ(seen, count);
    if (count) {
      // Writing one of them copies them all into the element's state, whole.
      t.SetAttrText(e, t.AttrIdFor(u"data-a"), u"new");
      EXPECT_EQ(t.AttrView(e, t.AttrIdFor(u"data-a")), u"new");
      seen = 0;
      t.ForEachAttr(e, [&](std::u16string_view, const AttrValue&) { ++seen; });
      EXPECT_EQ(seen, count);
    }
  }

  // An attribute's name id and value length take 16 bits each in its record: ids and lengths at that edge and
  // past it read back whole.
  auto invented = [](uint32_t i) {
    std::u16string name = u"n";
    for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
    return name;
  };
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; ids.empty() || ids.back() < 0x10000; ++i)
    if (const uint32_t id = t.AttrIdFor(invented(i)); id >= 0xFFFE) ids.push_back(id);
  const uint32_t lengths[] = {0xFFFE, 0xFFFF, 0x10000};
  ASSERT_EQ(ids.size(), std::size(lengths));
  const NodeId e = t.NewElement(kTagDIV);
  for (size_t k = 0; k < ids.size(); ++k) t.AddMarkupAttrAt(e, ids[k], at, lengths[k]);
  for (size_t k = 0; k < ids.size(); ++k) {
    SCOPED_TRACE(k);
    const auto v = t.Attr(e, ids[k]);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->text.size(), lengths[k]);
    EXPECT_EQ(v->text.data(), t.Pool(at, 1).data());
  }
  EXPECT_FALSE(t.Attr(e, 0xFFFE + 0x10000).has_value());
}

}  // namespace
}  // namespace zelora::html
