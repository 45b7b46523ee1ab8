// Event positions and document services: a mouse point read through the BODY's zoom, the mouse-down and
// mouse-up bookkeeping, the move of the point of regard to a point, the client size and the header cell by id.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/model/DomException.h"

using namespace zelora::test::dax;

namespace {

// A mouse event at a point of the page window.
class PointEvent : public TestEventObject {
 public:
  STDMETHODIMP get_clientX(LONG* p) override { return *p = x, S_OK; }
  STDMETHODIMP get_clientY(LONG* p) override { return *p = y, S_OK; }
  LONG x = 0;
  LONG y = 0;
};

// A page of one paragraph of text; Event gives a mouse event on a character of it at a zoom.
struct TextPage : Page {
  explicit TextPage(const char* bodyStyle)
      : Page(std::string("<body style='") + bodyStyle + "'><p id=p>abcdefghij</p><p id=empty></p></body>") {}
  ComPtr<IHTMLEventObj> Event(long character, double zoom) {
    ComPtr<IHTMLElement> p = Element(u"p");
    LONG left = 0, top = 0, width = 0, height = 0;
    p->get_offsetLeft(&left);
    p->get_offsetTop(&top);
    p->get_offsetHeight(&height);
    width = 8;  // the browser control's line model lays text out in cells 8 pixels wide
    ComPtr<PointEvent> event = zelora::com::Make<PointEvent>();
    event->x = static_cast<LONG>((left + width * character + width / 2) * zoom);
    event->y = static_cast<LONG>((top + height / 2) * zoom);
    event->put_srcElement(p);
    return ComPtr<IHTMLEventObj>(event.Get());
  }
};

TEST(EventPositionTest, PointsAreReadThroughTheZoom) {
  struct Case {
    const char* style;
    double zoom;
  } cases[] = {{"", 1.0}, {"zoom: 150%", 1.5}, {"zoom: 2", 2.0}, {"zoom: normal", 1.0}, {"zoom: -3", 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TextPage page(c.style);
    CNodeSelector position;
    long offset = 0;
    page.dom->PositionFromEvent(page.Event(3, c.zoom), position, offset);
    EXPECT_EQ(position.GetTagEnum(), DAX_TEXT);
    EXPECT_EQ(offset, 3);
    page.dom->MovePorToEvent(page.Event(6, c.zoom));
    EXPECT_TRUE(page.dom->GetPOR().IsEqual(page.Child(u"p")));
    EXPECT_EQ(page.dom->GetPOROffset(), 6);
  }
}

TEST(EventPositionTest, MouseDownAndUp) {
  TextPage page("");
  // An element without children stands for itself, offset 0.
  ComPtr<PointEvent> onEmpty = zelora::com::Make<PointEvent>();
  onEmpty->put_srcElement(page.Element(u"empty"));
  page.dom->RecordMouseDown(ComPtr<IHTMLEventObj>(onEmpty.Get()));
  EXPECT_TRUE(page.dom->GetMouseDownPosition().IsEqual(page.At(u"empty")));
  EXPECT_EQ(page.dom->GetMouseDownOffset(), 0);

  // A backward drag: mouse up before mouse down records the mouse-up point.
  page.dom->RecordMouseDown(page.Event(7, 1));
  EXPECT_EQ(page.dom->GetMouseDownOffset(), 7);
  page.dom->RecordMouseUp(page.Event(2, 1));
  EXPECT_TRUE(page.dom->GetMouseUpPosition().IsEqual(page.Child(u"p")));
  EXPECT_EQ(page.dom->GetMouseUpOffset(), 2);

  // A click after it without a selection leaves the mouse-up record alone.
  page.dom->RecordMouseDown(page.Event(4, 1));
  page.dom->RecordMouseUp(page.Event(4, 1));
  EXPECT_EQ(page.dom->GetMouseUpOffset(), 2);

  // A forward drag with a selection: the selection's end.
  ComPtr<IHTMLTxtRange> selection;
  selection.Attach(page.dom->SetSelection(page.Child(u"p"), 4, page.Child(u"p"), 9));
  ASSERT_TRUE(selection);
  ASSERT_EQ(selection->select(), S_OK);
  page.dom->RecordMouseUp(page.Event(9, 1));
  EXPECT_TRUE(page.dom->GetMouseUpPosition().IsEqual(page.Child(u"p")));
  EXPECT_EQ(page.dom->GetMouseUpOffset(), 9);

  // An event without a source element cannot be placed.
  ComPtr<PointEvent> nowhere = zelora::com::Make<PointEvent>();
  EXPECT_THROW(page.dom->RecordMouseDown(ComPtr<IHTMLEventObj>(nowhere.Get())), CDomException);
}

TEST(EventPositionTest, ClientSizeAndHeaderCells) {
  Page page("<table><tr><th id=h1>A</th><td id=d1>x</td></tr></table>");
  long width = 0, height = 0;
  EXPECT_TRUE(page.dom->GetClientSize(width, height));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_TRUE(page.dom->GetHeaderCellById(CDaxString(u"h1")).IsEqual(page.At(u"h1")));
  for (const char16_t* id : {u"d1", u"H1", u"none"}) {
    try {
      page.dom->GetHeaderCellById(CDaxString(id));
      ADD_FAILURE() << Page::ToUtf8(id);
    } catch (const CDomException& e) {
      EXPECT_EQ(e.GetCode(), DAXERR_HTMLIDNotFound);
    }
  }
}

}  // namespace
