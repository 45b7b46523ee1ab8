// The drawing of a page in sections: laid out one under another, the sections place every element where one
// drawing of the whole page places it; and what the drawing lays out grows with what is shown or asked about,
// never with the page, however hostile: megabytes of bytes that are no UTF-8, one paragraph of megabytes, a
// table of a hundred thousand cells, a page of entities.
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "HtmlDrawing.h"
#include "testsupport/HtmlTestSupport.h"
#include "testsupport/QtApp.h"

namespace {

using zelora::mfc::DrawingSections;
using zelora::mfc::HtmlDrawing;
using zelora::test::html::Parse;

constexpr int kWidth = 640;

// Every element's box and the page's size, as a drawing of the page shows them.
struct Placed {
  std::vector<QRectF> boxes;
  QSizeF size;
};

Placed Place(IHTMLDocument2* doc, DrawingSections sections) {
  HtmlDrawing drawing;
  drawing.Build(doc, kWidth, 1.3, HtmlDrawing::kMaxDrawnUnits, sections);
  zelora::html::PageDrawing described;
  zelora::html::DescribePage(doc, HtmlDrawing::kMaxDrawnUnits, &described);
  Placed placed;
  for (const zelora::html::DrawRun& run : described.runs) {
    uint32_t s = 0, e = 0;
    if (zelora::html::ElementSpan(doc, run.element, &s, &e)) placed.boxes.push_back(drawing.SpanBox(s, e));
  }
  placed.size = drawing.Size();
  return placed;
}

TEST(HtmlDrawing, SectionsPlaceEveryElementWhereOneDrawingDoes) {
  zelora::test::StartQt();
  std::string page = "<h1>Title</h1><p>First paragraph with <b>bold</b> and <a href=x>a link</a>.</p>"
                     "<ol start=3><li>one<li>two<br>second line<li>three</ol><table><tr><td>a<td>b</tr></table>"
                     "<pre>code\n  more code</pre><blockquote>quoted</blockquote><h2>Next</h2>";
  for (int i = 0; i < 12; ++i) page += "<p>Paragraph " + std::to_string(i) + " of words enough to wrap once.</p>";
  auto doc = Parse(page);
  const Placed whole = Place(doc.Get(), DrawingSections{1u << 20, 1u << 20, 4});
  // Sections of a few blocks each, two of them laid out at a time.
  const Placed parted = Place(doc.Get(), DrawingSections{64, 3, 2});
  ASSERT_EQ(whole.boxes.size(), parted.boxes.size());
  for (size_t i = 0; i < whole.boxes.size(); ++i) {
    EXPECT_NEAR(parted.boxes[i].top(), whole.boxes[i].top(), 0.5) << i;
    EXPECT_NEAR(parted.boxes[i].left(), whole.boxes[i].left(), 0.5) << i;
    EXPECT_NEAR(parted.boxes[i].height(), whole.boxes[i].height(), 0.5) << i;
  }
  EXPECT_NEAR(parted.size.height(), whole.size.height(), 0.5);
}

// Printing puts the whole page in one document: a paragraph laid out in pieces is printed as one paragraph.
TEST(HtmlDrawing, PrintingShowsThePageWhateverItsSections) {
  zelora::test::StartQt();
  std::string page = "<h1>Title</h1><p>";
  for (int i = 0; i < 40; ++i) page += "a long paragraph of words ";
  page += "</p><ul><li>one<li>two</ul><p>last</p>";
  auto doc = Parse(page);
  std::vector<std::pair<int, std::string>> printed;
  for (const DrawingSections sections : {DrawingSections{1u << 20, 1u << 20, 4}, DrawingSections{64, 2, 2}}) {
    HtmlDrawing drawing;
    drawing.Build(doc.Get(), kWidth, 1.0, HtmlDrawing::kMaxDrawnUnits, sections);
    QTextDocument whole;
    drawing.FillWhole(&whole);
    printed.emplace_back(whole.blockCount(), whole.toPlainText().toStdString());
  }
  EXPECT_EQ(printed[1], printed[0]);
  EXPECT_EQ(printed[0].first, 5);
}

// A page's script may change it between two steps of measuring its drawing (the drawing is made again only
// some time after): the sections still to measure are drawn from the text as it was, whose nodes the script
// took out, without harm.
TEST(HtmlDrawing, MeasuringGoesOnWhileThePageChanges) {
  zelora::test::StartQt();
  std::string page = "<h1>Title</h1><div id=changing>";
  for (int i = 0; i < 40; ++i) page += "Line " + std::to_string(i) + " of words enough to wrap once.<br>";
  auto doc = Parse(page + "</div><p>Last</p>");
  HtmlDrawing drawing;
  drawing.Build(doc.Get(), kWidth, 1.0, HtmlDrawing::kMaxDrawnUnits, DrawingSections{64, 3, 2});
  ASSERT_TRUE(drawing.Measure());
  ASSERT_EQ(zelora::test::html::ById(doc.Get(), u"changing")->put_innerHTML(zelora::com::ComBstr(u"<p>Replaced</p>")),
            S_OK);
  while (drawing.Measure()) {
  }
  EXPECT_TRUE(drawing.Measured());
}

// Markup of about `units` units of text of each kind of attack.
std::string Hostile(const std::string& kind, size_t units) {
  std::string body;
  if (kind == "bytes that are no UTF-8") {
    body = "<p>" + std::string(units, '\xff') + "</p>";
  } else if (kind == "one paragraph") {
    body = "<p>";
    while (body.size() < units) body += "words of one endless paragraph ";
  } else if (kind == "a table") {
    body = "<table>";
    for (size_t cells = 0; cells * 3 < units; cells += 10) {
      body += "<tr>";
      for (int c = 0; c < 10; ++c) body += "<td>x</td>";
    }
    body += "</table>";
  } else {
    body = "<p>";
    for (size_t i = 0; i < units; ++i) body += "&amp;";
  }
  return "<html><head><meta charset=utf-8></head><body>" + body + "</body></html>";
}

TEST(HtmlDrawing, LayingOutCostsWhatIsShownNotThePage) {
  zelora::test::StartQt();
  // The most units a step of the drawing's layout may take: far less than the pages (300 000 units).
  const uint64_t section = 8192;
  for (const char* kind : {"bytes that are no UTF-8", "one paragraph", "a table", "entities"}) {
    SCOPED_TRACE(kind);
    auto doc = Parse(Hostile(kind, 300000));
    HtmlDrawing drawing;
    drawing.Build(doc.Get(), kWidth, 1.0);
    const uint32_t length = drawing.TextLength();
    ASSERT_GT(length, 250000u);
    EXPECT_EQ(drawing.LaidOutUnits(), 0u);
    // What is in sight: a section or two.
    QImage image(kWidth, 480, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      drawing.Paint(&painter, QRectF(0, 0, kWidth, 480), 0, 0);
    }
    EXPECT_LE(drawing.LaidOutUnits(), 2 * section);
    // Where the last unit is: its own section.
    const uint64_t before = drawing.LaidOutUnits();
    const QRectF last = drawing.SpanBox(length - 1, length);
    EXPECT_FALSE(last.isEmpty());
    EXPECT_LE(drawing.LaidOutUnits() - before, section);
    EXPECT_LE(last.bottom(), drawing.Size().height());
    // Measured while idle, a section at a time, each once: the whole work grows with the page.
    const uint64_t start = drawing.LaidOutUnits();
    uint64_t steps = 0;
    for (uint64_t at = start; drawing.Measure(); at = drawing.LaidOutUnits()) {
      EXPECT_LE(drawing.LaidOutUnits() - at, section);
      ++steps;
    }
    EXPECT_TRUE(drawing.Measured());
    EXPECT_LE(drawing.LaidOutUnits(), length + 3 * section);
    EXPECT_GE(steps, length / section / 2);
  }
}

}  // namespace
