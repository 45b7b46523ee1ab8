// Start-up in one process: the command words, the browser's program and working folder, the exit's wait for
// the hooked processes on the wall clock, the numbered texts' filling.
#include <gtest/gtest.h>

#include "TovClock.h"
#include "TovCommandLine.h"
#include "TovDlg.h"
#include "TovTestSupport.h"
#include "tovres/StringIds.h"
#include "win/time.h"

namespace {

TEST(TovStartupTest, CommandWordsAreWholeArguments) {
  struct Case {
    std::vector<std::string> args;
    int run, stop;
    bool anyStop, anyToggle;
    std::vector<std::string> browser;
  } cases[] = {
      {{}, -1, -1, false, false, {}},
      {{"stop"}, -1, 0, true, false, {}},
      {{"toggle"}, -1, -1, false, true, {}},
      {{"/home/nonstop/x", "nonstop"}, -1, -1, false, false, {}},  // not a word
      {{"run", "/z/zel", "stop"}, 0, -1, true, false, {"/z/zel", "stop"}},  // the browser's own "stop"
      {{"stop", "run", "/z/zel"}, 1, 0, true, false, {"/z/zel"}},
      {{"run"}, -1, -1, false, false, {}},  // "run" needs the text after it
      {{"run", "/z/zel", "toggle"}, 0, -1, false, true, {"/z/zel", "toggle"}},
  };
  for (const Case& c : cases) {
    const TovCommand command = ParseTovCommand(c.args);
    const std::string what = testing::PrintToString(c.args);
    EXPECT_EQ(command.run, c.run) << what;
    EXPECT_EQ(command.stop, c.stop) << what;
    EXPECT_EQ(command.anyStop, c.anyStop) << what;
    EXPECT_EQ(command.anyToggle, c.anyToggle) << what;
    EXPECT_EQ(command.BrowserArgs(), c.browser) << what;
  }
}

TEST(TovStartupTest, TheBrowserIsOnlyZelAndItsFolderKeepsItsCase) {
  struct Case {
    std::vector<std::string> args;
    bool starts;
    const char* folder;
  } cases[] = {
      {{"/Opt/Zelora/zel"}, true, "/Opt/Zelora"},
      {{"/Opt/Zelora/ZEL.EXE", "a;$(b)"}, true, "/Opt/Zelora"},
      {{"C:\\Zelora\\Zel.exe"}, true, "C:\\Zelora"},
      {{"zel"}, true, ""},  // a bare name has no folder
      {{"/zel"}, true, "/"},
      {{"/x/other", "ZEL.EXE"}, false, ""},
      {{"/x/zelda"}, false, ""},
      {{"/x/zel/other"}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    std::string program, folder;
    EXPECT_EQ(BrowserStart(c.args, &program, &folder), c.starts) << testing::PrintToString(c.args);
    if (c.starts) {
      EXPECT_EQ(program, c.args[0]);
      EXPECT_EQ(folder, c.folder);
    }
  }
  EXPECT_FALSE(LaunchBrowser({"/x/other", "ZEL.EXE"}));
  EXPECT_FALSE(LaunchBrowser({zelora::test::TempDir("nozel") + "/zel"})) << "a missing program is not started";
}

TEST(TovStartupTest, TheExitWaitsAtMostASecondOfWallTime) {
  zelora::win::ManualClock clock(5000);
  zelora::win::SetClockForTesting(&clock);
  int pauses = 0;
  SetTovSleepForTesting([&](DWORD ms) {
    ++pauses;
    clock.Advance(ms);
  });
  auto record = std::make_unique<TovSharedRecord>();
  std::memset(record.get(), 0, sizeof *record);
  EXPECT_EQ(WaitForHookSlots(*record), 0) << "nothing pending";
  record->pidSlot[3] = 1234;
  EXPECT_EQ(WaitForHookSlots(*record), 0) << "a slot without a pending queue";
  record->nQueueSlot[3] = 2;
  EXPECT_EQ(WaitForHookSlots(*record), 11) << "a queue that never drains: looked at 0 to 1000 ms";
  // A queue that drains after three pauses.
  SetTovSleepForTesting([&](DWORD ms) {
    clock.Advance(ms);
    if (++pauses == 3) record->nQueueSlot[3] = 0;
  });
  pauses = 0;
  EXPECT_EQ(WaitForHookSlots(*record), 3);
  // A clock that stands still still ends.
  record->nQueueSlot[3] = 1;
  SetTovSleepForTesting([](DWORD) {});
  EXPECT_LE(WaitForHookSlots(*record), 11);
  SetTovSleepForTesting(nullptr);
  zelora::win::SetClockForTesting(nullptr);
}

TEST(TovStartupTest, NumberedTextsFillOnlyTheirPlaces) {
  const std::string args[2] = {"one", "%n%s"};
  struct Case {
    const char* pattern;
    const char* filled;
  } cases[] = {
      {"%s and %s", "one and %n%s"},  // an argument is never a pattern itself
      {"%1 or %2", "one or %n%s"},
      {"100%% %s", "100% one"},
      {"%s %s %s", "one %n%s "},  // a place without an argument writes nothing
      {"%d%x%n%p|%s", "|one"},     // other conversions write nothing
      {"tail %", "tail "},
  };
  for (const Case& c : cases) EXPECT_EQ(CTovResources::Fill(c.pattern, args, 2), c.filled) << c.pattern;
  tovtest::LoadTexts();
  EXPECT_EQ(CTovResources::The().FormatText(TovStringId::kTwoReadings, "A", "B"), "A or B");
  EXPECT_EQ(CTovResources::The().LoadText(60000), "");
  EXPECT_EQ(CTovResources::The().LoadText(TovStringId::kReaderTitle), "Varnook Reader");
}

}  // namespace
