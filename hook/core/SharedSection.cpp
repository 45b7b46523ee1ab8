#include "SharedSection.h"

#include <mutex>

#include "DllInstance.h"
#include "win/memory.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/user.h"

CSharedSection& CSharedSection::The() {
  static CSharedSection section;
  return section;
}

TovHookSection* CSharedSection::Get() {
  if (TovHookSection* view = view_.load(std::memory_order_acquire)) return view;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (!tried_) {
    tried_ = true;
    // Opens the station's mapping when it exists (the size only matters to its creator); this process keeps
    // its handle and view until it ends. A mapping smaller than the section (made by an older library still
    // running) is not used: its view cannot be had whole.
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                   static_cast<DWORD>(TovHookSection::kBytes), kMappingName);
    if (mapping_) {
      view_.store(static_cast<TovHookSection*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, TovHookSection::kBytes)),
                   std::memory_order_release);
      if (!view_.load()) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
      }
    }
  }
  return view_.load(std::memory_order_acquire);
}

namespace {

bool IsReadingProcessId(DWORD pid) {
  if (pid == GetCurrentProcessId()) return CDllInstance::The().IsReadingProcess();
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  char16_t path[1024];
  DWORD size = 1024;
  BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return ok && CDllInstance::IsReadingTitle(CDllInstance::TitleOf(CWideString(std::u16string_view(path, size))));
}

}  // namespace

HWND CSharedSection::LiveReader() {
  TovSharedRecord* record = Record();
  if (!record) return nullptr;
  std::uint32_t value = __atomic_load_n(&record->hwndReader, __ATOMIC_RELAXED);
  if (!value) return nullptr;
  HWND hwnd = ToWindow(value);
  // One look-up tells both whether the window still lives and whose it is: a window gone has no process. (It
  // is asked several times at every key, and a window of another process costs a system call to look up.)
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (!pid) return nullptr;
  // One answer is kept per window and process: the executable of a live window's process does not change.
  static std::mutex lock;
  static std::uint32_t cachedWindow = 0;
  static DWORD cachedPid = 0;
  static bool cachedAnswer = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (cachedWindow == value && cachedPid == pid) return cachedAnswer ? hwnd : nullptr;
  }
  bool answer = IsReadingProcessId(pid);
  std::lock_guard<std::mutex> guard(lock);
  cachedWindow = value;
  cachedPid = pid;
  cachedAnswer = answer;
  return answer ? hwnd : nullptr;
}
