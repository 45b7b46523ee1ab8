// The station's shared tables of the window layer (see UserStation.cpp): windows, registered messages,
// hooks, the foreground thread's state, the key state and the clipboard's bookkeeping.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "UserCommon.h"

namespace zelora::win::user {

constexpr uint32_t kMaxProcesses = 512;
constexpr uint32_t kMaxWindows = 8192;
constexpr uint32_t kMaxAtoms = 4096;
constexpr uint32_t kMaxHooks = 256;
constexpr uint32_t kNameChars = 256;
constexpr uint32_t kModulePathBytes = 1024;
constexpr uint32_t kSymbolBytes = 256;

// Which windows a listing of the station's windows holds (UserStation::Windows).
enum class WindowLevel { kAll, kTopLevel };
enum class WindowKind { kOrdinary, kMessageOnly };

// A published window, as other processes see it.
struct WindowInfo {
  HWND hwnd = nullptr;
  pid_t pid = 0;
  pid_t tid = 0;
  HWND parent = nullptr;  // null for top-level windows
  HWND owner = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  bool messageOnly = false;
  uint64_t serial = 0;  // creation order in the station
  uint64_t zorder = 0;  // larger is nearer the top
  std::u16string className;
  std::u16string title;  // at most kNameChars - 1 characters
  uint32_t titleLength = 0;  // the full length of the window's text
  RECT screen{};  // the window's rectangle and its client rectangle, in screen coordinates
  RECT client{};
};

// A hook recorded in the station.
enum class HookKind : int32_t { kWindow = 1, kWinEvent = 2 };
struct HookInfo {
  uint32_t id = 0;
  HookKind kind = HookKind::kWindow;
  int32_t type = 0;  // WH_* for window hooks
  pid_t pid = 0;     // setting process and thread
  uint64_t startTime = 0;
  pid_t tid = 0;
  pid_t filterPid = 0;  // WinEvent idProcess
  pid_t filterTid = 0;  // thread the hook is limited to (0: all)
  DWORD eventMin = 0, eventMax = 0, flags = 0;
  std::string modulePath;  // empty for out-of-context WinEvent hooks
  std::string symbol;      // exported name of the procedure, when it has one
  uint64_t offset = 0;     // offset of the procedure in its module
  uint64_t fileDev = 0, fileIno = 0, fileSize = 0;
  int64_t fileMtimeNs = 0;
};

struct ForegroundInfo {
  HWND hwnd = nullptr;
  pid_t pid = 0;
  pid_t tid = 0;
  HWND active = nullptr;
  HWND focus = nullptr;
  HWND caret = nullptr;
  RECT caretRect{};
};

class UserStation {
 public:
  static UserStation& The();

  // Registers this process (once); false when the table is full or unusable.
  bool RegisterProcess();
  void UnregisterProcess();
  // Drops windows, hooks and the clipboard lock of processes that died.
  void ReapDead();

  // Windows.
  HWND AllocWindow(const WindowInfo& info);
  void UpdateWindow(const WindowInfo& info);
  void FreeWindow(HWND hwnd);
  bool LookupWindow(HWND hwnd, WindowInfo* out);
  bool IsValidWindow(HWND hwnd);
  // Live windows of one kind (ordinary or message-only), by descending z-order: all of them or the top-level
  // ones only.
  std::vector<WindowInfo> Windows(WindowLevel level, WindowKind kind);
  void BringToTop(HWND hwnd);
  uint64_t NextSerial();

  // Registered messages.
  UINT RegisterMessage(std::u16string_view name);

  // Hooks.
  uint32_t AddHook(const HookInfo& info);
  bool RemoveHook(uint32_t id, pid_t pid);
  void RemoveHooksOfThread(pid_t pid, pid_t tid);
  std::vector<HookInfo> Hooks();
  uint32_t HookGeneration() const;

  // Foreground window and the foreground thread's state.
  ForegroundInfo Foreground();
  void SetForeground(const ForegroundInfo& info);
  // Updates the thread state fields when `tid` of this process is the foreground thread.
  void UpdateForegroundThread(pid_t tid, HWND active, HWND focus, HWND caret, const RECT* caretRect);

  // The station's key state (GetAsyncKeyState).
  void SetAsyncKey(BYTE vk, bool down);
  bool AsyncKeyDown(BYTE vk);

  // The station's cursor position (GetCursorPos, SetCursorPos).
  POINT CursorPos();
  void SetCursorPos(POINT p);

  // The event generation (win/remote.h): bumped by every WinEvent of the station.
  void BumpEventGeneration();
  uint64_t EventGeneration() const;

  // Clipboard bookkeeping; the data itself is a file (see Clipboard.cpp).
  struct ClipboardState {
    pid_t openPid = 0, openTid = 0;
    HWND openHwnd = nullptr;
    HWND owner = nullptr;
    uint32_t sequence = 0;
    uint32_t formats = 0;  // bit 0: CF_TEXT set, bit 1: CF_UNICODETEXT set
  };
  // Runs `fn` on the clipboard state under the station lock (after dropping a dead opener).
  void WithClipboard(const std::function<void(ClipboardState&)>& fn);

  // Runs `fn` under the station lock (for operations that combine several steps).
  struct Shared;
  class Lock {
   public:
    explicit Lock(UserStation& s);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    UserStation& station_;
  };

 private:
  UserStation();
  void ReapDeadLocked();
  void FreeProcessLocked(uint32_t slot);
  uint32_t WindowHighLocked() const;
  // The hook slots below which every hook in use lies (the table is read by every process that raises an
  // event, and slots never used are left unread, so their pages never become its memory).
  uint32_t HookHighLocked() const;
  // The first hook slot not in use, raising the high mark past it; kMaxHooks when all are taken.
  uint32_t FreeHookSlotLocked();
  // Lowers the high mark past the unused slots at its top.
  void LowerHookHighLocked();
  // Whether the header and the lock are what this build lays out; LayOutLocked starts the tables over. Both
  // are called with the file's flock held (or before anyone else can see it).
  bool SaneLocked() const;
  // Lays the tables out again, keeping the registered-message names when only the lock was at fault.
  void LayOutLocked();
  // Lays the tables out again (under the file's flock) unless another process did since `seenEpoch`.
  void Repair(bool lockIsGarbage, uint64_t seenEpoch);
  // Whether the thread named by the lock word belongs to a live process of the station (registered, or
  // about to register: it maps the tables).
  bool HolderIsOfStation() const;
  void RestoreOwnLocked();
  struct OwnRecords;
  OwnRecords* own_;  // guarded by the station lock
  Shared* shared_ = nullptr;
  std::string path_;
  int fd_ = -1;
  int mutexKind_ = 0;
  std::atomic<uint64_t> epoch_{0};
  std::atomic<int32_t> processSlot_{-1};
  uint64_t startTime_ = 0;
  std::mutex localMutex_;
  friend class Lock;
};

}  // namespace zelora::win::user
