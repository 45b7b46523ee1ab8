// One voice between processes: the process that talked last owns the speech. Another process that is
// speaking stops at its next poll and its listener hears speechPreempted once; a process that is silent hears
// nothing. An id left in "VEK_IPC_SYNC_1" by a process that has died preempts nobody; without the mapping
// every process speaks on its own. A caller that takes its own lock inside its listener, while its other
// threads call the library under that lock, never deadlocks.
//
// This process is A and speaks in real time (to the null sink); the other processes are children of this
// test program, driven through named events of the station.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "VekSupport.h"
#include "speech_output/VekLimits.h"
#include "win/memory.h"
#include "win/station.h"

using zelora::test::RecordingListener;
using zelora::test::SpawnChild;
using zelora::test::WaitChild;
using zelora::test::WaitUntil;
using Clock = std::chrono::steady_clock;

namespace {

const char kMapping[] = "VEK_IPC_SYNC_1";
const char kGo[] = "VekTest.go";
const char kDone[] = "VekTest.done";
const char kPhase[] = "VekTest.phase";

HANDLE Event(const char* name) { return CreateEventA(nullptr, FALSE, FALSE, name); }

bool Signal(const char* name) {
  HANDLE e = Event(name);
  const BOOL ok = SetEvent(e);
  CloseHandle(e);
  return ok;
}

bool Await(HANDLE event, DWORD ms = 60000) { return WaitForSingleObject(event, ms) == WAIT_OBJECT_0; }

// Words, each followed by the mark of its number, spoken in real time for many seconds.
void QueueLongSpeech(int id, int words = 200) {
  for (int i = 1; i <= words; ++i) {
    ASSERT_EQ(vekSendText(id, "word, "), VEK_OK);
    ASSERT_EQ(vekSendIndex(id, i), VEK_OK);
  }
}

// Waits until `more` marks have come after the ones heard so far: by then the monitor has made a full cycle,
// preemption test included.
bool WaitForMoreMarks(RecordingListener& listener, size_t more) {
  return listener.WaitForMarks(listener.Marks().size() + more);
}

}  // namespace

// B: opens an instance and, each time it is told to ("go"), talks and reports back ("done"); the last "go"
// ends it.
ZELORA_CHILD(talker) {
  zelora::test::UseNullSink(true);
  HANDLE go = Event(kGo);
  int id = 0;
  if (vekInit(&id) != VEK_OK) return 2;
  const int rounds = args.empty() ? 1 : std::stoi(args[0]);
  for (int i = 0; i < rounds; ++i) {
    if (!Await(go)) return 3;
    if (vekSendText(id, "Hello from the other program.") != VEK_OK || vekTalk(id) != VEK_OK) return 4;
    Signal(kDone);
  }
  if (!Await(go)) return 5;
  return vekClose(id) == VEK_OK ? 0 : 6;
}

// Stays alive, without speech, until told to end.
ZELORA_CHILD(idle) {
  HANDLE go = Event(kGo);
  return Await(go) ? 0 : 3;
}

