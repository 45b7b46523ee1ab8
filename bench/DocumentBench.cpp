// The document model over a 1 MB page with tables, forms and preformatted text. Goals:
// - a tree walker visits every position of the page (every PRE line included) in under 50 ms
//   (BM_WalkAllPositions);
// - every packet of the body, collected in 50-packet walks as the collect-all request gathers them, in under
//   100 ms with the model built once (BM_AllPackets); its counter component_x, the heap the component adds
//   above the loaded DOM (model, indexes, expandos; the peak while collecting, each collection released after
//   delivery) divided by the page's bytes, stays under 4;
// - continuous reading from the page start to its first delivery in under 20 ms (BM_FirstPlayBatch).
// BM_BuildModel reports the model's construction. Counter own_x of BM_AllPackets is component_x without the
// page's rendered text (the platform's text of the BODY behind text ranges, innerText and the layout).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>

#include "BenchPages.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "testsupport/FakeCollector.h"
#include "dax/document/PlayIterator.h"
#include "dax/document/ZelDom.h"
#include "dax/model/ZelTreeWalker.h"
#include "html/html.h"

namespace {

using zelora::com::ComPtr;

size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

struct LoadedDocument {
  LoadedDocument() {
    zelora::html::PageSource source;
    source.bytes = zelora::bench::DocumentPage();
    source.url = u"http://example.com/page.html";
    zelora::html::CreateDocument(source, document.Out());
  }
  ComPtr<IHTMLDocument2> document;
};

struct LoadedPage : LoadedDocument {
  LoadedPage() {
    CFrameRecord record;
    record.document = document;
    dom = std::make_unique<CZelDom>(record, 0, &core, &settings);
  }
  CFakeCollector core;
  CDaxSettings settings;
  std::unique_ptr<CZelDom> dom;
};

// Collects every packet of the body in 50-packet walks, each walk going on after the last packet of the one
// before; each collection is released after it was looked at. Answers the packet count; `probe` runs while
// each collection is alive.
template <class Probe>
long CollectAll(CZelDom& dom, Probe&& probe) {
  CNodeSelector start = dom.GetBodyNode();
  CNodeSelector end = start;
  end.SetAtEnd(true);
  long packets = 0;
  for (;;) {
    ComPtr<IDispatch> batch;
    batch.Attach(dom.CollectRange(start, end, DAXCTX_DEFAULT, -1));
    ComPtr<IDaxPacketCollection> c;
    batch->QueryInterface(c.Out());
    auto* collection = static_cast<CoDaxPacketCollection*>(c.Get());
    const long count = collection->Size();
    if (count == 0) break;
    packets += count;
    probe();
    CZelTreeWalker next(*collection->PacketAt(count - 1)->NodeProxy());
    if (next.IsEqual(end) || !next.MoveNext()) break;
    start = next;
  }
  return packets;
}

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

void BM_BuildModel(benchmark::State& state) {
  LoadedDocument loaded;
  CFakeCollector core;
  CDaxSettings settings;
  for (auto _ : state) {
    CFrameRecord record;
    record.document = loaded.document;
    CZelDom dom(record, 0, &core, &settings);
    benchmark::DoNotOptimize(&dom);
  }
}

void BM_AllPackets(benchmark::State& state) {
  LoadedDocument loaded;
  CFakeCollector core;
  CDaxSettings settings;
  const size_t before = HeapInUse();
  size_t peak = before;
  {
    // The page's rendered text, which the model's construction asks for anyway (the language guess reads
    // the BODY's text) and which showing the page or its first highlight builds in the browser: made first
    // so that counter own_x tells the component's own objects from it.
    ComPtr<IHTMLElement> body;
    zelora::com::ComBstr text;
    loaded.document->get_body(body.Out());
    body->get_innerText(text.Out());
  }
  const size_t shown = HeapInUse();
  CFrameRecord record;
  record.document = loaded.document;
  CZelDom dom(record, 0, &core, &settings);
  const size_t built = HeapInUse();
  long packets = 0;
  for (auto _ : state) {
    packets = CollectAll(dom, [&] { peak = std::max(peak, HeapInUse()); });
    benchmark::DoNotOptimize(packets);
  }
  state.counters["packets"] = static_cast<double>(packets);
  state.counters["model_x"] =
      static_cast<double>(built - before) / static_cast<double>(zelora::bench::DocumentPage().size());
  state.counters["component_x"] =
      static_cast<double>(peak - before) / static_cast<double>(zelora::bench::DocumentPage().size());
  state.counters["own_x"] =
      static_cast<double>(peak - shown) / static_cast<double>(zelora::bench::DocumentPage().size());
}

void BM_FirstPlayBatch(benchmark::State& state) {
  LoadedPage page;
  for (auto _ : state) {
    CPlayIterator play(page.dom.get(), 1, &page.core, PLAY_FROM_CURSOR, page.dom->RootPosition(), 0);
    play.Step();
    state.PauseTiming();
    page.core.events.clear();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_WalkAllPositions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlayBatch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
