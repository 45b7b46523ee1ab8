// The document model over a 1 MB page with tables and preformatted text. Goal: a tree walker visits every
// position of the page (every PRE line included) in under 50 ms (BM_WalkAllPositions).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchPages.h"
#include "dax/com/testing/FakeCollector.h"
#include "dax/document/ZelDom.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/html.h"

namespace {

using zelora::com::ComPtr;

struct LoadedPage {
  LoadedPage() {
    zelora::html::PageSource source;
    source.bytes = zelora::bench::DocumentPage();
    source.url = u"http://example.com/page.html";
    zelora::html::CreateDocument(source, document.Out());
    CFrameRecord record;
    record.document = document;
    dom = std::make_unique<CZelDom>(record, 0, &core, &settings);
  }
  CFakeCollector core;
  CDaxSettings settings;
  ComPtr<IHTMLDocument2> document;
  std::unique_ptr<CZelDom> dom;
};

void BM_WalkAllPositions(benchmark::State& state) {
  LoadedPage page;
  long positions = 0;
  for (auto _ : state) {
    CZelTreeWalker walker(page.dom->BodyPosition());
    walker.MoveToDocumentStart();
    positions = 1;
    while (walker.MoveNext()) ++positions;
    benchmark::DoNotOptimize(positions);
  }
  state.counters["positions"] = static_cast<double>(positions);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * positions);
}

}  // namespace

BENCHMARK(BM_WalkAllPositions)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
