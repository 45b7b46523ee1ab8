// The speech-output library's two delays:
//   BM_MarkToListener       an index mark reached in the speech to the listener's markerReached: at most one
//                           56 ms poll of the monitor thread (about 28 ms on average, worst_ms about 56)
//   BM_PreemptionToSilence  another process's vekTalk to this process's speech stopped and its listener told
//                           (speechPreempted): within one poll, worst_ms about 60
// The first speaks in fast mode (the mark is reported as soon as synthesis starts, so the time is the
// library's own); the second speaks in real time to the null sink while a second copy of this program takes
// the speech. Both run in a private temporary station with the runtime stand-in of the program folder. The
// library is loaded from the program folder, as the programs find it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <string>

#include "../speech_output/Vekpch.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/station.h"
#include "win/sync.h"
#include "win/time.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char kGo[] = "VekBench.go";
const char kQuit[] = "VekBench.quit";

// The library's exports, bound by name.
struct Vek {
  decltype(&vekInit) init = nullptr;
  decltype(&vekClose) close = nullptr;
  decltype(&vekSendText) sendText = nullptr;
  decltype(&vekSendIndex) sendIndex = nullptr;
  decltype(&vekTalk) talk = nullptr;
  decltype(&vekSpeaking) speaking = nullptr;
  decltype(&vekSetIndexListener) setListener = nullptr;

  template <class F>
  static bool Bind(HMODULE m, const char* name, F& f) {
    f = reinterpret_cast<F>(GetProcAddress(m, name));
    return f != nullptr;
  }
  bool Load(const std::string& programDir) {
    HMODULE m = LoadLibraryA((programDir + "/Vekpch.dll").c_str());
    return m && Bind(m, "vekInit", init) && Bind(m, "vekClose", close) && Bind(m, "vekSendText", sendText) &&
           Bind(m, "vekSendIndex", sendIndex) && Bind(m, "vekTalk", talk) && Bind(m, "vekSpeaking", speaking) &&
           Bind(m, "vekSetIndexListener", setListener);
  }
};

// The program folder: the parent of the folder of the platform's libraries.
std::string ProgramFolder() {
  HMODULE layer = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&GetTickCount), &layer);
  char path[4096] = {};
  GetModuleFileNameA(layer, path, sizeof path);
  return std::filesystem::path(path).parent_path().parent_path().string();
}

void UseNullSink(bool fast) {
  setenv("ZELORA_AUDIO_DEVICE", "none", 1);
  unsetenv("ZELORA_AUDIO_FILE");
  if (fast) {
    setenv("ZELORA_AUDIO_FAST", "1", 1);
  } else {
    unsetenv("ZELORA_AUDIO_FAST");
  }
}

class Listener : public IMarkerListener {
 public:
  void markerReached(int mark) override {
    std::lock_guard<std::mutex> hold(mu_);
    lastMark_ = mark;
    cv_.notify_all();
  }
  void speechPreempted() override {
    std::lock_guard<std::mutex> hold(mu_);
    ++preempted_;
    cv_.notify_all();
  }
  bool WaitForMark(int mark) {
    std::unique_lock<std::mutex> hold(mu_);
    return cv_.wait_for(hold, std::chrono::seconds(10), [&] { return lastMark_ == mark; });
  }
  bool WaitForPreempted(int count) {
    std::unique_lock<std::mutex> hold(mu_);
    return cv_.wait_for(hold, std::chrono::seconds(10), [&] { return preempted_ >= count; });
  }
  int Preempted() {
    std::lock_guard<std::mutex> hold(mu_);
    return preempted_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int lastMark_ = -1;
  int preempted_ = 0;
};

struct Session {
  std::string station;
  std::string programDir;
  Vek vek;
  bool ready = false;

