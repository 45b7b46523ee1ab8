#include "GuardedMapping.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelora::win::detail {
namespace {

// A fixed table read by the signal handler without locks: a slot is live while its base is non-zero, and its
// other fields are written before the base is published.
struct Slot {
  std::atomic<uintptr_t> base{0};
  std::atomic<size_t> length{0};
  std::atomic<int> fd{-1};
  std::atomic<off_t> offset{0};
};

constexpr size_t kSlots = 1024;
Slot gSlots[kSlots];
std::atomic<uint64_t> gRepaired{0};
struct sigaction gPrevious;
std::once_flag gInstalled;

bool Repair(uintptr_t address) {
  for (Slot& s : gSlots) {
    const uintptr_t base = s.base.load(std::memory_order_acquire);
    if (base <= 1 || address < base || address - base >= s.length.load(std::memory_order_relaxed)) continue;
    const off_t end = s.offset.load(std::memory_order_relaxed) + static_cast<off_t>(s.length.load());
    const int fd = s.fd.load(std::memory_order_relaxed);
    struct stat st;
    // Only ever grows the file: it is back at the size every holder mapped.
    if (fstat(fd, &st) == 0 && st.st_size < end && ftruncate(fd, end) == 0) {
      gRepaired.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
    // The file has its size and still can't be read (no memory behind it): go on with private zeroes.
    const uintptr_t page = address & ~static_cast<uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
    void* p = mmap(reinterpret_cast<void*>(page), static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) return false;
    gRepaired.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  return false;
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  if (info && Repair(reinterpret_cast<uintptr_t>(info->si_addr))) return;  // the access is retried
  if (gPrevious.sa_flags & SA_SIGINFO) {
    if (gPrevious.sa_sigaction) {
      gPrevious.sa_sigaction(sig, info, context);
      return;
    }
  } else if (gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
    gPrevious.sa_handler(sig);
    return;
  }
  // No one else handles it: restore the default and let the faulting access run into it again.
  signal(SIGBUS, SIG_DFL);
}

void Install() {
  struct sigaction sa {};
  sa.sa_sigaction = OnBusError;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGBUS, &sa, &gPrevious);
}

}  // namespace

bool GuardMapping(void* base, size_t length, int fd, off_t offset) {
  std::call_once(gInstalled, Install);
  for (Slot& s : gSlots) {
    uintptr_t expected = 0;
    // A slot is claimed by a marker base of 1 while its fields are filled in.
    if (!s.base.compare_exchange_strong(expected, 1)) continue;
    s.length.store(length);
    s.fd.store(fd);
    s.offset.store(offset);
    s.base.store(reinterpret_cast<uintptr_t>(base), std::memory_order_release);
    return true;
  }
  return false;
}

void UnguardMapping(void* base) {
  const auto b = reinterpret_cast<uintptr_t>(base);
  for (Slot& s : gSlots) {
    uintptr_t expected = b;
    if (s.base.compare_exchange_strong(expected, 0)) return;
  }
}

uint64_t RepairedMappingFaults() { return gRepaired.load(); }

}  // namespace zelora::win::detail
