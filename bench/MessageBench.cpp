// Messages between processes of one station: the latency of a posted message (half a post round trip to an
// echoing process; the goal is under 200 microseconds), the throughput of posted messages, and the round trip
// of a sent message. The benchmark starts its own echo process in a private temporary station.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "win/station.h"
#include "win/user.h"

extern char** environ;

namespace {

constexpr UINT kPing = WM_USER + 1;      // wParam: where to answer; lParam echoed
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kItem = WM_USER + 3;      // counted
constexpr UINT kReport = WM_USER + 4;    // answers the count so far
constexpr UINT kCount = WM_USER + 5;
constexpr UINT kSent = WM_USER + 6;      // sent: answers lParam + 1

LRESULT CALLBACK EchoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static LPARAM items = 0;
  switch (msg) {
    case kPing: PostMessageA(reinterpret_cast<HWND>(wParam), kPong, 0, lParam); return 0;
    case kItem: ++items; return 0;
    case kReport: PostMessageA(reinterpret_cast<HWND>(wParam), kCount, 0, items); return 0;
    case kSent: return lParam + 1;
    case WM_CLOSE: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

int RunEcho() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = EchoProc;
  wc.lpszClassName = "MessageBenchEcho";
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, "MessageBenchEcho", "MessageBench Echo", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
    return 2;
  }
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

struct Session {
  HWND echo = nullptr;
  HWND sink = nullptr;
  pid_t child = -1;
  std::string station;

  Session() {
    char templ[] = "/tmp/zelora-bench-XXXXXX";
    station = mkdtemp(templ);
    setenv("ZELORA_STATION", station.c_str(), 1);
    zelora::station::ResetForTesting();
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--message-echo"), nullptr};
    posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    WNDCLASSA wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = "MessageBenchSink";
    RegisterClassA(&wc);
    sink = CreateWindowExA(0, "MessageBenchSink", "sink", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(echo = FindWindowA("MessageBenchEcho", nullptr)) && std::chrono::steady_clock::now() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  ~Session() {
    if (echo) PostMessageA(echo, WM_CLOSE, 0, 0);
    int status;
    if (child > 0) waitpid(child, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(zelora::station::VolatileDir(), ec);
    std::filesystem::remove_all(station, ec);
  }

  // Waits for a message to the sink.
  MSG Await(UINT msg) {
    MSG m;
    while (GetMessageA(&m, sink, msg, msg) > 0) {
      if (m.message == msg) return m;
    }
    return m;
  }
};

Session& TheSession() {
  static Session* s = new Session;
  return *s;
}

void BM_CrossProcessPostLatency(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.echo) {
    state.SkipWithError("no echo process");
    return;
  }
  LPARAM i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    PostMessageA(s.echo, kPing, reinterpret_cast<WPARAM>(s.sink), ++i);
    MSG m = s.Await(kPong);
    if (m.lParam != i) state.SkipWithError("lost a message");
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  // One iteration is two posted messages, there and back.
  if (state.iterations()) state.counters["one_way_us"] = us / (2.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CrossProcessPostLatency)->UseRealTime();

void BM_CrossProcessPostThroughput(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.echo) {
    state.SkipWithError("no echo process");
    return;
  }
  const int batch = static_cast<int>(state.range(0));
  LPARAM expected = 0;
  PostMessageA(s.echo, kReport, reinterpret_cast<WPARAM>(s.sink), 0);
  expected = s.Await(kCount).lParam;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) PostMessageA(s.echo, kItem, 0, i);
    PostMessageA(s.echo, kReport, reinterpret_cast<WPARAM>(s.sink), 0);
    expected += batch;
    if (s.Await(kCount).lParam != expected) state.SkipWithError("lost a message");
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CrossProcessPostThroughput)->Arg(1000)->UseRealTime();

void BM_CrossProcessSendRoundTrip(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.echo) {
    state.SkipWithError("no echo process");
    return;
  }
  LPARAM i = 0;
  for (auto _ : state) {
    if (SendMessageA(s.echo, kSent, 0, i) != i + 1) state.SkipWithError("wrong answer");
    ++i;
  }
}
BENCHMARK(BM_CrossProcessSendRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--message-echo") == 0) return RunEcho();
  benchmark::Initialize(&argc, argv);
  TheSession();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete &TheSession();
  return 0;
}
