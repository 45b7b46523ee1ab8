// Parsing: the encoding of a page's bytes, and pages that must not break the parser (empty, binary,
// truncated, nested far too deep, with far too many attributes).
#include "testsupport/HtmlTestSupport.h"

#include <random>

using namespace zelora::test::html;

namespace {

std::u16string TextOf(IHTMLDocument2* doc, const char16_t* id) {
  return Get(ById(doc, id).Get(), &IHTMLElement::get_innerText);
}

TEST(ParseTest, EncodingFromBomTransportMetaOrDefault) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string transport;
    std::u16string text;
    std::u16string charset;
  } cases[] = {
      {"utf-8 BOM beats the transport", "\xEF\xBB\xBF<p id=x>\xC3\xA9</p>", "windows-1252", u"\u00E9", u"utf-8"},
      {"utf-16le BOM", std::string("\xFF\xFE<\0p\0 \0i\0d\0=\0x\0>\0\xE9\0", 20), "", u"\u00E9", u"utf-16le"},
      {"transport beats meta", "<meta charset=windows-1252><p id=x>\xC3\xA9</p>", "UTF-8", u"\u00E9", u"utf-8"},
      {"meta charset", "<meta charset=\"iso-8859-1\"><p id=x>\xE9</p>", "", u"\u00E9", u"windows-1252"},
      {"meta http-equiv", "<meta http-equiv=Content-Type content='text/html; charset=windows-1251'><p id=x>\xE9</p>",
       "", u"\u0439", u"windows-1251"},
      {"windows-1252 by default", "<p id=x>\x93q\x94</p>", "", u"\u201Cq\u201D", u"windows-1252"},
      {"unknown label passed over", "<meta charset=utf-8><p id=x>\xC3\xA9</p>", "x-nonsense", u"\u00E9", u"utf-8"},
      {"invalid UTF-8 becomes U+FFFD", "<p id=x>a\xFF" "b</p>", "utf-8", u"a\uFFFDb", u"utf-8"},
      {"invalid UTF-8 past long ASCII runs",
       "<p id=x>" + std::string(40, 'a') + "\xC3\xA9" + std::string(70, 'b') + "\xFF" "c</p>", "utf-8",
       std::u16string(40, u'a') + u"\u00E9" + std::u16string(70, u'b') + u"\uFFFDc", u"utf-8"},
      {"shift_jis", "<p id=x>\x82\xA0</p>", "Shift_JIS", u"\u3042", u"shift_jis"},
  };
  for (const Case& c : cases) {
    ComPtr<IHTMLDocument2> doc = Parse(c.bytes, u"http://example.com/", c.transport);
    EXPECT_EQ(TextOf(doc, u"x"), c.text) << c.name;
    EXPECT_EQ(Get(doc.Get(), &IHTMLDocument2::get_charset), c.charset) << c.name;
  }
}

TEST(ParseTest, AnyInputMakesADocument) {
  std::mt19937 random(7);
  std::string binary(65536, '\0');
  for (char& b : binary) b = static_cast<char>(random());
  std::string soup;
  const char* pieces[] = {"<", ">", "</", "<a ", "=\"", "'", "<table>", "<td>", "<!--", "-->", "<script>",
                          "</script>", "<svg>", "/>", "&amp", "&#x", "<select>", "<option>", "\0", "<plaintext>"};
  for (int i = 0; i < 20000; ++i) soup += pieces[random() % (sizeof pieces / sizeof pieces[0])];
  const std::string inputs[] = {
      "",
      binary,
      soup,
      "<html><body><p id=x>text<a href=\"unterminated",
      "<p id=x>text</p><!-- never closed",
      "<p id=x>text</p><script>never closed",
      std::string(100000, '<'),
  };
  for (const std::string& in : inputs) {
    ComPtr<IHTMLDocument2> doc = Parse(in, u"http://example.com/", "");
    ASSERT_TRUE(doc);
    ComPtr<IHTMLElement> body = Body(doc);
    ASSERT_TRUE(body) << in.size();
    // The whole tree can be read and written out again.
    ComPtr<IHTMLElement> root;
    As<IHTMLDocument3>(doc)->get_documentElement(root.Out());
    EXPECT_FALSE(Get(root.Get(), &IHTMLElement::get_outerHTML).empty());
  }
  ComPtr<IHTMLDocument2> doc = Parse(inputs[3], u"http://example.com/", "");
  EXPECT_EQ(TextOf(doc, u"x"), u"text");
}

