// CHook's event queue and filters in one process: arrival order without nesting, the queue length in the
// slot, a process whose reading stopped, and a fault (bad_alloc) that silences the hooks here, reported once.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <unistd.h>
#include <new>
#include <string>
#include <vector>

#include "DllInstance.h"
#include "Hook.h"
#include "SharedSection.h"
#include "Speech.h"
#include "win/user.h"

namespace {

TovSharedRecord& Record() { return *CSharedSection::The().Record(); }

std::vector<std::string> gOrder;

class CRecordingEvent : public CEvent {
 public:
  CRecordingEvent(std::string name, std::function<void()> inside = {})
      : name_(std::move(name)), inside_(std::move(inside)) {}
  void Process() override {
    gOrder.push_back(name_ + "+");
    if (inside_) inside_();
    gOrder.push_back(name_ + "-");
  }

 private:
  std::string name_;
  std::function<void()> inside_;
};

class HookQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(CSharedSection::The().Get(), 0, sizeof(TovHookSection));
    CWideString exe(u"/opt/zelora/tests/brisel");
    ASSERT_TRUE(AttachProcess(nullptr, &exe));
    Record().bReadingActive = 1;
    gOrder.clear();
  }
  void TearDown() override { DetachProcess(false); }
  int Slot() { return CDllInstance::The().GetSlot(); }
};

TEST_F(HookQueueTest, EventsRaisedWhileProcessingWaitTheirTurn) {
  CHook& hook = CHook::The();
  ASSERT_TRUE(hook.IsActive());
  std::vector<std::int32_t> lengths;
  hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("a", [&] {
    hook.ProcessEventQueue(
        std::make_unique<CRecordingEvent>("b", [&] { lengths.push_back(Record().nQueueSlot[Slot()]); }));
    hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("c"));
    lengths.push_back(Record().nQueueSlot[Slot()]);
  }));
  EXPECT_EQ(gOrder, (std::vector<std::string>{"a+", "a-", "b+", "b-", "c+", "c-"}));
  EXPECT_EQ(lengths, (std::vector<std::int32_t>{3, 2}));
  EXPECT_EQ(Record().nQueueSlot[Slot()], 0);
}

TEST_F(HookQueueTest, AStoppedReadingProgramDropsTheQueue) {
  CHook& hook = CHook::The();
  hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("a", [&] {
    hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("b"));
    Record().bReadingActive = 0;
  }));
  EXPECT_EQ(gOrder, (std::vector<std::string>{"a+", "a-"}));
  EXPECT_EQ(Record().nQueueSlot[Slot()], 0);
  EXPECT_EQ(hook.QueueLength(), 0);
}

TEST_F(HookQueueTest, AFaultSilencesTheHooksInThisProcessOnce) {
  CHook& hook = CHook::The();
  testing::internal::CaptureStderr();
  hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("a", [&] {
    hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("b"));
    throw std::bad_alloc();
  }));
  EXPECT_TRUE(hook.IsFaulted());
  EXPECT_FALSE(hook.IsActive());
  EXPECT_EQ(hook.QueueLength(), 0);
  EXPECT_EQ(Record().nQueueSlot[Slot()], 0);
  EXPECT_EQ(Record().bStartedSlot[Slot()], 0);
  // The hook procedures pass everything on and queue nothing.
  EXPECT_EQ(CHook::KeyboardProc(HC_ACTION, 'A', 0), 0);
  CHook::WinEventProc(nullptr, EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, 0, 0, 0);
  hook.ProcessEventQueue(std::make_unique<CRecordingEvent>("c"));
  hook.Fault("again");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gOrder, (std::vector<std::string>{"a+"}));
  EXPECT_NE(said.find("tovhook:"), std::string::npos);
  EXPECT_EQ(said.find("tovhook:"), said.rfind("tovhook:"));  // reported once
  // Another process reads its own slot: only this one's started mark went.
  EXPECT_EQ(Record().pidSlot[Slot()], static_cast<std::uint32_t>(getpid()));
}

TEST_F(HookQueueTest, InstallingAndRemovingTwice) {
  EXPECT_FALSE(CHook::InstallHook(nullptr, 0, 0, 0));  // nothing to remove
  ASSERT_TRUE(CHook::InstallHook(nullptr, 1, 0, 0));
  EXPECT_TRUE(CHook::InstallHook(nullptr, 0, 0, 0));
  EXPECT_FALSE(CHook::InstallHook(nullptr, 0, 0, 0));
}

TEST_F(HookQueueTest, RequestsAreTakenOnlyFromTheReadingProgram) {
  HWND reader = CreateWindowExW(0, u"Static", u"reader", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(reader);
  const DWORD self = static_cast<DWORD>(getpid());
  EXPECT_FALSE(CHook::IsTrustedRequestSender(self));  // no reading program's window yet
  Record().hwndReader = CSharedSection::FromWindow(reader);
  EXPECT_TRUE(CHook::IsTrustedRequestSender(self));  // this process is the reading program here
  EXPECT_FALSE(CHook::IsTrustedRequestSender(self + 1));
  EXPECT_FALSE(CHook::IsTrustedRequestSender(0));
  DestroyWindow(reader);
  EXPECT_FALSE(CHook::IsTrustedRequestSender(self));
}

TEST(HookFilters, MessagesAndWinEvents) {
  const UINT request = TovMessages::The().nWmRequest;
  for (UINT m : {6u, 12u, 256u, 257u, 269u, 270u, 271u, 273u, 275u, 642u, 645u, 768u, 769u, 770u, 1029u, 1031u,
                 1032u, request})
    EXPECT_TRUE(CHook::IsFilteredMessage(m)) << m;
  for (UINT m : {0u, 1u, 15u, 258u, 1030u, 1033u, 0xC000u}) EXPECT_FALSE(CHook::IsFilteredMessage(m)) << m;
  for (DWORD e : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 16u, 17u, 20u, 21u, 0x8000u, 0x8001u, 0x8002u, 0x8005u, 0x8006u,
                  0x8007u, 0x8008u, 0x800Au, 0x800Bu, 0x800Cu, 0x800Eu})
    EXPECT_TRUE(CHook::IsFilteredWinEvent(e)) << e;
  for (DWORD e : {1u, 2u, 10u, 22u, 0x8003u, 0x8004u, 0x8009u, 0x800Du, 0x800Fu})
    EXPECT_FALSE(CHook::IsFilteredWinEvent(e)) << e;
  EXPECT_FALSE(CHook::IsTrustedRequestSender(0));
}

}  // namespace
