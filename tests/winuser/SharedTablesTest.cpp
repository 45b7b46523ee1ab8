// The station's window tables when another process of the station cuts or garbles their file, or writes a
// thread into their lock: this process neither dies nor hangs (a lock held by a thread of no process of the
// station, or too long by one of it, is taken for a fault), and once the tables are laid out again its
// windows are found under their handles and its registered messages keep their numbers, for new processes
// too.
#include <fcntl.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <signal.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/hooks.h"
#include "win/station.h"
#include "win/user.h"

using namespace zelora;

namespace {

std::string TablesPath() { return station::VolatileDir() + "/" + station::VolatileName("user", "tables"); }

// The tables begin with a 16-byte header and then the lock; counts and lengths follow up to the windows.
constexpr off_t kLockOffset = 16;
constexpr off_t kCountsOffset = 56;

ZELORA_CHILD(damage) {
  const int fd = open(args.at(0).c_str(), O_RDWR);
  if (fd < 0) return 1;
  const std::string how = args.at(1);
  bool ok = true;
  if (how == "cut") {
    ok = ftruncate(fd, 0) == 0;
  } else if (how == "garble") {
    std::string junk(65536, '\0');
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
    ok = pwrite(fd, junk.data(), junk.size(), 0) == static_cast<ssize_t>(junk.size());
  } else if (how == "counts") {
    const std::string ones(4096 - kCountsOffset, '\xFF');
    ok = pwrite(fd, ones.data(), ones.size(), kCountsOffset) == static_cast<ssize_t>(ones.size());
  } else if (how == "lock") {
    const int32_t noThread = 0x3FFFFFF0;  // held by a thread that does not exist
    ok = pwrite(fd, &noThread, sizeof noThread, kLockOffset) == sizeof noThread;
  } else if (how == "init" || how == "holder") {
    // Held by a live thread: the first process of the system, or one of the station that never lets go.
    const int32_t thread = how == "init" ? 1 : std::stoi(args.at(2));
    ok = pwrite(fd, &thread, sizeof thread, kLockOffset) == sizeof thread;
  }
  close(fd);
  return ok ? 0 : 2;
}

// A process of the station (it has a window) that the test names as the lock's holder.
ZELORA_CHILD(holder) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SharedTablesHolder";
  RegisterClassA(&wc);
  if (!CreateWindowExA(0, "SharedTablesHolder", "Holder", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                       nullptr, nullptr)) {
    return 2;
  }
  pause();
  return 0;
}

// The number a new process gets for a registered message's name.
ZELORA_CHILD(registrar) { return RegisterWindowMessageA(args.at(0).c_str()) == std::stoul(args.at(1)) ? 0 : 1; }

// The tables' mapping in this process: its size and how much of it is resident, in kB.
struct TablesMemory {
  long sizeKb = 0;
  long residentKb = 0;
};
TablesMemory MappedTables() {
  std::ifstream smaps("/proc/self/smaps");
  const std::string path = TablesPath();
  TablesMemory found;
  bool inTables = false;
  std::string line;
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      inTables = line.find(path) != std::string::npos;
    } else if (inTables && line.rfind("Size:", 0) == 0) {
      found.sizeKb += std::stol(line.substr(5));
    } else if (inTables && line.rfind("Rss:", 0) == 0) {
      found.residentKb += std::stol(line.substr(4));
    }
  }
  return found;
}

