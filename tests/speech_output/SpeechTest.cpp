// Speech through the runtime stand-in, installed by its own set-up step: index marks come back to the
// listener in order, one per monitor cycle, unchanged; a stop discards the marks waiting; a burst larger than
// the ring loses none; an instance without a listener queues no mark; vekTalk for another instance only
// switches; languages are chosen through the runtime's list; a hanging listener does not hold up the last
// close, removing a listener waits for its call in progress, and the last close while marks are being
// reported frees nothing under a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "VekSupport.h"
#include "speech_output/VekLimits.h"
#include "tts/runtime.h"
#include "win/module.h"

using zelora::test::Gate;
using zelora::test::RecordingListener;
using zelora::test::WaitUntil;
using Clock = std::chrono::steady_clock;

namespace {

const char kLongText[] =
    "Zelora reads every page aloud and lets its user move through it by character, word, line, link, heading, "
    "table cell, form control and frame. Beside it run a desktop reading companion with its hook library, a "
    "speech output library that lets one process speak at a time, and a synthesis engine. ";

class SpeechTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(zelora::test::RunRuntimeSetUp()); }

  void SetUp() override {
    zelora::test::UseNullSink(true);
    zeloraVekLimits = zelora::vek::VekLimits();
  }
  void TearDown() override {
    for (int id : open_) vekClose(id);
  }
  int Open() {
    int id = 0;
    EXPECT_EQ(vekInit(&id), VEK_OK);
    open_.push_back(id);
    return id;
  }
  // Queues `count` words, each followed by the mark of its number (from `first`).
  static void QueueWords(int id, int first, int count) {
    for (int i = first; i < first + count; ++i) {
      ASSERT_EQ(vekSendText(id, "word "), VEK_OK);
      ASSERT_EQ(vekSendIndex(id, i), VEK_OK);
    }
  }

  std::vector<int> open_;
};

}  // namespace

// Marks come back as queued (any 32-bit value, unchanged), in order, at most one per 56 ms cycle.
TEST_F(SpeechTest, MarksArriveInOrderOnePerCycle) {
  const int id = Open();
  RecordingListener listener;
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  const std::vector<int> marks = {0x30000, 0x10005, static_cast<int>(0xFFFF0001u), 0xB0000};
  ASSERT_EQ(vekSendIndex(id, marks[0]), VEK_OK);
  ASSERT_EQ(vekSendText(id, "Good morning."), VEK_OK);
  ASSERT_EQ(vekSendIndex(id, marks[1]), VEK_OK);
  ASSERT_EQ(vekSendText(id, "How are you?"), VEK_OK);
  ASSERT_EQ(vekSendIndex(id, marks[2]), VEK_OK);
  ASSERT_EQ(vekSendIndex(id, marks[3]), VEK_OK);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(listener.WaitForMarks(marks.size()));
  EXPECT_EQ(listener.Marks(), marks);
  const auto times = listener.Times();
  for (size_t i = 1; i < times.size(); ++i) {
    // A cycle lasts 56 ms; a busy machine only makes it longer.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count(), 40) << i;
  }
  EXPECT_EQ(listener.Preempted(), 0);
}

// An instance without a listener refuses index marks and queues nothing: once a listener is set, only the
// marks queued after it come back.
TEST_F(SpeechTest, AnInstanceWithoutAListenerQueuesNoMark) {
  const int id = Open();
  EXPECT_EQ(vekSendIndex(id, 77), VEK_E_NO_LISTENER);
  ASSERT_EQ(vekSendText(id, "Before the listener."), VEK_OK);
  RecordingListener listener;
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  ASSERT_EQ(vekSendIndex(id, 78), VEK_OK);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(listener.WaitForMark(78));
  EXPECT_EQ(listener.Marks(), std::vector<int>{78});
}

