// Attach and detach: whether the library stays in a process, and the process's slot of the shared record.
#include <cstring>

#include "DllInstance.h"
#include "Hook.h"
#include "ResourceUtils.h"
#include "SharedSection.h"
#include "Speech.h"
#include "ZELRegistry.h"
#include "win/module.h"
#include "win/process.h"
#include "win/sync.h"

namespace {

// Frees the slot of a process that ended without detaching (killed): its queue length and, for a browser,
// its share of nZEL go with it.
void ReclaimDeadSlots(TovHookSection& section) {
  TovSharedRecord& record = section.shared;
  for (int slot = 1; slot < TovSharedRecord::kSlots; ++slot) {
    std::uint32_t pid = __atomic_load_n(&record.pidSlot[slot], __ATOMIC_ACQUIRE);
    if (!pid || pid == GetCurrentProcessId()) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process) {
      CloseHandle(process);
      continue;
    }
    if (GetLastError() != ERROR_INVALID_PARAMETER) continue;  // not known to be gone
    char title[TovSharedRecord::kModuleBytes];
    std::memcpy(title, record.szModuleSlot[slot], sizeof title);
    title[sizeof title - 1] = '\0';
    // Only the process that wins the exchange undoes the dead owner's counts.
    if (!__atomic_compare_exchange_n(&record.pidSlot[slot], &pid, 0u, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
      continue;
    __atomic_store_n(&record.nQueueSlot[slot], 0, __ATOMIC_RELAXED);
    std::memset(record.szModuleSlot[slot], 0, TovSharedRecord::kModuleBytes);
    __atomic_store_n(&record.bStartedSlot[slot], std::uint8_t{0}, __ATOMIC_RELAXED);
    if (std::strcmp(title, "zel") == 0) {
      std::int32_t n = __atomic_load_n(&section.nZEL, __ATOMIC_RELAXED);
      while (n > 0 &&
             !__atomic_compare_exchange_n(&section.nZEL, &n, n - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
      }
    }
  }
}

int ClaimSlot(TovSharedRecord& record) {
  const std::uint32_t self = GetCurrentProcessId();
  for (int slot = 1; slot < TovSharedRecord::kSlots; ++slot) {
    std::uint32_t expected = 0;
    if (__atomic_compare_exchange_n(&record.pidSlot[slot], &expected, self, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_RELAXED))
      return slot;
  }
  return 0;
}

void WriteSlotTitle(TovSharedRecord& record, int slot, const CWideString& title) {
  std::string ansi = title.ToAnsi();
  if (ansi.size() > TovSharedRecord::kModuleBytes - 1) ansi.resize(TovSharedRecord::kModuleBytes - 1);
  char* field = record.szModuleSlot[slot];
  std::memset(field, 0, TovSharedRecord::kModuleBytes);
  std::memcpy(field, ansi.data(), ansi.size());
}

// The slot is emptied before it is given back, so that the next process to claim it is not taken as started
// before its own attach has finished.
void ReleaseSlot(TovSharedRecord& record, int slot) {
  std::memset(record.szModuleSlot[slot], 0, TovSharedRecord::kModuleBytes);
  __atomic_store_n(&record.bStartedSlot[slot], std::uint8_t{0}, __ATOMIC_RELAXED);
  std::uint32_t self = GetCurrentProcessId();
  __atomic_compare_exchange_n(&record.pidSlot[slot], &self, 0u, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED);
}

CWideString ModulePath(HMODULE module) {
  CWideString path;
  DWORD n = GetModuleFileNameW(module, path.GetBuffer(1024), 1024);
  path.ReleaseBuffer(n < 1024 ? static_cast<int>(n) : 0);
  return path;
}

}  // namespace

bool AttachProcess(HINSTANCE module, const CWideString* executable) {
  try {
    CDllInstance& instance = CDllInstance::The();
    instance.SetInstance(module);
    if (module) instance.SetLibraryFolder(CDllInstance::FolderOf(ModulePath(module)));
    // The executable's path, at most 256 characters.
    CWideString exe = executable ? *executable : ModulePath(nullptr);
    if (exe.GetLength() > 256) exe = exe.Left(256);
    instance.SetModulePath(exe);
    TovMessages::The();

    TovHookSection* section = CSharedSection::The().Get();
    if (!section) return false;
    TovSharedRecord& record = section->shared;
    const bool reading = instance.IsReadingProcess();
    if (!reading && !CSharedSection::The().LiveReader()) return false;

    ReclaimDeadSlots(*section);
    const int slot = ClaimSlot(record);
    if (!slot) return false;
    instance.SetSlot(slot);
    WriteSlotTitle(record, slot, instance.GetModuleTitle());

    // The handle is this process's own: children do not inherit it.
    HANDLE mutex = reading ? CreateMutexW(nullptr, FALSE, CSharedSection::kMutexName)
                           : OpenMutexW(MUTEX_ALL_ACCESS, FALSE, CSharedSection::kMutexName);
    if (!mutex) {
      ReleaseSlot(record, slot);
      instance.SetSlot(0);
      return false;
    }
    instance.SetMutex(mutex);
    if (instance.IsBrowserProcess()) __atomic_fetch_add(&section->nZEL, 1, __ATOMIC_ACQ_REL);

    const bool excluded = CZELRegistry::IsExcludedApp(instance.GetModuleTitle());
    CHook::The().SetExcluded(excluded);
    CZELRegistry::LoadCache();
    CHook::The().SetStarted(/*started=*/true);
    __atomic_store_n(&record.bStartedSlot[slot], static_cast<std::uint8_t>(excluded ? 0 : 1), __ATOMIC_RELAXED);
    return true;
  } catch (...) {
    // Nothing half done stays: a claimed slot goes back.
    CDllInstance& instance = CDllInstance::The();
    if (int slot = instance.GetSlot(); slot > 0) {
      if (TovSharedRecord* record = CSharedSection::The().Record()) ReleaseSlot(*record, slot);
      instance.SetSlot(0);
    }
    if (HANDLE mutex = instance.GetMutex()) {
      CloseHandle(mutex);
      instance.SetMutex(nullptr);
    }
    return false;
  }
}

void DetachProcess(bool processExit) {
  CDllInstance& instance = CDllInstance::The();
  CHook& hook = CHook::The();
  hook.SetStarted(/*started=*/false);
  if (!processExit) hook.Stop();
  TovHookSection* section = CSharedSection::The().Get();
  if (section && instance.IsBrowserProcess()) {
    std::int32_t n = __atomic_load_n(&section->nZEL, __ATOMIC_RELAXED);
    while (n > 0 &&
           !__atomic_compare_exchange_n(&section->nZEL, &n, n - 1, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
    }
  }
  if (HANDLE mutex = instance.GetMutex()) {
    if (section) {
      // The next text interrupts whatever is spoken: set with the text block's lock.
      DWORD r = WaitForSingleObject(mutex, CSpeech::kMutexWaitMs);
      section->shared.bInterrupt = 1;
      if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ReleaseMutex(mutex);
    }
    instance.SetMutex(nullptr);
    CloseHandle(mutex);
  }
  if (int slot = instance.GetSlot(); section && slot > 0) {
    ReleaseSlot(section->shared, slot);
    instance.SetSlot(0);
  }
  if (!processExit) CResourceUtils::The().Unload();
}
