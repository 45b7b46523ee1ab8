// Accessibility objects of another process: a walk of a 10 000-object tree (fan-out 10: name, role and state
// of every object; the goal is under 100 ms), and the delay of a focus change in another process reaching an
// out-of-context WinEvent hook (the goal is under 1 ms). The benchmark starts its own owner process in a
// private temporary station.
// AtspiWalk reads a toolkit program of 20 groups of 10 check boxes through the AT-SPI bridge (its figure is
// reported, there is no goal); it needs an X display and an accessibility bus, e.g.
//   dbus-run-session -- xvfb-run -a build/bench/MsaaBench --benchmark_filter=AtspiWalk
// The remote walk's peer, AtspiPeerWalk10k, reads the same properties of a toolkit program of 11 110 widgets
// (groups of 10, four levels) as a Linux screen reader does, through libatspi; with RemoteWalk10k in the same
// run it reports walk_ratio, the remote walk's time over the peer's per object (lower is better). It needs the
// display and bus as above:
//   dbus-run-session -- xvfb-run -a build/bench/MsaaBench --benchmark_filter='RemoteWalk|AtspiPeer'
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <atspi/atspi.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QTimer>
#include <QVBoxLayout>

#include "FixtureNode.h"
#include "com/ptr.h"
#include "win/hooks.h"
#include "win/station.h"

extern char** environ;

namespace {

using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::desktop::FixtureNode;
using zelora::desktop::NodeSpec;

constexpr UINT kFocus = WM_USER + 1;  // the owner moves its focus between its two children
FixtureNode* gRoot = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && gRoot) {
    return LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(gRoot));
  }
  if (msg == kFocus) {
    HWND first = GetWindow(hwnd, GW_CHILD);
    SetFocus(GetFocus() == first ? GetWindow(first, GW_HWNDNEXT) : first);
    return 0;
  }
  if (msg == WM_CLOSE) PostQuitMessage(0);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Grow(FixtureNode* node, int depth) {
  for (int i = 0; i < 10; ++i) {
    NodeSpec s;
    s.name = u"node " + std::u16string(1, static_cast<char16_t>(u'0' + i));
    s.role = depth == 4 ? ROLE_SYSTEM_LISTITEM : ROLE_SYSTEM_GROUPING;
    FixtureNode* kid = node->AddChild(s);
    if (depth < 4) Grow(kid, depth + 1);
  }
}

int RunOwner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = "MsaaBenchOwner";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "MsaaBenchOwner", "MsaaBench Owner", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                              nullptr, nullptr);
  for (int i = 0; i < 2; ++i) {
    CreateWindowExA(0, "MsaaBenchOwner", "field", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
  }
  NodeSpec root;
  root.name = u"root";
  root.role = ROLE_SYSTEM_DOCUMENT;
  auto tree = zelora::com::Make<FixtureNode>(hwnd, root);
  Grow(tree.Get(), 1);  // 10 + 100 + 1000 + 10 000 objects below the root
  gRoot = tree.Get();
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}

struct Session {
  HWND owner = nullptr;
  pid_t child = -1;
  std::string station;

  Session() {
    char templ[] = "/tmp/zelora-bench-XXXXXX";
    station = mkdtemp(templ);
    setenv("ZELORA_STATION", station.c_str(), 1);
    zelora::station::ResetForTesting();
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--msaa-owner"), nullptr};
    posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(owner = FindWindowA("MsaaBenchOwner", "MsaaBench Owner")) && std::chrono::steady_clock::now() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }
  ~Session() {
    if (owner) PostMessageA(owner, WM_CLOSE, 0, 0);
    int status;
    if (child > 0) waitpid(child, &status, 0);
    std::error_code ec;
    std::filesystem::remove_all(zelora::station::VolatileDir(), ec);
    std::filesystem::remove_all(station, ec);
  }
};

// Made by the first benchmark that needs it, ended by main (its owner process would otherwise outlive the run).
Session* gSession = nullptr;
Session& TheSession() {
  if (!gSession) gSession = new Session;
  return *gSession;
}

