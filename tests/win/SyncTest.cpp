#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "testsupport/Support.h"
#include "win/sync.h"

using namespace zelora;

namespace {

// Generous limits for waits that must succeed (a loaded 2-core machine), and a short one for waits that
// must time out.
constexpr DWORD kLong = 30000;
constexpr DWORD kShort = 150;

struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  operator HANDLE() const { return h; }
};

// Runs `f` on a thread started by CreateThread and returns the thread handle.
template <class F>
HANDLE Start(F* f, DWORD flags = 0, DWORD* id = nullptr) {
  return CreateThread(
      nullptr, 0, [](LPVOID p) -> DWORD { return (*static_cast<F*>(p))(); }, f, flags, id);
}

int ChildExit(pid_t pid) { return test::WaitChild(pid, 60000); }

}  // namespace

// ---- Threads ----

TEST(Threads, ExitCodeIdAndHandleSignalledAtExit) {
  Handle go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::atomic<DWORD> seenId{0};
  auto body = [&]() -> DWORD {
    seenId = GetCurrentThreadId();
    WaitForSingleObject(go, kLong);
    return 42;
  };
  DWORD id = 0;
  Handle t(Start(&body, 0, &id));
  ASSERT_TRUE(t.h);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(t), id);

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  SetEvent(go);
  ASSERT_EQ(WaitForSingleObject(t, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(seenId.load(), id);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(t, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // stays signalled
}

TEST(Threads, ExitThreadEndsTheThreadWithItsCodeAndRunsDestructors) {
  struct Flag {
    std::atomic<bool>* set;
    ~Flag() { *set = true; }
  };
  static std::atomic<bool> destroyed{false};
  auto body = []() -> DWORD {
    Flag f{&destroyed};
    ExitThread(7);
  };
  Handle t(Start(&body));
  ASSERT_EQ(WaitForSingleObject(t, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(destroyed.load());
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<int> ran{0};
  auto body = [&]() -> DWORD {
    ran = 1;
    return 0;
  };
  DWORD id = 0;
  Handle t(Start(&body, CREATE_SUSPENDED, &id));
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(t, kShort), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(ResumeThread(t), 1u);
  ASSERT_EQ(WaitForSingleObject(t, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(ResumeThread(t), 0u);
}

TEST(Threads, PriorityIsRecordedAndPseudoHandlesWork) {
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);

  // The pseudo handle duplicates into a real handle of this thread.
  HANDLE real = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &real, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(GetThreadId(real), GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(real, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(real, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(real);
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
}

// ---- Waits ----

TEST(Waits, InvalidArgumentsFail) {
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7777), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

  Handle e(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  HANDLE withClosed[] = {e, closed};
  EXPECT_EQ(WaitForMultipleObjects(2, withClosed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HANDLE twice[] = {e, e};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e.h);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(many.size()), many.data(), FALSE, 0), WAIT_FAILED);
}

TEST(Waits, AnyReportsTheLowestSignalledIndex) {
  Handle a(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Handle b(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  Handle c(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  HANDLE hs[] = {a, b, c};
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  ResetEvent(b);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), static_cast<DWORD>(WAIT_OBJECT_0 + 2));
  ResetEvent(c);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, kShort), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Waits, AnyWakesWhenAThreadEnds) {
  Handle go(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  Handle never(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  auto body = [&]() -> DWORD { return WaitForSingleObject(go, kLong) == WAIT_OBJECT_0 ? 0 : 1; };
  Handle t(Start(&body));
  HANDLE hs[] = {never, t};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(go);
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, kLong), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  DWORD code = 1;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 0u);
}

TEST(Waits, AllTakesEverythingOrNothing) {
  Handle autoEvent(CreateEventA(nullptr, FALSE, TRUE, nullptr));
  Handle manual(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  Handle sem(CreateSemaphoreA(nullptr, 1, 5, nullptr));
  Handle finish(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  auto body = [&]() -> DWORD { return WaitForSingleObject(finish, kLong); };
  Handle t(Start(&body));

  HANDLE hs[] = {autoEvent, sem, manual, t};
  EXPECT_EQ(WaitForMultipleObjects(4, hs, TRUE, kShort), static_cast<DWORD>(WAIT_TIMEOUT));
  // Nothing was consumed by the failed wait.
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  SetEvent(autoEvent);
  LONG previous = -1;
  ASSERT_TRUE(ReleaseSemaphore(sem, 1, &previous));
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_OBJECT_0));

  // Signal the rest from another thread while this one waits for all of them.
  auto signaller = [&]() -> DWORD {
    SetEvent(manual);
    SetEvent(finish);
    return 0;
  };
  Handle s(Start(&signaller));
  EXPECT_EQ(WaitForMultipleObjects(4, hs, TRUE, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // consumed
  EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // manual stays set
  WaitForSingleObject(s, kLong);
}

// ---- Critical sections and interlocked operations ----

TEST(CriticalSections, ReentrantAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSectionAndSpinCount(&cs, 100);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EXPECT_EQ(cs.RecursionCount, 3);

  std::atomic<int> otherGot{-1};
  auto tryOther = [&]() -> DWORD {
    otherGot = TryEnterCriticalSection(&cs);
    if (otherGot) LeaveCriticalSection(&cs);
    return 0;
  };
  for (int leaves = 0; leaves < 3; ++leaves) {
    Handle t(Start(&tryOther));
    WaitForSingleObject(t, kLong);
    EXPECT_EQ(otherGot.load(), FALSE) << "after " << leaves << " leaves";
    LeaveCriticalSection(&cs);
  }
  Handle t(Start(&tryOther));
  WaitForSingleObject(t, kLong);
  EXPECT_EQ(otherGot.load(), TRUE);
  DeleteCriticalSection(&cs);
}

TEST(CriticalSections, ProtectACounterUnderContention) {
  struct Shared {
    CRITICAL_SECTION cs;
    long counter = 0;
    volatile LONG interlocked = 0;
  } shared;
  InitializeCriticalSection(&shared.cs);
  constexpr int kThreads = 4, kRounds = 20000;
  auto body = [&]() -> DWORD {
    for (int i = 0; i < kRounds; ++i) {
      EnterCriticalSection(&shared.cs);
      EnterCriticalSection(&shared.cs);
      long v = shared.counter;
      shared.counter = v + 1;
      LeaveCriticalSection(&shared.cs);
      LeaveCriticalSection(&shared.cs);
      InterlockedIncrement(&shared.interlocked);
    }
    return 0;
  };
  std::vector<HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) threads.push_back(Start(&body));
  ASSERT_EQ(WaitForMultipleObjects(kThreads, threads.data(), TRUE, 120000), static_cast<DWORD>(WAIT_OBJECT_0));
  for (HANDLE h : threads) CloseHandle(h);
  EXPECT_EQ(shared.counter, kThreads * kRounds);
  EXPECT_EQ(static_cast<LONG>(shared.interlocked), kThreads * kRounds);
  DeleteCriticalSection(&shared.cs);
}

TEST(Interlocked, ReturnValues) {
  volatile LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(static_cast<LONG>(v), 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12);  // no match: unchanged
  EXPECT_EQ(static_cast<LONG>(v), 12);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
  EXPECT_EQ(static_cast<LONG>(v), 1);

  int a = 0, b = 0;
  PVOID volatile p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, nullptr), &a);
  EXPECT_EQ(static_cast<PVOID>(p), &a);
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);
  EXPECT_EQ(static_cast<PVOID>(p), nullptr);
}

// ---- Events ----

TEST(Events, ManualAndAutoReset) {
  Handle manual(CreateEventA(nullptr, TRUE, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, kShort), static_cast<DWORD>(WAIT_TIMEOUT));

  Handle autoEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  SetEvent(autoEvent);
  SetEvent(autoEvent);  // still one signal
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(SetEvent(reinterpret_cast<HANDLE>(0x7778)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Several threads wait on one auto-reset event: each SetEvent releases exactly one of them.
TEST(Events, AutoResetReleasesOneWaiterPerSignal) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    Handle ev(CreateEventA(nullptr, FALSE, FALSE, named ? "AutoOne" : nullptr));
    std::atomic<int> released{0};
    auto body = [&]() -> DWORD {
      if (WaitForSingleObject(ev, kLong) != WAIT_OBJECT_0) return 1;
      ++released;
      return 0;
    };
    constexpr int kWaiters = 3;
    std::vector<HANDLE> threads;
    for (int i = 0; i < kWaiters; ++i) threads.push_back(Start(&body));
    for (int round = 1; round <= kWaiters; ++round) {
      SetEvent(ev);
      // Wait until one more thread is released, then check that no other one was.
      for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
           released.load() < round && std::chrono::steady_clock::now() < until;) {
        WaitForMultipleObjects(kWaiters, threads.data(), FALSE, 10);
      }
      WaitForMultipleObjects(kWaiters, threads.data(), TRUE, round < kWaiters ? 100 : kLong);
      EXPECT_EQ(released.load(), round);
    }
    for (HANDLE h : threads) {
      DWORD code = 9;
      GetExitCodeThread(h, &code);
      EXPECT_EQ(code, 0u);
      CloseHandle(h);
    }
  }
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventReset) {
  Handle ev(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> released{0};
  auto body = [&]() -> DWORD {
    DWORD r = WaitForSingleObject(ev, kLong);
    ++released;
    return r;
  };
  HANDLE threads[] = {Start(&body), Start(&body)};
  // A pulse reaches only the threads already waiting; pulse until both were released.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       released.load() < 2 && std::chrono::steady_clock::now() < until;) {
    PulseEvent(ev);
    WaitForMultipleObjects(2, threads, TRUE, 20);
  }
  EXPECT_EQ(WaitForMultipleObjects(2, threads, TRUE, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  for (HANDLE h : threads) {
    DWORD code = 9;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(h);
  }
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Events, NamedEventsAreSharedAcrossNameForms) {
  Handle a(CreateEventA(nullptr, TRUE, FALSE, "Local\\Shared event"));
  ASSERT_TRUE(a.h);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  Handle b(CreateEvent(nullptr, FALSE, TRUE, u"Shared event"));  // parameters of an existing event are ignored
  ASSERT_TRUE(b.h);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  Handle c(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Shared event"));
  ASSERT_TRUE(c.h);
  EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // manual reset, as created

  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "shared event"), nullptr);  // names are case-sensitive
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(OpenEvent(SYNCHRONIZE, FALSE, NULL), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Events, NamedEventStartsFreshAfterItsLastHandle) {
  HANDLE first = CreateEventA(nullptr, TRUE, TRUE, "Fresh");
  ASSERT_TRUE(first);
  CloseHandle(first);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "Fresh"), nullptr);
  Handle second(CreateEventA(nullptr, TRUE, FALSE, "Fresh"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(second, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

ZELORA_CHILD(wait_event) {
  // args: event name, manual ("1"/"0"), and "multi" to wait in a multi-object wait
  HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, "ChildrenReady");
  HANDLE ev = CreateEventA(nullptr, args[1] == "1", FALSE, args[0].c_str());
  if (!ready || !ev) return 10;
  ReleaseSemaphore(ready, 1, nullptr);
  // The signal must arrive at once: a wait that ends by its time limit (and then finds the event set) fails.
  auto begin = std::chrono::steady_clock::now();
  DWORD r;
  if (args.size() > 2) {
    HANDLE hs[] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), ev};
    r = WaitForMultipleObjects(2, hs, FALSE, 60000) == WAIT_OBJECT_0 + 1 ? WAIT_OBJECT_0 : WAIT_FAILED;
  } else {
    r = WaitForSingleObject(ev, 60000);
  }
  if (std::chrono::steady_clock::now() - begin > std::chrono::seconds(50)) return 12;
  return r == WAIT_OBJECT_0 ? 0 : 11;
}

TEST(Events, NamedEventSetInOneProcessWakesWaitersInOthers) {
  Handle ready(CreateSemaphoreA(nullptr, 0, 2, "ChildrenReady"));
  Handle ev(CreateEventA(nullptr, TRUE, FALSE, "CrossManual"));
  pid_t a = test::SpawnChild("wait_event", {"CrossManual", "1"});
  pid_t b = test::SpawnChild("wait_event", {"CrossManual", "1", "multi"});
  ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  WaitForSingleObject(ev, 300);  // let the children go to sleep, so that the signal must wake them
  SetEvent(ev);
  EXPECT_EQ(ChildExit(a), 0);
  EXPECT_EQ(ChildExit(b), 0);
}

TEST(Events, NamedAutoResetEventReleasesOneProcessPerSignal) {
  Handle ready(CreateSemaphoreA(nullptr, 0, 2, "ChildrenReady"));
  Handle ev(CreateEventA(nullptr, FALSE, FALSE, "CrossAuto"));
  pid_t a = test::SpawnChild("wait_event", {"CrossAuto", "0"});
  pid_t b = test::SpawnChild("wait_event", {"CrossAuto", "0"});
  ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  SetEvent(ev);
  // Exactly one child ends; the other keeps waiting until the second signal.
  int firstCode = -1, ended = 0;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       ended == 0 && std::chrono::steady_clock::now() < until;) {
    for (pid_t p : {a, b}) {
      int status = 0;
      if (waitpid(p, &status, WNOHANG) == p) {
        ++ended;
        firstCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        (p == a ? a : b) = 0;
      }
    }
    if (ended == 0) WaitForSingleObject(ready, 5);
  }
  ASSERT_EQ(ended, 1);
  EXPECT_EQ(firstCode, 0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // taken by that child
  pid_t rest = a ? a : b;
  WaitForSingleObject(ready, 200);  // give a wrongly released second child time to end
  int status = 0;
  EXPECT_EQ(waitpid(rest, &status, WNOHANG), 0) << "the second child must still wait";
  SetEvent(ev);
  EXPECT_EQ(ChildExit(rest), 0);
}

ZELORA_CHILD(create_event_and_die) {
  HANDLE ev = CreateEventA(nullptr, TRUE, TRUE, args[0].c_str());
  _exit(ev ? 0 : 1);
}

TEST(Events, EventOfDeadProcessesDoesNotSurvive) {
  ASSERT_EQ(ChildExit(test::SpawnChild("create_event_and_die", {"Orphan"})), 0);
  EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "Orphan"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  Handle ev(CreateEventA(nullptr, TRUE, FALSE, "Orphan"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(ev, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// ---- Mutexes ----

TEST(Mutexes, ReentrantAndOwnedByAThread) {
  for (const char* name : {static_cast<const char*>(nullptr), "Reentrant"}) {
    SCOPED_TRACE(name ? name : "unnamed");
    Handle m(CreateMutexA(nullptr, TRUE, name));
    ASSERT_TRUE(m.h);
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));

    std::atomic<DWORD> otherWait{0};
    std::atomic<BOOL> otherRelease{TRUE};
    std::atomic<DWORD> otherError{0};
    auto other = [&]() -> DWORD {
      otherRelease = ReleaseMutex(m);
      otherError = GetLastError();
      otherWait = WaitForSingleObject(m, kShort);
      return 0;
    };
    Handle t(Start(&other));
    WaitForSingleObject(t, kLong);
    EXPECT_FALSE(otherRelease.load());
    EXPECT_EQ(otherError.load(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(otherWait.load(), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));

    auto take = [&]() -> DWORD {
      DWORD r = WaitForSingleObject(m, kLong);
      ReleaseMutex(m);
      return r;
    };
    Handle t2(Start(&take));
    WaitForSingleObject(t2, kLong);
    DWORD code = 9;
    GetExitCodeThread(t2, &code);
    EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
  }
}

TEST(Mutexes, ThreadEndingWhileOwningAbandonsTheMutex) {
  for (const char* name : {static_cast<const char*>(nullptr), "AbandonedByThread"}) {
    SCOPED_TRACE(name ? name : "unnamed");
    HANDLE m = CreateMutexA(nullptr, FALSE, name);
    auto owner = [&]() -> DWORD {
      WaitForSingleObject(m, kLong);
      WaitForSingleObject(m, kLong);  // twice: the abandonment must undo both
      return 0;
    };
    Handle t(Start(&owner));
    WaitForSingleObject(t, kLong);
    Handle other(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE hs[] = {other, m};
    // Abandoned before the thread's handle was signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, 0), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));  // reported once only
    EXPECT_TRUE(ReleaseMutex(m));
    // The mutex outlives the handle closed by its owner.
    CloseHandle(m);
  }
}

ZELORA_CHILD(hold_mutex) {
  // args: mutex name, how to end ("return", "exit" or "kill-self")
  HANDLE m = CreateMutexA(nullptr, FALSE, args[0].c_str());
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "ChildReady");
  HANDLE proceed = OpenEventA(SYNCHRONIZE, FALSE, "ChildProceed");
  if (!m || !ready || !proceed) return 10;
  if (WaitForSingleObject(m, 60000) != WAIT_OBJECT_0) return 11;
  SetEvent(ready);
  WaitForSingleObject(proceed, 60000);
  if (args[1] == "exit") _exit(0);
  if (args[1] == "kill-self") kill(getpid(), SIGKILL);
  return 0;
}

TEST(Mutexes, NamedMutexOfAProcessThatEndedIsAbandoned) {
  for (const char* how : {"return", "exit", "kill-self"}) {
    SCOPED_TRACE(how);
    Handle ready(CreateEventA(nullptr, FALSE, FALSE, "ChildReady"));
    Handle proceed(CreateEventA(nullptr, TRUE, FALSE, "ChildProceed"));
    Handle m(CreateMutexA(nullptr, FALSE, "TOVHookMutex"));
    pid_t child = test::SpawnChild("hold_mutex", {"TOVHookMutex", how});
    ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
    // Held by the child: a timed wait gives up.
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(m, 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(990));
    SetEvent(proceed);
    EXPECT_EQ(WaitForSingleObject(m, kLong), static_cast<DWORD>(WAIT_ABANDONED));
    test::WaitChild(child);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(ReleaseMutex(m));
  }
}

TEST(Mutexes, NamedMutexAbandonedByAnotherProcessInAMultipleWait) {
  Handle ready(CreateEventA(nullptr, FALSE, FALSE, "ChildReady"));
  Handle proceed(CreateEventA(nullptr, TRUE, FALSE, "ChildProceed"));
  Handle m(CreateMutexA(nullptr, FALSE, "MultiAbandon"));
  Handle e(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  pid_t child = test::SpawnChild("hold_mutex", {"MultiAbandon", "kill-self"});
  ASSERT_EQ(WaitForSingleObject(ready, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  HANDLE hs[] = {e, m};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, kShort), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(proceed);
  EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, kLong), static_cast<DWORD>(WAIT_ABANDONED_0 + 1));
  test::WaitChild(child);
  EXPECT_TRUE(ReleaseMutex(m));
}

ZELORA_CHILD(create_owned_mutex_and_die) {
  HANDLE m = CreateMutexA(nullptr, TRUE, args[0].c_str());
  _exit(m && GetLastError() == ERROR_SUCCESS ? 0 : 1);
}

TEST(Mutexes, NamedMutexWithoutHoldersStartsFresh) {
  ASSERT_EQ(ChildExit(test::SpawnChild("create_owned_mutex_and_die", {"Lonely"})), 0);
  Handle m(CreateMutexA(nullptr, FALSE, "Lonely"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(m, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(ReleaseMutex(m));

  Handle again(CreateMutexA(nullptr, TRUE, "Lonely"));  // exists: no ownership granted
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(ReleaseMutex(again));
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

ZELORA_CHILD(try_mutex) {
  HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, u"Exclusive");
  if (!m) return 10;
  DWORD r = WaitForSingleObject(m, 300);
  if (r == WAIT_OBJECT_0) ReleaseMutex(m);
  return r == WAIT_TIMEOUT ? 1 : r == WAIT_OBJECT_0 ? 0 : 12;
}

TEST(Mutexes, NamedMutexExcludesOtherProcesses) {
  Handle m(CreateMutexA(nullptr, TRUE, "Exclusive"));
  EXPECT_EQ(ChildExit(test::SpawnChild("try_mutex")), 1);
  ReleaseMutex(m);
  EXPECT_EQ(ChildExit(test::SpawnChild("try_mutex")), 0);
}

// ---- Semaphores ----

TEST(Semaphores, CountsAndLimits) {
  Handle s(CreateSemaphoreA(nullptr, 2, 3, nullptr));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(s, kShort), static_cast<DWORD>(WAIT_TIMEOUT));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 3, &previous));
  EXPECT_EQ(previous, 0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(CreateSemaphoreA(nullptr, 4, 3, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  Handle named(CreateSemaphoreA(nullptr, 0, 10, "Sem"));
  Handle same(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, "Sem"));
  ASSERT_TRUE(same.h);
  auto body = [&]() -> DWORD { return WaitForSingleObject(same, kLong); };
  Handle t(Start(&body));
  ReleaseSemaphore(named, 1, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, kLong), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 9;
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, static_cast<DWORD>(WAIT_OBJECT_0));
}
