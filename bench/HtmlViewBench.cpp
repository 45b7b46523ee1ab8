// The HTML view's drawing of bench/BenchPages.h's 1 MB page: making and laying out the drawing (goal under
// 2 s), moving the component's highlight to the next element across the page (goal under 5 ms) and finding
// the element under a point (goal under 1 ms). BM_DescribeDeepPage describes a page whose script nested 40 000
// elements inside each other beside the same elements side by side: its counter deep_x, the ratio of the two
// times, stays under 20 (no walk to the top of the page for each element: it was near 800).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <string>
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

// A page of 40 000 DIVs, nested inside each other as only a page's script can nest them (each innerHTML of the
// deepest adds 400 levels), or side by side.
ComPtr<IHTMLDocument2> DivPage(bool nested) {
  using zelora::com::ComBstr;
  zelora::html::PageSource source;
  source.bytes = "<div id=d0></div>";
  source.url = u"http://example.com/page.html";
  ComPtr<IHTMLDocument2> doc;
  zelora::html::CreateDocument(source, doc.Out());
  ComPtr<IHTMLDocument3> d3;
  doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(d3.Out()));
  ComPtr<IHTMLElement> deepest;
  d3->getElementById(ComBstr(u"d0"), deepest.Out());
  std::u16string levels;
  for (int i = 0; i < 400; ++i) levels += u"<div>";
  if (!nested) {
    std::u16string all;
    for (int i = 0; i < 40000; ++i) all += u"<div></div>";
    deepest->put_innerHTML(ComBstr(all + u"x"));
    return doc;
  }
  for (int i = 0; i < 100; ++i) {
    deepest->put_innerHTML(ComBstr(levels + u"x"));
    ComPtr<IHTMLDOMNode> node;
    deepest->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(node.Out()));
    for (int k = 0; k < 400 && node; ++k) {
      ComPtr<IHTMLDOMNode> child;
      node->get_firstChild(child.Out());
      node = child;
    }
    ComPtr<IHTMLElement> next;
    if (node) node->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(next.Out()));
    if (!next) break;
    deepest = next;
  }
  return doc;
}

void BM_DescribeDeepPage(benchmark::State& state) {
  ComPtr<IHTMLDocument2> deep = DivPage(true), flat = DivPage(false);
  double deepSeconds = 0, flatSeconds = 0;
  for (auto _ : state) {
    for (auto [doc, seconds] : {std::pair{deep.Get(), &deepSeconds}, std::pair{flat.Get(), &flatSeconds}}) {
      // A change of the page makes its styles be worked out again.
      ComPtr<IHTMLElement> body;
      doc->get_body(body.Out());
      body->setAttribute(zelora::com::ComBstr(u"class"), zelora::com::ComVariant(u"again"), 0);
      body->setAttribute(zelora::com::ComBstr(u"class"), zelora::com::ComVariant(u"once more"), 0);
      const auto start = std::chrono::steady_clock::now();
      zelora::html::PageDrawing described;
      zelora::html::DescribePage(doc, HtmlDrawing::kMaxDrawnUnits, &described);
      *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(described.runs.size());
    }
  }
  state.counters["deep_x"] = flatSeconds > 0 ? deepSeconds / flatSeconds : 0;
}

}  // namespace

BENCHMARK(BM_DescribeDeepPage)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndLayOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