HWND MakeWindow(const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "SharedTablesTest";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "SharedTablesTest", title, WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

TEST(SharedTables, SurviveBeingCutAndGarbledByAnotherProcess) {
  HWND survivor = MakeWindow("Survivor");
  ASSERT_NE(survivor, nullptr);
  const UINT registered = RegisterWindowMessageA("SharedTablesTest");
  ASSERT_NE(registered, 0u);
  const pid_t holder = test::SpawnChild("holder");
  ASSERT_TRUE(winuser::PumpUntil([] { return FindWindowA("SharedTablesHolder", "Holder") != nullptr; }, 30000));
  for (const char* how : {"cut", "garble", "counts", "lock", "init", "holder"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(test::WaitChild(test::SpawnChild("damage", {TablesPath(), how, std::to_string(holder)})), 0);
    EXPECT_EQ(FindWindowA("SharedTablesTest", "Survivor"), survivor);
    EXPECT_TRUE(IsWindow(survivor));
    HWND later = MakeWindow("Later");
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later, survivor);
    EXPECT_EQ(FindWindowA("SharedTablesTest", "Later"), later);
    int count = 0;
    EnumWindows([](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p) < 100000; },
                reinterpret_cast<LPARAM>(&count));
    EXPECT_GE(count, 2);
    EXPECT_TRUE(DestroyWindow(later));
    EXPECT_EQ(RegisterWindowMessageA("SharedTablesTest"), registered);
    EXPECT_EQ(RegisterWindowMessageA("sharedtablestest"), registered);
    EXPECT_EQ(test::WaitChild(test::SpawnChild("registrar", {"SharedTablesTest", std::to_string(registered)})), 0);
  }
  kill(holder, SIGKILL);
  test::WaitChild(holder);
  DestroyWindow(survivor);
}

// Laying the tables out afresh, as the first process of a session does on their new file and as any process
// does on a damaged one, leaves them the few pages a station uses, not all of their megabytes.
TEST(SharedTables, LaidOutAfreshInFewPages) {
  HWND first = MakeWindow("Before");
  ASSERT_NE(first, nullptr);
  for (const char* how : {"cut", "garble"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(test::WaitChild(test::SpawnChild("damage", {TablesPath(), how})), 0);
    HWND later = MakeWindow("After");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(FindWindowA("SharedTablesTest", "After"), later);
    const TablesMemory tables = MappedTables();
    ASSERT_GT(tables.sizeKb, 4096);
    EXPECT_LT(tables.residentKb, tables.sizeKb / 8) << tables.residentKb << " kB of " << tables.sizeKb;
    EXPECT_TRUE(DestroyWindow(later));
  }
  DestroyWindow(first);
}

namespace {
std::vector<HWINEVENTHOOK> gHeard;
void CALLBACK HearEvent(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) { gHeard.push_back(hook); }
}  // namespace

// Hooks taken off and set again in any order are heard from whichever slots they take, and a process that reads
// the station's hooks holds in memory only the slots that were ever used, not the whole hook table.
TEST(SharedTables, HooksSetAgainAreHeardAndReadingThemTakesFewPages) {
  HWND window = MakeWindow("Hooks");
  ASSERT_NE(window, nullptr);
  auto set = [] {
    return SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, HearEvent, 0, 0,
                           WINEVENT_OUTOFCONTEXT);
  };
  HWINEVENTHOOK first = set(), second = set(), third = set();
  ASSERT_TRUE(first && second && third);
  EXPECT_TRUE(UnhookWinEvent(third));  // the top slot
  EXPECT_TRUE(UnhookWinEvent(first));  // the bottom one
  HWINEVENTHOOK fourth = set(), fifth = set();
  ASSERT_TRUE(fourth && fifth);
  gHeard.clear();
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
  EXPECT_TRUE(winuser::PumpUntil([] { return gHeard.size() >= 3; }, 10000));
  std::sort(gHeard.begin(), gHeard.end());
  std::vector<HWINEVENTHOOK> expected{second, fourth, fifth};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(gHeard, expected);
  EXPECT_LT(MappedTables().residentKb, 128);
  for (HWINEVENTHOOK hook : {second, fourth, fifth}) EXPECT_TRUE(UnhookWinEvent(hook));
  gHeard.clear();
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
  HWINEVENTHOOK again = set();
  ASSERT_NE(again, nullptr);
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
  EXPECT_TRUE(winuser::PumpUntil([] { return !gHeard.empty(); }, 10000));
  EXPECT_EQ(gHeard, std::vector<HWINEVENTHOOK>{again});
  EXPECT_TRUE(UnhookWinEvent(again));
  DestroyWindow(window);
}
