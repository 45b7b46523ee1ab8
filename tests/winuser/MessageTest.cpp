// Queues and messages inside one process: retrieval order and filters, quitting, sends between threads
// (including sends back to a waiting sender), time-outs, registered messages, timers on a driven clock,
// thread hooks, and the hand-off of the wake descriptor.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "win/handles.h"
#include "win/hooks.h"
#include "win/keys.h"
#include "win/sync.h"
#include "win/user.h"

namespace win = zelora::win;

namespace {

std::vector<UINT> gSeen;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_USER + 1:  // sent: answers a product
      return static_cast<LRESULT>(wParam) * lParam;
    case WM_USER + 2:  // sent: asks the sender's window something before answering
      return SendMessageA(reinterpret_cast<HWND>(wParam), WM_USER + 1, 5, 5) + 1;
    case WM_TIMER:
      gSeen.push_back(static_cast<UINT>(wParam));
      return 0;
    default:
      if (msg >= WM_USER) gSeen.push_back(msg);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

HWND MakeWindow(const char* title) {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "MessageWindow";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "MessageWindow", title, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// A thread with a window that runs a plain message loop until told to quit.
class WindowThread {
 public:
  WindowThread() {
    thread_ = std::thread([this] {
      hwnd_ = MakeWindow("Other Thread");
      tid_ = GetWindowThreadProcessId(hwnd_, nullptr);
      ready_ = true;
      winuser::RunLoop();
      DestroyWindow(hwnd_);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~WindowThread() {
    PostThreadMessageA(tid_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND hwnd_ = nullptr;
  DWORD tid_ = 0;
};

void Drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  gSeen.clear();
}

uint64_t gFakeNow = 1000000;
uint64_t FakeClock() { return gFakeNow; }

}  // namespace

TEST(Messages, PostedBeforeInputBeforeQuitBeforeTimers) {
  HWND h = MakeWindow("Order");
  SetFocus(h);
  Drain();
  win::user::SetClockForTesting(FakeClock);
  SetTimer(h, 77, 10, nullptr);
  gFakeNow += 10;
  PostQuitMessage(3);
  keybd_event(VK_F5, 0, 0, 0);
  PostMessageA(h, WM_USER + 10, 0, 0);
  PostMessageA(h, WM_USER + 11, 0, 0);
  std::vector<UINT> order;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 3u);
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 10, WM_USER + 11, WM_KEYDOWN, WM_QUIT, WM_TIMER}));
  keybd_event(VK_F5, 0, KEYEVENTF_KEYUP, 0);
  Drain();
  KillTimer(h, 77);
  win::user::SetClockForTesting(nullptr);
  DestroyWindow(h);
}

TEST(Messages, PeekFiltersAndLeavesMessagesWhenAsked) {
  HWND a = MakeWindow("Filter A");
  HWND b = MakeWindow("Filter B");
  Drain();
  PostMessageA(a, WM_USER + 20, 1, 0);
  PostMessageA(b, WM_USER + 21, 2, 0);
  PostThreadMessageA(GetWindowThreadProcessId(a, nullptr), WM_USER + 22, 3, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 21u);
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));  // still there after the look
  EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));  // thread messages only
  EXPECT_EQ(m.message, WM_USER + 22u);
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_USER + 21, WM_USER + 30, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 20, WM_USER + 20, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(Messages, SendAcrossThreadsAnswersAndServesSendsBack) {
  WindowThread other;
  HWND mine = MakeWindow("Sender");
  EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 1, 6, 7), 42);
  // The other thread sends back to us while we wait for it: no deadlock.
  EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 2, reinterpret_cast<WPARAM>(mine), 0), 26);
  DWORD_PTR r = 0;
  EXPECT_TRUE(SendMessageTimeoutA(other.hwnd(), WM_USER + 1, 3, 3, SMTO_NORMAL, 10000, &r));
  EXPECT_EQ(r, 9u);
  DestroyWindow(mine);
}

