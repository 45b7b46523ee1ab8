// The page's line model: boxes, sizes, scrolling, hit tests and text ranges at points.
#include "testsupport/HtmlTestSupport.h"

namespace {

using namespace zelora::test::html;

LONG Prop(IHTMLElement* e, HRESULT (STDMETHODCALLTYPE IHTMLElement::*getter)(LONG*)) {
  LONG v = -1;
  EXPECT_EQ((e->*getter)(&v), S_OK);
  return v;
}

LONG ClientTop(IHTMLElement* e) {
  ComPtr<IHTMLRect> r;
  EXPECT_EQ(As<IHTMLElement2>(e)->getBoundingClientRect(r.Out()), S_OK);
  LONG top = -1;
  r->get_top(&top);
  return top;
}

ComPtr<IHTMLWindow2> WindowOf(IHTMLDocument2* doc) {
  ComPtr<IHTMLWindow2> w;
  doc->get_parentWindow(w.Out());
  return w;
}

std::string Lines(int n) {
  std::string html;
  for (int i = 0; i < n; ++i) html += "<p id=p" + std::to_string(i) + ">line " + std::to_string(i) + "</p>";
  return html;
}

// The component's way of bringing an element to the middle of the window: the scroll it asks for.
LONG ScrollToMiddle(IHTMLDocument2* doc, IHTMLElement* e) {
  ComPtr<IHTMLElement> html;
  As<IHTMLDocument3>(doc)->get_documentElement(html.Out());
  LONG hb = 0, hh = 0;
  As<IHTMLElement2>(Body(doc).Get())->get_clientHeight(&hb);
  As<IHTMLElement2>(html.Get())->get_clientHeight(&hh);
  LONG h = (hb < 1 || hh < 1) ? std::max(hb, hh) : std::min(hb, hh);
  LONG y = ClientTop(e);
  LONG dy = 0;
  if (y < h / 10) dy = y - h / 2;
  else if (y > h - h / 10) dy = y - h + h / 2;
  if (dy) WindowOf(doc)->scrollBy(0, dy);
  return dy;
}

TEST(LayoutTest, BlocksStartLinesWordsWrapAndObjectsTakeTheirSizes) {
  std::string longWords = std::string(60, 'a') + " " + std::string(60, 'b');
  ComPtr<IHTMLDocument2> doc = Parse("<p id=a>first</p><p id=b>" + longWords +
                                     "</p><p id=c>x<img id=i width=100 height=50>y</p>"
                                     "<p id=h style='display:none'>gone</p>");
  ComPtr<IHTMLElement> a = ById(doc, u"a"), b = ById(doc, u"b"), c = ById(doc, u"c"), img = ById(doc, u"i");
  EXPECT_EQ(Prop(a, &IHTMLElement::get_offsetTop), 0);
  EXPECT_EQ(Prop(a, &IHTMLElement::get_offsetHeight), 16);
  EXPECT_EQ(Prop(a, &IHTMLElement::get_offsetWidth), 800);  // a block spans the viewport
  EXPECT_EQ(Prop(b, &IHTMLElement::get_offsetTop), 16);
  EXPECT_EQ(Prop(b, &IHTMLElement::get_offsetHeight), 32);  // the second word wrapped
  EXPECT_EQ(Prop(c, &IHTMLElement::get_offsetTop), 48);
  EXPECT_EQ(Prop(c, &IHTMLElement::get_offsetHeight), 50);
  EXPECT_EQ(Prop(img, &IHTMLElement::get_offsetLeft), 8);
  EXPECT_EQ(Prop(img, &IHTMLElement::get_offsetWidth), 100);
  EXPECT_EQ(Prop(img, &IHTMLElement::get_offsetHeight), 50);
  EXPECT_EQ(Prop(ById(doc, u"h"), &IHTMLElement::get_offsetHeight), 0);
  LONG w = 0, h = 0;
  As<IHTMLElement2>(Body(doc).Get())->get_clientWidth(&w);
  As<IHTMLElement2>(Body(doc).Get())->get_clientHeight(&h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST(LayoutTest, ScrollingBringsAnElementToTheMiddleAndStaysInsideThePage) {
  ComPtr<IHTMLDocument2> doc = Parse(Lines(100));  // 1600 pixels in a 600-pixel window
  ComPtr<IHTMLWindow2> w = WindowOf(doc);
  ComPtr<IHTMLElement> e = ById(doc, u"p20");  // at 320 in the page
  // At 5 % of the window: scrolled by its top minus 300.
  EXPECT_EQ(w->scrollBy(0, 290), S_OK);
  EXPECT_EQ(ClientTop(e), 30);
  EXPECT_EQ(ScrollToMiddle(doc, e), 30 - 300);
  EXPECT_EQ(ClientTop(e), 300);
  // In the middle: nothing.
  EXPECT_EQ(ScrollToMiddle(doc, e), 0);
  // At 95 %: by its top minus 300.
  ComPtr<IHTMLElement> low = ById(doc, u"p50");  // at 800 in the page
  w->scrollBy(0, 210);
  EXPECT_EQ(ClientTop(low), 570);
  EXPECT_EQ(ScrollToMiddle(doc, low), 570 - 300);
  EXPECT_EQ(ClientTop(low), 300);
  // Kept inside the page.
  w->scrollBy(0, -100000);
  EXPECT_EQ(ClientTop(e), 320);
  w->scrollBy(0, 100000);
  EXPECT_EQ(ClientTop(ById(doc, u"p99")), 600 - 16);
  // scrollIntoView puts the element at the top.
  ById(doc, u"p50")->scrollIntoView(ComVariant(true));
  EXPECT_EQ(ClientTop(ById(doc, u"p50")), 0);
}

TEST(LayoutTest, PointsFindTheElementAndTheWordUnderThem) {
  ComPtr<IHTMLDocument2> doc = Parse("<p id=p>plain <b id=w>bold</b> text</p><p id=q>second</p>");
  ComPtr<IHTMLElement> hit;
  struct {
    LONG x, y;
    const char16_t* id;  // null: the BODY
  } cases[] = {{50, 5, u"w"}, {5, 5, u"p"}, {10, 20, u"q"}, {700, 500, nullptr}, {400, 5, nullptr}};
  for (auto& c : cases) {
    ASSERT_EQ(doc->elementFromPoint(c.x, c.y, hit.Out()), S_OK);
    EXPECT_EQ(hit.Get(), c.id ? ById(doc, c.id).Get() : Body(doc).Get()) << c.x << "," << c.y;
  }
  ASSERT_EQ(doc->elementFromPoint(-1, 5, hit.Out()), S_OK);
  EXPECT_FALSE(hit);

  ComPtr<IHTMLTxtRange> r;
  As<IHTMLBodyElement>(Body(doc).Get())->createTextRange(r.Out());
  ASSERT_EQ(r->moveToPoint(50, 5), S_OK);
  ComPtr<IHTMLElement> parent;
  r->parentElement(parent.Out());
  EXPECT_EQ(parent.Get(), ById(doc, u"w").Get());
  LONG moved = 0;
  r->moveEnd(ComBstr(u"character"), 3, &moved);
  EXPECT_EQ(Get(r.Get(), &IHTMLTxtRange::get_text), u"bol");
}

// A page of more tall pictures than a LONG can measure: what follows them still lies below what comes before
// them (not at a wrapped, negative place), and scrolling to it brings it into the window.
TEST(LayoutTest, APageTallerThanCoordinatesReachStaysInOrder) {
  std::string html = "<p id=before>before</p>";
  for (int i = 0; i < 22000; ++i) html += "<img width=800 height=100000>";
  ComPtr<IHTMLDocument2> doc = Parse(html + "<p id=after>after</p>");
  const LONG before = Prop(ById(doc, u"before"), &IHTMLElement::get_offsetTop);
  const LONG after = Prop(ById(doc, u"after"), &IHTMLElement::get_offsetTop);
  EXPECT_GT(after, before);
  EXPECT_GT(after, 1000000000);
  EXPECT_GT(Prop(Body(doc), &IHTMLElement::get_offsetHeight), after);
  // Brought into view, it shows in the window.
  ById(doc, u"after")->scrollIntoView(ComVariant(true));
  EXPECT_GE(ClientTop(ById(doc, u"after")), 0);
  EXPECT_LT(ClientTop(ById(doc, u"after")), 600);
}

}  // namespace
