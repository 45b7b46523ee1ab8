#include "TovBridges.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <vector>

#include "TovHookLink.h"
#include "TovSettings.h"
#include "msaa/ScreenReaderFlag.h"
#include "win/process.h"
#include "win/sync.h"
#include "win/text.h"
#include "win/user.h"

namespace {

constexpr int kBusCallMs = 2000;

GDBusConnection* Bus(void* p) { return static_cast<GDBusConnection*>(p); }

GDBusConnection* AccessibilityBus(GDBusConnection* session) {
  GVariant* r = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                            nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kBusCallMs,
                                            nullptr, nullptr);
  if (!r) return nullptr;
  const gchar* address = nullptr;
  g_variant_get(r, "(&s)", &address);
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_variant_unref(r);
  return bus;
}

// The processes of the applications registered on the accessibility bus.
std::set<pid_t> AccessibleApplications(GDBusConnection* a11y) {
  std::set<pid_t> pids;
  GVariant* r = g_dbus_connection_call_sync(a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                                            "org.a11y.atspi.Accessible", "GetChildren", nullptr,
                                            G_VARIANT_TYPE("(a(so))"), G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr,
                                            nullptr);
  if (!r) return pids;
  GVariantIter* iter = nullptr;
  g_variant_get(r, "(a(so))", &iter);
  const gchar* name = nullptr;
  const gchar* path = nullptr;
  while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) {
    GVariant* p = g_dbus_connection_call_sync(a11y, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                              g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
                                              G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr, nullptr);
    if (!p) continue;
    guint32 pid = 0;
    g_variant_get(p, "(u)", &pid);
    g_variant_unref(p);
    if (pid > 0) pids.insert(static_cast<pid_t>(pid));
  }
  g_variant_iter_free(iter);
  g_variant_unref(r);
  return pids;
}

bool HoldsHookSlot(pid_t pid) {
  const TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return false;
  for (int i = 1; i < TovSharedRecord::kSlots; ++i)
    if (record->pidSlot[i] == static_cast<std::uint32_t>(pid)) return true;
  return false;
}

// A program of the window layer (the browser, another of Zelora's programs) has top-level windows in the
// station from its start, before its hook library attaches.
BOOL CALLBACK NoteLayerWindow(HWND window, LPARAM param) {
  auto* wanted = reinterpret_cast<std::pair<pid_t, bool>*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (static_cast<pid_t>(pid) != wanted->first) return TRUE;
  wanted->second = true;
  return FALSE;
}

bool RunsOnTheLayer(pid_t pid) {
  if (HoldsHookSlot(pid)) return true;
  std::pair<pid_t, bool> wanted{pid, false};
  EnumWindows(NoteLayerWindow, reinterpret_cast<LPARAM>(&wanted));
  return wanted.second;
}

bool OfThisUser(pid_t pid) {
  struct stat st {};
  const std::string proc = "/proc/" + std::to_string(pid);
  return stat(proc.c_str(), &st) == 0 && st.st_uid == getuid();
}

bool StartBridge(const std::string& program, pid_t application, CTovBridges::Bridge* bridge) {
  std::u16string name = zelora::win::Utf8ToWide(program);
  std::u16string line = zelora::win::Utf8ToWide(zelora::win::QuoteCommandLineArgument(program) + " --pid " +
                                                std::to_string(application));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(name.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  CloseHandle(info.hThread);
  *bridge = {static_cast<pid_t>(info.dwProcessId), info.hProcess};
  return true;
}

bool Ended(const CTovBridges::Bridge& bridge) { return WaitForSingleObject(bridge.process, 0) == WAIT_OBJECT_0; }

// Asks every bridge to end at once; those still running after the shared time are killed.
void EndBridges(const std::vector<CTovBridges::Bridge>& bridges) {
  for (const CTovBridges::Bridge& bridge : bridges)
    if (!Ended(bridge)) kill(bridge.pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CTovBridges::kBridgeEndMs);
  for (const CTovBridges::Bridge& bridge : bridges) {
    using std::chrono::milliseconds;
    const long long left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (WaitForSingleObject(bridge.process, static_cast<DWORD>(std::max(0LL, left))) != WAIT_OBJECT_0) {
      TerminateProcess(bridge.process, 1);
      WaitForSingleObject(bridge.process, INFINITE);
    }
    CloseHandle(bridge.process);
  }
}

}  // namespace