TEST(Messages, SendToThreadThatDoesNotPumpTimesOut) {
  std::atomic<bool> release{false};
  std::atomic<HWND> hwnd{nullptr};
  std::thread t([&] {
    hwnd = MakeWindow("Not Pumping");
    while (!release) std::this_thread::yield();
    DestroyWindow(hwnd);
  });
  while (!hwnd) std::this_thread::yield();
  DWORD_PTR r = 5;
  EXPECT_FALSE(SendMessageTimeoutA(hwnd, WM_USER + 1, 1, 1, SMTO_NORMAL, 100, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(r, 0u);
  release = true;
  t.join();
}

// A thread idle in its message loop is never hung, however long it has waited; one that has left a sent
// message untaken for over five seconds is, and SMTO_ABORTIFHUNG gives up on it at once.
TEST(Messages, AbortIfHungTellsAnIdleThreadFromABusyOne) {
  win::user::SetClockForTesting(FakeClock);
  {
    WindowThread idle;
    gFakeNow += 60000;
    DWORD_PTR r = 0;
    EXPECT_TRUE(SendMessageTimeoutA(idle.hwnd(), WM_USER + 1, 4, 5, SMTO_ABORTIFHUNG, 10000, &r));
    EXPECT_EQ(r, 20u);
  }
  std::atomic<bool> release{false};
  std::atomic<HWND> hwnd{nullptr};
  std::thread t([&] {
    hwnd = MakeWindow("Busy");
    while (!release) std::this_thread::yield();
    DestroyWindow(hwnd);
  });
  while (!hwnd) std::this_thread::yield();
  ASSERT_TRUE(SendNotifyMessageA(hwnd, WM_USER + 1, 1, 1));
  gFakeNow += 6000;
  DWORD_PTR r = 5;
  SetLastError(0);
  EXPECT_FALSE(SendMessageTimeoutA(hwnd, WM_USER + 1, 1, 1, SMTO_ABORTIFHUNG, INFINITE, &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  release = true;
  t.join();
  win::user::SetClockForTesting(nullptr);
}

TEST(Messages, RegisteredMessagesShareNumbersWithoutRegardToCase) {
  UINT a = RegisterWindowMessageA("ZEL_STARTED_TOV");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"zel_started_tov"), a);
  EXPECT_NE(RegisterWindowMessageA("SPCH_MARKER"), a);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST(Messages, PointerMessagesAreNeverPosted) {
  HWND h = MakeWindow("No Pointers");
  COPYDATASTRUCT cds{};
  EXPECT_FALSE(PostMessageA(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  EXPECT_FALSE(PostMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
  DestroyWindow(h);
}

TEST(Timers, FireInDueOrderAndRepeatUntilKilled) {
  win::user::SetClockForTesting(FakeClock);
  HWND h = MakeWindow("Timers");
  Drain();
  SetTimer(h, 3, 30, nullptr);
  SetTimer(h, 1, 10, nullptr);
  SetTimer(h, 2, 20, nullptr);
  SetTimer(h, 10042, 25, nullptr);
  SetTimer(h, 10042, 15, nullptr);  // setting it again replaces it
  static std::vector<UINT_PTR> callbacks;
  callbacks.clear();
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 35, [](HWND, UINT, UINT_PTR id, DWORD) { callbacks.push_back(id); });
  ASSERT_NE(threadTimer, 0u);
  auto pump = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  pump();
  EXPECT_TRUE(gSeen.empty());
  for (int step = 0; step < 4; ++step) {
    gFakeNow += 10;
    pump();
  }
  // Each fires when due, earliest first; timers due together go in the order they were set.
  EXPECT_EQ(gSeen, (std::vector<UINT>{1, 10042, 1, 2, 3, 1, 10042, 1, 2}));
  EXPECT_EQ(win::user::NextTimerDueMs(), 10);
  gSeen.clear();
  KillTimer(h, 1);
  KillTimer(h, 2);
  KillTimer(h, 3);
  EXPECT_TRUE(KillTimer(h, 10042));
  EXPECT_FALSE(KillTimer(h, 10042));
  gFakeNow += 100;
  pump();
  EXPECT_TRUE(gSeen.empty());
  // Once when due, once after the long gap: missed periods do not pile up.
  EXPECT_EQ(callbacks, (std::vector<UINT_PTR>{threadTimer, threadTimer}));
  KillTimer(nullptr, threadTimer);
  // A WM_TIMER that names a procedure but no live timer calls nothing.
  MSG forged{nullptr, WM_TIMER, 999, reinterpret_cast<LPARAM>(+[](HWND, UINT, UINT_PTR, DWORD) { FAIL(); }), 0, {}};
  DispatchMessageA(&forged);
  DestroyWindow(h);
  win::user::SetClockForTesting(nullptr);
}

namespace {
std::vector<WPARAM> gHooked;
HHOOK gThreadHook;
LRESULT CALLBACK ThreadKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) gHooked.push_back(wParam);
  if (wParam == VK_F12) return 1;
  return CallNextHookEx(gThreadHook, code, wParam, lParam);
}
std::vector<UINT> gGetMessages;
LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    gGetMessages.push_back(m->message);
    if (m->message == WM_USER + 40) m->message = WM_USER + 41;  // a get-message hook may change the message
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

TEST(Hooks, ThreadHooksSeeKeysAndMessagesAndCanSwallow) {
  gHooked.clear();
  gGetMessages.clear();
  HWND h = MakeWindow("Hooked");
  SetFocus(h);
  Drain();
  gThreadHook = SetWindowsHookExA(WH_KEYBOARD, ThreadKeyHook, nullptr, GetWindowThreadProcessId(h, nullptr));
  HHOOK gm = SetWindowsHookExA(WH_GETMESSAGE, GetMessageHook, nullptr, GetWindowThreadProcessId(h, nullptr));
  ASSERT_TRUE(gThreadHook && gm);
  keybd_event(VK_F12, 0, 0, 0);
  keybd_event(VK_F11, 0, 0, 0);
  PostMessageA(h, WM_USER + 40, 0, 0);
  std::vector<UINT> got;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) got.push_back(m.message == WM_KEYDOWN ? m.wParam : m.message);
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 41, VK_F11}));
  EXPECT_EQ(gHooked, (std::vector<WPARAM>{VK_F12, VK_F11}));
  EXPECT_EQ(gGetMessages, (std::vector<UINT>{WM_USER + 40, WM_KEYDOWN}));
  // The swallowed key still counts as down for the thread.
  EXPECT_TRUE(GetKeyState(VK_F12) & 0x8000);
  EXPECT_TRUE(UnhookWindowsHookEx(gThreadHook));
  EXPECT_TRUE(UnhookWindowsHookEx(gm));
  EXPECT_FALSE(UnhookWindowsHookEx(gm));
  keybd_event(VK_F12, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_F11, 0, KEYEVENTF_KEYUP, 0);
  Drain();
  DestroyWindow(h);
}

