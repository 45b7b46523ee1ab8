// The parse's arena gives the parser's tree back while the document's own tree is built from it: what the
// document holds is the same as when the parser's tree stays whole to the end, the arena keeps almost nothing
// once the build is over, and a block the arena never handed out is left alone.
#include <gumbo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "GumboArena.h"
#include "TreeBuilder.h"

namespace zelora::html {
namespace {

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
  GumboOptions options = kGumboDefaultOptions;
  GumboOutput* output = nullptr;
  explicit Parse(const std::string& markup) {
    options.allocator = &GumboArena::Allocate;
    options.deallocator = &GumboArena::Deallocate;
    options.userdata = &arena;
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
  const void* foreign[] = {nullptr, kStatic, own, local};

  const size_t before = parse.arena.Bytes();
  for (const void* block : foreign) parse.arena.Release(block);  // before the parse is over: nothing happens
  const GumboNode* body = static_cast<const GumboNode*>(
      static_cast<const GumboNode*>(parse.output->root)->v.element.children.data[1]);
  parse.arena.Release(body);
  EXPECT_EQ(parse.arena.Bytes(), before);

  parse.arena.EndParse();
  const size_t parsed = parse.arena.Bytes();
  for (const void* block : foreign) parse.arena.Release(block);
  EXPECT_EQ(parse.arena.Bytes(), parsed);
  std::free(own);
}

}  // namespace
}  // namespace zelora::html
