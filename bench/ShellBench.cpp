// The browser's two waits a user feels, measured to the sound traces (ZELORA_SOUND_TRACE: one CLOCK_MONOTONIC
// line whenever an audio stream goes from silence to sound; ZELORA_SPEECH_TRACE: the same for the speech
// engine's streams alone, media/PcmStream.h):
// - StartToSpeech: zel started offscreen in a set-up station, from just before the spawn to the first sound of
//   speech (the welcome page's first words, read at once; the load cue played before them is not speech).
//   Goal: under 1 s.
// - KeyToAudio: a frame of this process (made as zel makes it, tests/shell/FrameHost.h), idle on the welcome
//   page; the accelerator of command 1041 (speak the reading mode) goes in through the layer's key input; from
//   just before the key to the next trace line. Goal: under 50 ms.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

#include "FrameHost.h"
#include "SpawnedProgram.h"
#include "TemporaryStation.h"
#include "browser/shell/frame/GraphicsView.h"
#include "res/resources.h"
#include "speech_services/settings/Settings.h"
#include "win/keys.h"
#include "win/menus.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/user.h"

// What the frame host takes from the test support: the bench's station, its program folder and fixtures.
namespace zelora::test {
std::string StationDir() { return zelora::station::StationDir(); }
std::string Fixture(const std::string& name) { return std::string(ZELORA_FIXTURES_DIR) + "/" + name; }
std::string ProgramDir() { return ZELORA_PROGRAM_DIR; }
std::string TempDir(const std::string& hint) {
  static int counter = 0;
  const std::string dir = StationDir() + "/" + hint + "-" + std::to_string(++counter);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace zelora::test

namespace {

using zelora::bench::SpawnedProgram;
using zelora::bench::WaitUntil;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The times of a trace file, in order.
std::vector<double> TraceLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<double> times;
  for (double t; in >> t;) times.push_back(t);
  return times;
}

std::string Program(const char* name) { return std::string(ZELORA_PROGRAM_DIR) + "/" + name; }

// The station as scripts/run leaves it: the speech runtime installed and the component registered.
void PrepareStation() {
  setenv("ZELORA_PROGRAM_DIR", ZELORA_PROGRAM_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  SpawnedProgram setup({Program("tts/tsisetup")}, SIGTERM);
  if (!setup.Ended(60000)) std::fprintf(stderr, "tsisetup did not end\n");
  if (access(Program("OrvDax.so").c_str(), R_OK) == 0) {
    SpawnedProgram regsvr({Program("regsvr"), "/s", Program("OrvDax.so")}, SIGTERM);
    if (!regsvr.Ended(60000)) std::fprintf(stderr, "regsvr did not end\n");
  }
}

void StartToSpeech(benchmark::State& state) {
  if (access(Program("zel").c_str(), X_OK) != 0) {
    state.SkipWithError("zel is not built");
    return;
  }
  const std::string dir = zelora::station::StationDir();
  const std::string trace = dir + "/start.trace";
  setenv("ZELORA_AUDIO_FILE", (dir + "/start.wav").c_str(), 1);
  setenv("ZELORA_SPEECH_TRACE", trace.c_str(), 1);
  double worst = 0;
  for (auto _ : state) {
    std::remove(trace.c_str());
    const double start = Now();
    SpawnedProgram zel({Program("zel")}, SIGTERM);
    if (!zel.Started() || !WaitUntil([&] { return !TraceLines(trace).empty(); }, 30000)) {
      state.SkipWithError("zel was not heard speaking");
      break;
    }
    const double seconds = TraceLines(trace).front() - start;
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  unsetenv("ZELORA_SPEECH_TRACE");
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(StartToSpeech)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The accelerator of `command` in the frame's table (136 of the browser's resource library).
bool FindAccelerator(WORD command, ACCEL* found) {
  HMODULE res = LoadLibraryA("zelres.dll");
  HACCEL table = res ? LoadAcceleratorsA(res, MAKEINTRESOURCEA(136)) : nullptr;
  if (!table) return false;
  std::vector<ACCEL> entries(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
  CopyAcceleratorTableA(table, entries.data(), static_cast<int>(entries.size()));
  for (const ACCEL& a : entries)
    if (a.cmd == command && (a.fVirt & FVIRTKEY)) return *found = a, true;
  return false;
}

// The accelerator's modifiers and key, pressed and released through the layer's key input.
void PressAccelerator(const ACCEL& a) {
  const BYTE modifiers[] = {(a.fVirt & FCONTROL) ? BYTE(VK_CONTROL) : BYTE(0), (a.fVirt & FSHIFT) ? BYTE(VK_SHIFT) : BYTE(0),
                            (a.fVirt & FALT) ? BYTE(VK_MENU) : BYTE(0)};
  for (BYTE m : modifiers)
    if (m) keybd_event(m, 0, 0, 0);
  keybd_event(static_cast<BYTE>(a.key), 0, 0, 0);
  keybd_event(static_cast<BYTE>(a.key), 0, KEYEVENTF_KEYUP, 0);
  for (BYTE m : modifiers)
    if (m) keybd_event(m, 0, KEYEVENTF_KEYUP, 0);
}

// Runs Qt's events and the calling thread's queue, as the program's event loop does, until `done` answers true;
// false after `timeoutMs`.
bool RunFrameUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    int code = 0;
    zelora::win::user::ProcessPendingMessages(1000, &code);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The frame made, its first page shown and nothing heard for two seconds, then each key timed.
void MeasureKeyOnIdleFrame(benchmark::State& state, const ACCEL& key, const std::string& trace) {
  zelora::test::FrameHost host;
  if (!host.Ready()) {
    state.SkipWithError("the frame was not made");
    return;
  }
  CGraphicsView* view = host.Graphics();
  const bool shown = RunFrameUntil([&] { return view && !view->GetBusy() && !view->GetLocationURL().IsEmpty(); }, 30000);
  size_t heard = 0;
  auto lastSound = std::chrono::steady_clock::now();
  const bool idle = shown && RunFrameUntil(
                                 [&] {
                                   const size_t now = TraceLines(trace).size();
                                   if (std::exchange(heard, now) != now) lastSound = std::chrono::steady_clock::now();
                                   return std::chrono::steady_clock::now() - lastSound > std::chrono::seconds(2);
                                 },
                                 60000);
  if (!idle) {
    state.SkipWithError("the frame did not become idle on its first page");
    return;
  }
  ::SetForegroundWindow(host.Frame()->m_hWnd);
  double worst = 0;
  for (auto _ : state) {
    const size_t before = TraceLines(trace).size();
    const double start = Now();
    PressAccelerator(key);
    if (!RunFrameUntil([&] { return TraceLines(trace).size() > before; }, 10000)) {
      state.SkipWithError("the key was not heard");
      break;
    }
    const double seconds = TraceLines(trace)[before] - start;
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
    RunFrameUntil([] { return false; }, 2500);  // the mode's name is over
  }
  state.counters["worst_ms"] = worst * 1000;
}

// The welcome page is not read (BOOL 79 off while the bench runs), so the frame falls idle on it.
void KeyToAudio(benchmark::State& state) {
  ACCEL speakMode{};
  if (!FindAccelerator(1041, &speakMode)) {
    state.SkipWithError("no accelerator for command 1041");
    return;
  }
  const std::string trace = zelora::station::StationDir() + "/key.trace";
  std::remove(trace.c_str());
  setenv("ZELORA_SOUND_TRACE", trace.c_str(), 1);
  int readOnLoad = 0;
  {
    CSettings settings;  // installs the defaults when nothing ran in the station yet
    readOnLoad = settings.GetBool(BoolSetting::kReadOnLoad);
    settings.SetBool(BoolSetting::kReadOnLoad, 0);
    settings.Save();
  }
  MeasureKeyOnIdleFrame(state, speakMode, trace);
  unsetenv("ZELORA_SOUND_TRACE");
  CSettings settings;
  settings.SetBool(BoolSetting::kReadOnLoad, readOnLoad);
  settings.Save();
}
BENCHMARK(KeyToAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  // A window titled as the desktop reading program's: zel then starts none, whose sounds would mix with its own.
  // No default-browser offer: its dialog would stop a frame that the benchmark waits on.
  return RunInTemporaryStation(argc, argv, [] {
    PrepareStation();
    zelora::test::FrameHost::KeepDefaultBrowserOfferAway();
    WNDCLASSA reader{};
    reader.lpfnWndProc = DefWindowProcA;
    reader.lpszClassName = "ShellBenchReader";
    RegisterClassA(&reader);
    CreateWindowExA(0, "ShellBenchReader", "Varnook", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                    nullptr);
  });
}