namespace {
LRESULT CALLBACK KeepEveryKey(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

// Keys that a hook keeps back wake the thread without giving it a message. Work that reaches the thread while
// it wakes for them (here sends from another thread, with other threads typing all along) must still wake it:
// a wake-up lost there left the thread asleep for good.
TEST(Queue, KeysKeptBackByAHookLoseNoWakeUps) {
  std::atomic<HWND> hwnd{nullptr};
  std::thread window([&] {
    HWND h = MakeWindow("Keys Kept Back");
    SetForegroundWindow(h);
    SetFocus(h);
    hwnd = h;
    winuser::RunLoop();
    DestroyWindow(h);
  });
  while (!hwnd) std::this_thread::yield();
  const DWORD tid = GetWindowThreadProcessId(hwnd, nullptr);
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, KeepEveryKey, nullptr, tid);
  ASSERT_TRUE(hook);
  std::atomic<bool> typing{true};
  std::vector<std::thread> typists;
  for (int i = 0; i < 2; ++i) {
    typists.emplace_back([&typing] {
      while (typing) {
        keybd_event('A', 0, 0, 0);
        keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
      }
    });
  }
  bool answered = true;
  int sends = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (answered && std::chrono::steady_clock::now() < end) {
    DWORD_PTR r = 0;
    answered = SendMessageTimeoutA(hwnd, WM_USER + 1, 2, 3, SMTO_NORMAL, 3000, &r) && r == 6;
    ++sends;
  }
  typing = false;
  for (auto& t : typists) t.join();
  EXPECT_TRUE(answered) << "send " << sends << " was never taken";
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  if (answered) {
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    window.join();
  } else {
    window.detach();  // asleep for good: the process ends with it
  }
}

TEST(Queue, WakeDescriptorSignalsWorkFromAnotherThread) {
  HWND h = MakeWindow("Wake");
  Drain();
  int fd = win::user::QueueWakeFd();
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // consumes any pending wake-up
  std::thread([h] { PostMessageA(h, WM_USER + 50, 0, 0); }).join();
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  int code = -1;
  EXPECT_TRUE(win::user::ProcessPendingMessages(100, &code));
  EXPECT_EQ(gSeen, (std::vector<UINT>{WM_USER + 50}));
  PostQuitMessage(4);
  EXPECT_FALSE(win::user::ProcessPendingMessages(100, &code));
  EXPECT_EQ(code, 4);
  DestroyWindow(h);
}

namespace {
// A kernel object of the handle table that another thread signals, as events do.
struct Flag : win::KernelObject {
  std::atomic<bool> set{false};
  DWORD TryAcquire() override { return set.exchange(false) ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
  const char* Kind() const override { return "flag"; }
};
}  // namespace

TEST(Queue, MsgWaitWakesForKernelObjectsAndMessages) {
  Drain();
  auto flag = std::make_shared<Flag>();
  HANDLE handles[2] = {win::InsertHandle(std::make_shared<Flag>()), win::InsertHandle(flag)};
  std::thread t([&] {
    flag->set = true;
    win::NotifySignal();
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 30000, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  t.join();
  HWND h = MakeWindow("Wait Both");
  std::thread poster([h] { PostMessageA(h, WM_USER + 61, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 30000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0 + 2));
  poster.join();
  EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, 10, QS_KEY), static_cast<DWORD>(WAIT_TIMEOUT));
  HANDLE bad = reinterpret_cast<HANDLE>(0x7777);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &bad, FALSE, 10, QS_ALLINPUT), WAIT_FAILED);
  for (HANDLE x : handles) CloseHandle(x);
  DestroyWindow(h);
  Drain();
}

TEST(Queue, MsgWaitTakesAllOrNoneOfTheEvents) {
  Drain();
  HANDLE a = CreateEventA(nullptr, FALSE, TRUE, nullptr);   // auto-reset, set
  HANDLE b = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // auto-reset, clear
  HANDLE both[2] = {a, b};
  HWND h = MakeWindow("Wait All");
  PostMessageA(h, WM_USER + 62, 0, 0);
  // Input is there but b is not: nothing is taken, a stays set.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 20, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  SetEvent(a);
  std::thread t([b] { SetEvent(b); });
  EXPECT_EQ(MsgWaitForMultipleObjects(2, both, TRUE, 30000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0 + 2));
  t.join();
  EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // both were taken
  EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(a);
  CloseHandle(b);
  DestroyWindow(h);
  Drain();
}

TEST(Queue, MsgWaitReturnsForQueuedWorkOrTimesOut) {
  Drain();
  HWND h = MakeWindow("Waiter");
  const DWORD tid = GetWindowThreadProcessId(h, nullptr);
  DestroyWindow(h);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
  std::thread t([tid = tid] { PostThreadMessageA(tid, WM_USER + 60, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 30000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0));
  t.join();
  Drain();
}
