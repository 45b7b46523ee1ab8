// Applications outside the window layer, in a private X server and D-Bus session: a plain Qt program is read
// aloud through a bridge the reading program starts, on an account whose desktop settings were never written
// (accessibility off); after "stop" no bridge is left and the bus's accessibility status is as it was. Skipped
// when Xvfb or dbus-run-session is missing.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "msaa/ScreenReaderFlag.h"
#include "testsupport/StandIn.h"
#include "TovRuns.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/user.h"

using zelora::desktop::StandIn;

namespace {

using tovtest::Program;
using tovtest::Loudest;
using tovtest::TextBox;
using zelora::test::ReadAll;
using zelora::test::WaitFor;
using namespace std::chrono_literals;

std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

// Bridges running for a process.
int BridgesFor(pid_t application) {
  int count = 0;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    const std::string line = ReadAll(std::string("/proc/") + e->d_name + "/cmdline");
    if (line.find("zelatspi") != std::string::npos &&
        line.find(std::string("--pid") + '\0' + std::to_string(application)) != std::string::npos)
      ++count;
  }
  if (proc) closedir(proc);
  return count;
}

bool StatusFlag(const char* name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  bool value = false;
  zelora::msaa::ReadStatusFlag(bus, name, &value);  // stays false when the bus did not answer
  g_object_unref(bus);
  return value;
}

void ReadInSession() {
  StandIn setup({zelora::test::ProgramDir() + "/tts/tsisetup"});
  ASSERT_EQ(setup.Wait(30000), 0);
  const std::string dir = zelora::test::TempDir("bridge");
  setenv("ZELORA_AUDIO_FILE", (dir + "/heard.wav").c_str(), 1);
  const bool before[] = {StatusFlag("IsEnabled"), StatusFlag("ScreenReaderEnabled")};
  // Windows of other processes are read (INT 6, the task-switch level, at 2).
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const DWORD level = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
  RegCloseKey(key);
  // The browser's window class: no start sound.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Afx:400000:0";
  RegisterClassW(&wc);
  HWND browser = CreateWindowExW(0, u"Afx:400000:0", u"Start - ZEL", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
  StandIn tov({zelora::test::ProgramDir() + "/tov/tov"});
  ASSERT_TRUE(WaitFor([] { return FindWindowW(nullptr, u"Varnook") != nullptr; }, 20000ms));
  // A Qt program looks at the bus's status once, when it starts: it is started once the reader has said a screen
  // reader runs (on an account where accessibility was never turned on, nothing else would tell it).
  ASSERT_TRUE(WaitFor([] { return StatusFlag("ScreenReaderEnabled"); }, 20000ms));
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  StandIn plain({Program("plainqt")});
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string shown;
  EXPECT_TRUE(WaitFor([&] { return (shown = TextBox()).find("Send") != std::string::npos; }, 30000ms)) << shown;
  EXPECT_EQ(BridgesFor(plain.pid()), 1);
  EXPECT_TRUE(WaitFor([&] { return Loudest(dir + "/heard") > 1000; }, 20000ms)) << "nothing heard";
  StandIn stop({zelora::test::ProgramDir() + "/tov/tov", "stop"});
  EXPECT_EQ(stop.Wait(20000), 0);
  EXPECT_EQ(tov.Wait(20000), 0);
  EXPECT_EQ(BridgesFor(plain.pid()), 0);
  EXPECT_EQ(StatusFlag("IsEnabled"), before[0]);
  EXPECT_EQ(StatusFlag("ScreenReaderEnabled"), before[1]);
  DestroyWindow(browser);
}

TEST(TovBridge, PlainQtProgramIsReadAloud) {
  if (std::getenv("ZELORA_TOV_INNER")) {
    ReadInSession();
    return;
  }
  const std::string xvfb = FindProgram("Xvfb");
  const std::string session = FindProgram("dbus-run-session");
  if (xvfb.empty() || session.empty()) GTEST_SKIP() << "Xvfb or dbus-run-session is not installed";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  StandIn server({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                  "-noreset"});
  close(fds[1]);
  std::string display;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') display += c;
  close(fds[0]);
  if (display.empty()) GTEST_SKIP() << "Xvfb did not start";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // A home of its own: the desktop settings the session's bus keeps start unwritten, as on a new account.
  const std::string home = zelora::test::TempDir("bridgehome");
  StandIn inner({FindProgram("env"), "DISPLAY=:" + display, "ZELORA_TOV_INNER=1", "HOME=" + home,
                 "XDG_CONFIG_HOME=" + home + "/.config", session, "--", self,
                 "--gtest_filter=TovBridge.PlainQtProgramIsReadAloud"});
  EXPECT_EQ(inner.Wait(120000), 0) << "the run inside the private session failed";
  kill(server.pid(), SIGTERM);
  server.Wait(5000);
}

}  // namespace
