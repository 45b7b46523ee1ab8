// The hand-off of an address from a second start of the program to the browser that runs: what a command line
// hands over, the 200 bytes in the registry, the running browser taking them and deleting "temp", a stranger's
// WM_LOAD_URL refused, and a second start that finds no visible browser starting as a first instance.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <vector>

#include "FrameHost.h"
#include "testsupport/Support.h"
#include "win/registry.h"

namespace zelora::test {
namespace {

constexpr int kHandedOff = 10, kStartedFirst = 20, kNeither = 30;

// A second start of the program with these arguments: its start-up and what it decided.
ZELORA_CHILD(second) {
  static int argc = 1;
  static char name[] = "second";
  static char* argv[] = {name, nullptr};
  QApplication qt(argc, argv);
  CZelApp app;
  std::vector<std::string> words{ProgramDir() + "/zel"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  app.SetCommandLine(static_cast<int>(pointers.size()), pointers.data());
  app.InitInstance();
  const int outcome = app.LastOutcome() == CZelApp::Outcome::kHandedOff      ? kHandedOff
                      : app.LastOutcome() == CZelApp::Outcome::kFirstInstance ? kStartedFirst
                                                                              : kNeither;
  std::_Exit(outcome);  // a first instance's window goes with the process
}

bool TempKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, CZelApp::kTempKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Runs a process to its end while the host's window keeps answering; its exit code, -1 when it hung.
int RunWhilePumping(FrameHost& host, pid_t pid) {
  int status = 0;
  bool ended = false;
  host.PumpUntil([&] { return ended = waitpid(pid, &status, WNOHANG) == pid; }, 60000);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HandOff, WhatACommandLineHandsOver) {
  const struct {
    const char* commandLine;
    bool found;
    const char* address;
  } cases[] = {
      {"/usr/lib/zel /nl http://example.org/", true, "http://example.org/"},
      {"/usr/lib/zel /nl", true, ""},   // "/nl" last: an empty address
      {"/usr/lib/zel /nl ", true, ""},
      {"/usr/lib/zel http://example.org/", false, ""},
      {"/opt/nl/zel http://example.org/", false, ""},  // the program's own path steers nothing
      {"\"/opt/my /nl/zel\" /nl file:///tmp/a.html", true, "file:///tmp/a.html"},
      {"/usr/lib/zel x /nl /nl y", true, "/nl y"},  // the first "/nl" after the program path
  };
  for (const auto& c : cases) {
    bool found = false;
    const CString line(c.commandLine);
    EXPECT_EQ(CZelApp::HandOffAddress(line, CZelApp::ProgramPathLength(line), &found).Str(), c.address)
        << c.commandLine;
    EXPECT_EQ(found, c.found) << c.commandLine;
  }
}

TEST(HandOff, TheRunningBrowserTakesTheAddressAndTempGoes) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  host.Frame()->ShowWindow(SW_SHOW);
  const std::string base = "http://example.org/";
  const std::string long199 = base + std::string(199 - base.size(), 'a');
  const std::string long250 = base + std::string(250 - base.size(), 'b');
  const struct {
    std::vector<std::string> arguments;
    std::string taken;
  } cases[] = {
      {{"/nl", long199}, long199},
      {{"/nl", long250}, long250.substr(0, 200)},
      {{"/nl"}, ""},
      {{"/nl", FrameHost::PageUrl("reader/ShortPage.html")}, FrameHost::PageUrl("reader/ShortPage.html")},
  };
  for (const auto& c : cases) {
    const pid_t child = SpawnChild("second", c.arguments);
    EXPECT_EQ(RunWhilePumping(host, child), kHandedOff) << c.taken;
    EXPECT_EQ(host.Frame()->GetLastHandOff().Str(), c.taken);
    EXPECT_FALSE(TempKeyExists()) << c.taken;
  }
  // The last one is a page: the browser goes there.
  EXPECT_TRUE(host.PumpUntil([&] {
    return host.Graphics()->GetLocationURL().Find("ShortPage.html") >= 0;
  }));
}

TEST(HandOff, AnotherProgramsHandOffIsRefused) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  host.Frame()->ShowWindow(SW_SHOW);
  ASSERT_TRUE(CZelApp::WriteHandOff("http://stranger.example/"));
  const std::string window = std::to_string(reinterpret_cast<std::uintptr_t>(host.Frame()->m_hWnd));
  const std::string message = std::to_string(WM_LOAD_URL);
  std::vector<std::string> words{ZELORA_SHELL_SEND, window, message, "0", "0"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, ZELORA_SHELL_SEND, nullptr, nullptr, argv.data(), environ), 0);
  EXPECT_EQ(RunWhilePumping(host, pid), 0);  // the message was delivered
  EXPECT_TRUE(TempKeyExists());               // and ignored: nothing read, nothing deleted
  EXPECT_EQ(host.Frame()->GetLastHandOff().Str(), "");
  RegDeleteKeyA(HKEY_CURRENT_USER, CZelApp::kTempKey);
}

// Only a visible browser window takes a hand-off: with the only one hidden, the second start opens the
// address itself.
TEST(HandOff, WithNoVisibleBrowserTheSecondStartIsAFirstInstance) {
  FrameHost host;
  ASSERT_TRUE(host.Ready());
  host.Frame()->ShowWindow(SW_HIDE);
  const pid_t child = SpawnChild("second", {"/nl", "http://example.org/"});
  EXPECT_EQ(RunWhilePumping(host, child), kStartedFirst);
  EXPECT_EQ(host.Frame()->GetLastHandOff().Str(), "");
  EXPECT_FALSE(TempKeyExists());
}

}  // namespace
}  // namespace zelora::test
