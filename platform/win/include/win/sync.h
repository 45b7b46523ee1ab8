// Threads and synchronisation: threads, waits, critical sections, events, mutexes, semaphores and the
// Interlocked functions.
//
// Where Linux differs, this layer decides:
// - Threads are POSIX threads. A thread id is the kernel's thread id (gettid), unique in the system while the
//   thread lives. CREATE_SUSPENDED holds the new thread before its start routine until ResumeThread;
//   SuspendThread of a running thread and TerminateThread are not offered (neither can be done safely here).
//   ExitThread unwinds the calling thread like pthread_exit: destructors run, and a `catch (...)` on the way
//   must rethrow. Thread priorities are recorded and reported but do not change scheduling.
// - A thread handle is signalled when the thread has finished, after its thread-local objects are gone and
//   after every mutex it still owned was abandoned. GetCurrentThread() is the pseudo handle (HANDLE)-2 and
//   GetCurrentProcess() is (HANDLE)-1, as on the platform.
// - Named events, mutexes and semaphores belong to the station (see win/station.h): their state is a small
//   file in the station's volatile folder, mapped by every process holding a handle, and they live as long as
//   some process of the station holds a handle (a leftover of processes that died starts fresh). Waits use
//   process-shared futexes, so a signal in one process wakes waiters in another at once.
//   Names are case-sensitive; "Local\X" is the same as "X"; events, mutexes and semaphores have separate
//   namespaces (the platform's single namespace would fail a clash with ERROR_INVALID_HANDLE).
//   Security attributes and requested access rights of these objects are accepted and ignored: every
//   process of the station runs as the same user.
// - A named mutex is a robust process-shared POSIX mutex. When its owning thread ends, or its process dies,
//   without releasing it, the next thread that waits for it gets WAIT_ABANDONED and owns it.
// - PulseEvent releases the threads blocked in WaitForSingleObject on the event at that moment (all of them
//   for a manual-reset event; one, or else none, for an auto-reset event, which then stays set only if the
//   released waiter gave up meanwhile). A thread in a multi-object wait may miss a pulse, which the platform
//   documents for its own PulseEvent as well.
// - The unsuffixed name forms are overloaded for char and char16_t names; the char16_t form is a template so
//   that a NULL name chooses the char form.
#pragma once

#include "win/handles.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif

// The exit code of a thread or process that is still running, and the creation flag of both.
#define STILL_ACTIVE 259L
#define CREATE_SUSPENDED 0x00000004
#define MAXIMUM_WAIT_OBJECTS 64
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7fffffff

#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3)
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | MUTEX_MODIFY_STATE)
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE | 0x3)

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID parameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

// ---- Threads ----

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId);
// Returns the previous suspend count, or (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
HANDLE GetCurrentThread();
HANDLE GetCurrentProcess();
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// ---- Waits ----

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
// The alertable forms: there are no asynchronous procedure calls, so `alertable` changes nothing.
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL alertable);

// ---- Critical sections ----
//
// A re-entrant lock of the process, a plain structure that classes embed. Fields are the layer's own; only
// OwningThread (the owner's thread id, 0 when free) and RecursionCount have the platform's meaning.

typedef struct _CRITICAL_SECTION {
  void* DebugInfo;
  volatile LONG LockCount;  // 0 free, 1 held, 2 held with waiters
  LONG RecursionCount;
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// Leaving a section the calling thread does not own is ignored (the platform leaves that undefined).
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// ---- Events ----

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenEventW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL PulseEvent(HANDLE event);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateEventA(attributes, manualReset, initialState, name);
}
template <class = void>
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return CreateEventW(attributes, manualReset, initialState, name);
}
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name) { return OpenEventA(access, inherit, name); }
template <class = void>
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCWSTR name) {
  return OpenEventW(access, inherit, name);
}

// ---- Mutexes ----

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);

inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  return CreateMutexA(attributes, initialOwner, name);
}
template <class = void>
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name) {
  return CreateMutexW(attributes, initialOwner, name);
}
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name) { return OpenMutexA(access, inherit, name); }
template <class = void>
HANDLE OpenMutex(DWORD access, BOOL inherit, LPCWSTR name) {
  return OpenMutexW(access, inherit, name);
}

// ---- Semaphores ----

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenSemaphoreW(DWORD access, BOOL inherit, LPCWSTR name);
// Fails with ERROR_TOO_MANY_POSTS, changing nothing, when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name) {
  return CreateSemaphoreA(attributes, initialCount, maximumCount, name);
}
template <class = void>
HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  return CreateSemaphoreW(attributes, initialCount, maximumCount, name);
}
inline HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name) { return OpenSemaphoreA(access, inherit, name); }
template <class = void>
HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCWSTR name) {
  return OpenSemaphoreW(access, inherit, name);
}

// ---- Interlocked operations ----
//
// Full barriers, as on the platform. Each returns what the platform's does: Increment and Decrement the new
// value, the others the previous one. The `long` forms serve code that declared its counters `long` (the
// same as LONG on the platform, 64-bit here).

inline LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(volatile LONG* addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* destination, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // on failure it now holds the value found
}
inline PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* destination, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

inline long InterlockedIncrement(volatile long* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline long InterlockedDecrement(volatile long* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline long InterlockedExchange(volatile long* target, long value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline long InterlockedExchangeAdd(volatile long* addend, long value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}
inline long InterlockedCompareExchange(volatile long* destination, long exchange, long comparand) {
  __atomic_compare_exchange_n(destination, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

ZELORA_API_END
