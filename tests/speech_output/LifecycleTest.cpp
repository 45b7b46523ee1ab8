// The set-up and shut-down of a process's speech when the runtime fails or hangs (FakeRuntime.h): an engine
// that is not made, an engine thread that does not start in time, threads that miss their stop, a report in
// progress at the last close. What a live thread or a report uses is never freed under it: the runtime is
// unloaded only after its engine is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeRuntime.h"
#include "VekSupport.h"
#include "speech_output/VekLimits.h"

FakeTsiControl fakeTsiControl;

using zelora::test::FakeRuntimeFolder;
using zelora::test::SetRuntimeFolder;
using zelora::test::WaitUntil;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kEngineStartMs = 1000;
constexpr uint32_t kThreadStopMs = 500;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFakeRuntime();
    zelora::vek::VekLimits limits;
    limits.engineStartMs = kEngineStartMs;
    limits.threadStopMs = kThreadStopMs;
    zeloraVekLimits = limits;
    ASSERT_TRUE(SetRuntimeFolder(FakeRuntimeFolder()));
  }
  void TearDown() override {
    fakeTsiControl.holdNewEngine = fakeTsiControl.holdDeleteEngine = fakeTsiControl.holdSpeaking = 0;
    fakeTsiControl.holdReport = 0;
    // Every engine made is destroyed, and only then is the runtime unloaded.
    EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.loaded == 0; }));
    EXPECT_EQ(fakeTsiControl.enginesDeleted.load(), fakeTsiControl.enginesMade.load());
    EXPECT_EQ(fakeTsiControl.deletedAtUnload.load(), fakeTsiControl.enginesDeleted.load());
  }
};

}  // namespace

// A runtime that makes no engine: "no engine", no id, nothing left running; the next try can work.
TEST_F(LifecycleTest, NoEngineGivesNoId) {
  fakeTsiControl.failNewEngine = 1;
  int id = -7;
  EXPECT_EQ(vekInit(&id), VEK_E_NO_ENGINE);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(vekSendText(1, "x"), VEK_E_NOT_READY);
  EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.loaded == 0; }));
  fakeTsiControl.failNewEngine = 0;
  ASSERT_EQ(vekInit(&id), VEK_OK);
  EXPECT_GT(id, 0);
  EXPECT_EQ(vekSendText(id, "x"), VEK_OK);
  EXPECT_EQ(vekClose(id), VEK_OK);
}

// vekInit waits for the engine thread only so long: then it answers "no engine". The thread, when it gets
// its engine at last, destroys it again, and the runtime is unloaded after that.
TEST_F(LifecycleTest, AnEngineThatDoesNotStartInTime) {
  fakeTsiControl.holdNewEngine = 1;
  int id = -7;
  const auto start = Clock::now();
  EXPECT_EQ(vekInit(&id), VEK_E_NO_ENGINE);
  EXPECT_LT(SecondsSince(start), 30.0);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(vekSendText(1, "x"), VEK_E_NOT_READY);
  // The thread still sits in the runtime: its libraries stay loaded.
  EXPECT_EQ(fakeTsiControl.loaded.load(), 1);
  EXPECT_EQ(fakeTsiControl.enginesMade.load(), 0);
  fakeTsiControl.holdNewEngine = 0;
  EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.enginesDeleted == 1; }));
}

// Both threads miss their stop at the last close: the close returns all the same, the exports answer "not
// ready", a new start gets an engine of its own, and the stuck threads' runtime and memory stay until they
// end.
TEST_F(LifecycleTest, ThreadsThatMissTheirStop) {
  int id = 0;
  ASSERT_EQ(vekInit(&id), VEK_OK);
  fakeTsiControl.holdSpeaking = 1;
  // The monitor thread now sits in the runtime's "speaking", outside the library's locks: the exports go on.
  ASSERT_TRUE(WaitUntil([] { return FakeCalls(TSI_ORD_SPEAKING) > 0; }));
  EXPECT_EQ(vekSendText(id, "still served"), VEK_OK);
  fakeTsiControl.holdDeleteEngine = 1;

  const auto start = Clock::now();
  EXPECT_EQ(vekClose(id), VEK_OK);
  EXPECT_LT(SecondsSince(start), 30.0);
  EXPECT_EQ(fakeTsiControl.enginesDeleted.load(), 0);
  EXPECT_EQ(fakeTsiControl.loaded.load(), 1);
  EXPECT_EQ(vekSendText(id, "x"), VEK_E_NOT_READY);
  EXPECT_EQ(vekSpeaking(id), 0);

  fakeTsiControl.holdSpeaking = 0;
  int second = 0;
  ASSERT_EQ(vekInit(&second), VEK_OK);
  EXPECT_GT(second, id);
  EXPECT_EQ(fakeTsiControl.enginesMade.load(), 2);
  EXPECT_EQ(vekSendText(second, "new engine"), VEK_OK);

  fakeTsiControl.holdDeleteEngine = 0;
  EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.enginesDeleted == 1; }));
  EXPECT_EQ(fakeTsiControl.loaded.load(), 1);  // the second start still uses the runtime
  EXPECT_EQ(vekClose(second), VEK_OK);
}

// A report of a mark that the runtime has begun when the last vekClose comes: the engine thread's deletion
// waits for it, so the library's state the callback uses stays until the callback has returned, whether
// the report goes on while the close waits or only after the close has given up waiting (the address
// sanitizer sees any use after free). The mark reaches no listener, and everything is freed after.
TEST_F(LifecycleTest, AReportInProgressAtTheLastClose) {
  fakeTsiControl.reportMarks = 1;
  for (const bool releaseDuringClose : {true, false}) {
    SCOPED_TRACE(releaseDuringClose ? "released while the close waits" : "released after the close");
    ResetFakeRuntime();
    fakeTsiControl.reportMarks = 1;
    int id = 0;
    ASSERT_EQ(vekInit(&id), VEK_OK);
    zelora::test::RecordingListener listener;
    ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
    fakeTsiControl.holdReport = 1;
    ASSERT_EQ(vekSendIndex(id, 7), VEK_OK);
    ASSERT_EQ(vekTalk(id), VEK_OK);
    ASSERT_TRUE(WaitUntil([] { return fakeTsiControl.reporting == 1; }));

    std::thread releaser;
    if (releaseDuringClose) {
      releaser = std::thread([] {
        WaitUntil([] { return FakeCalls(TSI_ORD_DELETE_ENGINE) > 0; });
        fakeTsiControl.holdReport = 0;
      });
    }
    EXPECT_EQ(vekClose(id), VEK_OK);
    if (releaser.joinable()) releaser.join();
    if (!releaseDuringClose) {
      // The close gave up waiting: the engine is still being deleted, the runtime stays loaded.
      EXPECT_EQ(fakeTsiControl.enginesDeleted.load(), 0);
      EXPECT_EQ(fakeTsiControl.loaded.load(), 1);
      fakeTsiControl.holdReport = 0;
    }
    EXPECT_TRUE(WaitUntil([] { return fakeTsiControl.loaded == 0; }));
    EXPECT_EQ(fakeTsiControl.reportsDone.load(), 1);
    EXPECT_EQ(fakeTsiControl.enginesDeleted.load(), 1);
    EXPECT_TRUE(listener.Marks().empty());
  }
}