// Name, role and state of every object below `acc`; returns how many were read.
long Walk(IAccessible* acc) {
  long n = 1;
  BSTR name = nullptr;
  acc->get_accName(ComVariant(static_cast<LONG>(CHILDID_SELF)), &name);
  SysFreeString(name);
  ComVariant role, state;
  acc->get_accRole(ComVariant(static_cast<LONG>(CHILDID_SELF)), &role);
  acc->get_accState(ComVariant(static_cast<LONG>(CHILDID_SELF)), &state);
  long count = 0;
  acc->get_accChildCount(&count);
  if (count <= 0) return n;
  std::vector<ComVariant> kids(static_cast<size_t>(count));
  LONG got = 0;
  AccessibleChildren(acc, 0, static_cast<LONG>(count), kids.data(), &got);
  for (LONG i = 0; i < got; ++i) {
    ComPtr<IAccessible> kid;
    if (kids[static_cast<size_t>(i)].vt == VT_DISPATCH &&
        SUCCEEDED(kids[static_cast<size_t>(i)].pdispVal->QueryInterface(IID_IAccessible,
                                                                        reinterpret_cast<void**>(kid.Out())))) {
      n += Walk(kid);
    }
  }
  return n;
}

double gRemoteMsPerObject = 0;  // for the peer's ratio

void BM_RemoteWalk10k(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.owner) return state.SkipWithError("no owner process");
  long objects = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ComPtr<IAccessible> root;
    AccessibleObjectFromWindow(s.owner, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                               reinterpret_cast<void**>(root.Out()));
    if (!root) return state.SkipWithError("no object");
    objects = Walk(root);
  }
  state.counters["objects"] = static_cast<double>(objects);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (objects > 0) gRemoteMsPerObject = ms / static_cast<double>(state.iterations()) / static_cast<double>(objects);
}
BENCHMARK(BM_RemoteWalk10k)->Unit(benchmark::kMillisecond)->UseRealTime();

int gFocusEvents = 0;
void CALLBACK OnFocus(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) { ++gFocusEvents; }

void BM_FocusEventOutOfContext(benchmark::State& state) {
  Session& s = TheSession();
  if (!s.owner) return state.SkipWithError("no owner process");
  DWORD pid = 0;
  GetWindowThreadProcessId(s.owner, &pid);
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocus, pid, 0, WINEVENT_OUTOFCONTEXT);
  for (auto _ : state) {
    const int before = gFocusEvents;
    SendMessageA(s.owner, kFocus, 0, 0);  // the focus changes there while this thread waits
    MSG m;
    while (gFocusEvents == before) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    }
  }
  UnhookWinEvent(hook);
}
BENCHMARK(BM_FocusEventOutOfContext)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// The toolkit program the bridge mirrors.
int RunAtspiApplication() {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "msaa-bench-application";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("MsaaBench Application");
  auto* layout = new QVBoxLayout(&window);
  for (int g = 0; g < 20; ++g) {
    auto* group = new QGroupBox(QString("Group %1").arg(g));
    auto* inner = new QVBoxLayout(group);
    for (int i = 0; i < 10; ++i) inner->addWidget(new QCheckBox(QString("Option %1.%2").arg(g).arg(i)));
    layout->addWidget(group);
  }
  window.show();
  QTimer::singleShot(600000, &app, &QApplication::quit);  // bounded, whatever the benchmark does
  return app.exec();
}

