// The hook library's cost on every key of a desktop application: key pairs (letters, arrows, Ctrl+Left) queued
// as input to a focused window of this process and retrieved, once with the hooks set by brisel (the reading
// program's stand-in, windows of other programs reported: INT 6 = 2) and once without. The difference per
// message is the hooks' cost; the goal is under 20 microseconds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "TemporaryStation.h"
#include "win/controls.h"
#include "win/keys.h"
#include "win/user.h"

extern char** environ;

namespace {

constexpr DWORD kExtended = 1u << 24;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// brisel with its hooks set, for as long as the object lives.
void Pump();

class Brisel {
 public:
  Brisel() {
    log_ = zelora::station::StationDir() + "/brisel-bench.log";
    // A later run of the benchmark starts a new brisel: the last one's "ready" must not be taken for its own.
    std::remove(log_.c_str());
    std::string program = std::string(ZELORA_TEST_PROGRAMS) + "/brisel";
    setenv("ZELORA_PROGRAM_DIR", ZELORA_PROGRAM_DIR, 0);  // brisel loads tov/tovhook.so from there
    std::string args[] = {program, "--set", "INT:6=2", "--log", log_, "--for", "600"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(),
                    args[5].data(), args[6].data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~Brisel() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // Whether brisel said "ready" within ten seconds.
  bool WaitReady() {
    for (int i = 0; pid_ > 0 && i < 1000; ++i) {
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("ready ", 0) == 0) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Whether a text holding `part` was logged within ten seconds.
  bool WaitLogged(const std::string& part) {
    for (int i = 0; pid_ > 0 && i < 1000; ++i) {
      std::ifstream in(log_);
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("text ", 0) == 0 && line.find(part) != std::string::npos) return true;
      }
      Pump();  // the library's queued events are handled while this thread pumps
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  pid_t pid_ = 0;
  std::string log_;
};

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

using zelora::win::user::QueueKeyInput;

void Press(UINT vk, DWORD flags) {
  QueueKeyInput(WM_KEYDOWN, vk, static_cast<LPARAM>(flags | 1));
  QueueKeyInput(WM_KEYUP, vk, static_cast<LPARAM>(flags | 1 | 0xC0000000u));
}

void KeyEventCost(benchmark::State& state) {
  std::unique_ptr<Brisel> brisel;
  if (state.range(0)) {
    brisel = std::make_unique<Brisel>();
    if (!brisel->WaitReady()) {
      state.SkipWithError("brisel did not set its hooks");
      return;
    }
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"HookBenchWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"HookBenchWindow", u"Key target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(window);
  SetFocus(window);
  Pump();
  int64_t messages = 0;
  for (auto _ : state) {
    Press('A', 0);
    Press('Z', 0);
    Press(VK_LEFT, kExtended);
    Press(VK_RIGHT, kExtended);
    QueueKeyInput(WM_KEYDOWN, VK_CONTROL, 1);
    Press(VK_LEFT, kExtended);
    QueueKeyInput(WM_KEYUP, VK_CONTROL, 1 | 0xC0000000);
    Pump();
    messages += 12;
  }
  state.SetItemsProcessed(messages);
  state.counters["per_message"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  DestroyWindow(window);
  Pump();
}
BENCHMARK(KeyEventCost)->Arg(0)->Arg(1)->ArgName("hooked")->Unit(benchmark::kMicrosecond);

// The time from SetFocus to the focus announcement handed to the reading program, in a dialog like a page of
// a settings window: a group box, two labels, an edit field and a check box; the focus alternates between the
// field and the check box. WinEvents run in context, synchronously on the thread that raises them, so SetFocus
// returns once the library has processed the focus event and posted "nWmReport". The goal is under 20 ms a
// change.
void FocusToSpeech(benchmark::State& state) {
  Brisel brisel;
  if (!brisel.WaitReady()) {
    state.SkipWithError("brisel did not set its hooks");
    return;
  }
  HWND dialog = CreateWindowExW(0, u"#32770", u"Speech", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 400, 200,
                                nullptr, nullptr, nullptr, nullptr);
  auto child = [&](const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h, dialog, nullptr, nullptr,
                           nullptr);
  };
  child(u"Button", u"Voice", BS_GROUPBOX, 4, 4, 392, 120);
  child(u"Static", u"Pitch of the voice", 0, 12, 20, 200, 18);
  child(u"Static", u"P&itch:", 0, 12, 40, 200, 18);
  HWND field = child(u"Edit", u"5", WS_TABSTOP | WS_BORDER, 12, 60, 120, 22);
  HWND check = child(u"Button", u"&Repeat keys", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 90, 200, 22);
  SetForegroundWindow(dialog);
  Pump();
  // Each iteration moves the focus from the field to the check box, so that even the single iteration the
  // first run of a benchmark is given ends on the check box the log is waited for.
  for (auto _ : state) {
    SetFocus(field);
    Pump();
    SetFocus(check);
    Pump();
  }
  state.SetItemsProcessed(2 * state.iterations());
  if (!brisel.WaitLogged("Repeat keys")) state.SkipWithError("no focus announcement reached brisel");
  DestroyWindow(dialog);
  Pump();
}
BENCHMARK(FocusToSpeech)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInTemporaryStation(argc, argv); }
