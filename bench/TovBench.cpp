// The reading program's latency from a focus change to its first sound: the "Test Settings" stand-in, in a
// process of its own, moves the focus between two edits; the hook library reports it to tov, which speaks it
// through Vekpch and the speech runtime. Measured from just before the stand-in's SetFocus to the first block
// that is not silence handed to tov's audio stream (both CLOCK_MONOTONIC: the stand-in's --move-focus file and
// the stream's ZELORA_AUDIO_STAMP file). tov is started afresh for each measurement, as the stream stamps only its
// first sound; the stand-in is started once, while a first tov reads (a program started before any reader holds
// its hooks is not read). The goal is under 100 ms.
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
  // The browser's window class, so tov plays no start sound (which would be its first audio).
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Afx:400000:0";
  RegisterClassW(&wc);
  HWND browser = CreateWindowExW(0, u"Afx:400000:0", u"Start - ZEL", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);

  const std::string dir = zelora::station::StationDir();
  const std::string focusStamp = dir + "/focus.stamp";
  const std::string audioStamp = dir + "/audio.stamp";
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("ZELORA_PROGRAM_DIR", ZELORA_PROGRAM_DIR, 0);  // tov loads tov/tovhook.so from there
  setenv("ZELORA_AUDIO_FILE", (dir + "/heard.wav").c_str(), 1);
  setenv("ZELORA_AUDIO_STAMP", audioStamp.c_str(), 1);
  // The stand-in starts while a first tov reads, which it then speaks to at once; that tov is stopped.
  std::unique_ptr<SpawnedProgram> settings;
  {
    SpawnedProgram first({Tov()});
    if (!WaitUntil([&] { return section->shared.hwndReader != 0 && section->shared.bReadingActive; }, 30000)) {
      state.SkipWithError("tov did not set its hooks");
      return;
    }
    settings = std::make_unique<SpawnedProgram>(
        std::vector<std::string>{std::string(ZELORA_TEST_PROGRAMS) + "/zeltestsettings", "--move-focus", focusStamp});
    if (!WaitUntil([] { return FindWindowA(nullptr, "Test Settings") != nullptr; }, 20000) ||
        !WaitUntil([&] { return ReadStamp(audioStamp) >= 0; }, 20000)) {
      state.SkipWithError("the settings stand-in was not heard");
      return;
    }
    SpawnedProgram stop({Tov(), "stop"});
    stop.Ended(20000);
    first.Ended(20000);
  }
  double worst = 0;
  for (auto _ : state) {
    std::remove(audioStamp.c_str());
    std::remove(focusStamp.c_str());
    SpawnedProgram tov({Tov()});
    if (!WaitUntil([&] { return section->shared.hwndReader != 0 && section->shared.bReadingActive; }, 30000)) {
      state.SkipWithError("tov did not set its hooks");
      break;
    }
    // Whatever tov says on its own at start would be taken for the answer: let it settle first.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (ReadStamp(audioStamp) >= 0) {
      state.SkipWithError("tov spoke before the focus moved");
      break;
    }
    std::ofstream(focusStamp + ".go") << "go\n";
    if (!WaitUntil([&] { return ReadStamp(focusStamp) >= 0 && ReadStamp(audioStamp) >= 0; }, 20000)) {
      state.SkipWithError(ReadStamp(focusStamp) < 0 ? "the focus did not move" : "the focus change was not heard");
      break;
    }
    const double took = ReadStamp(audioStamp) - ReadStamp(focusStamp);
    state.SetIterationTime(took);
    worst = std::max(worst, took);
    SpawnedProgram stop({Tov(), "stop"});
    stop.Ended(20000);
    tov.Ended(20000);
  }
  state.counters["worst_ms"] = worst * 1000;
  unsetenv("ZELORA_AUDIO_STAMP");
  if (browser) DestroyWindow(browser);
}
BENCHMARK(FocusToFirstAudio)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv, PrepareStation); }
