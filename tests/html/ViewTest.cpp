// What a view that draws a page reads of its document: the description (blocks, runs, styles, objects) that
// keeps the rendered text's places, its limit, the observer's news and a view's own geometry.
#include "testsupport/HtmlTestSupport.h"
#include "html/view.h"

namespace {

using namespace zelora::test::html;
namespace h = zelora::html;

h::ElementKey Key(IHTMLDocument2* doc, const char16_t* id) { return h::KeyOf(doc, ById(doc, id).Get()); }

// The style of the text at a place.
const h::DrawStyle* StyleAt(const h::PageDrawing& d, uint32_t pos) {
  for (const h::DrawRun& r : d.runs)
    if (r.start <= pos && pos < r.end) return &d.styles[r.style];
  return nullptr;
}

TEST(ViewTest, TheDescriptionKeepsTheRenderedTextAndItsElementsPlaces) {
  ComPtr<IHTMLDocument2> doc = Parse(
      "<style>.g{color:#008000;font-size:20px}</style>"
      "<h1 id=t>Title</h1><p id=p>Some <a id=a href=x>link</a> <b>bold</b><br>next</p>"
      "<ol start=3><li id=l1>one</li><li>two</li></ol><p class=g id=g>green <img id=i alt='a cat'> "
      "<input id=f value=typed></p><p style='display:none'>gone</p>");
  h::PageDrawing d;
  ASSERT_EQ(h::DescribePage(doc.Get(), 1u << 20, &d), S_OK);
  ComPtr<IHTMLTxtRange> range;
  As<IHTMLBodyElement>(Body(doc).Get())->createTextRange(range.Out());
  std::u16string text = Get(range.Get(), &IHTMLTxtRange::get_text);
  // The text is the rendered text, objects as U+FFFC.
  std::u16string plain = d.text;
  std::erase(plain, u'\uFFFC');
  EXPECT_EQ(plain, text);
  EXPECT_FALSE(d.cut);
  // Runs cover every unit but the breaks, in order; blocks start after breaks.
  uint32_t at = 0;
  for (const h::DrawRun& r : d.runs) {
    for (; at < r.start; ++at) EXPECT_TRUE(d.text[at] == u'\r' || d.text[at] == u'\n') << at;
    at = r.end;
  }
  for (const h::DrawBlock& b : d.blocks) {
    if (b.start > 0) {
      EXPECT_EQ(d.text.substr(b.start - 2, 2), u"\r\n");
    }
  }
  // Elements' spans and styles.
  uint32_t s = 0, e = 0;
  ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"a"), &s, &e));
  EXPECT_EQ(d.text.substr(s, e - s), u"link");
  EXPECT_TRUE(StyleAt(d, s)->link);
  EXPECT_TRUE(StyleAt(d, s)->underline);
  ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"t"), &s, &e));
  EXPECT_TRUE(StyleAt(d, s)->bold);
  EXPECT_FLOAT_EQ(StyleAt(d, s)->sizePx, 32);
  EXPECT_EQ(d.blocks[0].kind, h::DrawBlockKind::kHeading);
  EXPECT_EQ(d.blocks[0].level, 1);
  ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"g"), &s, &e));
  EXPECT_EQ(StyleAt(d, s)->color, u"#008000");
  EXPECT_FLOAT_EQ(StyleAt(d, s)->sizePx, 20);
  EXPECT_FALSE(StyleAt(d, 0)->link);
  // The ordered list counts from its start; the image and field are labelled objects.
  std::vector<std::u16string> markers;
  for (const h::DrawBlock& b : d.blocks)
    if (!b.marker.empty()) markers.push_back(b.marker);
  EXPECT_EQ(markers, (std::vector<std::u16string>{u"3.", u"4."}));
  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(d.objects[0].label, u"a cat");
  EXPECT_EQ(d.objects[0].element, Key(doc.Get(), u"i"));
  EXPECT_EQ(d.text[d.objects[0].pos], u'\uFFFC');
  EXPECT_EQ(d.objects[1].label, u"typed");
  EXPECT_TRUE(d.objects[1].field);
}

