// A fault inside the library (an exception it does not expect, as out of memory) disables the hooks of the
// process where it happened, once and with one report, and nowhere else: another process's hooks go on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <new>

#include "DllInstance.h"
#include "Event.h"
#include "Hook.h"
#include "SharedSection.h"
#include "testsupport/Support.h"
#include "win/sync.h"

namespace {

constexpr int kParentSlot = 5;
constexpr int kChildSlot = 6;

int gProcessed = 0;

class CountingEvent : public CEvent {
 public:
  void Process() override { ++gProcessed; }
};

// Queues a counting event behind itself, then runs out of memory.
class FailingEvent : public CEvent {
 public:
  void Process() override {
    CHook::The().ProcessEventQueue(std::make_unique<CountingEvent>());
    throw std::bad_alloc();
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
  return record;
}

ZELORA_CHILD(OtherProcess) {
  if (!StartHooks(kChildSlot)) return 2;
  CHook::The().ProcessEventQueue(std::make_unique<CountingEvent>());
  return gProcessed == 1 && CHook::The().IsActive() && !CHook::The().IsFaulted() ? 0 : 1;
}

TEST(Fault, OutOfMemoryDisablesTheHooksOfThisProcessOnly) {
  TovSharedRecord* record = StartHooks(kParentSlot);
  ASSERT_TRUE(record);
  record->bStartedSlot[kChildSlot] = 1;
  ASSERT_TRUE(CHook::The().IsActive());

  testing::internal::CaptureStderr();
  CHook::The().ProcessEventQueue(std::make_unique<FailingEvent>());
  CHook::The().ProcessEventQueue(std::make_unique<FailingEvent>());  // no second report, nothing processed
  CHook::The().ProcessEventQueue(std::make_unique<CountingEvent>());
  std::string report = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(CHook::The().IsFaulted());
  EXPECT_FALSE(CHook::The().IsActive());
  EXPECT_EQ(gProcessed, 0);  // the event queued behind the fault was dropped with the queue
  EXPECT_EQ(CHook::The().QueueLength(), 0);
  EXPECT_EQ(record->nQueueSlot[kParentSlot], 0);
  EXPECT_EQ(record->bStartedSlot[kParentSlot], 0);
  EXPECT_EQ(record->bStartedSlot[kChildSlot], 1);
  EXPECT_EQ(record->bReadingActive, 1);
  size_t first = report.find("tovhook:");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_EQ(report.find("tovhook:", first + 1), std::string::npos) << report;

  // Another process of the station keeps its hooks.
  EXPECT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("OtherProcess")), 0);
}

}  // namespace
