// Internal parts of the window layer shared by its source files: the station's shared tables (UserStation),
// the per-thread queues (ThreadQueue), the process's socket service (Messenger), the hook tables (HookTable)
// and the in-process window objects.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "win/hooks.h"
#include "win/keys.h"
#include "win/types.h"
#include "win/user.h"

namespace zelora::win::user {

// ---------------------------------------------------------------------------------------------------------
// Helpers

pid_t CurrentTid();
uint64_t ProcessStartTime(pid_t pid);  // 0 when the process does not exist
bool ProcessAlive(pid_t pid, uint64_t startTime);
inline uint32_t HandleValue(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HWND MakeHwnd(uint32_t v) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(v)); }
// Case folding used for class names and registered messages: ASCII, Latin-1, Greek and Cyrillic.
char16_t FoldChar(char16_t c);
std::u16string Fold(std::u16string_view s);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string FromAnsi(const char* s);
std::u16string FromWide(const char16_t* s);
// Copies `text` into a caller's buffer of `size` units (NUL-terminated, cut to fit). Returns units copied.
int CopyOut(std::u16string_view text, LPWSTR buffer, int size);
int CopyOut(std::u16string_view text, LPSTR buffer, int size);
DWORD TickNow32();

// The handle of the desktop window (never a directory slot).
constexpr uint32_t kDesktopHandle = 0x0008;

// ---------------------------------------------------------------------------------------------------------
// The station's shared tables.

constexpr uint32_t kMaxProcesses = 512;
constexpr uint32_t kMaxWindows = 8192;
constexpr uint32_t kMaxAtoms = 4096;
constexpr uint32_t kMaxHooks = 256;
constexpr uint32_t kNameChars = 256;
constexpr uint32_t kModulePathBytes = 1024;
constexpr uint32_t kSymbolBytes = 256;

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
};

// A hook recorded in the station.
enum class HookKind : int32_t { Window = 1, WinEvent = 2 };
struct HookInfo {
  uint32_t id = 0;
  HookKind kind = HookKind::Window;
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
  static UserStation& Get();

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
  // Live windows, by descending z-order. topLevelOnly leaves out child windows; message-only windows are
  // left out unless asked for.
  std::vector<WindowInfo> Windows(bool topLevelOnly, bool messageOnly);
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

  // Clipboard bookkeeping; the data itself is a file (see clipboard.cpp).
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
  Shared* shared_ = nullptr;
  int32_t processSlot_ = -1;
  uint64_t startTime_ = 0;
  std::mutex localMutex_;
  friend class Lock;
};

// ---------------------------------------------------------------------------------------------------------
// Per-thread queues.

class ThreadQueue;

// The answer slot of a message sent to another thread or process.
struct ReplySlot {
  std::atomic<int> state{0};  // 0 pending, 1 answered, 2 failed
  LRESULT result = 0;
  std::vector<uint8_t> payload;
  std::shared_ptr<ThreadQueue> waiter;  // woken when the state changes
  void Complete(int status, LRESULT value, std::vector<uint8_t>&& data);
};

// Work for a thread that is handled before posted messages: sent messages, WinEvents delivered out of
// context, and internal requests (activation asked for by another process).
struct SentItem {
  enum Kind { Message, WinEvent, Call } kind = Message;
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = false;        // the sender's character set (text messages)
  bool remote = false;         // from another process: lParam/payload were marshalled
  bool fromThisThread = false;
  std::vector<uint8_t> payload;  // WM_COPYDATA block, WM_SETTEXT text
  // Called once with the outcome (status 1 handled, 2 failed); null for notifications.
  std::function<void(int status, LRESULT result, std::vector<uint8_t>&& payload)> complete;
  // WinEvent.
  uint32_t hookId = 0;
  DWORD event = 0;
  LONG idObject = 0, idChild = 0;
  DWORD eventThread = 0, eventTime = 0;
  // Call.
  std::function<void()> call;
};

struct InputItem {
  MSG msg{};
  BYTE vk = 0;
  bool up = false;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  uint64_t due = 0;
  uint64_t order = 0;
  TIMERPROC proc = nullptr;
};

struct Caret {
  HWND hwnd = nullptr;
  int width = 0, height = 0;
  POINT pos{};
  int hideCount = 1;
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
 public:
  explicit ThreadQueue(pid_t tid);
  ~ThreadQueue();