// A page's script can nest elements far deeper than markup may (each innerHTML of the deepest element adds its
// own levels): the description of such a page is made, and the deepest text takes the styles from the top.
TEST(ViewTest, ElementsNestedTwentyFourThousandDeepAreDescribed) {
  ComPtr<IHTMLDocument2> doc = Parse("<div id=d0 style='color:#008000'></div><p>after</p>");
  std::u16string levels;
  for (int i = 0; i < 399; ++i) levels += u"<div>";
  ComPtr<IHTMLElement> deepest = ById(doc, u"d0");
  for (int i = 1; i <= 60; ++i) {
    const std::string number = std::to_string(i);
    const std::u16string id = u"d" + std::u16string(number.begin(), number.end());
    ASSERT_EQ(deepest->put_innerHTML(ComBstr(levels + u"<div id=" + id + u"></div>")), S_OK);
    deepest = ById(doc, id.c_str());
    ASSERT_TRUE(deepest) << i;
  }
  ASSERT_EQ(deepest->put_innerHTML(ComBstr(u"<b id=w>deep</b>")), S_OK);
  h::PageDrawing d;
  ASSERT_EQ(h::DescribePage(doc.Get(), 1u << 20, &d), S_OK);
  uint32_t s = 0, e = 0;
  ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"w"), &s, &e));
  EXPECT_EQ(d.text.substr(s, e - s), u"deep");
  ASSERT_TRUE(StyleAt(d, s));
  EXPECT_TRUE(StyleAt(d, s)->bold);
  EXPECT_EQ(StyleAt(d, s)->color, u"#008000");
}

// Spans are kept short where they can be: lengths about 64K units and beyond keep their true ends, for the
// long element and the text around it.
TEST(ViewTest, ElementSpansKeepTheirEndsAroundAndBeyond64KUnits) {
  for (size_t length : {65533u, 65534u, 65535u, 65536u, 70000u}) {
    ComPtr<IHTMLDocument2> doc =
        Parse("<p id=a>" + std::string(length, 'x') + "<b id=b>y</b></p><p id=c>z</p><p id=d><i id=e></i></p>");
    uint32_t s = 0, e = 0;
    ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"a"), &s, &e)) << length;
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, length + 1) << length;
    ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"b"), &s, &e)) << length;
    EXPECT_EQ(s, length);
    EXPECT_EQ(e, length + 1);
    ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), u"c"), &s, &e)) << length;
    EXPECT_EQ(s, length + 3);  // after the break between the paragraphs
    EXPECT_EQ(e, length + 4);
    for (const char16_t* empty : {u"d", u"e"}) {  // an empty paragraph and element: a place at the end
      ASSERT_TRUE(h::ElementSpan(doc.Get(), Key(doc.Get(), empty), &s, &e)) << length;
      EXPECT_EQ(s, length + 4);
      EXPECT_EQ(e, length + 4);
    }
  }
}

TEST(ViewTest, TheDescriptionStopsAtItsLimitBetweenUnits) {
  ComPtr<IHTMLDocument2> doc = Parse("<p>abcd</p><p>efgh</p>");
  for (size_t limit : {0u, 3u, 5u, 6u, 7u}) {
    h::PageDrawing d;
    ASSERT_EQ(h::DescribePage(doc.Get(), limit, &d), S_OK);
    EXPECT_TRUE(d.cut);
    EXPECT_LE(d.text.size(), limit);
    EXPECT_TRUE(d.text.empty() || d.text.back() != u'\r') << limit;  // never CR without its LF
    for (const h::DrawRun& r : d.runs) EXPECT_LE(r.end, d.text.size());
  }
}

// The control shows frames, so what a page offers to browsers without them is not drawn: the markup kept as
// the text of a frameset's NOFRAMES, or the NOFRAMES of a body.
TEST(ViewTest, WhatAPageOffersWithoutFramesIsNotDrawn) {
  for (const char* page :
       {"<frameset cols='*,*'><frame src=a.html><frame src=b.html>"
        "<noframes><body><p>Your browser does not show frames.</p></body></noframes></frameset>",
        "<p>Shown</p><noframes><p>Your browser does not show frames.</p></noframes>"}) {
    ComPtr<IHTMLDocument2> doc = Parse(page);
    h::PageDrawing d;
    ASSERT_EQ(h::DescribePage(doc.Get(), 1000, &d), S_OK);
    EXPECT_EQ(d.text.find(u"frames"), std::u16string::npos) << page;
  }
}

TEST(ViewTest, TheBodyZoomIsOneWhenAbsentZeroOrBelow) {
  const struct {
    const char* style;
    float zoom;
  } cases[] = {{"", 1}, {"zoom:2", 2}, {"zoom:150%", 1.5f}, {"zoom:0", 1}, {"zoom:-2", 1}, {"zoom:normal", 1}};
  for (const auto& c : cases) {
    ComPtr<IHTMLDocument2> doc = Parse(std::string("<body style='") + c.style + "'>x</body>");
    h::PageDrawing d;
    h::DescribePage(doc.Get(), 100, &d);
    EXPECT_FLOAT_EQ(d.bodyZoom, c.zoom) << c.style;
  }
}