// vekStop while marks wait: none of them is delivered afterwards.
TEST_F(SpeechTest, AStopDiscardsTheMarksWaiting) {
  const int id = Open();
  Gate gate;
  RecordingListener listener;
  listener.onMark = [&](int mark) {
    if (mark == 1) gate.Wait();
  };
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  QueueWords(id, 1, 20);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(gate.WaitForWaiter());
  // Every mark has been reported (the runtime speaks until the last one is): 19 wait in the ring.
  ASSERT_TRUE(WaitUntil([&] { return vekSpeaking(id) == 0; }));
  EXPECT_EQ(vekStop(id), VEK_OK);
  gate.Open();
  ASSERT_EQ(vekSendText(id, "Again."), VEK_OK);
  ASSERT_EQ(vekSendIndex(id, 999), VEK_OK);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(listener.WaitForMark(999));
  EXPECT_EQ(listener.Marks(), (std::vector<int>{1, 999}));
}

// More marks waiting than the ring has slots: every one arrives, in order.
TEST_F(SpeechTest, ABurstLargerThanTheRingLosesNoMark) {
  zelora::vek::VekLimits fast;
  fast.pollMs = 5;
  zeloraVekLimits = fast;
  const int id = Open();
  Gate gate;
  RecordingListener listener;
  listener.onMark = [&](int mark) {
    if (mark == 1) gate.Wait();
  };
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  const int count = 250;
  QueueWords(id, 1, count);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(gate.WaitForWaiter());
  ASSERT_TRUE(WaitUntil([&] { return vekSpeaking(id) == 0; }));
  gate.Open();
  ASSERT_TRUE(listener.WaitForMarks(count));
  std::vector<int> expected;
  for (int i = 1; i <= count; ++i) expected.push_back(i);
  EXPECT_EQ(listener.Marks(), expected);
}

// vekTalk for an instance that is not current stops the current speech, makes that instance current, and
// does not start speaking: the one engine is silent afterwards.
TEST_F(SpeechTest, TalkForAnotherInstanceOnlySwitches) {
  zelora::test::UseNullSink(false);  // real time: the first instance is still talking when the second comes
  const int a = Open();
  const int b = Open();
  ASSERT_EQ(vekSendText(a, kLongText), VEK_OK);
  ASSERT_EQ(vekTalk(a), VEK_OK);
  EXPECT_EQ(vekSpeaking(a), 1);
  EXPECT_EQ(vekSpeaking(b), 0);  // not current
  EXPECT_EQ(vekTalk(b), VEK_OK);
  EXPECT_EQ(vekSpeaking(b), 0);  // current now, and the engine is silent
  EXPECT_EQ(vekSpeaking(a), 0);
}

// Level 9 chooses a language through the runtime's list: an index whose language the runtime lists is taken
// (and reads back as the index), any other answers "language" and changes nothing.
TEST_F(SpeechTest, LanguagesThroughTheRuntimesList) {
  HMODULE runtime = LoadLibraryA((zelora::test::RuntimeFolder() + TSI_RUNTIME_MODULE).c_str());
  ASSERT_TRUE(runtime);
  auto available = reinterpret_cast<int (*)(int*, int*)>(GetProcAddress(runtime, MAKEINTRESOURCEA(57)));
  ASSERT_TRUE(available);
  int values[40] = {};
  int count = 40;
  available(values, &count);
  const uint32_t table[] = {0x10000, 0x10001, 0x20000, 0x20001, 0x30000, 0x30001, 0x40000, 0x50000, 0x60000, 0x60001,
                            0x70000, 0x80000, 0x90000, 0xA0000, 0xB0001, 0xC0000, 0xD0000, 0xE0000, 0xF0000, 0x110000};
  const int id = Open();
  unsigned int level = 0;
  unsigned int current = 1;
  int taken = 0;
  for (unsigned int index = 1; index <= 20; ++index) {
    SCOPED_TRACE(index);
    const bool listed = std::find(values, values + count, static_cast<int>(table[index - 1])) != values + count;
    EXPECT_EQ(vekSetVoice(id, 9, index), listed ? VEK_OK : VEK_E_LANGUAGE);
    if (listed) {
      current = index;
      ++taken;
    }
    ASSERT_EQ(vekGetVoiceLevel(id, 9, &level), VEK_OK);
    EXPECT_EQ(level, current);
  }
  EXPECT_GE(taken, 2);
  ASSERT_EQ(vekSetVoice(id, 9, 2), VEK_OK);
  ASSERT_EQ(vekSendText(id, "Good afternoon."), VEK_OK);
  EXPECT_EQ(vekTalk(id), VEK_OK);
  FreeLibrary(runtime);
}