// The number of element levels from the root down to the node.
int DepthOf(IHTMLDOMNode* node) {
  int depth = 0;
  ComPtr<IHTMLDOMNode> n(node);
  for (;;) {
    ComPtr<IHTMLDOMNode> parent;
    n->get_parentNode(parent.Out());
    if (!parent) return depth;
    n = parent;
    ++depth;
  }
}

TEST(ParseTest, DeepNestingIsCappedAndKeepsTheContent) {
  struct Case {
    const char* open;
    const char* close;
    const char16_t* tag;
    bool allKept;  // misplaced table tags are dropped by HTML's own rules
  } cases[] = {{"<div>", "</div>", u"DIV", true},
               {"<span>", "</span>", u"SPAN", true},
               {"<b>", "</b>", u"B", true},
               {"<table><tr><td>", "</td></tr></table>", u"TD", false}};
  for (const Case& c : cases) {
    const int n = 100000;
    std::string page;
    page.reserve(n * (strlen(c.open) + strlen(c.close)) + 64);
    for (int i = 0; i < n; ++i) page += c.open;
    page += "<p id=deep>deep</p>";
    for (int i = 0; i < n; ++i) page += c.close;
    page += "<p id=after>after</p>";
    ComPtr<IHTMLDocument2> doc = Parse(page, u"http://example.com/", "utf-8");
    ComPtr<IHTMLElement> deep = ById(doc, u"deep");
    ASSERT_TRUE(deep) << c.open;
    EXPECT_LE(DepthOf(Node(deep)), 520) << c.open;
    // The content is kept: past the cap it follows the element instead of being inside it.
    std::u16string text = Get(Body(doc).Get(), &IHTMLElement::get_innerText);
    EXPECT_NE(text.find(u"deep"), std::u16string::npos) << c.open;
    EXPECT_TRUE(ById(doc, u"after")) << c.open;
    // Every element is still there (the deep ones as siblings).
    if (c.allKept) {
      EXPECT_GE(Length(ByTag(doc, c.tag)), n) << c.open;
    }
    // Serialising a deep tree does not exhaust the stack.
    EXPECT_FALSE(Get(Body(doc).Get(), &IHTMLElement::get_outerHTML).empty());
  }
}

TEST(ParseTest, AMillionAttributes) {
  std::string page = "<p id=x";
  for (int i = 0; i < 1000000; ++i) page += " a" + std::to_string(i) + "=" + std::to_string(i);
  page += ">text</p><p id=y>next</p>";
  ComPtr<IHTMLDocument2> doc = Parse(page, u"http://example.com/", "utf-8");
  ComPtr<IHTMLElement> p = ById(doc, u"x");
  ASSERT_TRUE(p);
  ComVariant v;
  p->getAttribute(ComBstr(u"a254"), 0, &v);
  EXPECT_EQ(Str(v.bstrVal), u"254");
  p->getAttribute(ComBstr(u"a999999"), 0, v.Out());
  EXPECT_EQ(v.vt, VT_NULL);
  EXPECT_EQ(TextOf(doc, u"x"), u"text");
  EXPECT_TRUE(ById(doc, u"y"));
}