  // The queue of the calling thread (created on first use) or of a thread of this process.
  static std::shared_ptr<ThreadQueue> Current();
  static std::shared_ptr<ThreadQueue> Find(pid_t tid);
  static std::vector<std::shared_ptr<ThreadQueue>> All();

  pid_t Tid() const { return tid_; }
  int WakeFd() const { return efd_; }

  bool PushSent(std::shared_ptr<SentItem> item);
  bool PushPosted(const MSG& msg, bool front = false);
  bool PushInput(const InputItem& item);
  void PostQuit(int code);
  void Wake();
  // Consumes a pending wake-up; call before looking at the queue.
  void ClearWake();
  // Waits until woken or `ms` pass (INFINITE allowed).
  void WaitWake(DWORD ms);
  // Marks the queue dead (thread ended): pending sends fail, later pushes are refused.
  void Shutdown();

  std::mutex mutex;
  std::deque<std::shared_ptr<SentItem>> sent;
  std::deque<MSG> posted;
  std::deque<InputItem> input;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  uint64_t timerOrder = 0;
  UINT_PTR nextThreadTimerId = 0x7FFF0000;
  std::atomic<bool> epochWaiter{false};
  bool alive = true;

  // Used by the owning thread only.
  BYTE keys[256] = {};
  HWND focus = nullptr;
  HWND active = nullptr;
  Caret caret;
  int inSend = 0;
  DWORD lastMessageTime = 0;
  std::atomic<uint64_t> lastPump{0};
  std::vector<std::pair<HHOOK, int>> hookChainStack;  // see HookTable

 private:
  pid_t tid_;
  int efd_ = -1;
  std::atomic<bool> wakePending_{false};
};

// ---------------------------------------------------------------------------------------------------------
// In-process windows.

struct WindowClassInfo {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr, iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menuName;
  bool unicode = false;
  int windows = 0;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClassInfo> cls;
  WNDPROC proc = nullptr;
  bool unicode = false;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  DWORD style = 0, exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::u16string text;
  pid_t tid = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  bool messageOnly = false;
  bool destroying = false;
  bool destroyed = false;
  uint64_t serial = 0;
  std::weak_ptr<ThreadQueue> queue;
};

// The process's windows and classes.
struct Registry {
  std::recursive_mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WindowClassInfo>> classes;
  ATOM nextAtom = 0xC001;
};
Registry& Windows();
std::shared_ptr<Window> FindLocalWindow(HWND hwnd);
// Publishes the window's current state in the station directory.
void PublishWindow(const Window& w);
// Calls the window procedure of a window of this thread, converting text messages between the caller's
// character set and the window's.
LRESULT CallProc(WNDPROC proc, bool procUnicode, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                 bool callerUnicode);
// Delivers a message sent to a window of the calling thread: WH_CALLWNDPROC hooks, then the procedure.
LRESULT DeliverSent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, bool sentByThisThread);
// Handles one queued SentItem on the calling thread.
void HandleSentItem(SentItem& item);
// Handles all sent items waiting for the calling thread. Returns true when any was handled.
bool HandlePendingSent(ThreadQueue& q);
// Destroys the windows of a thread that ends.
void DestroyThreadWindows(pid_t tid);
// Activation of a window of this thread (WM_ACTIVATE, focus, foreground record, EVENT_SYSTEM_FOREGROUND).
void ActivateLocal(HWND hwnd, bool foreground);
void RemoveTimersOfWindow(HWND hwnd);
// Whether a message carries a pointer that cannot leave the process.
bool CarriesPointer(UINT msg);
// SendMessage and SendMessageTimeout: false on failure or time-out (last error set).
bool SendImpl(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, UINT flags, DWORD timeoutMs,
              LRESULT* result);
// Runs `fn` on the thread that owns the window (at once when that is the calling thread) and waits for it.
bool RunOnOwner(const std::shared_ptr<Window>& w, const std::function<void()>& fn);
// The default window procedure for either character set.
LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);
// Publishes the calling thread's focus state when it is the foreground thread.
void PublishThreadState(ThreadQueue& q);
// The characters a key gives with a key state (the built-in layout); returns their count (at most size).
int KeyToChars(UINT vk, const BYTE* state, char16_t* out, int size);
// Updates a thread key state for a key going down or up.
void UpdateKeyState(BYTE* keys, BYTE vk, bool up);
// Makes sure the process can be reached by others (socket service running, process registered).
void EnsureReachable();