// A listener that hangs in its call does not hold up the last close for longer than the stop limit; the
// monitor thread, when the listener returns at last, finds everything it uses still there.
TEST_F(SpeechTest, AHangingListenerDoesNotHoldUpTheLastClose) {
  zelora::vek::VekLimits limits;
  limits.threadStopMs = 300;
  zeloraVekLimits = limits;
  const int id = Open();
  open_.clear();
  Gate gate;
  RecordingListener listener;
  listener.onMark = [&](int) { gate.Wait(); };
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  QueueWords(id, 1, 3);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(gate.WaitForWaiter());
  const auto start = Clock::now();
  EXPECT_EQ(vekClose(id), VEK_OK);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
  EXPECT_EQ(vekSpeaking(id), 0);
  gate.Open();
  ASSERT_TRUE(listener.WaitForMarks(1));
  // A new start while the old monitor thread may still be finishing.
  const int again = Open();
  EXPECT_EQ(vekSendText(again, "Fine."), VEK_OK);
}

// Removing a listener waits until its call in progress has returned, so the caller may delete it then; a
// listener may remove itself from inside its own call.
TEST_F(SpeechTest, RemovingAListenerWaitsForItsCall) {
  const int id = Open();
  Gate gate;
  std::atomic<int64_t> listenerReturned{0};
  RecordingListener listener;
  listener.onMark = [&](int mark) {
    if (mark == 1) {
      gate.Wait();
      listenerReturned = Clock::now().time_since_epoch().count();
    }
  };
  ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
  QueueWords(id, 1, 3);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(gate.WaitForWaiter());
  std::atomic<int64_t> removed{0};
  std::thread remover([&] {
    EXPECT_EQ(vekSetIndexListener(id, nullptr), VEK_OK);
    removed = Clock::now().time_since_epoch().count();
  });
  // Give the remover a head start so that it is waiting when the listener returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  gate.Open();
  remover.join();
  EXPECT_NE(listenerReturned.load(), 0);
  EXPECT_GE(removed.load(), listenerReturned.load());

  RecordingListener self;
  self.onMark = [&](int) { EXPECT_EQ(vekSetIndexListener(id, nullptr), VEK_OK); };
  ASSERT_EQ(vekSetIndexListener(id, &self), VEK_OK);
  QueueWords(id, 10, 2);
  ASSERT_EQ(vekTalk(id), VEK_OK);
  ASSERT_TRUE(self.WaitForMarks(1));
}

// The last close while the runtime reports one mark after another: each report takes the library's state
// lock, so one is mostly waiting for it when the close lets go of it. The engine's deletion waits for that
// report without a deadlock (the engine thread deletes with no lock held), and the close comes back.
// Repeated, as the report and the close meet at a different point each time.
TEST_F(SpeechTest, TheLastCloseWhileMarksAreReported) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    int id = 0;
    ASSERT_EQ(vekInit(&id), VEK_OK);
    RecordingListener listener;
    ASSERT_EQ(vekSetIndexListener(id, &listener), VEK_OK);
    QueueWords(id, 1, 300);
    ASSERT_EQ(vekTalk(id), VEK_OK);
    ASSERT_TRUE(listener.WaitForMarks(1));
    const auto start = Clock::now();
    EXPECT_EQ(vekClose(id), VEK_OK);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
    EXPECT_EQ(vekSpeaking(id), 0);
  }
}
