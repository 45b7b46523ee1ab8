// The page DOM: parsing a page's bytes and building its nodes, for a 1 MB page of ordinary content and for a
// page holding a table of 10 000 rows. Goals: at least 20 MB/s, and memory at the highest point of a parse
// under 12 times the page's size. The counters report both: bytes_per_second, and peak_x (the heap in use at
// the parse's highest point, above what was in use before, divided by the page size) with dom_x (what the
// finished document keeps, likewise). A walk over every node through the COM interfaces is measured too.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "BenchPages.h"
#include "html/html.h"

namespace {

using zelora::bench::OrdinaryPage;
using zelora::bench::TablePage;
using zelora::com::ComPtr;

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

ComPtr<IHTMLDocument2> Build(const std::string& page) {
  zelora::html::PageSource source;
  source.bytes = page;
  source.url = u"http://example.com/page.html";
  ComPtr<IHTMLDocument2> doc;
  zelora::html::CreateDocument(source, doc.Out());
  return doc;
}

void MeasureMemory(benchmark::State& state, const std::string& page) {
  malloc_trim(0);
  size_t before = HeapInUse();
  size_t peak = 0;
  zelora::html::SetParsePeakProbe([](void* p) { *static_cast<size_t*>(p) = HeapInUse(); }, &peak);
  ComPtr<IHTMLDocument2> doc = Build(page);
  zelora::html::SetParsePeakProbe(nullptr, nullptr);
  size_t kept = HeapInUse();
  state.counters["peak_x"] = static_cast<double>(peak - before) / static_cast<double>(page.size());
  state.counters["dom_x"] = static_cast<double>(kept - before) / static_cast<double>(page.size());
  state.counters["page_kb"] = static_cast<double>(page.size()) / 1024.0;
}

void ParseAndBuild(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    ComPtr<IHTMLDocument2> doc = Build(page);
    benchmark::DoNotOptimize(doc.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
  MeasureMemory(state, page);
}

void BM_OrdinaryPage(benchmark::State& state) { ParseAndBuild(state, OrdinaryPage()); }
void BM_TenThousandRowTable(benchmark::State& state) { ParseAndBuild(state, TablePage()); }

// Visits every node in document order through firstChild/nextSibling/parentNode, as the component's walker
// does; the first walk makes the node objects, the later ones find them.
void BM_WalkOrdinaryPage(benchmark::State& state) {
  ComPtr<IHTMLDocument2> doc = Build(OrdinaryPage());
  ComPtr<IHTMLDocument3> d3;
  doc->QueryInterface(IID_IHTMLDocument3, reinterpret_cast<void**>(d3.Out()));
  size_t nodes = 0;
  for (auto _ : state) {
    ComPtr<IHTMLElement> root;
    d3->get_documentElement(root.Out());
    ComPtr<IHTMLDOMNode> n;
    root->QueryInterface(IID_IHTMLDOMNode, reinterpret_cast<void**>(n.Out()));
    ComPtr<IHTMLDOMNode> top = n;
    nodes = 0;
    while (n) {
      ++nodes;
      ComPtr<IHTMLDOMNode> next;
      n->get_firstChild(next.Out());
      while (!next && n && n.Get() != top.Get()) {
        n->get_nextSibling(next.Out());
        if (!next) {
          ComPtr<IHTMLDOMNode> parent;
          n->get_parentNode(parent.Out());
          n = parent;
        }
      }
      n = next;
    }
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nodes));
}

BENCHMARK(BM_OrdinaryPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandRowTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOrdinaryPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