// C: speaks while a worker thread calls the library under C's own lock and the listener takes that same lock
// (and calls the library) in both of its operations. Exits 0 once it has heard marks and preemptions.
ZELORA_CHILD(own_lock) {
  zelora::test::UseNullSink(false);
  int id = 0;
  if (vekInit(&id) != VEK_OK) return 2;
  std::mutex own;
  RecordingListener listener;
  listener.onMark = [&](int) {
    std::lock_guard<std::mutex> hold(own);
    vekSpeaking(id);
  };
  listener.onPreempted = [&] {
    std::lock_guard<std::mutex> hold(own);
    vekStop(id);
  };
  if (vekSetIndexListener(id, &listener) != VEK_OK) return 3;
  auto work = [&](const std::function<bool()>& enough) {
    const auto start = Clock::now();
    for (int i = 0; Clock::now() - start < std::chrono::seconds(60); ++i) {
      {
        std::lock_guard<std::mutex> hold(own);
        vekSendText(id, "word ");
        vekSendIndex(id, i);
        if (i % 5 == 4) vekTalk(id);
        if (i % 997 == 996) vekStop(id);
        vekSetIndexListener(id, &listener);
      }
      if (Clock::now() - start > std::chrono::milliseconds(1500) && enough()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  bool ok = true;
  std::thread worker([&] {
    ok = work([&] { return !listener.Marks().empty(); });
    Signal(kPhase);  // A talks from now on
    ok = ok && work([&] { return listener.Preempted() > 0; });
  });
  worker.join();
  const int closed = vekClose(id);
  return ok && closed == VEK_OK ? 0 : 4;
}

class ArbitrationTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(zelora::test::RunRuntimeSetUp()); }
  void SetUp() override {
    zelora::test::UseNullSink(false);
    zeloraVekLimits = zelora::vek::VekLimits();
    go_ = Event(kGo);
    done_ = Event(kDone);
  }
  void TearDown() override {
    if (id_) vekClose(id_);
    CloseHandle(go_);
    CloseHandle(done_);
  }
  void OpenA() {
    ASSERT_EQ(vekInit(&id_), VEK_OK);
    ASSERT_EQ(vekSetIndexListener(id_, &listener_), VEK_OK);
  }
  // Has B talk once and waits until it has.
  void BTalks() {
    ASSERT_TRUE(SetEvent(go_));
    ASSERT_TRUE(Await(done_));
  }

  HANDLE go_ = nullptr;
  HANDLE done_ = nullptr;
  int id_ = 0;
  RecordingListener listener_;
};

// A talks, B talks: A stops and hears one preemption. B talking again while A is silent changes nothing; A
// talks and B again: A hears the second one. A silent A hears nothing.
TEST_F(ArbitrationTest, TheLastTalkerOwnsTheSpeech) {
  OpenA();
  const pid_t b = SpawnChild("talker", {"4"});
  ASSERT_GT(b, 0);

  BTalks();  // A is silent
  QueueLongSpeech(id_);
  ASSERT_EQ(vekTalk(id_), VEK_OK);
  ASSERT_EQ(vekSpeaking(id_), 1);
  ASSERT_TRUE(listener_.WaitForMarks(1));
  EXPECT_EQ(listener_.Preempted(), 0);

  BTalks();
  ASSERT_TRUE(listener_.WaitForPreempted(1));
  EXPECT_TRUE(WaitUntil([&] { return vekSpeaking(id_) == 0; }, 10000));

  BTalks();  // A is silent

  QueueLongSpeech(id_);
  ASSERT_EQ(vekTalk(id_), VEK_OK);
  ASSERT_EQ(vekSpeaking(id_), 1);
  ASSERT_TRUE(WaitForMoreMarks(listener_, 1));
  EXPECT_EQ(listener_.Preempted(), 1);
  BTalks();
  ASSERT_TRUE(listener_.WaitForPreempted(2));
  EXPECT_TRUE(WaitUntil([&] { return vekSpeaking(id_) == 0; }, 10000));

  ASSERT_TRUE(SetEvent(go_));
  EXPECT_EQ(WaitChild(b, 120000), 0);
  ASSERT_EQ(vekClose(id_), VEK_OK);
  id_ = 0;
  // The close has stopped the monitor thread: every cycle there was is counted.
  EXPECT_EQ(listener_.Preempted(), 2);
}

// An id that a dead process left in the mapping preempts nobody; a live process's id does.
TEST_F(ArbitrationTest, AnIdLeftByADeadProcessPreemptsNobody) {
  OpenA();
  QueueLongSpeech(id_);
  ASSERT_EQ(vekTalk(id_), VEK_OK);
  ASSERT_TRUE(listener_.WaitForMarks(1));

  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMapping);
  ASSERT_TRUE(mapping);
  auto* talker = static_cast<volatile uint32_t*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(talker);
  EXPECT_EQ(*talker, GetCurrentProcessId());

  const pid_t dead = SpawnChild("idle");
  ASSERT_GT(dead, 0);
  ASSERT_TRUE(SetEvent(go_));
  ASSERT_EQ(WaitChild(dead, 60000), 0);
  *talker = static_cast<uint32_t>(dead);
  ASSERT_TRUE(WaitForMoreMarks(listener_, 2));
  EXPECT_EQ(listener_.Preempted(), 0);
  EXPECT_EQ(vekSpeaking(id_), 1);

  const pid_t live = SpawnChild("idle");
  ASSERT_GT(live, 0);
  *talker = static_cast<uint32_t>(live);
  ASSERT_TRUE(listener_.WaitForPreempted(1));
  EXPECT_TRUE(WaitUntil([&] { return vekSpeaking(id_) == 0; }, 10000));
  ASSERT_TRUE(SetEvent(go_));
  EXPECT_EQ(WaitChild(live, 60000), 0);

  UnmapViewOfFile(const_cast<uint32_t*>(talker));
  CloseHandle(mapping);
  ASSERT_EQ(vekClose(id_), VEK_OK);
  id_ = 0;
  EXPECT_EQ(listener_.Preempted(), 1);
}

// Without the shared mapping (here: something else sits where its memory would be), speech and marks work
// and no process preempts another.
TEST_F(ArbitrationTest, WithoutTheMappingEachProcessSpeaksAlone) {
  const std::string blocker =
      zelora::station::VolatileDir() + "/" + zelora::station::VolatileName("map", kMapping);
  ASSERT_TRUE(std::filesystem::create_directories(blocker));
  ASSERT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMapping), nullptr);
  OpenA();
  QueueLongSpeech(id_);
  ASSERT_EQ(vekTalk(id_), VEK_OK);
  ASSERT_TRUE(listener_.WaitForMarks(1));

  const pid_t b = SpawnChild("talker", {"1"});
  ASSERT_GT(b, 0);
  BTalks();
  ASSERT_TRUE(WaitForMoreMarks(listener_, 2));
  EXPECT_EQ(listener_.Preempted(), 0);
  EXPECT_EQ(vekSpeaking(id_), 1);
  ASSERT_TRUE(SetEvent(go_));
  EXPECT_EQ(WaitChild(b, 120000), 0);
  ASSERT_EQ(vekClose(id_), VEK_OK);
  id_ = 0;
  std::filesystem::remove_all(blocker);
}

// C takes its own lock inside both listener operations and calls the library there, while its worker thread
// calls the library holding that lock; A keeps taking the speech from C. C must finish.
TEST_F(ArbitrationTest, ACallersOwnLockInsideTheListenerDoesNotDeadlock) {
  HANDLE phase = Event(kPhase);
  const pid_t c = SpawnChild("own_lock");
  ASSERT_GT(c, 0);
  ASSERT_TRUE(Await(phase, 120000));
  OpenA();
  int exitCode = -2;
  std::thread waiter([&] { exitCode = WaitChild(c, 120000); });
  std::atomic<bool> finished{false};
  std::thread talker([&] {
    while (!finished) {
      vekSendText(id_, "Mine.");
      vekTalk(id_);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  waiter.join();
  finished = true;
  talker.join();
  EXPECT_EQ(exitCode, 0) << "-1: the child did not finish (deadlock)";
  CloseHandle(phase);
}
