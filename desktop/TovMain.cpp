// tov: the desktop reading program. SIGTERM, SIGHUP and SIGINT end it as the end of the session does: the
// main dialog hears WM_QUERYENDSESSION, then WM_ENDSESSION, and the program ends in order. Its ANSI code page is
// UTF-8, so that every character the hooked applications report reaches the speech.
#include <signal.h>

#include <thread>

#include "TovApp.h"
#include "TovClock.h"
#include "TovDlg.h"
#include "win/text.h"
#include "win/user.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

void EndSessionOnSignals(sigset_t signals) {
  int received = 0;
  if (sigwait(&signals, &received) != 0) return;
  // The dialog may not be up yet: wait for it a while.
  for (int round = 0; round < 200; ++round) {
    if (HWND dialog = TovMainDialogWindow()) {
      PostMessageW(dialog, WM_QUERYENDSESSION, 0, 0);
      PostMessageW(dialog, WM_ENDSESSION, TRUE, 0);
      return;
    }
    TovSleep(50);
  }
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so that only the waiting thread takes them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread(EndSessionOnSignals, signals).detach();

  static CTovApp app;
  app.SetArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  return AfxWinMain(argc, argv);
}
