// Critical sections: a futex lock (0 free, 1 held, 2 held with sleepers) with the owner's thread id for
// re-entrance, optionally spinning before it sleeps.
#include <climits>
#include <cstring>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ThreadObject.h"
#include "win/sync.h"

namespace {

constexpr DWORD kMaxSpin = 0x00FFFFFF;  // the high bits of a spin count are flags on the platform

uint32_t* Word(LPCRITICAL_SECTION cs) { return reinterpret_cast<uint32_t*>(const_cast<LONG*>(&cs->LockCount)); }

DWORD Owner(LPCRITICAL_SECTION cs) {
  return static_cast<DWORD>(reinterpret_cast<uintptr_t>(__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED)));
}

void SetOwner(LPCRITICAL_SECTION cs, DWORD tid) {
  __atomic_store_n(&cs->OwningThread, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(tid)), __ATOMIC_RELAXED);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

bool TryLock(uint32_t* word) {
  uint32_t expected = 0;
  return __atomic_compare_exchange_n(word, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

void Lock(LPCRITICAL_SECTION cs) {
  uint32_t* word = Word(cs);
  const ULONG_PTR spin = __atomic_load_n(&cs->SpinCount, __ATOMIC_RELAXED);
  for (ULONG_PTR i = 0; i < spin; ++i) {
    if (__atomic_load_n(word, __ATOMIC_RELAXED) == 0 && TryLock(word)) return;
    CpuRelax();
  }
  uint32_t c = 0;
  if (__atomic_compare_exchange_n(word, &c, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) return;
  if (c != 2) c = __atomic_exchange_n(word, 2, __ATOMIC_ACQUIRE);
  while (c != 0) {
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
    c = __atomic_exchange_n(word, 2, __ATOMIC_ACQUIRE);
  }
}

void Unlock(LPCRITICAL_SECTION cs) {
  uint32_t* word = Word(cs);
  if (__atomic_exchange_n(word, 0, __ATOMIC_RELEASE) == 2) syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) { memset(section, 0, sizeof *section); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  section->SpinCount = spinCount & kMaxSpin;
  return TRUE;
}

DWORD SetCriticalSectionSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  return static_cast<DWORD>(__atomic_exchange_n(&section->SpinCount, spinCount & kMaxSpin, __ATOMIC_RELAXED));
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = zelora::win::detail::CurrentThreadId();
  if (Owner(section) == me) {
    ++section->RecursionCount;
    return;
  }
  Lock(section);
  SetOwner(section, me);
  section->RecursionCount = 1;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  const DWORD me = zelora::win::detail::CurrentThreadId();
  if (Owner(section) == me) {
    ++section->RecursionCount;
    return TRUE;
  }
  if (!TryLock(Word(section))) return FALSE;
  SetOwner(section, me);
  section->RecursionCount = 1;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (Owner(section) != zelora::win::detail::CurrentThreadId()) return;
  if (--section->RecursionCount > 0) return;
  section->RecursionCount = 0;
  SetOwner(section, 0);
  Unlock(section);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { memset(section, 0, sizeof *section); }
