// Long runs of text go round the HTML parser as stand-ins and come back in the tree builder: the document's tree
// is the one parsed from the markup as it stands, whatever surrounds the runs; a stand-in the parser reads
// inside a tag sends the markup to the parser again as it stands; and a page that could hold a stand-in of its
// own is not folded.
#include <gumbo.h>
#include <gtest/gtest.h>

#include <string>

#include "Decoder.h"
#include "GumboArena.h"
#include "HtmlParser.h"
#include "MarkupGuard.h"
#include "TextRunFolder.h"
#include "TreeBuilder.h"
#include "testsupport/ParsedTreeListing.h"

namespace zelora::html {
namespace {

using zelora::test::html::Listing;

// The markup as the page DOM gives it to the parser: decoded, and through the markup guard.
std::string Prepared(const std::string& page) {
  Decoder::Result decoded;
  Decoder::Decode(page, "utf-8", &decoded);
  std::string guarded;
  if (MarkupGuard::Apply(decoded.utf8, &guarded)) return guarded;
  return std::string(decoded.utf8);
}

// The tree of the markup parsed as it stands, without folding.
std::u16string PlainTree(const std::string& markup) {
  GumboArena arena;
  GumboOptions options = zelora::test::html::OptionsFor(&arena);
  options.max_errors = 0;
  Tree tree;
  if (!TreeBuilder::ParseDocument(options, markup, &tree, &arena)) return u"(nothing parsed)";
  return Listing(tree);
}

// The tree the page DOM makes of the markup.
std::u16string PageTree(const std::string& markup) {
  Tree tree;
  HtmlParser::ParseDocument(markup, "utf-8", &tree, nullptr);
  return Listing(tree);
}

// How the folder's parse goes: not folded, folded with every run back as text, or folded with a stand-in lost.
enum class Outcome { kNotFolded, kAllBack, kStandInLost };

Outcome FoldedParse(const std::string& markup) {
  TextRunFolder runs;
  std::string folded;
  if (!runs.Fold(markup, &folded)) return Outcome::kNotFolded;
  GumboArena arena;
  GumboOptions options = zelora::test::html::OptionsFor(&arena);
  options.max_errors = 0;
  Tree tree;
  TreeBuilder::ParseDocument(options, folded, &tree, &arena, &runs);
  return runs.AllTaken() ? Outcome::kAllBack : Outcome::kStandInLost;
}

std::string WithControls() {
  static const char kPage[] = "<p>before the NUL words\0after the NUL words\x01 and more\x7F words</p>";
  return std::string(kPage, sizeof kPage - 1);
}

// Markup the guard changes, with runs of text throughout: white space between blocks, a tag with more attributes
// than are kept, and elements nested deeper than the tree goes.
std::string Guarded(const std::string& what) {
  std::string page = "<body>";
  if (what == "blocks") {
    for (int i = 0; i < 50; ++i) page += "\n  <div>\n    <p>paragraph words " + std::to_string(i) + "</p>\n  </div>\n";
  } else if (what == "attributes") {
    page += "<p";
    for (size_t i = 0; i < MarkupGuard::kMaxAttributes + 50; ++i) page += " a" + std::to_string(i) + "=\"value words\"";
    page += ">paragraph words after them</p>";
  } else {
    for (size_t i = 0; i < MarkupGuard::kMaxDepth + 100; ++i) page += "<div>words at depth " + std::to_string(i);
  }
  return page + "<p>the last words</p>";
}

std::string ManyRuns(int count) {
  std::string page = "<body>";
  for (int i = 0; i < count; ++i) page += "<p>paragraph number " + std::to_string(i) + " of the page</p>";
  return page;
}

TEST(TextRunFolderTest, TheTreeIsTheOneOfTheMarkupAsItStands) {
  const struct {
    const char* name;
    std::string page;
    Outcome outcome;
  } cases[] = {
      {"character references", "<p>Copyright &copy; 1999&ndash;2022 R Core Team &amp;c. &#8212; and &#x2014;dashes"
       " &copyright without its semicolon, &notit; &amp</p>", Outcome::kAllBack},
      {"preformatted text", "<pre>\n  first line of code\n\tindented line of code\n</pre><listing>\nlisted text"
       " here</listing>", Outcome::kAllBack},
      {"raw text and its end tags", "<title>A title with words</title><script>var s = 'text in a script </scrip>';"
       "</script ><style>p { color: red } /* words in a comment */</style><textarea>\nthe text area words"
       "</textarea><xmp>some <b>xmp</b> words</xmp><p>after the raw text</p>", Outcome::kAllBack},
      {"comments, abrupt ones too", "<!-- a comment with words --><p>after the comment</p><!--> <p>after an abrupt"
       " comment</p><!---> more words after it <!-- dashes -- inside --!> and words <!--->--> ended", Outcome::kAllBack},
      {"bogus comments and doctypes", "<!DOCTYPE html><?xml words inside?><p>paragraph words</p></ 3 bogus words>"
       "</>plain words after", Outcome::kAllBack},
      {"text put before a table", "<table>loose words before rows<tr><td>cell text with words</td></tr>trailing"
       " table words</table><table><colgroup>words in a column group</table>", Outcome::kAllBack},
      {"text in the head and after the end", "<html><head><title>t</title> words in the head go to the body"
       "<noscript>noscript words in the head</noscript></head><body><p>in the body</p></body></html> words after"
       " the end", Outcome::kAllBack},
      {"foreign content", "<svg><title>svg title words</title><style>svg style words</style><![CDATA[ cdata words"
       " here ]]><foreignObject><style>p{}</style>foreign words</foreignObject></svg><math><mi>math words here</mi>"
       "</math><p>after them</p>", Outcome::kAllBack},
      {"select and template", "<select><option>option text words</option><style>style words in a select</style>"
       "</select><template><p>template words here</p></template>", Outcome::kAllBack},
      {"plaintext", "<p>before the plaintext<plaintext>all <b>of this</b> is text, words and all",
       Outcome::kAllBack},
      {"a script that opens a comment", "<p>words before the script</p><script><!-- <script>inner words</script> still the script --></script>"
       "<p>after the script words</p>", Outcome::kAllBack},
      {"quoted attributes", "<p title='a > b, with words'>paragraph words here</p><a href=\"x\" title=\"</title>"
       " more words\">link words here</a><img alt=unquoted/words src=a.png>after the image", Outcome::kAllBack},
      {"misnested formatting", "<b>bold words here<p>paragraph words</b>after the bold words</p><a href=x>one link"
       " text<div>two blocks</a>three words</div>", Outcome::kAllBack},
      {"text beyond ASCII", "<p>naïve café résumé – “quoted words” and an emoji 😀 among words</p>",
       Outcome::kAllBack},
      {"line breaks as CR", "<p>line one words\r\nline two words\rline three words</p><pre>\r\npre words\r\n</pre>",
       Outcome::kAllBack},
      {"NUL and control characters", WithControls(), Outcome::kAllBack},
      {"a less-than sign in text", "<p>a <3 hearts and 2<5 numbers, words <! and <? words</p>", Outcome::kAllBack},
      {"as many runs as stand-ins of two characters need", ManyRuns(7000), Outcome::kAllBack},
      // Only this pass's reading of the markup puts "text run here" outside the tag that holds it.
      {"a run read inside a tag", "<svg><![CDATA[ x > <a title=\"]]><p title=\">text run here\">words</p>",
       Outcome::kStandInLost},
      {"white space between blocks", Guarded("blocks"), Outcome::kAllBack},
      {"more attributes than are kept", Guarded("attributes"), Outcome::kAllBack},
      {"deeper than the tree goes", Guarded("depth"), Outcome::kAllBack},
      {"frames", "<frameset><frame src=a>frameset text words</frameset>", Outcome::kNotFolded},
      {"a private-use character", "<p>a private \xEE\x80\x80\xEE\x80\x80 character among words</p>",
       Outcome::kNotFolded},
      {"a private-use reference", "<p>a private &#xE000;&#57344; reference among words</p>", Outcome::kNotFolded},
      {"a reference whose digits could wrap around", "<p>a long &#00000000057344; reference among words</p>",
       Outcome::kNotFolded},
  };
  for (const char* what : {"blocks", "attributes", "depth"}) {
    std::string guarded;
    EXPECT_TRUE(MarkupGuard::Apply(Guarded(what), &guarded)) << what;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FoldedParse(Prepared(c.page)), c.outcome);
    EXPECT_EQ(PageTree(c.page), PlainTree(Prepared(c.page)));
  }
}

}  // namespace
}  // namespace zelora::html