CTovBridges::~CTovBridges() { Stop(); }

bool CTovBridges::Start(const std::string& bridgeProgram) {
  if (Running()) return true;
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!session) return false;
  session_ = session;
  zelora::msaa::AccessibilityStatus had;
  knewStatus_ = zelora::msaa::ReadAccessibilityStatus(session, &had);
  hadIsEnabled_ = had.isEnabled;
  hadScreenReader_ = had.screenReaderEnabled;
  // Toolkit programs show themselves on the accessibility bus once a screen reader is said to run.
  zelora::msaa::WriteStatusFlag(session, "ScreenReaderEnabled", true);
  program_ = bridgeProgram;
  stop_ = false;
  thread_ = std::thread([this] { Watch(); });
  return true;
}

void CTovBridges::Watch() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stop_) {
    guard.unlock();
    Poll();
    guard.lock();
    wake_.wait_for(guard, std::chrono::milliseconds(kPollMs), [this] { return stop_; });
  }
}

void CTovBridges::Poll() {
  if (!a11y_) a11y_ = AccessibilityBus(Bus(session_));
  if (!a11y_) return;
  const std::set<pid_t> applications = AccessibleApplications(Bus(a11y_));
  std::lock_guard<std::mutex> guard(lock_);
  // Bridges whose application or whose own process has gone, and those of a program that turned out to run on
  // the layer (its hooks read it; a bridge would read it twice and count it as a second browser).
  for (auto it = bridges_.begin(); it != bridges_.end();) {
    if (Ended(it->second)) {
      CloseHandle(it->second.process);
      it = bridges_.erase(it);
    } else if (HoldsHookSlot(it->first)) {
      EndBridges({it->second});
      it = bridges_.erase(it);
    } else {
      ++it;
    }
  }
  std::set<pid_t> bridges;
  for (const auto& [application, bridge] : bridges_) bridges.insert(bridge.pid);
  for (pid_t application : applications) {
    if (stop_) return;
    if (application == getpid() || bridges_.count(application) || bridges.count(application)) continue;
    if (!OfThisUser(application) || RunsOnTheLayer(application)) continue;
    Bridge bridge;
    if (StartBridge(program_, application, &bridge)) bridges_[application] = bridge;
  }
}

void CTovBridges::Stop() {
  if (!Running()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  std::vector<Bridge> ending;
  for (const auto& [application, bridge] : bridges_) ending.push_back(bridge);
  EndBridges(ending);
  bridges_.clear();
  if (knewStatus_) zelora::msaa::RestoreAccessibilityStatus(Bus(session_), {hadIsEnabled_, hadScreenReader_});
  if (a11y_) g_object_unref(Bus(a11y_));
  g_object_unref(Bus(session_));
  a11y_ = nullptr;
  session_ = nullptr;
}

bool CTovBridges::TakesKeysOf(pid_t application) {
  pid_t bridge = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = bridges_.find(application);
    if (it == bridges_.end()) return false;
    bridge = it->second.pid;
  }
  const TovSharedRecord* record = CTovHookLink::The().Record();
  if (!record) return false;
  for (int i = 1; i < TovSharedRecord::kSlots; ++i) {
    if (record->pidSlot[i] != static_cast<std::uint32_t>(bridge)) continue;
    char title[TovSharedRecord::kModuleBytes + 1] = {};
    std::memcpy(title, record->szModuleSlot[i], TovSharedRecord::kModuleBytes);
    return !IsExcludedApplication(title);
  }
  return false;
}