// Text goes from the parser's UTF-8 into the document a run of ASCII at a time: characters beyond ASCII at
// any place in a run (before, on and after an eight- or sixteen-byte boundary, first and last), and white space runs
// and single blanks on and across such a boundary, come out alike in running text, preformatted text, raw text and
// attributes.
TEST(ParseTest, TextKeepsItsCharactersWhereverTheyFall) {
  struct Case {
    const char* name;
    std::string markup;     // the element with id x
    std::u16string text;    // its only child's text, or (for an attribute) the title
    bool attribute;
  } cases[] = {
      {"running text", "<p id=x>abcdefg\xC3\xA9hij   klmnopq\t\r\n\n s \xF0\x9F\x98\x80 end</p>",
       u"abcdefg\u00E9hij klmnopq s \U0001F600 end", false},
      {"running text, blanks across a boundary", "<p id=x>a         \xE4\xB8\xAD \n  bcdefghij       k</p>",
       u"a \u4E2D bcdefghij k", false},
      {"running text, long runs", "<p id=x>  Thirty-two characters of a word  and \t\r\n\f  blanks\x01\x0B" "control"
       " 0123456789abcdefghijklmnopqrstuvwxyz\xC3\xA9" "ABCDEFGHIJKLMNOP\xE4\xB8\xAD qrstuvwxyz             end  </p>",
       u"Thirty-two characters of a word and blanks\uFFFD\uFFFDcontrol 0123456789abcdefghijklmnopqrstuvwxyz\u00E9"
       u"ABCDEFGHIJKLMNOP\u4E2D qrstuvwxyz end", false},
      {"running text, single and doubled blanks on and across boundaries",
       "<p id=x>abcdefghijklmno  pqrstuvwxyzabc d efghijklmnopqr s\n tuvwxyzabc \ta b c d e f g h i j k l    "
       "mnopqrstuvwxyz0 end</p>",
       u"abcdefghijklmno pqrstuvwxyzabc d efghijklmnopqr s tuvwxyzabc a b c d e f g h i j k l mnopqrstuvwxyz0 end",
       false},
      {"running text, first and last", "<p id=x>\xC3\xA9" "abcdefgh\xF0\x9F\x98\x80</p>",
       u"\u00E9abcdefgh\U0001F600", false},
      {"preformatted", "<pre id=x>abcdefgh\nijklmn\xC3\xA9\n  op\xE4\xB8\xAD\n</pre>",
       u"abcdefgh\r\nijklmn\u00E9\r\n  op\u4E2D\r\n", false},
      {"raw text", "<script id=x>var s = \"abcdefgh\xC3\xA9\";  \n   x</script>",
       u"var s = \"abcdefgh\u00E9\";  \n   x", false},
      {"attribute", "<p id=x title=\"abcdefg\xC3\xA9 \xE4\xB8\xAD  h\tijklmnop\xF0\x9F\x98\x80\">.</p>",
       u"abcdefg\u00E9 \u4E2D  h\tijklmnop\U0001F600", true},
      {"long raw text", "<script id=x>0123456789abcdefghijklmnopqrstu\xC3\xA9vwxyz0123456789ABCDEFGHIJ\xE4\xB8\xAD</script>",
       u"0123456789abcdefghijklmnopqrstu\u00E9vwxyz0123456789ABCDEFGHIJ\u4E2D", false},
      {"long attribute", "<p id=x title=\"\xC3\xA9http://example.com/a/b/c/d?e=f&amp;g=h\xF0\x9F\x98\x80ijklmnopqrstuvwxyz01234\">.</p>",
       u"\u00E9http://example.com/a/b/c/d?e=f&g=h\U0001F600ijklmnopqrstuvwxyz01234", true},
  };
  for (const Case& c : cases) {
    ComPtr<IHTMLDocument2> doc = Parse("<body>" + c.markup + "</body>", u"http://example.com/", "utf-8");
    ComPtr<IHTMLElement> x = ById(doc, u"x");
    ASSERT_TRUE(x) << c.name;
    if (c.attribute) {
      ComVariant v;
      x->getAttribute(ComBstr(u"title"), 0, &v);
      ASSERT_EQ(v.vt, VT_BSTR) << c.name;
      EXPECT_EQ(Str(v.bstrVal), c.text) << c.name;
    } else {
      EXPECT_EQ(Children(Node(x.Get())), std::vector<std::u16string>{u"#text:" + c.text}) << c.name;
    }
  }
}

TEST(ParseTest, FragmentsFollowTheirPlace) {
  ComPtr<IHTMLDocument2> doc = Parse("<table id=t><tr id=r><td>a</td></tr></table><pre id=pre>x</pre>");
  // Cells parsed in a row's context, preformatted text keeps its line breaks.
  ById(doc, u"r")->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"<td id=b>b</td>"));
  ComPtr<IHTMLElementCollection> cells;
  As<IHTMLTableRow>(ById(doc, u"r").Get())->get_cells(cells.Out());
  EXPECT_EQ(Length(cells), 2);
  ById(doc, u"pre")->insertAdjacentHTML(ComBstr(u"beforeEnd"), ComBstr(u"\n  y\nz"));
  EXPECT_EQ(Children(Node(ById(doc, u"pre"))), (std::vector<std::u16string>{u"#text:x", u"#text:\r\n  y\r\nz"}));
  // White space next to blocks is dropped in fragments as in pages.
  Body(doc)->put_innerHTML(ComBstr(u"\n <p id=a> one </p>\n <p>two</p> "));
  EXPECT_EQ(Children(Node(Body(doc))), (std::vector<std::u16string>{u"P", u"P"}));
  EXPECT_EQ(TextOf(doc, u"a"), u"one");
}

}  // namespace
