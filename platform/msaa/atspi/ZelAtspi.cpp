// zelatspi: mirrors one application on the AT-SPI bus as windows of the station, so that the desktop reader
// reads it as it reads the layer's own programs.
//   zelatspi --pid PID
// The application must belong to this user. While the bridge runs, the bus's ScreenReaderEnabled is on (a
// toolkit program that starts turns its accessibility on when it sees it); it and the IsEnabled it turns on are
// put back as they were on exit.
// Every AT-SPI call fails after 2 seconds. The bridge ends when the application has gone. The bridge stands in
// for the application's program: GetModuleFileName(NULL) in it (and in the hook library it loads) names the
// application's executable. With an X display, keys typed into the application become key input of the bridge
// (X11KeySource.h), which the keyboard hooks see.
// The bridge ends with the program that started it (the desktop reader), so that a reader that dies leaves no
// bridge reading for nobody, or twice for the reader started after it.
// Exit codes: 0 the application ended or the bridge was stopped, 1 no such application, 2 bad arguments or
// another user's process.
#include <atspi/atspi.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "AtspiBridge.h"
#include "BusWatches.h"
#include "QueueSource.h"
#include "X11KeySource.h"
#include "msaa/ScreenReaderFlag.h"
#include "win/module.h"
#include "win/user.h"

namespace {

constexpr int kCallLimitMs = 2000;
constexpr int kKeptBlockBytes = 32 * 1024 * 1024;
// How long a program that lives may take to appear on the bus (a busy machine, a program still starting).
constexpr int kAppearTries = 300;
constexpr int kAppearStepMs = 100;

using zelora::msaa::atspi::AtspiBridge;
using zelora::msaa::atspi::BusWatches;
using zelora::msaa::atspi::WatchProcessEnd;
using zelora::msaa::atspi::WatchQueue;
using zelora::msaa::atspi::WatchDescriptor;

bool SameUser(pid_t pid) {
  struct stat st{};
  const std::string proc = "/proc/" + std::to_string(pid);
  return stat(proc.c_str(), &st) == 0 && st.st_uid == getuid();
}

// The application of that process on the bus (a new reference), or null.
AtspiAccessible* FindApplication(pid_t pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  if (!desktop) return nullptr;
  AtspiAccessible* found = nullptr;
  const gint n = atspi_accessible_get_child_count(desktop, nullptr);
  for (gint i = 0; i < n && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (!app) continue;
    if (static_cast<pid_t>(atspi_accessible_get_process_id(app, nullptr)) == pid) {
      found = app;
    } else {
      g_object_unref(app);
    }
  }
  g_object_unref(desktop);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  // The text of the focused field is copied whole at each change it reports (the hook library reads the field
  // as a whole); such blocks stay in the heap for the next copy instead of going back to the system and coming
  // again as fresh pages every time.
  mallopt(M_MMAP_THRESHOLD, kKeptBlockBytes);
  mallopt(M_TRIM_THRESHOLD, 2 * kKeptBlockBytes);
  const pid_t starter = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != starter) return 0;  // the starter ended before the request took hold
  pid_t pid = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pid") && i + 1 < argc) {
      pid = static_cast<pid_t>(std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: zelatspi --pid PID\n");
      return 2;
    }
  }
  if (pid <= 0) {
    std::fprintf(stderr, "usage: zelatspi --pid PID\n");
    return 2;
  }
  if (!SameUser(pid)) {
    std::fprintf(stderr, "zelatspi: process %d is not this user's\n", static_cast<int>(pid));
    return 2;
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  zelora::msaa::AccessibilityStatus was;
  const bool known = bus && zelora::msaa::ReadAccessibilityStatus(bus, &was);
  if (bus) zelora::msaa::WriteStatusFlag(bus, "ScreenReaderEnabled", true);
  // Put back only when this bridge turned it on (the reader that started it keeps it on).
  auto restore = [&] {
    if (bus && known && !was.screenReaderEnabled) zelora::msaa::RestoreAccessibilityStatus(bus, was);
  };
  if (atspi_init() < 0) {
    restore();
    return 1;
  }
  atspi_set_timeout(kCallLimitMs, kCallLimitMs);
  // The bus connection is used from this thread alone, whose loop dispatches what it has read before it waits
  // again: the loop needs no waking for each message read or sent, which the library would otherwise do (a few
  // turns of the loop and system calls more at every key).
  dbus_connection_set_wakeup_main_function(atspi_get_a11y_bus(), nullptr, nullptr, nullptr);
  BusWatches busWatches(atspi_get_a11y_bus());

  // A toolkit program that has just turned its accessibility on needs a moment to appear on the bus, longer on a
  // busy machine: it is looked for while it lives.
  AtspiAccessible* app = nullptr;
  for (int tries = 0; tries < kAppearTries && !app && (tries == 0 || kill(pid, 0) == 0); ++tries) {
    app = FindApplication(pid);
    if (!app) g_usleep(kAppearStepMs * 1000);
  }
  if (!app) {
    std::fprintf(stderr, "zelatspi: process %d has no application on the bus\n", static_cast<int>(pid));
    restore();
    return 1;
  }

  char program[4096] = {};
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  if (readlink(exe.c_str(), program, sizeof program - 1) > 0) zelora::win::NameExecutable(program);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  auto bridge = std::make_unique<AtspiBridge>(app);
  g_object_unref(app);
  zelora::msaa::atspi::X11KeySource keys(pid);
  if (keys.Open()) {
    bridge->SetFocusWindowProbe([&keys] { return keys.FocusWindow(); });
    bridge->SetFocusInApplicationProbe([&keys] { return keys.FocusInApplication(); });
    bridge->SetActivityListener([&keys](bool active) { keys.Listen(active); });
    keys.SetKeyListener([&bridge](unsigned vk, bool up) {
      if (!up) bridge->KeyGoesDown(vk);
    });
    g_source_unref(WatchDescriptor(
        keys.Fd(), G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          static_cast<zelora::msaa::atspi::X11KeySource*>(data)->Dispatch();
          return G_SOURCE_CONTINUE;
        },
        &keys));
  }
  bridge->Start();

  // The layer's queue is served from the main loop, so that sent messages and other processes' calls on the
  // mirrored windows are answered between AT-SPI events, and its timers (the hook library's) as they fall due.
  struct Loop {
    GMainLoop* loop;
    pid_t pid;
    AtspiBridge* bridge;
  } state{loop, pid, bridge.get()};
  g_source_unref(WatchQueue(
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Loop*>(data);
        int code = 0;
        s->bridge->NewRound();
        if (!zelora::win::user::ProcessPendingMessages(1000, &code)) g_main_loop_quit(s->loop);
        return G_SOURCE_CONTINUE;
      },
      &state));
  auto gone = [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Loop*>(data)->loop);  // the application is gone
    return G_SOURCE_REMOVE;
  };
  if (GSource* end = WatchProcessEnd(pid, gone, &state)) {
    g_source_unref(end);
  } else {
    g_timeout_add(
        200,
        [](gpointer data) -> gboolean {
          auto* s = static_cast<Loop*>(data);
          if (kill(s->pid, 0) != 0 && errno == ESRCH) g_main_loop_quit(s->loop);
          return G_SOURCE_CONTINUE;
        },
        &state);
  }
  auto quit = [](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(data));
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);
  g_main_loop_run(loop);

  bridge.reset();
  restore();
  g_main_loop_unref(loop);
  atspi_exit();
  if (bus) g_object_unref(bus);
  return 0;
}
