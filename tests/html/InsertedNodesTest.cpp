// Nodes a page's script makes and puts in (createElement, createTextNode, appendChild, insertBefore), in a load
// handler, a timer and a button's click, are drawn as the same nodes parsed from markup are.
#include "testsupport/BrowserTestSupport.h"
#include "html/view.h"
#include "win/user.h"

namespace {

using namespace zelora::test::html;
namespace h = zelora::html;

uint64_t gNow = 1000;
uint64_t TestNow() { return gNow; }

// What a drawing shows, without the element keys of its document: text, blocks, objects and runs with their
// styles.
std::string Shown(IHTMLDocument2* doc) {
  h::PageDrawing d;
  EXPECT_EQ(h::DescribePage(doc, 1u << 20, &d), S_OK);
  std::string out = Narrow(d.text) + "\n";
  for (const h::DrawBlock& b : d.blocks)
    out += "block " + std::to_string(b.start) + " kind " + std::to_string(static_cast<int>(b.kind)) + " level " +
           std::to_string(b.level) + " marker " + Narrow(b.marker) + "\n";
  for (const h::DrawObject& o : d.objects)
    out += "object " + std::to_string(o.pos) + " " + Narrow(o.label) + (o.field ? " field\n" : "\n");
  for (const h::DrawRun& r : d.runs) {
    const h::DrawStyle& s = d.styles[r.style];
    out += "run " + std::to_string(r.start) + "-" + std::to_string(r.end) + " " + std::to_string(s.sizePx) +
           (s.bold ? " bold" : "") + (s.link ? " link" : "") + "\n";
  }
  return out;
}

TEST(InsertedNodes, AreDrawnAsTheSameNodesParsedFromMarkup) {
  auto parsed = NewBrowser();
  ASSERT_TRUE(Go(parsed.Get(), FileUrl("trial/filled.html")));
  const std::string expected = Shown(Doc(parsed.Get()).Get());
  ASSERT_NE(expected.find("Inserted item"), std::string::npos) << expected;

  const struct {
    const char* page;
    bool byTimer;
    bool byClick;
  } cases[] = {{"trial/loaded.html", false, false}, {"trial/timer.html", true, false}, {"trial/clicked.html", false, true}};
  zelora::win::user::SetClockForTesting(TestNow);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    auto b = NewBrowser();
    ASSERT_TRUE(Go(b.Get(), FileUrl(c.page)));
    ComPtr<IHTMLDocument2> doc = Doc(b.Get());
    if (c.byTimer || c.byClick) {
      EXPECT_EQ(Shown(doc.Get()).find("Inserted item"), std::string::npos);
    }
    if (c.byTimer) {
      gNow += 100;
      zelora::test::DispatchPending();
    }
    if (c.byClick) {
      ASSERT_EQ(ElementIn(b.Get(), u"fill")->click(), S_OK);
    }
    EXPECT_EQ(Shown(doc.Get()), expected);
  }
  zelora::win::user::SetClockForTesting(nullptr);
}

}  // namespace
