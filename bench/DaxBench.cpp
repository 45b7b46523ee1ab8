// The browser object's time slices and events. Goals:
// - with a work item whose step takes about 1 ms, Run returns within 5 ms after its 1000 ms slice
//   (BM_RunSlice: counter overrun_ms is the time past the slice);
// - PacketsReady with a collection of 50 packets reaches two advised sinks in under 10 us (BM_PacketsReady);
// - with the 1 MB ordinary page loaded from a file by the real browser control and a host that asks for the
//   whole page on NewDocuments and runs the work on RunRequest, the first PacketsReady comes within 30 ms of
//   the top document's DocumentComplete (BM_FirstPacketsAfterLoad: counter first_packets_ms, the worst load,
//   negative when the packets come before DocumentComplete, as they do when the component starts on the page's
//   own object before the page's scripts run; from_navigate_ms: the same packets from Navigate2, the whole
//   road). A load whose packets never come stops the benchmark with an error.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BenchPages.h"
#include "TemporaryStation.h"

#include "com/connection.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/com/Collector.h"
#include "html/browser.h"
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

void BM_FirstPacketsAfterLoad(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "zelora-daxbench-page.html";
  {
    std::ofstream out(file, std::ios::binary);
    out << zelora::bench::OrdinaryPage();
  }
  const std::string path = file.string();
  const std::u16string url = u"file://" + std::u16string(path.begin(), path.end());
  using Clock = std::chrono::steady_clock;
  Clock::time_point completed{}, firstPackets{};
  bool haveCompleted = false, havePackets = false;

  ComPtr<IWebBrowser2> control;
  zelora::html::CreateWebBrowser(nullptr, control.Out());
  ComPtr<CoDaxBrowser> browser = Make<CoDaxBrowser>();
  // The top document's DocumentComplete, heard before the component hears it.
  auto loads = Make<zelora::com::DispatchSink>(DIID_DWebBrowserEvents2, [&](DISPID id, DISPPARAMS* p, VARIANT*) {
    if (id == DISPID_DOCUMENTCOMPLETE && p->cArgs == 2 && p->rgvarg[1].vt == VT_DISPATCH &&
        ComPtr<IDispatch>(p->rgvarg[1].pdispVal).IsSameObject(control.Get()) && !haveCompleted) {
      completed = Clock::now();
      haveCompleted = true;
    }
    return S_OK;
  });
  zelora::com::Connection loadConnection;
  loadConnection.Connect(control.Get(), DIID_DWebBrowserEvents2, loads->Identity());
  browser->put_WebBrowser(control.Get());
  auto host = Make<zelora::com::DispatchSink>(DIID_DDaxBrowserEvents, [&](DISPID id, DISPPARAMS*, VARIANT*) {
    if (id == DAXEVENT_NewDocuments) browser->CollectAllAsync(1);
    if (id == DAXEVENT_RunRequest) browser->Run();
    if (id == DAXEVENT_PacketsReady && !havePackets) {
      firstPackets = Clock::now();
      havePackets = true;
    }
    return S_OK;
  });
  zelora::com::Connection hostConnection;
  hostConnection.Connect(browser->Identity(), DIID_DDaxBrowserEvents, host->Identity());
  double worst = -1e9, worstFromNavigate = 0;
  for (auto _ : state) {
    haveCompleted = havePackets = false;
    zelora::com::ComVariant address(url);
    const Clock::time_point navigated = Clock::now();
    control->Navigate2(&address, nullptr, nullptr, nullptr, nullptr);
    zelora::html::WaitForBrowser(control.Get(), 60000);
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
    while (!(haveCompleted && havePackets) && Clock::now() < giveUp) zelora::html::PumpBrowser(control.Get(), 5);
    if (!haveCompleted || !havePackets) {
      state.SkipWithError(haveCompleted ? "no packets came after the load" : "the load did not complete");
      break;
    }
    worst = std::max(worst, std::chrono::duration<double, std::milli>(firstPackets - completed).count());
    worstFromNavigate =
        std::max(worstFromNavigate, std::chrono::duration<double, std::milli>(firstPackets - navigated).count());
    browser->Abort();
    browser->Run();
  }
  state.counters["first_packets_ms"] = worst;
  state.counters["from_navigate_ms"] = worstFromNavigate;
  hostConnection.Disconnect();
  loadConnection.Disconnect();
  browser = nullptr;
  control = nullptr;
  std::filesystem::remove(file);
}
BENCHMARK(BM_FirstPacketsAfterLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv); }