// ---------------------------------------------------------------------------------------------------------
// The socket service.

enum class FrameType : uint16_t { Post = 1, Send = 2, Reply = 3, WinEvent = 4, Input = 5, Activate = 6 };

struct FrameHeader {
  uint32_t length;  // bytes after the header
  uint16_t type;
  uint16_t reserved;
};

struct WireMessage {
  uint64_t seq;
  uint32_t hwnd;
  uint32_t msg;
  uint64_t wParam;
  int64_t lParam;
  int32_t tid;  // thread messages and input: the target thread
  uint32_t flags;  // bit 0: unicode sender
  uint32_t time;
  uint32_t extra;  // input: virtual key | up << 8
};

struct WireReply {
  uint64_t seq;
  int64_t result;
  int32_t status;  // 1 handled, 2 failed
  int32_t reserved;
};

struct WireEvent {
  uint32_t hookId;
  uint32_t event;
  uint32_t hwnd;
  int32_t idObject;
  int32_t idChild;
  uint32_t thread;
  uint32_t time;
  int32_t tid;  // the setting thread
};

class Messenger {
 public:
  static Messenger& Get();
  // Starts the service (listening socket and thread) when it is not running; false when it cannot.
  bool Start();
  bool Running() const { return running_.load(); }

  // Sends a frame to a process of the station. Returns false when the peer cannot be reached or does not
  // take the frame within `timeoutMs`.
  bool SendFrame(pid_t pid, FrameType type, const void* body, size_t size, const void* extra, size_t extraSize,
                 DWORD timeoutMs);
  // Sends a message and arranges for the reply to complete `slot`. False when the frame could not be sent.
  bool SendRequest(pid_t pid, WireMessage msg, const std::vector<uint8_t>& payload,
                   std::shared_ptr<ReplySlot> slot, DWORD timeoutMs);
  // Forgets a pending request (after a timeout).
  void CancelRequest(pid_t pid, uint64_t seq);
  uint64_t NextSeq() { return seq_.fetch_add(1) + 1; }

  void Stop();
  std::string SocketPath(pid_t pid) const;

  struct Connection;

 private:
  Messenger() = default;
  void Run();
  std::shared_ptr<Connection> Connect(pid_t pid, DWORD timeoutMs);
  void Accept();
  void ReadFrom(const std::shared_ptr<Connection>& c);
  void HandleFrame(const std::shared_ptr<Connection>& c, FrameType type, const uint8_t* body, size_t size);
  void Drop(const std::shared_ptr<Connection>& c);

  std::mutex mutex_;
  std::atomic<bool> running_{false};
  int listenFd_ = -1;
  int epollFd_ = -1;
  int stopFd_ = -1;
  std::string path_;
  std::unordered_map<int, std::shared_ptr<Connection>> byFd_;
  std::unordered_map<pid_t, std::shared_ptr<Connection>> outgoing_;
  std::atomic<uint64_t> seq_{0};
  pthread_t thread_{};
};

// ---------------------------------------------------------------------------------------------------------
// Hooks.

class HookTable {
 public:
  static HookTable& Get();

  HHOOK SetWindowsHook(int type, HOOKPROC proc, DWORD threadId);
  bool Unhook(HHOOK hook);
  LRESULT CallNext(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
  // Runs the hooks of `type` for the calling thread; returns the chain's result (0 when there are none).
  LRESULT Call(int type, int code, WPARAM wParam, LPARAM lParam);
  bool HasHooks(int type);

  HWINEVENTHOOK SetWinEventHook(DWORD eventMin, DWORD eventMax, WINEVENTPROC proc, DWORD idProcess,
                                DWORD idThread, DWORD flags);
  bool UnhookWinEvent(HWINEVENTHOOK hook);
  void Raise(DWORD event, HWND hwnd, LONG idObject, LONG idChild);
  bool AnyWinEventHook(DWORD event);
  // Calls the out-of-context WinEvent procedure of one of this process's hooks.
  void DeliverWinEvent(const SentItem& item);
  // Drops the hooks a thread set (the thread ended).
  void ThreadEnded(pid_t tid);
  // Rereads the station's hooks when they changed (cheap when they did not).
  void Refresh();

  struct Chain;

 private:
  HookTable() = default;
  struct Impl;
  Impl& impl();
};

}  // namespace zelora::win::user