struct Recorder : h::PageObserver {
  std::vector<std::string> seen;
  void PageChanged(bool structure) override { seen.push_back(structure ? "structure" : "page"); }
  void AttributeChanged(h::ElementKey) override { seen.push_back("attribute"); }
  void SelectionChanged() override { seen.push_back("selection"); }
  void ScrolledIntoView(h::ElementKey) override { seen.push_back("scrolled"); }
};

struct FixedGeometry : h::PageGeometry {
  h::ElementKey hit = h::kNoElement;
  bool Box(h::ElementKey, h::LayoutRect* box) override {
    *box = h::LayoutRect{1, 2, 3, 4};
    return true;
  }
  bool PositionAtPoint(LONG, LONG, uint32_t* pos) override {
    *pos = 0;
    return true;
  }
  h::ElementKey ElementAtPoint(LONG, LONG) override { return hit; }
  void Viewport(LONG* w, LONG* hgt) override { *w = 10, *hgt = 10; }
  void ContentSize(LONG* w, LONG* hgt) override { *w = 10, *hgt = 10; }
  void ScrollPosition(LONG* x, LONG* y) override { *x = 0, *y = 0; }
  void ScrollTo(LONG, LONG) override {}
};

TEST(ViewTest, TheObserverHearsOfChangesAndTheViewsGeometryAnswers) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=a>one</p><p id=b>two</p>");
  auto recorder = std::make_shared<Recorder>();
  ASSERT_EQ(h::SetPageObserver(doc.Get(), recorder), S_OK);
  ComPtr<IHTMLElement> a = ById(doc, u"a");
  a->setAttribute(ComBstr(u"highlight"), ComVariant(static_cast<LONG>(1)), 0);
  EXPECT_EQ(h::ElementWithFlag(doc.Get(), u"HIGHLIGHT"), Key(doc.Get(), u"a"));
  // A border drawn around an element changes none of the page's text; its display does.
  ComPtr<IHTMLStyle> style;
  a->get_style(style.Out());
  const uint64_t generation = h::RenderGeneration(doc.Get());
  style->setAttribute(ComBstr(u"borderStyle"), ComVariant(std::u16string(u"dashed")), 0);
  EXPECT_EQ(h::RenderGeneration(doc.Get()), generation);
  EXPECT_EQ(h::StyleValue(doc.Get(), Key(doc.Get(), u"a"), u"border-top-style"), u"dashed");
  style->setAttribute(ComBstr(u"borderColor"), ComVariant(std::u16string(u"red")), 0);
  EXPECT_EQ(h::StyleValue(doc.Get(), Key(doc.Get(), u"a"), u"border-top-color"), u"red");
  EXPECT_EQ(recorder->seen, (std::vector<std::string>{"attribute", "attribute", "attribute"}));
  style->setAttribute(ComBstr(u"display"), ComVariant(std::u16string(u"block")), 0);
  EXPECT_NE(h::RenderGeneration(doc.Get()), generation);
  EXPECT_EQ(recorder->seen.back(), "page");
  a->put_innerText(ComBstr(u"uno"));
  ComPtr<IHTMLTxtRange> range;
  As<IHTMLBodyElement>(Body(doc).Get())->createTextRange(range.Out());
  range->moveToElementText(a.Get());
  range->select();
  uint32_t s = 0, e = 0;
  EXPECT_TRUE(h::SelectionSpan(doc.Get(), &s, &e));
  EXPECT_EQ(e - s, 3u);
  a->scrollIntoView(ComVariant());
  ASSERT_GE(recorder->seen.size(), 4u);
  EXPECT_EQ(recorder->seen.front(), "attribute");
  EXPECT_NE(std::find(recorder->seen.begin(), recorder->seen.end(), "structure"), recorder->seen.end());
  EXPECT_NE(std::find(recorder->seen.begin(), recorder->seen.end(), "selection"), recorder->seen.end());
  EXPECT_EQ(recorder->seen.back(), "scrolled");

  auto geometry = std::make_shared<FixedGeometry>();
  geometry->hit = Key(doc.Get(), u"b");
  ASSERT_EQ(h::SetPageGeometry(doc.Get(), geometry), S_OK);
  ComPtr<IHTMLElement> hit;
  doc->elementFromPoint(5, 5, hit.Out());
  EXPECT_EQ(Get(hit.Get(), &IHTMLElement::get_id), u"b");
  LONG top = 0;
  a->get_offsetTop(&top);
  EXPECT_EQ(top, 2);
  // Back to the line model.
  h::SetPageGeometry(doc.Get(), nullptr);
  a->get_offsetTop(&top);
  EXPECT_EQ(top, 0);
}

}  // namespace
