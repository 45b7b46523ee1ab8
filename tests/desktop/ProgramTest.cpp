// The reading program across processes: one running instance, a second start that ends at once, "stop" that
// ends the first in order, "run" that starts the browser without a shell, and a focus change in the settings
// stand-in shown in the text box and heard.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "SharedSection.h"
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

std::string Tov() { return zelora::test::ProgramDir() + "/tov/tov"; }

class TovProgramTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The speech runtime of the station, the browser's window class (so no start sound plays) and the audio.
    StandIn setup({zelora::test::ProgramDir() + "/tts/tsisetup"});
    ASSERT_EQ(setup.Wait(30000), 0);
  }
  void SetUp() override {
    dir = zelora::test::TempDir("tov");
    audio = dir + "/heard";
    setenv("ZELORA_AUDIO_FILE", (audio + ".wav").c_str(), 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"Afx:400000:0";
    RegisterClassW(&wc);
    browser = CreateWindowExW(0, u"Afx:400000:0", u"Start - ZEL", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
    section = CSharedSection::The().Get();
    ASSERT_NE(section, nullptr);
  }
  void TearDown() override {
    // The first instance ends in order, so the next test finds the slot free.
    if (first) {
      RunTov({"stop"});
      first->Wait(15000);
    }
    first.reset();
    if (browser) DestroyWindow(browser);
  }
  void StartFirst(std::vector<std::string> args = {}) {
    args.insert(args.begin(), Tov());
    first = std::make_unique<StandIn>(args, dir + "/first.out");
    ASSERT_TRUE(WaitFor([&] { return FindWindowW(nullptr, u"Varnook") != nullptr; })) << "no main dialog";
    ASSERT_TRUE(WaitFor([&] { return section->shared.hwndReader != 0; })) << "the slot is not taken";
  }
  int RunTov(std::vector<std::string> args, int timeoutMs = 20000) {
    args.insert(args.begin(), Tov());
    StandIn other(args);
    return other.Wait(timeoutMs);
  }

  std::string dir, audio;
  HWND browser = nullptr;
  TovHookSection* section = nullptr;
  std::unique_ptr<StandIn> first;
};

TEST_F(TovProgramTest, OneInstanceSecondStartsAndStop) {
  EXPECT_EQ(RunTov({"stop"}), 0) << "stop with none running ends at once";
  ASSERT_NO_FATAL_FAILURE(StartFirst());
  const std::uint32_t reader = section->shared.hwndReader;
  EXPECT_EQ(RunTov({}), 0);
  EXPECT_EQ(RunTov({"/home/nonstop/x"}), 0) << "a word inside an argument is no command";
  EXPECT_EQ(section->shared.hwndReader, reader) << "the first instance is untouched";
  EXPECT_EQ(kill(first->pid(), 0), 0);

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(RunTov({"stop"}), 0);
  EXPECT_EQ(first->Wait(15000), 0) << "the first instance ends in order";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
  EXPECT_LT(took.count(), 10000);
  std::printf("stop ended the first instance after %lld ms\n", static_cast<long long>(took.count()));
  first.reset();
  EXPECT_EQ(section->shared.hwndReader, 0u);
  EXPECT_EQ(FindWindowW(nullptr, u"Varnook"), nullptr);
}

TEST_F(TovProgramTest, TheEndOfTheSessionEndsItInOrder) {
  ASSERT_NO_FATAL_FAILURE(StartFirst());
  kill(first->pid(), SIGTERM);
  EXPECT_EQ(first->Wait(15000), 0);
  first.reset();
  EXPECT_EQ(section->shared.hwndReader, 0u);
}

TEST_F(TovProgramTest, AnotherReadersHoldIsLeftAlone) {
  // brisel, another reading program, holds the slot: tov stays hidden and inert, and its end frees nothing.
  StandIn brisel({Program("brisel"), "--log", dir + "/brisel.log"});
  ASSERT_TRUE(WaitFor([&] { return section->shared.hwndReader != 0; }));
  const std::uint32_t reader = section->shared.hwndReader;
  StandIn tov({Tov()});
  ASSERT_TRUE(WaitFor([&] { return FindWindowW(nullptr, u"Varnook") != nullptr; }));
  EXPECT_EQ(RunTov({"stop"}), 0);
  EXPECT_EQ(tov.Wait(15000), 0);
  EXPECT_EQ(section->shared.hwndReader, reader);
  EXPECT_EQ(section->shared.bReadingActive, 1) << "the other reader's hooks still report";
}

TEST_F(TovProgramTest, RunStartsTheBrowserAndADeadReaderFreesTheSlot) {
  // A fake browser that writes its arguments, one a line, and its working folder.
  const std::string bin = dir + "/bin";
  mkdir(bin.c_str(), 0700);
  const std::string zel = bin + "/zel";
  std::ofstream(zel) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir << "/zel.args\"\npwd > \"" << dir
                     << "/zel.cwd\"\n";
  chmod(zel.c_str(), 0700);
  ASSERT_NO_FATAL_FAILURE(StartFirst());

  EXPECT_EQ(RunTov({"run", bin + "/other", "ZEL.EXE"}), 0);
  EXPECT_EQ(RunTov({"run", zel, "a;$(b)", "two words"}), 0);
  ASSERT_TRUE(WaitFor([&] { return !ReadAll(dir + "/zel.cwd").empty(); }));
  EXPECT_EQ(ReadAll(dir + "/zel.args"), "a;$(b)\ntwo words\n");
  EXPECT_EQ(ReadAll(dir + "/zel.cwd"), bin + "\n");
  EXPECT_EQ(kill(first->pid(), 0), 0) << "a run without stop leaves the first instance";

  // A reader that died leaves its window in the slot; the next one takes the slot all the same.
  const std::uint32_t dead = section->shared.hwndReader;
  first.reset();
  ASSERT_EQ(section->shared.hwndReader, dead);
  first = std::make_unique<StandIn>(std::vector<std::string>{Tov()});
  EXPECT_TRUE(WaitFor([&] { return section->shared.hwndReader != dead && section->shared.hwndReader != 0; }));
}

TEST_F(TovProgramTest, AFocusChangeIsShownAndHeard) {
  // Windows of other processes are read (INT 6, the task-switch level, at 2).
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
  const DWORD level = 2;
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
  RegCloseKey(key);
  ASSERT_NO_FATAL_FAILURE(StartFirst());
  StandIn settings({Program("zeltestsettings")});
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (frame = FindWindowA(nullptr, "Test Settings")) != nullptr; }));
  std::string shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = TextBox()).find("User name:") != std::string::npos; }, 30000ms))
      << shown << " foreground " << GetForegroundWindow() << " settings " << frame;
  StandIn tab({Program("zelkeys"), "Tab"});
  EXPECT_EQ(tab.Wait(10000), 0);
  ASSERT_TRUE(WaitFor([&] { return (shown = TextBox()).find("Password:") != std::string::npos; }, 30000ms))
      << shown;
  EXPECT_EQ(shown.find("Fixture-Secret-7"), std::string::npos);
  EXPECT_TRUE(WaitFor([&] { return Loudest(audio) > 1000; }, 30000ms)) << "nothing heard";
  EXPECT_EQ(RunTov({"stop"}), 0);
  EXPECT_EQ(first->Wait(15000), 0);
  first.reset();
  EXPECT_EQ(ReadAll(dir + "/first.out").find("Fixture-Secret-7"), std::string::npos);
}

}  // namespace