  // The benchmark makes its own station; the second process joins it.
  explicit Session(bool join) {
    if (!join) {
      char templ[] = "/tmp/zelora-bench-XXXXXX";
      station = mkdtemp(templ);
      setenv("ZELORA_STATION", station.c_str(), 1);
      zelora::station::ResetForTesting();
    }
    programDir = ProgramFolder();
    const std::string runtime = programDir + "/tts/";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orv\\Marlune TTS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(runtime.c_str()),
                     static_cast<DWORD>(runtime.size() + 1));
      RegCloseKey(key);
    }
    ready = vek.Load(programDir);
  }
  ~Session() {
    if (station.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(zelora::station::VolatileDir(), ec);
    std::filesystem::remove_all(station, ec);
  }
};

// Each measurement would otherwise start right after a poll of the monitor thread (the one that ended the
// previous measurement) and always take a whole cycle: a pause of a random part of a cycle puts it anywhere.
void RandomPhase() {
  static std::minstd_rand random(42);
  std::this_thread::sleep_for(std::chrono::milliseconds(random() % 56));
}

bool gJoin = false;
Session* gSession = nullptr;

Session& TheSession() {
  if (!gSession) gSession = new Session(gJoin);
  return *gSession;
}

// The second process: takes the speech each time it is told to, until told to quit.
int RunTalker() {
  Session& s = TheSession();
  if (!s.ready) return 2;
  UseNullSink(true);
  int id = 0;
  if (s.vek.init(&id) != VEK_OK) return 3;
  HANDLE events[2] = {CreateEventA(nullptr, FALSE, FALSE, kGo), CreateEventA(nullptr, FALSE, FALSE, kQuit)};
  while (WaitForMultipleObjects(2, events, FALSE, 120000) == WAIT_OBJECT_0) {
    s.vek.sendText(id, "Mine now.");
    s.vek.talk(id);
  }
  s.vek.close(id);
  return 0;
}

void BM_MarkToListener(benchmark::State& state) {
  Session& s = TheSession();
  UseNullSink(true);
  int id = 0;
  if (!s.ready || s.vek.init(&id) != VEK_OK) {
    state.SkipWithError("no speech");
    return;
  }
  Listener listener;
  s.vek.setListener(id, &listener);
  double worst = 0;
  int mark = 0;
  for (auto _ : state) {
    ++mark;
    RandomPhase();
    s.vek.sendIndex(id, mark);
    s.vek.sendText(id, "Word.");
    const auto t0 = Clock::now();
    s.vek.talk(id);
    if (!listener.WaitForMark(mark)) {
      state.SkipWithError("a mark did not come");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  s.vek.close(id);
}
BENCHMARK(BM_MarkToListener)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_PreemptionToSilence(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.ready) {
    state.SkipWithError("no speech");
    return;
  }
  UseNullSink(true);
  char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--vek-talker"), nullptr};
  pid_t talker = -1;
  posix_spawn(&talker, "/proc/self/exe", nullptr, nullptr, argv, environ);
  UseNullSink(false);
  int id = 0;
  if (talker <= 0 || s.vek.init(&id) != VEK_OK) {
    state.SkipWithError("no speech");
    return;
  }
  HANDLE go = CreateEventA(nullptr, FALSE, FALSE, kGo);
  HANDLE quit = CreateEventA(nullptr, FALSE, FALSE, kQuit);
  Listener listener;
  s.vek.setListener(id, &listener);
  double worst = 0;
  int preemptions = 0;
  for (auto _ : state) {
    s.vek.sendText(id, "This process talks for a long while, word after word, sentence after sentence, until "
                       "another one takes the speech away from it.");
    s.vek.talk(id);
    RandomPhase();
    const auto t0 = Clock::now();
    SetEvent(go);
    if (!listener.WaitForPreempted(++preemptions) || s.vek.speaking(id)) {
      state.SkipWithError("not preempted");
      break;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  SetEvent(quit);
  int status = 0;
  waitpid(talker, &status, 0);
  s.vek.close(id);
  CloseHandle(go);
  CloseHandle(quit);
}
BENCHMARK(BM_PreemptionToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--vek-talker") == 0) {
    gJoin = true;
    return RunTalker();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete gSession;  // removes the station
  return 0;
}
