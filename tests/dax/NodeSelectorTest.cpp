// The node selector: tags and languages, tab index, visibility through style sheets and frames, renderability
// by render class, access keys of text, attributes as numbers or strings, and the element highlight.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/com/HighlightColor.h"
#include "dax/model/ElementAttributes.h"
#include "dax/model/TextNode.h"

using namespace zelora::test::dax;

namespace {

class NodeSelectorTest : public ::testing::Test {
 protected:
  Page page{ReadFixture("selector.html")};
};

TEST_F(NodeSelectorTest, TagEnums) {
  EXPECT_EQ(page.At(u"plain").GetTagEnum(), DAX_P);
  EXPECT_EQ(page.Child(u"plain").GetTagEnum(), DAX_TEXT);
  EXPECT_EQ(page.At(u"blink").GetTagEnum(), DAX_UNKNOWN);
  EXPECT_EQ(page.At(u"abbr").GetTagEnum(), DAX_ABBR);
  const struct {
    const char16_t* name;
    long tag;
  } names[] = {{u"CODE", DAX_ODE}, {u"ORVZELBR", DAX_ORVZELBR}, {u"RUBY", DAX_RUBY}, {u"RP", DAX_RP},
               {u"/ABBR", DAX_ABBR_END}, {u"XMP", DAX_XMP}, {u"A", DAX_A}, {u"code", DAX_UNKNOWN}};
  for (const auto& n : names) EXPECT_EQ(CNodeSelector::TagEnumOfName(n.name), n.tag) << Page::ToUtf8(n.name);
  // Tags the parser does not know are numbered by each page in the order it meets them: each still reads as
  // its own name, whichever page was read first.
  Page first("<orvzelbr id=a></orvzelbr><rbc id=b></rbc><blink id=c></blink><p id=d>t"),
      second("<blink id=c></blink><rbc id=b></rbc><orvzelbr id=a></orvzelbr><p id=d>t");
  for (Page* p : {&first, &second, &first}) {
    EXPECT_EQ(p->At(u"a").GetTagEnum(), DAX_ORVZELBR);
    EXPECT_EQ(p->At(u"b").GetTagEnum(), DAX_RBC);
    EXPECT_EQ(p->At(u"c").GetTagEnum(), DAX_UNKNOWN);
    EXPECT_EQ(p->At(u"d").GetTagEnum(), DAX_P);
    EXPECT_EQ(p->Child(u"d").GetTagEnum(), DAX_TEXT);
  }
}

TEST(LanguageIdTest, CodesGiveLanguageIds) {
  const struct {
    const char16_t* code;
    long id;
  } cases[] = {{u"en-gb", 2057}, {u"en-uk", 2057}, {u"en-us", 1033}, {u"en", 1033},   {u"es-me", 2058},
               {u"es-mx", 2058}, {u"es", 1034},    {u"fr-ca", 3084}, {u"fr", 1036},   {u"de", 1031},
               {u"pt-br", 1046}, {u"se", 1053},    {u"sv", 1053},    {u"dk", 1030},   {u"da", 1030},
               {u"jp", 1041},    {u"ja", 1041},    {u"kr", 1042},    {u"ko", 1042},   {u"cn", 1028},
               {u"zh", 2052},    {u"zh-cn", 2052}, {u"zh-tw", 1028}, {u"zh-hk", 1028}, {u"xx", 127},
               {u"", -1}};
  for (const auto& c : cases) EXPECT_EQ(CNodeSelector::GetLanguageId(CDaxString(c.code)), c.id) << Page::ToUtf8(c.code);
}

TEST_F(NodeSelectorTest, LanguageComesFromTheNearestAncestorWithOne) {
  EXPECT_EQ(page.Child(u"span").GetLanguage(), 2057);
  EXPECT_EQ(page.At(u"plain").GetLanguage(), 2057);
  EXPECT_EQ(page.Child(u"hidden").GetLanguage(), 0);
}

TEST_F(NodeSelectorTest, TabIndex) {
  EXPECT_EQ(page.At(u"input").GetTabIndex(), 3);
  EXPECT_EQ(page.At(u"neg").GetTabIndex(), 0);
  EXPECT_EQ(page.At(u"tabspan").GetTabIndex(), 0);  // SPAN never has one
  EXPECT_EQ(page.At(u"plain").GetTabIndex(), 0);
}

TEST_F(NodeSelectorTest, EqualityOfPositions) {
  EXPECT_TRUE(page.At(u"span").IsEqual(page.At(u"span")));
  EXPECT_FALSE(page.At(u"span").IsEqual(page.At(u"span", true)));
  EXPECT_FALSE(page.Child(u"plain").IsEqual(page.Child(u"span")));
  CNodeSelector withOffset = page.At(u"span");
  withOffset.SetOffset(2);
  EXPECT_FALSE(page.At(u"span").IsEqual(withOffset));
}

TEST_F(NodeSelectorTest, VisibilityThroughStyleSheetsAndFrames) {
  EXPECT_TRUE(page.Child(u"span").IsVisible());
  EXPECT_FALSE(page.At(u"inhidden").IsVisible());
  EXPECT_FALSE(page.Child(u"inhidden").IsVisible());
  EXPECT_TRUE(page.At(u"shown").IsVisible());  // visible inside a hidden ancestor
  EXPECT_FALSE(page.At(u"ghosted").IsVisible());

  // A frame's document is as visible as its IFRAME element in the parent document.
  for (const char16_t* id : {u"frame", u"hiddenframe"}) {
    zelora::html::PageSource source;
    source.bytes = "<p id=inner>inner</p>";
    source.url = u"about:blank";
    ComPtr<IHTMLDocument2> frameDoc;
    ASSERT_EQ(zelora::html::CreateDocument(source, frameDoc.Out()), S_OK);
    ASSERT_EQ(zelora::html::AttachFrame(page.Element(id), frameDoc, nullptr), S_OK);
    page.core.documents[As<IUnknown>(page.doc).Get()] = page.dom.get();
    CFrameRecord record;
    record.document = frameDoc;
    record.parentDocument = page.doc;
    record.frameElement = page.Element(id);
    CZelDom frameDom(record, 1, &page.core, &page.settings);
    ComPtr<IHTMLElement> inner;
    frameDom.GetHTMLDocument3()->getElementById(ComBstr(u"inner"), inner.Out());
    CNodeSelector p(&frameDom, As<IHTMLDOMNode>(inner));
    EXPECT_EQ(p.IsVisible(), std::u16string_view(id) == u"frame") << Page::ToUtf8(id);
  }
}

TEST_F(NodeSelectorTest, BodyMediaScreenMakesEverythingVisible) {
  EXPECT_FALSE(page.At(u"inhidden").IsVisible());
  ASSERT_TRUE(page.dom->BodyPosition().SetStyleAttribute(CDaxString(u"media"), CDaxString(u"screen")));
  EXPECT_TRUE(page.At(u"inhidden").IsVisible());
  EXPECT_FALSE(page.At(u"inhidden").VisibilityTest(false));
}

// An element whose style's "media" asks for the screen shows what is below it, unless an element between
// hides it; without the media check styles alone decide.
TEST(NodeSelectorMediaTest, ElementMediaScreenShowsWhatIsBelow) {
  const struct {
    const char16_t* screen;  // the element given the media
    const char16_t* asked;
    bool visible;
  } cases[] = {
      {u"hidden", u"inhidden", true},  // above the element hidden by display: none
      {u"inhidden", u"inhidden", true},
      {u"ghost", u"ghosted", false},  // its visibility: hidden is inherited below it
      {u"ghosted", u"ghosted", true},
      {u"span", u"inhidden", false},  // elsewhere on the page
  };
  for (const auto& c : cases) {
    Page page{ReadFixture("selector.html")};
    ASSERT_TRUE(page.At(c.screen).SetStyleAttribute(CDaxString(u"media"), CDaxString(u"screen")));
    EXPECT_EQ(page.At(c.asked).IsVisible(), c.visible) << Page::ToUtf8(c.screen);
    EXPECT_EQ(page.Child(c.asked).IsVisible(), c.visible) << Page::ToUtf8(c.screen);
    EXPECT_FALSE(page.Child(c.asked).VisibilityTest(false)) << Page::ToUtf8(c.screen);
  }
}

TEST_F(NodeSelectorTest, RenderabilityByRenderClass) {
  struct Case {
    CNodeSelector position;
    bool renderable;
    const char* what;
  } cases[] = {
      {page.At(u"plain"), false, "class 0"},
      {page.At(u"button"), true, "class 1 visible"},
      {page.At(u"select"), true, "class 1 select"},
      {page.At(u"hiddenframe"), false, "class 1 hidden"},
      {page.At(u"ta"), true, "class 2 start"},
      {page.At(u"ta", true), false, "class 2 end"},
      {page.At(u"object"), true, "class 2 object"},
      {page.At(u"bare"), false, "link without title"},
      {page.At(u"titled"), true, "link with title and nothing renderable inside"},
      {page.At(u"link"), false, "link with title-less text"},
      // A link position is renderable exactly when its rendering has text: a key without a title says nothing.
      {page.At(u"keyed", true), false, "link end with access key"},
      {page.At(u"keyed"), false, "link start with access key"},
      {page.Child(u"span"), true, "class 3 text"},
      {page.Child(u"inhidden"), false, "class 3 hidden text"},
  };
  for (auto& c : cases) EXPECT_EQ(c.position.IsRenderable(1), c.renderable) << c.what;
}

TEST_F(NodeSelectorTest, LinkTextsMakeLinksRenderable) {
  page.settings.PutString(LINK_TEXT_BEFORE, CDaxString(u"link"));
  EXPECT_TRUE(page.At(u"link").IsRenderable(1));
  EXPECT_FALSE(page.At(u"link", true).IsRenderable(1));  // no after-text: an anchor node decides
  page.settings.PutString(VLINK_TEXT_AFTER, CDaxString(u"visited"));
  EXPECT_FALSE(page.At(u"link", true).IsRenderable(1));
  page.core.visitedUrls.insert(u"http://example.com/x.html");
  EXPECT_TRUE(page.At(u"link", true).IsRenderable(1));
}

TEST_F(NodeSelectorTest, RenderabilityIsCachedForTheCheapAsk) {
  CNodeSelector table = page.At(u"table");
  EXPECT_FALSE(table.IsRenderable(1));
  long cached = -1;
  EXPECT_TRUE(table.GetAttributeLong(CDaxString(u"OrvZelRenderable"), cached));
  EXPECT_EQ(cached, 0);
  ASSERT_TRUE(table.SetAttributeLong(CDaxString(u"OrvZelRenderable"), 1));
  EXPECT_TRUE(table.IsRenderable(0));   // the stored answer
  EXPECT_FALSE(table.IsRenderable(1));  // asks the node again and stores the answer
  EXPECT_FALSE(table.IsRenderable(0));
}

TEST_F(NodeSelectorTest, AccessKeysOfTextInLabelLegendAndLink) {
  CDaxString key;
  EXPECT_TRUE(page.At(u"label").GetAccessKey(key, DAX_LABEL));
  EXPECT_EQ(key, u"s");
  // Text inside the LABEL: the text found backward from the start of its last child speaks the key.
  EXPECT_TRUE(page.Child(u"label", 2).GetAccessKey(key, DAX_LABEL));
  EXPECT_FALSE(page.Child(u"label", 0).GetAccessKey(key, DAX_LABEL));
  EXPECT_FALSE(page.Child(u"lb").GetAccessKey(key, DAX_LABEL));
  EXPECT_TRUE(page.Child(u"legend").GetAccessKey(key, DAX_LEGEND));
  EXPECT_EQ(key, u"g");
  EXPECT_FALSE(page.Child(u"legend").GetAccessKey(key, DAX_A));
  EXPECT_FALSE(page.Child(u"keyed").GetAccessKey(key, DAX_HTML));
}

TEST_F(NodeSelectorTest, PerTagPredicates) {
  EXPECT_TRUE(page.At(u"table", true).IsStructureBoundary());
  EXPECT_FALSE(page.At(u"table").IsStructureBoundary());
  EXPECT_TRUE(page.At(u"tr").IsStructureBoundary());
  EXPECT_FALSE(page.At(u"tr", true).IsStructureBoundary());
  EXPECT_TRUE(page.At(u"input").IsBlockBoundary());
  EXPECT_TRUE(page.At(u"td", true).IsBlockBoundary());
  EXPECT_FALSE(page.At(u"span").IsBlockBoundary());
  EXPECT_TRUE(page.At(u"link").IsInteractiveTag());
  EXPECT_FALSE(page.At(u"link", true).IsInteractiveTag());
  EXPECT_TRUE(page.At(u"input").IsFormElement());
  EXPECT_TRUE(page.At(u"input").HoldsWithoutTabIndex(&CNodeSelector::IsFormElement, 5) == false);
  EXPECT_TRUE(page.At(u"button").HoldsWithoutTabIndex(&CNodeSelector::IsFormElement, 5));
}

// Each line of preformatted text begins an item: a line after a line break in its text, and the start of a text
// when the text before it in the block (inside elements too, past comments) ends a line, or a BR or the block's
// start comes first. Lines are listed in walk order, "/" before one that begins an item.
TEST(PreformattedLineTest, LinesBeginItemsWhereTheTextBeforeEndsALine) {
  const struct {
    const char* body;
    const char* lines;
  } cases[] = {
      {"<pre id=top><span>x</span> <span>=</span> <span>f</span>(<span>1</span>)\n    <span>print</span>"
       "(<span>x</span>)\n<span>done</span></pre>",
       "/x| |=| |f|(|1|)|/    |print|(|x|)|/|/done"},
      {"<pre id=top>a<br><b>c</b>d</pre>", "/a|/c|d"},
      {"<pre id=top>a\n<span><i>z</i>b</span></pre>", "/a|/|/z|b"},
      {"<pre id=top>one<!-- note -->two\n<!-- x -->three</pre>", "/one|two|/|/three"},
      {"<div id=top><pre>a</pre><pre><b><i>b</i></b>c</pre></div>", "/a|/b|c"},
      {"<pre id=top><pre>inner</pre>after</pre>", "/inner|after"},
      {"<xmp id=top>a <b>not bold</b>\nline</xmp>", "/a <b>not bold</b>|/line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    Page page(std::string("<body>") + c.body + "</body>");
    CZelTreeWalker w(page.At(u"top"));
    std::string lines;
    while (w.MoveNext() && !w.IsAt(CZelTreeWalker(page.At(u"top", true)))) {
      if (w.GetTagEnum() != DAX_TEXT) continue;
      const CDaxString text = CTextNode::ReadNodeText(w.GetNode());
      std::u16string line(text.View().substr(static_cast<size_t>(w.GetOffset())));
      line = line.substr(0, line.find(u'\r'));
      std::erase(line, u'\n');
      lines += std::string(lines.empty() ? "" : "|") + (w.IsBlockBoundary() ? "/" : "") + Page::ToUtf8(line);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(NodeSelectorTest, InsertedElementGoesFirstInsideOrRightAfter) {
  ASSERT_TRUE(page.At(u"span").InsertElement(DAX_ORVZELBR));
  CZelTreeWalker w(page.At(u"span"));
  ASSERT_TRUE(w.MoveFirstChild(false));
  EXPECT_EQ(w.GetTagEnum(), DAX_ORVZELBR);
  ASSERT_TRUE(page.At(u"span", true).InsertElement(DAX_ORVZELBR));
  CZelTreeWalker after(page.At(u"span"));
  ASSERT_TRUE(after.MoveNextSibling(false));
  EXPECT_EQ(after.GetTagEnum(), DAX_ORVZELBR);
}

TEST_F(NodeSelectorTest, AttributesAsNumbersOrStrings) {
  CNodeSelector span = page.At(u"span");
  ASSERT_TRUE(span.SetAttributeLong(CDaxString(u"n"), 7));
  CDaxString text;
  long number = 0;
  EXPECT_FALSE(span.GetAttributeString(CDaxString(u"n"), text));
  EXPECT_TRUE(span.GetAttributeLong(CDaxString(u"n"), number));
  EXPECT_EQ(number, 7);
  ASSERT_TRUE(span.SetAttributeLong(CDaxString(u"two"), 2));
  bool flag = true;
  EXPECT_TRUE(span.GetAttributeBool(CDaxString(u"two"), flag));
  EXPECT_FALSE(flag);
  EXPECT_FALSE(span.GetAttributeBool(CDaxString(u"absent"), flag));
  EXPECT_TRUE(page.At(u"link").GetAttributeString(CDaxString(u"href"), text));
  EXPECT_FALSE(page.At(u"link").GetAttributeLong(CDaxString(u"href"), number));
  EXPECT_FALSE(page.Child(u"span").SetAttribute(CDaxString(u"x"), CDaxString(u"y")));  // a text node
  ComPtr<IHTMLElement> element = page.Element(u"span");
  ComPtr<IHTMLStyle> style;
  element->get_style(style.Out());
  EXPECT_FALSE(SetBorderProperty(style, 15, CDaxString(u"red")));
  EXPECT_FALSE(SetBorderProperty(style, -1, CDaxString(u"red")));
}

std::u16string Inline(IHTMLElement* e, const char16_t* property) {
  ComPtr<IHTMLStyle> style;
  e->get_style(style.Out());
  ComVariant v;
  style->getAttribute(ComBstr(property), 0, v.Out());
  return v.vt == VT_BSTR ? std::u16string(zelora::com::BstrView(v.bstrVal)) : u"";
}

TEST_F(NodeSelectorTest, HighlightSavesAndRestoresTheBorder) {
  CNodeSelector box = page.At(u"box");
  ComPtr<IHTMLElement> e = page.Element(u"box");
  box.HighlightElement(true);
  EXPECT_TRUE(box.IsHighlighted());
  EXPECT_EQ(Inline(e, u"borderLeftStyle"), u"dashed");
  EXPECT_EQ(Inline(e, u"borderTopWidth"), u"2px");
  EXPECT_EQ(Inline(e, u"borderTopColor"), CHighlightColor::The().View());
  CDaxString saved;
  EXPECT_TRUE(box.GetAttributeString(CDaxString(u"ORVDAX_HLS_STYLE_TOP"), saved));
  EXPECT_EQ(saved, u"solid");
  EXPECT_FALSE(box.GetAttributeString(CDaxString(u"ORVDAX_HLS_COLOR_LEFT"), saved));  // inset keeps no colour
  box.HighlightElement(true);  // drawn once: the saved border is still the page's own
  EXPECT_TRUE(box.GetAttributeString(CDaxString(u"ORVDAX_HLS_STYLE_TOP"), saved));
  EXPECT_EQ(saved, u"solid");

  box.RemoveHighlight();
  EXPECT_FALSE(box.IsHighlighted());
  EXPECT_EQ(Inline(e, u"borderTopStyle"), u"solid");
  EXPECT_EQ(Inline(e, u"borderTopColor"), u"blue");
  EXPECT_EQ(Inline(e, u"borderLeftStyle"), u"inset");
  EXPECT_EQ(Inline(e, u"borderLeftColor"), u"buttonhighlight");
}

TEST_F(NodeSelectorTest, HighlightStaysWhileThePositionIsInsideItsElement) {
  CNodeSelector box = page.At(u"box");
  box.HighlightElement(true);
  page.Child(u"inbox").UnhighlightElement(box);
  EXPECT_TRUE(box.IsHighlighted());
  page.Child(u"box").UnhighlightElement(box);
  EXPECT_TRUE(box.IsHighlighted());
  page.Child(u"span").UnhighlightElement(box);
  EXPECT_FALSE(box.IsHighlighted());
}

}  // namespace
