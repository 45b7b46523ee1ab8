// One page on the main road, as the browser drives it, in a process of its own: the browser control loads the
// file, the component (OrvDax.so, created by class identifier from the station's registry, so registered there
// first) hears the load and is worked only through its COM interfaces, as the browser works it. On NewDocuments
// the host asks for the page summary and reads from the cursor (PlayBegin); when the first play batch arrives it
// asks for every packet of the page (CollectAllAsync); RunRequest is answered by Run once the asked delay is over.
// bench/LoadToPacketsBench.sh runs it on each page beside `lynx -dump` and prints the ratios.
//
//   LoadToPacketsBench [--started NS] <page.html>
//                                     prints one line: "new_documents_ms first_batch_ms all_packets_ms
//                                     rss_before_kb peak_kb packets characters first_digest all_digest" (times
//                                     from the process's start, as a whole `lynx -dump` is timed: NS is the
//                                     CLOCK_REALTIME nanoseconds at which the caller started it, e.g.
//                                     `$(date +%s%N)`; without it, the start the kernel recorded, to 10 ms;
//                                     rss_before_kb is what the process holds just before it navigates; the
//                                     digests stand for what the first batch and the whole page say, so a faster
//                                     build can be checked to say the same)
//   LoadToPacketsBench [--started NS] --first <page.html>
//                                     stops at the first play batch and prints "new_documents_ms first_batch_ms
//                                     first_digest": the road to the first words alone, for a profiler
//   LoadToPacketsBench --pages <dir>  writes the benchmarks' generated pages into <dir>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "BenchPages.h"
#include "com/connection.h"
#include "com/runtime.h"
#include "dax/com/OrvDaxLib.h"
#include "html/browser.h"

