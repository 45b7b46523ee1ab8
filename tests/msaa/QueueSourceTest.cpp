// The bridge's main loop: its thread's queue served when it has work and when one of its timers falls due, and
// the application's end told, with nothing else waking the loop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "QueueSource.h"
#include "win/sync.h"
#include "win/user.h"

namespace {

using zelora::msaa::atspi::WatchProcessEnd;
using zelora::msaa::atspi::WatchQueue;

GMainLoop* gLoop = nullptr;
std::vector<UINT> gMessages;  // what the queue's turns took
bool gTimedOut = false;

void CALLBACK Fired(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_main_loop_quit(gLoop);
}

gboolean Serve(gpointer) {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    gMessages.push_back(m.message);
    if (m.message == WM_USER + 7) g_main_loop_quit(gLoop);
    DispatchMessageW(&m);
  }
  return G_SOURCE_CONTINUE;
}

// Runs the loop until something quits it, or 5 seconds pass (gTimedOut).
void RunLoop() {
  gTimedOut = false;
  const guint guard = g_timeout_add(5000, [](gpointer) -> gboolean {
    gTimedOut = true;
    g_main_loop_quit(gLoop);
    return G_SOURCE_REMOVE;
  }, nullptr);
  g_main_loop_run(gLoop);
  if (!gTimedOut) g_source_remove(guard);
}

class QueueSource : public testing::Test {
 protected:
  void SetUp() override {
    gLoop = g_main_loop_new(nullptr, FALSE);
    gMessages.clear();
  }
  void TearDown() override {
    g_main_loop_unref(gLoop);
    gLoop = nullptr;
  }
};

TEST_F(QueueSource, ServesTimersAsTheyFallDueAndWhatIsPosted) {
  GSource* queue = WatchQueue(Serve, nullptr);
  // A timer wakes the loop when it falls due: its descriptor does not tell of it.
  ASSERT_NE(SetTimer(nullptr, 0, 30, Fired), 0u);
  RunLoop();
  EXPECT_FALSE(gTimedOut) << "the timer was never served";
  EXPECT_EQ(gMessages, std::vector<UINT>{WM_TIMER});
  EXPECT_EQ(zelora::win::user::NextTimerDueMs(), -1);
  // A message posted, as another thread's or process's, wakes it by the descriptor.
  gMessages.clear();
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER + 7, 0, 0));
  RunLoop();
  EXPECT_FALSE(gTimedOut) << "the posted message was never served";
  EXPECT_EQ(gMessages, std::vector<UINT>{WM_USER + 7});
  g_source_destroy(queue);
  g_source_unref(queue);
}

TEST_F(QueueSource, TellsTheEndOfAProcess) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(50 * 1000);
    _exit(0);
  }
  GSource* end = WatchProcessEnd(child, [](gpointer) -> gboolean {
    g_main_loop_quit(gLoop);
    return G_SOURCE_REMOVE;
  }, nullptr);
  ASSERT_NE(end, nullptr);
  RunLoop();
  EXPECT_FALSE(gTimedOut) << "the process's end was not told";
  g_source_destroy(end);
  g_source_unref(end);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  // A process already gone cannot be watched so: the caller looks for it itself.
  EXPECT_EQ(WatchProcessEnd(child, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr), nullptr);
}

}  // namespace
