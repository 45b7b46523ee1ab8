// What an event's processing catches: the library's own exceptions and ordinary errors end that event only; out
// of memory escapes to the queue, which disables the hooks of this process, and of no other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "DllInstance.h"
#include "Event.h"
#include "EventRouter.h"
#include "Hook.h"
#include "Observer.h"
#include "SharedSection.h"
#include "TestWindows.h"
#include "TovException.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/sync.h"
#include "win/user.h"

namespace {

constexpr int kParentSlot = 5;
constexpr int kChildSlot = 6;

enum class Throw { kNothing, kOwn, kRuntime, kOutOfMemory };
Throw gThrow = Throw::kNothing;
int gEvents = 0;

class ThrowingObserver : public CObserver {
 public:
  explicit ThrowingObserver(HWND hwnd) : CObserver(hwnd, true) {}
  void OnEvent(const CAccessible&, DWORD) override {
    ++gEvents;
    switch (gThrow) {
      case Throw::kOwn:
        throw CTovException(u"Test", 1);
      case Throw::kRuntime:
        throw std::runtime_error("ordinary error");
      case Throw::kOutOfMemory:
        throw std::bad_alloc();
      case Throw::kNothing:
        break;
    }
  }
};

TovSharedRecord* StartHooks(int slot) {
  TovSharedRecord* record = CSharedSection::The().Record();
  if (!record) return nullptr;
  record->bReadingActive = 1;
  record->pidSlot[slot] = static_cast<std::uint32_t>(getpid());
  record->bStartedSlot[slot] = 1;
  CDllInstance::The().SetSlot(slot);
  CDllInstance::The().SetMutex(CreateMutexW(nullptr, FALSE, CSharedSection::kMutexName));
  CHook::The().SetStarted(true);
  DWORD level = 2;  // windows of this process are reported
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orv\\Zelora 3.04\\Settings\\INT", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegSetValueExW(key, u"6", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof(level));
  RegCloseKey(key);
  return record;
}

// A visible window with a throwing observer; queues one focus event of it.
HWND ObservedWindow() {
  hooktest::RegisterClasses({u"HookPlain"});
  HWND hwnd = hooktest::MakeWindow(u"HookPlain", u"Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  CEventRouter::The().AddObserver(hwnd, new ThrowingObserver(hwnd));
  return hwnd;
}

void Focus(HWND hwnd) {
  CHook::The().ProcessEventQueue(MakeMsaaEvent(nullptr, EVENT_OBJECT_FOCUS, hwnd, OBJID_CLIENT, CHILDID_SELF, 0, 0));
}

ZELORA_CHILD(OtherProcess) {
  if (!StartHooks(kChildSlot)) return 2;
  HWND hwnd = ObservedWindow();
  Focus(hwnd);
  return gEvents == 1 && CHook::The().IsActive() ? 0 : 1;
}

TEST(Fault, OnlyOutOfMemoryDisablesTheHooksOfThisProcess) {
  TovSharedRecord* record = StartHooks(kParentSlot);
  ASSERT_TRUE(record);
  record->bStartedSlot[kChildSlot] = 1;
  HWND hwnd = ObservedWindow();

  testing::internal::CaptureStderr();
  for (Throw kind : {Throw::kNothing, Throw::kOwn, Throw::kRuntime}) {
    gThrow = kind;
    Focus(hwnd);
    EXPECT_TRUE(CHook::The().IsActive()) << static_cast<int>(kind);
  }
  EXPECT_EQ(gEvents, 3);
  gThrow = Throw::kOutOfMemory;
  Focus(hwnd);
  Focus(hwnd);  // nothing is processed any more
  std::string report = testing::internal::GetCapturedStderr();

  EXPECT_EQ(gEvents, 4);
  EXPECT_TRUE(CHook::The().IsFaulted());
  EXPECT_EQ(record->bStartedSlot[kParentSlot], 0);
  EXPECT_EQ(record->bStartedSlot[kChildSlot], 1);
  EXPECT_EQ(record->bReadingActive, 1);
  EXPECT_NE(report.find("tovhook:"), std::string::npos);
  EXPECT_EQ(report.find("tovhook:"), report.rfind("tovhook:"));

  // Another process of the station keeps its hooks and processes its events.
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("OtherProcess")), 0);
}

}  // namespace
