// The parse's arena gives the parser's tree back while the document's own tree is built from it, after the
// parse and while it runs: what the document holds is the same as when the parser's tree stays whole to the
// end, the arena keeps almost nothing once the build is over, the parser's whole tree never exists when the
// tree is built as the parse goes, and a block the arena never handed out is left alone.
#include <gumbo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "GumboArena.h"
#include "TreeBuilder.h"
#include "testsupport/ParsedTreeListing.h"

namespace zelora::html {
namespace {

using zelora::test::html::Listing;
using zelora::test::html::OptionsFor;

// A page with what the parser allocates in every form: elements with and without attributes, text short and
// long (past the arena's small blocks), comments, white space between blocks, preformatted text, a script,
// elements the parser reopens, and elements whose children lists grow large.
std::string LargePage() {
  std::string page = "<!DOCTYPE html><html lang=en><head><title>Index</title><script>var a = 1 < 2;</script>"
                     "<style>p { color: red }</style></head><body>\n";
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    page += "<div class=\"entry\" id=\"e" + n + "\">\n  <p>Entry <a href=\"#t" + n + "\" title=\"to " + n +
            "\">number " + n + "</a> <b>bold</b> &amp; text<br></p>\n";
    if (i % 50 == 0) page += "<pre>  kept\n  as written " + n + "</pre><!-- note " + n + " -->";
    if (i % 100 == 0) page += "<p>" + std::string(700 + i % 7, 'x') + "</p>";
    // Misnested formatting: the parser copies the elements it has to reopen, with their attributes, and
    // leaves nodes out of its tree (each keeps the chunk it sits in).
    if (i % 1000 == 0) page += "<b class=k>bold<p>para</b>after</p><a href=x>one<div>two</a>three</div>";
    page += "</div>\n";
  }
  page += "<ul>";
  for (int i = 0; i < 2000; ++i) page += "<li>item " + std::to_string(i) + "</li>";
  page += "</ul></body></html>";
  return page;
}

// Node by node: kind, tag, text, attributes and links.
void ExpectSameTree(const Tree& a, const Tree& b) {
  ASSERT_EQ(a.NodeCount(), b.NodeCount());
  ASSERT_EQ(a.Root(), b.Root());
  for (NodeId id = 0; id < a.NodeCount(); ++id) {
    const Node& x = a[id];
    const Node& y = b[id];
    ASSERT_EQ(x.kind, y.kind) << id;
    ASSERT_EQ(x.parent, y.parent) << id;
    ASSERT_EQ(x.next, y.next) << id;
    ASSERT_EQ(x.first, y.first) << id;
    if (x.kind != NodeKind::kElement) {
      ASSERT_EQ(a.Text(id), b.Text(id)) << id;
      continue;
    }
    ASSERT_EQ(a.TagName(x.name), b.TagName(y.name)) << id;
    std::u16string attrsA, attrsB;
    a.ForEachAttr(id, [&](std::u16string_view name, const AttrValue& v) {
      attrsA.append(name).append(u"=").append(v.text).append(u";");
    });
    b.ForEachAttr(id, [&](std::u16string_view name, const AttrValue& v) {
      attrsB.append(name).append(u"=").append(v.text).append(u";");
    });
    ASSERT_EQ(attrsA, attrsB) << id;
  }
}

struct Parse {
  GumboArena arena;
  GumboOptions options = OptionsFor(&arena);
  GumboOutput* output = nullptr;
  explicit Parse(const std::string& markup) {
    output = gumbo_parse_with_options(&options, markup.data(), markup.size());
  }
};

TEST(GumboArenaTest, ParserTreeIsGivenBackAsTheDocumentIsBuilt) {
  const std::string page = LargePage();

  Parse kept(page);
  ASSERT_NE(kept.output, nullptr);
  Tree whole;
  TreeBuilder::BuildDocument(kept.output, page.size(), &whole, /*arena=*/nullptr);

  Parse given(page);
  ASSERT_NE(given.output, nullptr);
  given.arena.EndParse();
  const size_t parsed = given.arena.Bytes();
  Tree built;
  TreeBuilder::BuildDocument(given.output, page.size(), &built, &given.arena);

  ExpectSameTree(whole, built);
  EXPECT_GT(parsed, page.size());
  // What is left is the document node, the parts outside the root element, the nodes the parser left out of
  // its tree, and the chunks they sit in.
  EXPECT_LT(given.arena.Bytes(), parsed / 10) << "of " << parsed << " bytes after the parse";
}

TEST(GumboArenaTest, BlocksItNeverHandedOutAreLeftAlone) {
  Parse parse("<p class=a>one</p>");
  ASSERT_NE(parse.output, nullptr);
  void* own = std::malloc(64);
  static const char kStatic[] = "static";
  const char local[16] = "local";
  const void* low = reinterpret_cast<const void*>(uintptr_t{0x1008});  // where nothing is ever mapped
  const void* foreign[] = {nullptr, kStatic, own, local, low};

  const size_t before = parse.arena.Bytes();
  for (const void* block : foreign) parse.arena.Release(block);
  const GumboNode* body = static_cast<const GumboNode*>(
      static_cast<const GumboNode*>(parse.output->root)->v.element.children.data[1]);
  // Before the parse is over, a block given back only serves the parser again: the arena keeps its chunks.
  parse.arena.Release(body);
  EXPECT_EQ(parse.arena.Bytes(), before);

  parse.arena.EndParse();
  const size_t parsed = parse.arena.Bytes();
  for (const void* block : foreign) parse.arena.Release(block);
  EXPECT_EQ(parse.arena.Bytes(), parsed);
  std::free(own);
}

// Pages whose parse takes the arena through many chunks, so that the tree is built in many steps while the
// parser runs, each with what can go wrong when closed blocks are taken early: formatting elements the parser
// copies again from blocks it has closed, blocks moved deeper by misnested formatting (past the depth where
// elements keep their children), content put before a table, a head opened again, and a body the parser throws
// away for a frameset.
std::string RepeatedPage(const std::string& head, const std::string& unit, int times, const std::string& tail) {
  std::string page = head;
  for (int i = 0; i < times; ++i) page += unit;
  return page + tail;
}

TEST(GumboArenaTest, TheTreeBuiltWhileTheParserRunsIsTheWholeParsesTree) {
  std::string deep;
  for (int i = 0; i < 507; ++i) deep += "<div>";
  const struct {
    const char* name;
    std::string page;
  } cases[] = {
      {"every kind of node", LargePage()},
      {"formatting copied from closed blocks",
       RepeatedPage("<body>", "<div><b class=k>bold<i>x</div><p>after <a href=#a>one<div>two</a>three</div></p>\n",
                    1500, "<p>end</p>")},
      {"blocks moved by misnested formatting",
       RepeatedPage("<body><b><div>", "<p class=v>text <em>x</em></p> \n", 2000, "</b>after</div><p>end</p>")},
      {"blocks moved past the depth limit",
       RepeatedPage("<body>" + deep + "<b><div>", "<p>text</p><ul><li>one</ul>", 1500, "</b>after</div>")},
      {"content put before a table",
       RepeatedPage("<body><table>", "<tr><td>cell</td></tr><div>put before <p>the table</div>\n", 1500,
                    "</table><p>end</p>")},
      // Long runs of rows in a table's sections are folded as the parse goes: what stands between rows (white
      // space, kept in preformatted text; a comment; text put before the table; an empty row) and what a
      // row holds (a table, a formatting element left open) must come out as in the parser's whole tree.
      {"rows and what stands between them",
       RepeatedPage("<body><table><thead><tr><th>h</th></tr>\n</thead><tbody>",
                    "<tr><td>a</td><td><b>b</b> c</td></tr>\n <tr class=r><td>d<tr><td>e</td></tr>\t"
                    "<!-- c --><tr><td>f</td></tr>text put before<tr></tr><tr><td>g<table><tr><td>in</table></tr>",
                    500, "</tbody><tfoot><tr><td>foot</td></tr>\n<tr><td>end</td></tr></tfoot></table><p>after</p>")},
      {"many short tables, each built whole once closed",
       RepeatedPage("<body>", "<table><tr><td>a</td></tr>\n<tr><td>b</td></tr>\n<tr><td>c</td></tr></table>\n", 3000,
                    "")},
      {"rows in preformatted text",
       RepeatedPage("<body><pre><table><tbody>", "<tr><td>a</td></tr>\n  <tr><td>b</td></tr> ", 1000,
                    "</tbody></table></pre>")},
      {"rows with formatting left open around them",
       RepeatedPage("<body><b><table>", "<tr><td>a<i>open</td></tr>\n<tr><td>b</b>c</td></tr>\n", 700,
                    "</table></b>after")},
      {"head opened again",
       RepeatedPage("<head></head><title>t</title><body>", "<h2>x</h2><pre>\n a\n  b</pre>", 2000, "")},
      {"body given up for a frameset",
       RepeatedPage("<html><body>", "<div class=x><p id=y></p><!-- c --></div>", 3000,
                    "<frameset><frame src=a></frameset>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parse whole(c.page);
    ASSERT_NE(whole.output, nullptr);
    Tree expected;
    TreeBuilder::BuildDocument(whole.output, c.page.size(), &expected, /*arena=*/nullptr);

    GumboArena arena;
    Tree built;
    ASSERT_TRUE(TreeBuilder::ParseDocument(OptionsFor(&arena), c.page, &built, &arena));
    EXPECT_EQ(Listing(built), Listing(expected));
  }
}

TEST(GumboArenaTest, TheParsersWholeTreeNeverExists) {
  // A long table: the rows the parser has closed are built and given back while it parses the next.
  const std::string page = RepeatedPage(
      "<!DOCTYPE html><html><body><table><tbody>",
      "<tr><td>1</td><td>Item number 1</td><td class=v>42</td><td><a href=item1.html>details</a></td></tr>\n",
      10000, "</tbody></table></body></html>");
  Parse whole(page);
  ASSERT_NE(whole.output, nullptr);
  const size_t parsed = whole.arena.Bytes();

  GumboArena arena;
  Tree built;
  ASSERT_TRUE(TreeBuilder::ParseDocument(OptionsFor(&arena), page, &built, &arena));
  // Not even the closed rows' own nodes stay, nor the white space between them: a few chunks are enough.
  EXPECT_LT(arena.PeakBytes(), parsed / 20) << "of " << parsed << " bytes for the whole parse";
  // Once the rest is built, the chunks go back, those whose blocks were given back while the parser ran too.
  EXPECT_LT(arena.Bytes(), parsed / 100) << "of " << arena.PeakBytes() << " bytes at the peak";
}

}  // namespace
}  // namespace zelora::html
