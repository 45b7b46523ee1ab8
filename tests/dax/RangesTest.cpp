// Selection, scrolling and text ranges against the page's layout and text ranges.
#include "PacketListing.h"
#include "html/page.h"

namespace zelora::test::dax {
namespace {

class WindowHost : public RecordingHost {
 public:
  bool ViewportSize(LONG* width, LONG* height) override {
    *width = 800;
    *height = 600;
    return true;
  }
};

struct Ranges : ::testing::Test {
  Ranges() {
    std::string html = "<body>";
    for (int i = 0; i < 200; ++i) html += "<p id=p" + std::to_string(i) + ">line " + std::to_string(i) + "</p>";
    html += "<pre id=pre>line one\nline two\nline three</pre><p id=last>first <b>bold</b> tail</p></body>";
    page = std::make_unique<Page>(html);
    zelora::html::SetPageHost(page->doc, std::make_shared<WindowHost>());
  }
  LONG Top(const char16_t* id) {
    auto e2 = As<IHTMLElement2>(page->Element(id));
    ComPtr<IHTMLRect> rect;
    LONG top = 0;
    if (e2 && SUCCEEDED(e2->getBoundingClientRect(rect.Out())) && rect) rect->get_top(&top);
    return top;
  }
  ComPtr<IHTMLWindow2> Window() {
    ComPtr<IHTMLWindow2> w;
    page->doc->get_parentWindow(w.Out());
    return w;
  }
  std::unique_ptr<Page> page;
};

TEST_F(Ranges, ScrollBringsElementsNearTheEdgesToTheMiddle) {
  struct Case {
    LONG placedAt;  // the element's top in the 600-pixel window before scrolling
    LONG expected;  // and after
  } cases[] = {{30, 300}, {300, 300}, {570, 300}};
  for (const Case& c : cases) {
    Window()->scrollBy(0, Top(u"p100") - c.placedAt);
    ASSERT_EQ(Top(u"p100"), c.placedAt);
    page->dom->ScrollIntoView(page->At(u"p100"), 0);
    EXPECT_EQ(Top(u"p100"), c.expected) << "from " << c.placedAt;
  }
  // A position with a character offset is not scrolled.
  Window()->scrollBy(0, Top(u"p100") - 30);
  CNodeSelector withOffset = page->Child(u"p100");
  withOffset.SetOffset(2);
  page->dom->ScrollIntoView(withOffset, 0);
  EXPECT_EQ(Top(u"p100"), 30);
  // A text position scrolls its element.
  page->dom->ScrollIntoView(page->Child(u"p100"), 0);
  EXPECT_EQ(Top(u"p100"), 300);
}

TEST_F(Ranges, SelectionIsMadeAndReadBack) {
  CDaxString text(u"unchanged");
  ComPtr<IHTMLTxtRange> none;
  none.Attach(page->dom->GetSelectionText(text));
  EXPECT_FALSE(none);
  EXPECT_EQ(U8(text), "unchanged");
  ComPtr<IHTMLTxtRange> made;
  made.Attach(page->dom->SetSelection(page->Child(u"p5"), 2, page->Child(u"p6"), 3));
  ASSERT_TRUE(made);
  ASSERT_EQ(made->select(), S_OK);
  ComPtr<IHTMLTxtRange> selection;
  selection.Attach(page->dom->GetSelectionText(text));
  ASSERT_TRUE(selection);
  EXPECT_NE(U8(text).find("ne 5"), std::string::npos) << U8(text);
  EXPECT_NE(U8(text).find("lin"), std::string::npos) << U8(text);
  EXPECT_EQ(U8(text).find("line 6"), std::string::npos) << U8(text);
  // Clearing the highlight range collapses and releases it.
  page->dom->SetHighlightRange(made);
  EXPECT_TRUE(page->dom->GetHighlightRange());
  page->dom->SetHighlightRange(nullptr);
  EXPECT_FALSE(page->dom->GetHighlightRange());
}

TEST_F(Ranges, OffsetFromRangeInsidePreformattedText) {
  struct Case {
    long offset;  // into the PRE's text
    long lineStart, inLine;
  } cases[] = {{3, 0, 3}, {12, 9, 4}, {21, 19, 4}};  // lines start after each CR; their text begins with LF
  for (const Case& c : cases) {
    CNodeSelector pre = page->Child(u"pre");
    ComPtr<IHTMLTxtRange> range;
    range.Attach(page->dom->SetSelection(pre, c.offset, pre, c.offset));
    ASSERT_TRUE(range);
    CNodeSelector position = pre;
    long offset = -7;
    OffsetFromRange(range, position, offset);
    EXPECT_EQ(position.GetOffset(), c.lineStart) << c.offset;
    EXPECT_EQ(offset, c.inLine) << c.offset;
  }
}

TEST_F(Ranges, RangeEndIsFoundInItsTextNode) {
  CNodeSelector tail = page->Child(u"last", 2);
  ComPtr<IHTMLTxtRange> range;
  range.Attach(page->dom->SetSelection(page->Child(u"last"), 0, page->Child(u"last"), 13));
  ASSERT_TRUE(range);
  CNodeSelector position = page->Child(u"last");
  long offset = -1;
  LocateRangeEnd(range, position, offset);
  EXPECT_TRUE(position.IsEqual(tail)) << Describe(position);
  EXPECT_EQ(offset, 3);
}

}  // namespace
}  // namespace zelora::test::dax