namespace {

using zelora::com::ComPtr;
using Clock = std::chrono::system_clock;

constexpr LONG kCookiePlay = 1;
constexpr LONG kCookieAll = 2;
constexpr uint64_t kDigestStart = 14695981039346656037ull;

// FNV-1a over the code units of a text and a separator.
template <class Text>
void Fold(uint64_t* digest, const Text& text) {
  for (auto c : text) *digest = (*digest ^ static_cast<uint64_t>(c)) * 1099511628211ull;
  *digest = (*digest ^ 0xFFFFu) * 1099511628211ull;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.compare(0, prefix.size(), prefix) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

int WritePages(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  using zelora::bench::HugePage;
  using zelora::bench::HugePageKind;
  const struct {
    const char* name;
    std::string page;
  } pages[] = {{"ordinary.html", zelora::bench::OrdinaryPage()},
               {"document.html", zelora::bench::DocumentPage()},
               {"table.html", zelora::bench::TablePage()},
               {"huge-bytes.html", HugePage(HugePageKind::kBytes)},
               {"huge-paragraph.html", HugePage(HugePageKind::kParagraph)},
               {"huge-table.html", HugePage(HugePageKind::kTable)},
               {"huge-entities.html", HugePage(HugePageKind::kEntities)}};
  for (const auto& p : pages) {
    std::ofstream out(dir / p.name, std::ios::binary);
    out << p.page;
    if (!out) return 1;
  }
  return 0;
}

struct Road {
  ComPtr<IDaxBrowser> dax;
  Clock::time_point navigated, newDocuments, firstBatch, allPackets;
  bool haveNewDocuments = false, haveFirstBatch = false, done = false;
  bool runDue = false;
  bool firstOnly = false;  // stop at the first play batch
  Clock::time_point runAt;
  long packets = 0, characters = 0;
  uint64_t firstDigest = kDigestStart, allDigest = kDigestStart;
  LONG error = 0;

  // Folds what the batch's packets say into `digest`; with `tally`, counts them and their characters too.
  void Count(IDispatch* batch, uint64_t* digest, bool tally) {
    ComPtr<IDaxPacketCollection> collection;
    if (!batch || FAILED(batch->QueryInterface(collection.Out()))) return;
    LONG n = 0;
    collection->get_Count(&n);
    if (tally) packets += n;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IDaxPacket> packet;
      LONG length = 0;
      if (FAILED(collection->GetPacket(i, packet.Out())) || !packet) continue;
      BSTR text = nullptr;
      LONG start = 0;
      packet->get_Length(&length);
      packet->get_Start(&start);
      packet->get_Text(&text);
      if (tally) characters += length;
      Fold(digest, zelora::com::BstrView(text));
      Fold(digest, std::to_string(start) + ":" + std::to_string(length));
      SysFreeString(text);
    }
  }

  HRESULT OnEvent(DISPID id, DISPPARAMS* p) {
    switch (id) {
      case DAXEVENT_NewDocuments: {
        newDocuments = Clock::now();
        haveNewDocuments = true;
        LONG documents = 0;
        dax->get_NumberOfDocuments(&documents);
        ComPtr<IDispatch> summary;
        dax->get_QuickSummary(summary.Out());
        dax->PlayBegin(kCookiePlay, PLAY_FROM_CURSOR);
        break;
      }
      case DAXEVENT_RunRequest:
        runDue = true;
        runAt = Clock::now() + std::chrono::milliseconds(p->cArgs ? p->rgvarg[0].lVal : 0);
        break;
      case DAXEVENT_PacketsReady: {
        if (p->cArgs != 3) break;
        const LONG cookie = p->rgvarg[2].lVal, flags = p->rgvarg[0].lVal;
        if (cookie == kCookiePlay && !haveFirstBatch) {
          firstBatch = Clock::now();
          haveFirstBatch = true;
          Count(p->rgvarg[1].vt == VT_DISPATCH ? p->rgvarg[1].pdispVal : nullptr, &firstDigest, false);
          if (firstOnly)
            done = true;
          else
            dax->CollectAllAsync(kCookieAll);
        } else if (cookie == kCookieAll) {
          Count(p->rgvarg[1].vt == VT_DISPATCH ? p->rgvarg[1].pdispVal : nullptr, &allDigest, true);
          if (flags & 1) {
            allPackets = Clock::now();
            done = true;
          }
        }
        break;
      }
      case DAXEVENT_Error:
        if (p->cArgs && p->rgvarg[0].lVal != DAXERR_NAV_EndOfPage) error = p->rgvarg[0].lVal;
        break;
      default:
        break;
    }
    return S_OK;
  }
};

// When the kernel started this process: its start in clock ticks after boot, moved onto the wall clock.
Clock::time_point ProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  unsigned long long ticks = 0;
  if (close != std::string::npos) {
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    fields >> ticks;  // field 22: starttime
  }
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const auto sinceBoot = std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
  const auto sinceStart =
      sinceBoot - std::chrono::nanoseconds(ticks * 1000000000ull / static_cast<unsigned long long>(sysconf(_SC_CLK_TCK)));
  return Clock::now() - std::chrono::duration_cast<Clock::duration>(sinceStart);
}

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int Measure(const std::filesystem::path& page, bool firstOnly, Clock::time_point started) {
  CoInitialize(nullptr);
  Road road;
  road.firstOnly = firstOnly;
  if (FAILED(zelora::com::Create(CLSID_CoDaxBrowser, &road.dax)) || !road.dax) {
    std::fprintf(stderr, "the component is not registered in this station\n");
    return 2;
  }
  ComPtr<IWebBrowser2> control;
  if (FAILED(zelora::html::CreateWebBrowser(nullptr, control.Out())) || FAILED(road.dax->put_WebBrowser(control.Get())))
    return 2;
  auto sink = zelora::com::Make<zelora::com::DispatchSink>(
      DIID_DDaxBrowserEvents, [&](DISPID id, DISPPARAMS* p, VARIANT*) { return road.OnEvent(id, p); });
  zelora::com::Connection connection;
  if (FAILED(connection.Connect(road.dax.Get(), DIID_DDaxBrowserEvents, sink->Identity()))) return 2;

  const std::string path = std::filesystem::absolute(page).string();
  zelora::com::ComVariant url(u"file://" + std::u16string(path.begin(), path.end()));
  const long rssBefore = StatusKb("VmRSS");
  road.navigated = Clock::now();
  control->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  const Clock::time_point giveUp = road.navigated + std::chrono::seconds(120);
  while (!road.done && road.error == 0 && Clock::now() < giveUp) {
    if (road.runDue && Clock::now() >= road.runAt) {
      road.runDue = false;
      road.dax->Run();
      continue;
    }
    const auto wait = road.runDue ? std::chrono::duration_cast<std::chrono::milliseconds>(road.runAt - Clock::now())
                                  : std::chrono::milliseconds(5);
    zelora::html::PumpBrowser(control.Get(), static_cast<DWORD>(std::max<long>(0, wait.count())));
  }
  if (!road.done) {
    std::fprintf(stderr, "%s: the page was not read to its end (error %d)\n", path.c_str(), static_cast<int>(road.error));
    return 1;
  }
  if (firstOnly)
    std::printf("%.1f %.1f %016llx\n", Ms(started, road.newDocuments), Ms(started, road.firstBatch),
                static_cast<unsigned long long>(road.firstDigest));
  else
    std::printf("%.1f %.1f %.1f %ld %ld %ld %ld %016llx %016llx\n", Ms(started, road.newDocuments),
                Ms(started, road.firstBatch), Ms(started, road.allPackets), rssBefore, StatusKb("VmHWM"),
                road.packets, road.characters, static_cast<unsigned long long>(road.firstDigest),
                static_cast<unsigned long long>(road.allDigest));
  std::fflush(stdout);
  connection.Disconnect();
  road.dax = nullptr;
  control = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pages") == 0) return WritePages(argv[2]);
  Clock::time_point started = ProcessStart();
  int arg = 1;
  if (argc > 2 && std::strcmp(argv[1], "--started") == 0) {
    started = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(std::strtoll(argv[2], nullptr, 10))));
    arg = 3;
  }
  if (argc == arg + 2 && std::strcmp(argv[arg], "--first") == 0)
    return Measure(argv[arg + 1], /*firstOnly=*/true, started);
  if (argc != arg + 1) {
    std::fprintf(stderr, "usage: %s [--started NS] [--first] <page.html> | --pages <dir>\n", argv[0]);
    return 2;
  }
  return Measure(argv[arg], /*firstOnly=*/false, started);
}
