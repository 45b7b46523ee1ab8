// The walk cache: every node keeps its own answers however many nodes a walk passes, and a node never asked
// about answers "not known".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "dax/model/WalkCache.h"

using namespace zelora::test::dax;

namespace {

void FillAndCheck(CWalkCache* cache, const std::vector<ComPtr<IHTMLDOMNode>>& nodes) {
  // Every third node is left alone; the others get answers of their own, links an address.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i % 3 == 0) continue;
    cache->SetOwnLanguage(nodes[i], static_cast<long>(i));
    cache->SetHandlerMask(nodes[i], static_cast<long>(i * 7));
    if (i % 5 == 0) cache->SetLinkHref(nodes[i], CDaxString(u"#" + Page::ToU16(std::to_string(i))), i % 2 == 0);
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    CDaxString href;
    bool present = false;
    if (i % 3 == 0) {
      EXPECT_EQ(cache->OwnLanguage(nodes[i]), CWalkCache::kLanguageNotKnown);
      EXPECT_EQ(cache->HandlerMask(nodes[i]), -1);
      EXPECT_FALSE(cache->LinkHref(nodes[i], &href, &present));
      continue;
    }
    EXPECT_EQ(cache->OwnLanguage(nodes[i]), static_cast<long>(i));
    EXPECT_EQ(cache->HandlerMask(nodes[i]), static_cast<long>(i * 7));
    EXPECT_EQ(cache->LinkHref(nodes[i], &href, &present), i % 5 == 0);
    if (i % 5 != 0) continue;
    EXPECT_EQ(href.View(), u"#" + Page::ToU16(std::to_string(i)));
    EXPECT_EQ(present, i % 2 == 0);
  }
}

TEST(WalkCacheTest, EachNodeKeepsItsOwnAnswersThroughManyNodes) {
  std::string html;
  for (int i = 0; i < 400; ++i) html += "<p>t<b>u</b></p>";
  Page page(html);
  std::vector<ComPtr<IHTMLDOMNode>> nodes;
  CZelTreeWalker w{CNodeSelector(page.dom.get(), nullptr)};
  w.MoveToDocumentStart();
  do {
    if (!w.IsAtEnd()) nodes.emplace_back(w.GetNode());
  } while (w.MoveNext());
  ASSERT_GT(nodes.size(), 1600u);

  // The second reading follows a change of the page: the cache starts again, with nothing known, and fills
  // anew.
  for (int reading = 0; reading < 2; ++reading) {
    SCOPED_TRACE(reading);
    if (reading == 1) {
      ASSERT_EQ(As<IHTMLElement>(nodes[0])->setAttribute(ComBstr(u"title"), ComVariant(std::u16string_view(u"x")), 0),
                S_OK);
    }
    CWalkCache::Scope scope(page.dom.get());
    CWalkCache* cache = page.dom->GetWalkCache();
    ASSERT_NE(cache, nullptr);
    for (const auto& node : nodes) ASSERT_EQ(cache->HandlerMask(node), -1);
    FillAndCheck(cache, nodes);
  }
}

// A walk under a cache takes each element's tag from it when it comes back out: every position, forward and
// back, has the tag a fresh read gives, and so do its ancestors.
TEST(WalkCacheTest, AWalkComesOutOfElementsWithTheirOwnTags) {
  Page page(
      "<div><ul><li>a<b>b</b></li><li><i>c</i></li></ul><table><tr><td>d<span>e</span></td></tr></table>"
      "<pre>f\ng</pre><p>h</p></div>");
  CWalkCache::Scope reading(page.dom.get());
  auto expectFresh = [&](const CZelTreeWalker& w) {
    const CNodeSelector fresh(w.GetDocument(), w.GetNode(), w.IsAtEnd(), w.GetOffset());
    EXPECT_EQ(w.GetTagEnum(), fresh.GetTagEnum()) << Describe(w);
    EXPECT_TRUE(w.GetAncestors() == fresh.GetAncestors()) << Describe(w);
  };
  for (int pass = 0; pass < 2; ++pass) {  // the second pass finds every element in the cache already
    CZelTreeWalker w{CNodeSelector(page.dom.get(), nullptr)};
    w.MoveToDocumentStart();
    int ends = 0;
    do {
      expectFresh(w);
      if (w.IsAtEnd()) ++ends;
    } while (w.MoveNext());
    EXPECT_GT(ends, 8);
    do expectFresh(w);
    while (w.MovePrev());
  }
}

}  // namespace