void BM_AtspiWalk(benchmark::State& state) {
  if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    return state.SkipWithError("needs an X display and a D-Bus session (dbus-run-session -- xvfb-run -a ...)");
  }
  Session& s = TheSession();
  (void)s;
  static pid_t application = -1, bridge = -1;
  static HWND top = nullptr;
  if (!top) {
    char* appArgv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--atspi-application"), nullptr};
    posix_spawn(&application, "/proc/self/exe", nullptr, nullptr, appArgv, environ);
    std::string pid = std::to_string(application);
    char* bridgeArgv[] = {const_cast<char*>(ZELORA_ATSPI_PROGRAM), const_cast<char*>("--pid"), pid.data(), nullptr};
    posix_spawn(&bridge, ZELORA_ATSPI_PROGRAM, nullptr, nullptr, bridgeArgv, environ);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(top = FindWindowA(nullptr, "MsaaBench Application")) && std::chrono::steady_clock::now() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    if (!top) return state.SkipWithError("the bridge mirrored no window");
    std::atexit([] {
      kill(application, SIGTERM);
      int status;
      waitpid(application, &status, 0);
      waitpid(bridge, &status, 0);
    });
  }
  long objects = 0;
  for (auto _ : state) {
    ComPtr<IAccessible> root;
    AccessibleObjectFromWindow(top, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                               reinterpret_cast<void**>(root.Out()));
    if (!root) return state.SkipWithError("no object");
    objects = Walk(root);
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_AtspiWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The peer's toolkit program: groups of 10 in four levels, check boxes in the last.
void AddGroups(QWidget* parent, int depth) {
  auto* layout = new QVBoxLayout(parent);
  for (int i = 0; i < 10; ++i) {
    if (depth == 4) {
      layout->addWidget(new QCheckBox(QString("Option %1").arg(i)));
      continue;
    }
    auto* group = new QGroupBox(QString("Group %1").arg(i));
    AddGroups(group, depth + 1);
    layout->addWidget(group);
  }
}

int RunAtspiTreeApplication() {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
  int argc = 1;
  char name[] = "msaa-bench-tree";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("MsaaBench Tree");
  AddGroups(&window, 1);
  window.show();
  QTimer::singleShot(600000, &app, &QApplication::quit);
  return app.exec();
}

// Name, role and state of every object below `acc`, as AtspiWalk's Walk reads them; returns how many.
long AtspiWalk(AtspiAccessible* acc) {
  long n = 1;
  g_free(atspi_accessible_get_name(acc, nullptr));
  atspi_accessible_get_role(acc, nullptr);
  if (AtspiStateSet* states = atspi_accessible_get_state_set(acc)) g_object_unref(states);
  const int count = atspi_accessible_get_child_count(acc, nullptr);
  for (int i = 0; i < count; ++i) {
    if (AtspiAccessible* kid = atspi_accessible_get_child_at_index(acc, i, nullptr)) {
      n += AtspiWalk(kid);
      g_object_unref(kid);
    }
  }
  return n;
}

void BM_AtspiPeerWalk10k(benchmark::State& state) {
  if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    return state.SkipWithError("needs an X display and a D-Bus session (dbus-run-session -- xvfb-run -a ...)");
  }
  static pid_t application = -1;
  if (application < 0) {
    char* appArgv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--atspi-tree-application"), nullptr};
    posix_spawn(&application, "/proc/self/exe", nullptr, nullptr, appArgv, environ);
    std::atexit([] {
      kill(application, SIGTERM);
      int status;
      waitpid(application, &status, 0);
    });
  }
  if (atspi_init() < 0) return state.SkipWithError("no accessibility bus");
  AtspiAccessible* app = nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!app && std::chrono::steady_clock::now() < deadline) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !app; ++i) {
      AtspiAccessible* a = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (!a) continue;
      gchar* name = atspi_accessible_get_name(a, nullptr);
      if (name && std::strcmp(name, "msaa-bench-tree") == 0 && atspi_accessible_get_child_count(a, nullptr) > 0) {
        app = a;
      } else {
        g_object_unref(a);
      }
      g_free(name);
    }
    g_object_unref(desktop);
    if (!app) usleep(100000);
  }
  if (!app) return state.SkipWithError("the tree program did not appear on the accessibility bus");
  long objects = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) objects = AtspiWalk(app);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  g_object_unref(app);
  state.counters["objects"] = static_cast<double>(objects);
  if (gRemoteMsPerObject > 0 && objects > 0) {
    state.counters["walk_ratio"] =
        gRemoteMsPerObject / (ms / static_cast<double>(state.iterations()) / static_cast<double>(objects));
  }
}
BENCHMARK(BM_AtspiPeerWalk10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--msaa-owner") == 0) return RunOwner();
  if (argc > 1 && std::strcmp(argv[1], "--atspi-application") == 0) return RunAtspiApplication();
  if (argc > 1 && std::strcmp(argv[1], "--atspi-tree-application") == 0) return RunAtspiTreeApplication();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete gSession;
  return 0;
}
