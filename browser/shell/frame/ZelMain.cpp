// zel: the browser. Without a display it says how to start it and ends before the toolkit starts; without a
// sound device it says so and goes on. SIGTERM and SIGINT cancel the open dialogs, then close every window as
// the last window's close does (the desktop reading program is told, the history is on disk), and the program
// ends with 0. Its ANSI code page is UTF-8, so that every character of a page reaches the speech and the panes.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "browser/shell/frame/MainFrame.h"
#include "browser/shell/frame/TypedAddress.h"
#include "browser/shell/frame/ZelApp.h"
#include "media/PcmStream.h"
#include "res/resources.h"
#include "win/module.h"
#include "win/station.h"
#include "win/text.h"
#include "win/user.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

std::atomic<HWND> g_mainFrame{nullptr};

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool HasSoundDevice() {
  const char* file = getenv("ZELORA_AUDIO_FILE");
  if (file && *file) return true;
  zelora::media::StreamOptions options = zelora::media::StreamOptions::FromEnvironment();
  options.output = zelora::media::StreamOptions::Output::kAuto;
  auto stream = zelora::media::PcmStream::Open(zelora::media::PcmFormat{}, options);
  return stream && stream->Kind() == zelora::media::SinkKind::kDevice;
}

BOOL CALLBACK CollectFrame(HWND window, LPARAM param) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (pid == static_cast<DWORD>(getpid()) && std::string(name) == "Afx:400000:0")
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (pid == static_cast<DWORD>(getpid()) && std::string(name) == "#32770" && ::IsWindowVisible(window))
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// Cancels the dialogs that are open, as their Cancel button would, and waits (a while) until they are gone: a
// window must not close under a modal dialog that it owns.
void CancelDialogs() {
  for (int tries = 0; tries < 40; ++tries) {
    std::vector<HWND> dialogs;
    ::EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
    if (dialogs.empty()) return;
    for (HWND dialog : dialogs) ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Closes the other windows first and the first window last, each as the user's close does, once the open
// dialogs have been cancelled.
void CloseOnSignals(sigset_t signals) {
  for (;;) {
    int received = 0;
    if (sigwait(&signals, &received) != 0) return;
    HWND main = g_mainFrame.load();
    if (!main) std::_Exit(0);  // no window yet: nothing to write
    CancelDialogs();
    std::vector<HWND> frames;
    ::EnumWindows(CollectFrame, reinterpret_cast<LPARAM>(&frames));
    for (HWND frame : frames)
      if (frame != main) ::PostMessageA(frame, WM_CLOSE, 0, 0);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  }
}

class CZelProgram : public CZelApp {
 public:
  BOOL InitInstance() override {
    const BOOL running = CZelApp::InitInstance();
    if (running && m_pMainWnd) g_mainFrame.store(m_pMainWnd->m_hWnd);
    return running;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "zel: no display to open a window on. In a desktop session run scripts/run; without one: "
                 "xvfb-run -a scripts/run\n");
    return 1;
  }
  CTypedAddress::RememberStartFolder();  // relative names the user types are taken from here
  // Blocked before any thread starts, so that only the waiting thread takes them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(CloseOnSignals, signals).detach();

  if (!HasSoundDevice())
    std::fprintf(stderr, "zel: no sound device was found; Zelora runs, but its speech cannot be heard.\n");

  // The program's own texts (its title, which names the product key).
  std::string error;
  zelora::res::AttachBundle(GetModuleHandleA(nullptr), zelora::station::ProgramDir() + "/res/zel", &error);

  static CZelProgram app;
  return AfxWinMain(argc, argv);
}
