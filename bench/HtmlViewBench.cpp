// The HTML view's drawing of bench/BenchPages.h's 1 MB page: making and laying out the drawing (goal under
// 2 s), moving the component's highlight to the next element across the page (goal under 5 ms) and finding
// the element under a point (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "BenchPages.h"
#include "HtmlDrawing.h"
#include "com/ptr.h"
#include "html/html.h"
#include "html/view.h"

namespace {

using zelora::bench::OrdinaryPage;
using zelora::com::ComPtr;
using zelora::mfc::HtmlDrawing;

QApplication& Qt() {
  static int argc = 1;
  static char name[] = "HtmlViewBench";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication app(argc, argv);
  return app;
}

ComPtr<IHTMLDocument2> Page() {
  zelora::html::PageSource source;
  source.bytes = OrdinaryPage();
  source.url = u"http://example.com/page.html";
  ComPtr<IHTMLDocument2> doc;
  zelora::html::CreateDocument(source, doc.Out());
  return doc;
}

void BM_BuildAndLayOut(benchmark::State& state) {
  Qt();
  ComPtr<IHTMLDocument2> doc = Page();
  for (auto _ : state) {
    HtmlDrawing drawing;
    drawing.Build(doc.Get(), 1000, 1.0);
    benchmark::DoNotOptimize(drawing.Size());
  }
}

void BM_HighlightMove(benchmark::State& state) {
  Qt();
  ComPtr<IHTMLDocument2> doc = Page();
  HtmlDrawing drawing;
  drawing.Build(doc.Get(), 1000, 1.0);
  // The elements with text, in document order: the highlight goes from each to the next.
  std::vector<zelora::html::ElementKey> elements;
  zelora::html::PageDrawing described;
  zelora::html::DescribePage(doc.Get(), HtmlDrawing::kMaxDrawnUnits, &described);
  for (const auto& run : described.runs)
    if (elements.empty() || elements.back() != run.element) elements.push_back(run.element);
  size_t i = 0;
  for (auto _ : state) {
    uint32_t s = 0, e = 0;
    zelora::html::ElementSpan(doc.Get(), elements[i], &s, &e);
    // As the view moves its highlight: the first line kept in sight, then the lines in sight.
    const QRectF first = drawing.FirstRect(s, e);
    benchmark::DoNotOptimize(drawing.SpanRects(s, e, first.top(), first.top() + 600));
    i = (i + elements.size() / 97 + 1) % elements.size();
  }
}

void BM_HitTest(benchmark::State& state) {
  Qt();
  ComPtr<IHTMLDocument2> doc = Page();
  HtmlDrawing drawing;
  drawing.Build(doc.Get(), 1000, 1.0);
  const QSizeF size = drawing.Size();
  double y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(drawing.ElementAt(QPointF(200, y)));
    y += size.height() / 89;
    if (y >= size.height()) y -= size.height();
  }
}

}  // namespace

BENCHMARK(BM_BuildAndLayOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
