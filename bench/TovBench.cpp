// The reading program's latency from a focus change to its first sound: the "Test Settings" stand-in, in a
// process of its own, moves the focus between two edits; the hook library reports it to tov, which speaks it
// through Vekpch and the speech runtime. Measured from just before the stand-in's SetFocus to the next change
// from silence to sound of tov's audio stream after it (both CLOCK_MONOTONIC: the stand-in's --move-focus file
// and the stream's ZELORA_SOUND_TRACE file, one line per start of sound). One tov reads throughout, as a person
// would have it; the stand-in starts while it reads (a program started before any reader holds its hooks is not
// read), and each move waits until tov has fallen silent. The goal is under 100 ms.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SharedSection.h"
#include "SpawnedProgram.h"
#include "TemporaryStation.h"
#include "win/registry.h"
#include "win/user.h"

namespace {

using zelora::bench::WaitUntil;
using zelora::bench::SpawnedProgram;

// The CLOCK_MONOTONIC seconds a stamp file holds; negative while it holds none.
double ReadStamp(const std::string& path) {
  std::ifstream in(path);
  double seconds = -1;
  in >> seconds;
  return in ? seconds : -1;
}

// The starts of sound a trace file holds, in the order written.
std::vector<double> ReadTrace(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> starts;
  for (double seconds = 0; in >> seconds;) starts.push_back(seconds);
  return starts;
}

// Waits until no sound has started for `quietMs`; false when sound kept starting for `timeoutMs`.
bool WaitQuiet(const std::string& trace, int quietMs, int timeoutMs) {
  size_t seen = ReadTrace(trace).size();
  int quiet = 0;
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t now = ReadTrace(trace).size();
    quiet = now == seen ? quiet + 50 : 0;
    seen = now;
    if (quiet >= quietMs) return true;
  }
  return false;
}

std::string Tov() { return std::string(ZELORA_PROGRAM_DIR) + "/tov/tov"; }

// The speech runtime installed in the station, and windows of other programs read (INT 6 = 2).
void PrepareStation() {
  SpawnedProgram setup({std::string(ZELORA_PROGRAM_DIR) + "/tts/tsisetup"});
  if (!setup.Ended(60000)) std::fprintf(stderr, "tsisetup did not end\n");
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) == 0) {
    const DWORD level = 2;
    RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
    RegCloseKey(key);
  }
}

void FocusToFirstAudio(benchmark::State& state) {
  TovHookSection* section = CSharedSection::The().Get();
  if (!section) {
    state.SkipWithError("no shared section");
    return;
  }
  // The browser's window class, so tov plays no start sound.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Afx:400000:0";
  RegisterClassW(&wc);
  HWND browser = CreateWindowExW(0, u"Afx:400000:0", u"Start - ZEL", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);

  const std::string dir = zelora::station::StationDir();
  const std::string focusStamp = dir + "/focus.stamp";
  const std::string trace = dir + "/sound.trace";
  std::remove(trace.c_str());
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZELORA_PROGRAM_DIR", ZELORA_PROGRAM_DIR, 0);  // tov loads tov/tovhook.so from there
  setenv("ZELORA_AUDIO_FILE", (dir + "/heard.wav").c_str(), 1);
  setenv("ZELORA_SOUND_TRACE", trace.c_str(), 1);
  SpawnedProgram tov({Tov()});
  std::unique_ptr<SpawnedProgram> settings;
  double worst = 0;
  if (!WaitUntil([&] { return section->shared.hwndReader != 0 && section->shared.bReadingActive; }, 30000)) {
    state.SkipWithError("tov did not set its hooks");
  } else {
    settings = std::make_unique<SpawnedProgram>(
        std::vector<std::string>{std::string(ZELORA_TEST_PROGRAMS) + "/zeltestsettings", "--move-focus", focusStamp});
    if (!WaitUntil([] { return FindWindowA(nullptr, "Test Settings") != nullptr; }, 20000) ||
        !WaitUntil([&] { return !ReadTrace(trace).empty(); }, 20000)) {
      state.SkipWithError("the settings stand-in was not heard");
    }
  }
  for (auto _ : state) {
    if (!WaitQuiet(trace, 1500, 30000)) {
      state.SkipWithError("tov did not fall silent");
      break;
    }
    std::remove(focusStamp.c_str());
    std::ofstream(focusStamp + ".go") << "go\n";
    // The first start of sound at or after the move: tov was silent, so it is the move's announcement.
    double heard = -1;
    const bool moved = WaitUntil(
        [&] {
          const double at = ReadStamp(focusStamp);
          if (at < 0) return false;
          for (double start : ReadTrace(trace)) {
            if (start >= at) {
              heard = start;
              return true;
            }
          }
          return false;
        },
        20000);
    if (!moved) {
      state.SkipWithError(ReadStamp(focusStamp) < 0 ? "the focus did not move" : "the focus change was not heard");
      break;
    }
    const double took = heard - ReadStamp(focusStamp);
    state.SetIterationTime(took);
    worst = std::max(worst, took);
  }
  state.counters["worst_ms"] = worst * 1000;
  SpawnedProgram stop({Tov(), "stop"});
  stop.Ended(20000);
  tov.Ended(20000);
  unsetenv("ZELORA_SOUND_TRACE");
  if (browser) DestroyWindow(browser);
}
BENCHMARK(FocusToFirstAudio)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv, PrepareStation); }
