// The browser object's time slices and events. Goals:
// - with a work item whose step takes about 1 ms, Run returns within 5 ms after its 1000 ms slice
//   (BM_RunSlice: counter overrun_ms is the time past the slice);
// - PacketsReady with a collection of 50 packets reaches two advised sinks in under 10 us (BM_PacketsReady).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "com/connection.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/com/Collector.h"
#include "html/page.h"

namespace {

using zelora::com::ComPtr;
using zelora::com::Make;

// Works for about 1 ms per step, forever.
class BusyItem : public CWorkItem {
 public:
  long Step() override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (std::chrono::steady_clock::now() < until) {
    }
    return kMoreWork;
  }
  long Delay() override { return 0; }
};

ComPtr<CoDaxBrowser> BrowserWithPage() {
  ComPtr<CoDaxBrowser> browser = Make<CoDaxBrowser>();
  browser->InitializeForScripting();
  ComPtr<IHTMLDocument2> doc;
  zelora::html::CreateDocumentFromText(u"<body><p>Bench</p></body>", u"http://example.com/", doc.Out());
  browser->AddDocument(doc);
  return browser;
}

void BM_RunSlice(benchmark::State& state) {
  ComPtr<CoDaxBrowser> browser = BrowserWithPage();
  browser->GetCore()->QueueWorkItem(new BusyItem);
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    browser->Run();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, ms - 1000.0);
  }
  state.counters["overrun_ms"] = worst;
  browser->Abort();
  browser->Run();
}
BENCHMARK(BM_RunSlice)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PacketsReady(benchmark::State& state) {
  ComPtr<CoDaxBrowser> browser = BrowserWithPage();
  long received = 0;
  auto sinkFn = [&](DISPID, DISPPARAMS*, VARIANT*) {
    ++received;
    return S_OK;
  };
  auto a = Make<zelora::com::DispatchSink>(DIID_DDaxBrowserEvents, sinkFn);
  auto b = Make<zelora::com::DispatchSink>(DIID_DDaxBrowserEvents, sinkFn);
  zelora::com::Connection ca, cb;
  ca.Connect(browser->Identity(), DIID_DDaxBrowserEvents, a->Identity());
  cb.Connect(browser->Identity(), DIID_DDaxBrowserEvents, b->Identity());
  ComPtr<CoDaxPacketCollection> packets = Make<CoDaxPacketCollection>();
  for (int i = 0; i < 50; ++i) {
    ComPtr<CoDaxPacket> packet = Make<CoDaxPacket>();
    packets->Add(packet.Get());
  }
  for (auto _ : state) browser->GetCore()->FirePacketsReady(1, packets.Get(), 2);
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_PacketsReady)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
