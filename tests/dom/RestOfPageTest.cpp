// A page shown before it had come whole gets the rest of it: wherever its bytes were cut, the tree shown becomes
// the tree of the whole page, and the nodes it already had stay the nodes they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlParser.h"
#include "Names.h"
#include "RestOfPage.h"
#include "testsupport/ParsedTreeListing.h"

namespace zelora::html {
namespace {

using zelora::test::html::Listing;

NodeId FirstWithTag(Tree& t, uint16_t tag) {
  for (NodeId e : t.AllElements())
    if (t.Tag(e) == tag) return e;
  return kNoNode;
}

TEST(RestOfPageTest, ThePartShownBecomesTheWholePageWhereverItWasCut) {
  const std::string page =
      "<html><head><title>Cut</title></head><body><h1 id=a>Opening heading</h1>"
      "<p>Words <b>in bold</b> and  after them &amp; more</p><table><tr><td>one<td>two</table>"
      "<ul><li>first<li>second</ul><!-- a note --><script>var s = '<p>not markup</p>';</script>"
      "<p title=\"said &quot;so&quot;\">Closing words<br>and a line</p><custom-tag x=1>own</custom-tag>"
      "<pre>\n  kept  blanks</pre></body></html>";
  Tree whole;
  HtmlParser::ParseDocument(page, "utf-8", &whole, nullptr);
  const std::u16string expected = Listing(whole);
  for (size_t cut = 0; cut <= page.size(); ++cut) {
    SCOPED_TRACE(page.substr(0, cut));
    Tree shown;
    HtmlParser::ParseDocument(std::string_view(page).substr(0, cut), "utf-8", &shown, nullptr);
    const NodeId heading = FirstWithTag(shown, kTagH1);
    std::vector<NodeId> scripts;
    AddRestOfPage(shown, whole, &scripts);
    EXPECT_EQ(Listing(shown), expected);
    // The heading the part had is the heading of the whole page, not a copy of it.
    if (heading != kNoNode) {
      EXPECT_EQ(FirstWithTag(shown, kTagH1), heading);
    }
    // A script that came with the rest is told apart, to be kept from running; one whose start came before is not.
    const NodeId script = FirstWithTag(shown, kTagSCRIPT);
    EXPECT_EQ(scripts.size(), cut < page.find("<script>") + 8 ? 1u : 0u);
    if (!scripts.empty()) {
      EXPECT_EQ(scripts[0], script);
    }
  }
}

}  // namespace
}  // namespace zelora::html
