// Windows and messages between processes of one station: finding a window of another process, registered
// messages, posted and sent messages with their integers, WM_COPYDATA and text, time-outs, peers that die,
// global keyboard hooks and WinEvents across processes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/hooks.h"
#include "win/keys.h"
#include "win/sync.h"
#include "win/user.h"

using namespace zelora;
using winuser::PumpUntil;
using winuser::WaitForWindow;

namespace {

constexpr UINT kMultiply = WM_USER + 1;
constexpr UINT kDieNow = WM_USER + 2;
constexpr UINT kStall = WM_USER + 3;
constexpr UINT kAskBack = WM_USER + 4;  // sent: the peer sends to the sender's window before answering
constexpr UINT kAnswer = WM_USER + 5;

HWND ParentSink() { return FindWindowA("WinUserParentSink", nullptr); }

// The peer's window procedure (runs in the child).
LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT ping = RegisterWindowMessageA("winuserping");  // registered names ignore case
  static const UINT quit = RegisterWindowMessageA("WinUserQuit");
  if (msg == ping) {
    PostMessageA(ParentSink(), RegisterWindowMessageA("WinUserPong"), wParam + 1, lParam * 2);
    return 0;
  }
  if (msg == quit) {
    PostQuitMessage(0);
    return 0;
  }
  switch (msg) {
    case kMultiply:
      return static_cast<LRESULT>(wParam) * lParam;
    case kAskBack:
      return SendMessageA(reinterpret_cast<HWND>(wParam), kAnswer, 0, 0) + 1;
    case kDieNow:
      _exit(7);  // dies while the sender waits for the answer
    case kStall:
      PostMessageA(ParentSink(), RegisterWindowMessageA("WinUserStalling"), 0, 0);
      std::this_thread::sleep_for(std::chrono::seconds(120));  // alive, but never answers in time
      return 0;
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      LRESULT sum = static_cast<LRESULT>(cds->dwData) * 1000;
      for (DWORD i = 0; i < cds->cbData; ++i) sum += static_cast<const unsigned char*>(cds->lpData)[i];
      return sum;
    }
    default:
      return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

HWND CreatePeer(const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = "WinUserPeer";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "WinUserPeer", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

// The parent's sink window records every registered message it gets.
struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> gReceived;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kAnswer) return 100;
  if (msg >= 0xC000) {
    gReceived.push_back({msg, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND CreateSink(const char* cls) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, "sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

bool Got(UINT msg, WPARAM wParam) {
  for (auto& r : gReceived) {
    if (r.msg == msg && r.wParam == wParam) return true;
  }
  return false;
}

void* HookModule() {
  static void* module = dlopen(ZELORA_TEST_HOOK_MODULE, RTLD_NOW);
  return module;
}

template <class F>
F ModuleFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(HookModule(), name));
}

}  // namespace

ZELORA_CHILD(signaller) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "WinUserSharedEvent");  // opens the parent's
  return e && SetEvent(e) ? 0 : 2;
}

ZELORA_CHILD(peer) {
  if (!CreatePeer(args.at(0).c_str())) return 2;
  return winuser::RunLoop();
}

// A window that takes the foreground and the focus and reports the keys it gets to the parent's sink.
LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) {
    PostMessageA(FindWindowA("WinUserHookSink", nullptr), RegisterWindowMessageA("TargetGotKey"), wParam, lParam);
    return 0;
  }
  if (msg == RegisterWindowMessageA("WinUserQuit")) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

ZELORA_CHILD(target) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TargetProc;
  wc.lpszClassName = "WinUserTarget";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "WinUserTarget", args.at(0).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                              100, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  return winuser::RunLoop();
}

// Types A, X, B into whatever window is in the foreground, once the target is there.
ZELORA_CHILD(typist) {
  HWND target = WaitForWindow("WinUserTarget", nullptr);
  if (!target || !PumpUntil([&] { return GetForegroundWindow() == target; })) return 3;
  for (BYTE vk : {BYTE('A'), BYTE('X'), BYTE('B')}) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
  }
  return 0;
}

ZELORA_CHILD(focuser) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = TargetProc;
  wc.lpszClassName = "WinUserFocuser";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "WinUserFocuser", args.at(0).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                              100, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  SetFocus(hwnd);
  return winuser::RunLoop();
}

// A Unicode window that answers the edit, list box and combo box messages another process sends, writing
// through the pointers it is given (which must be its own).
LRESULT CALLBACK ControlsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const std::u16string items[] = {u"alpha", u"\u03b2eta \u00e9l\u00e8ve"};
  switch (msg) {
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = 3;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = 9;
      return MAKELONG(3, 9);
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
      return wParam < 2 ? static_cast<LRESULT>(items[wParam].size()) : LB_ERR;
    case LB_GETTEXT:
    case CB_GETLBTEXT: {
      if (wParam >= 2) return LB_ERR;
      auto* out = reinterpret_cast<char16_t*>(lParam);
      std::copy(items[wParam].begin(), items[wParam].end(), out);
      out[items[wParam].size()] = 0;
      return static_cast<LRESULT>(items[wParam].size());
    }
    case WM_SIZING: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      r->right = r->left + 200;  // keeps the width at 200
      return TRUE;
    }
    case WM_GETDLGCODE:
      return lParam ? -1 : 0x0080;
    case WM_USER + 24:  // a tool bar's button count
      return 7;
    default:
      if (msg == RegisterWindowMessageA("WinUserQuit")) {
        PostQuitMessage(0);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

ZELORA_CHILD(controls) {
  // The same procedure under a plain class and under the classes of a rich edit, a list view, a status bar
  // and a tool bar.
  for (const char16_t* cls :
       {u"RichEdit20W", u"SysListView32", u"msctls_statusbar32", u"ToolbarWindow32", u"WinUserControls"}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ControlsProc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    if (!CreateWindowExW(0, cls, u"Controls", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr)) {
      return 2;
    }
  }
  return winuser::RunLoop();
}

class CrossProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    gReceived.clear();
    sink_ = CreateSink("WinUserParentSink");
    ASSERT_TRUE(sink_);
  }
  void TearDown() override {
    DestroyWindow(sink_);
    for (pid_t p : children_) {
      kill(p, SIGKILL);
      test::WaitChild(p, 60000);
    }
  }
  pid_t Spawn(const std::string& name, const std::vector<std::string>& args) {
    pid_t p = test::SpawnChild(name, args);
    children_.push_back(p);
    return p;
  }
  int Wait(pid_t p) {
    children_.erase(std::remove(children_.begin(), children_.end(), p), children_.end());
    return test::WaitChild(p, 60000);
  }
  HWND sink_ = nullptr;
  std::vector<pid_t> children_;
};

TEST_F(CrossProcess, WindowFoundByTitleGetsRegisteredMessageAndAnswersSends) {
  pid_t child = Spawn("peer", {"Peer Window One"});
  HWND peer = WaitForWindow(nullptr, "peer window one");  // titles compare without regard to case
  ASSERT_TRUE(peer);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(child));
  char cls[64];
  EXPECT_EQ(GetClassNameA(peer, cls, sizeof cls), 11);
  EXPECT_STREQ(cls, "WinUserPeer");
  EXPECT_EQ(FindWindowA("WINUSERPEER", nullptr), peer);

  const UINT ping = RegisterWindowMessageA("WinUserPing");
  const UINT pong = RegisterWindowMessageA("WinUserPong");
  EXPECT_GE(ping, 0xC000u);
  ASSERT_TRUE(PostMessageA(peer, ping, 41, 0x12345678));
  ASSERT_TRUE(PumpUntil([&] { return Got(pong, 42); }));
  EXPECT_EQ(gReceived.back().lParam, 0x12345678 * 2);

  // Sent messages return the receiver's result; WM_COPYDATA copies its block; text travels both ways.
  EXPECT_EQ(SendMessageA(peer, kMultiply, 6, 7), 42);
  // The peer sends back to us while we wait for its answer: we serve it meanwhile, nobody deadlocks.
  EXPECT_EQ(SendMessageA(peer, kAskBack, reinterpret_cast<WPARAM>(sink_), 0), 101);
  const char data[] = {1, 2, 3, 4};
  COPYDATASTRUCT cds{5, sizeof data, const_cast<char*>(data)};
  EXPECT_EQ(SendMessageA(peer, WM_COPYDATA, reinterpret_cast<WPARAM>(sink_), reinterpret_cast<LPARAM>(&cds)), 5010);
  EXPECT_TRUE(SetWindowTextA(peer, "Renamed peer"));
  char title[64] = {};
  EXPECT_EQ(SendMessageA(peer, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 12);
  EXPECT_STREQ(title, "Renamed peer");
  EXPECT_EQ(GetWindowTextA(peer, title, sizeof title), 12);
  EXPECT_EQ(FindWindowA(nullptr, "Renamed peer"), peer);

  // A pointer in a system message never leaves the process.
  RECT r{};
  EXPECT_FALSE(PostMessageA(peer, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));

  ASSERT_TRUE(PostMessageA(peer, RegisterWindowMessageA("WinUserQuit"), 0, 0));
  EXPECT_EQ(Wait(child), 0);
}

TEST_F(CrossProcess, PeerThatDiesMidSendFailsTheSendWithoutHanging) {
  pid_t child = Spawn("peer", {"Doomed Peer"});
  HWND peer = WaitForWindow(nullptr, "Doomed Peer");
  ASSERT_TRUE(peer);
  ASSERT_TRUE(SetForegroundWindow(peer));
  ASSERT_EQ(GetForegroundWindow(), peer);  // asked once while the peer lives, as at every key
  const auto start = std::chrono::steady_clock::now();
  SetLastError(0);
  EXPECT_EQ(SendMessageA(peer, kDieNow, 0, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // Well below the cross-process send limit: the dead peer was noticed, not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(win::user::kCrossProcessSendLimitMs / 2));
  EXPECT_EQ(Wait(child), 7);
  // The dead process's window is gone from the station, and from the front at once.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(FindWindowA(nullptr, "Doomed Peer"));
  EXPECT_FALSE(IsWindow(peer));
  EXPECT_FALSE(PostMessageA(peer, WM_USER, 0, 0));
}

TEST_F(CrossProcess, SendToStalledPeerTimesOut) {
  Spawn("peer", {"Stalled Peer"});
  HWND peer = WaitForWindow(nullptr, "Stalled Peer");
  ASSERT_TRUE(peer);
  ASSERT_TRUE(PostMessageA(peer, kStall, 0, 0));
  // Messages sent to a thread go before its posted ones: send only once the peer is stuck in its handler.
  ASSERT_TRUE(PumpUntil([&] { return Got(RegisterWindowMessageA("WinUserStalling"), 0); }));
  DWORD_PTR result = 99;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeoutA(peer, kMultiply, 2, 3, SMTO_NORMAL, 300, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
  EXPECT_EQ(result, 0u);
}

TEST_F(CrossProcess, GlobalKeyboardHookSeesAndSwallowsKeysOfAnotherProcess) {
  HWND hookSink = CreateSink("WinUserHookSink");
  ASSERT_TRUE(hookSink);
  ASSERT_TRUE(HookModule()) << dlerror();
  auto set = ModuleFunction<HHOOK (*)()>("WinUserSetKeyboardHook");
  auto remove = ModuleFunction<BOOL (*)()>("WinUserRemoveKeyboardHook");
  ASSERT_TRUE(set && remove);
  ASSERT_TRUE(set());

  pid_t target = Spawn("target", {"Key Target"});
  pid_t typist = Spawn("typist", {});
  const UINT sawKey = RegisterWindowMessageA("HookSawKey");
  const UINT gotKey = RegisterWindowMessageA("TargetGotKey");
  ASSERT_TRUE(PumpUntil([&] { return Got(gotKey, 'B') && Got(sawKey, 'B') && Got(sawKey, 'B' | 0x10000); }));
  EXPECT_EQ(Wait(typist), 0);

  // The hook ran in the target process for every key, down and up; the swallowed key never arrived.
  for (WPARAM k : {WPARAM('A'), WPARAM('X'), WPARAM('B')}) {
    EXPECT_TRUE(Got(sawKey, k)) << char(k);
    EXPECT_TRUE(Got(sawKey, k | 0x10000)) << char(k);
  }
  for (auto& r : gReceived) {
    if (r.msg == sawKey) {
      EXPECT_EQ(r.lParam, target);
    }
  }
  EXPECT_TRUE(Got(gotKey, 'A'));
  EXPECT_FALSE(Got(gotKey, 'X'));
  // The key message carries the platform's flags: repeat count 1, a fresh press.
  for (auto& r : gReceived) {
    if (r.msg == gotKey && r.wParam == 'A') {
      EXPECT_EQ(r.lParam & 0xFFFF, 1);
      EXPECT_EQ((r.lParam >> 30) & 3, 0);
      EXPECT_EQ((r.lParam >> 16) & 0xFF, 0x1E);  // scan code of A
    }
  }

  EXPECT_TRUE(remove());
  PostMessageA(FindWindowA("WinUserTarget", nullptr), RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(target), 0);
  DestroyWindow(hookSink);
}

TEST_F(CrossProcess, ProcessThatRefusesTheHookLibraryRunsWithoutIt) {
  HWND hookSink = CreateSink("WinUserHookSink");
  ASSERT_TRUE(HookModule()) << dlerror();
  auto set = ModuleFunction<HHOOK (*)()>("WinUserSetKeyboardHook");
  auto remove = ModuleFunction<BOOL (*)()>("WinUserRemoveKeyboardHook");
  ASSERT_TRUE(set && remove && set());
  setenv("WINUSER_REFUSE_HOOK", "1", 1);
  pid_t target = Spawn("target", {"Refusing Target"});
  unsetenv("WINUSER_REFUSE_HOOK");
  pid_t typist = Spawn("typist", {});
  const UINT gotKey = RegisterWindowMessageA("TargetGotKey");
  ASSERT_TRUE(PumpUntil([&] { return Got(gotKey, 'B'); }));
  EXPECT_EQ(Wait(typist), 0);
  EXPECT_TRUE(Got(gotKey, 'X'));  // nobody swallowed it
  EXPECT_FALSE(Got(RegisterWindowMessageA("HookSawKey"), 'A'));
  EXPECT_TRUE(remove());
  PostMessageA(FindWindowA("WinUserTarget", nullptr), RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(target), 0);
  DestroyWindow(hookSink);
}

TEST_F(CrossProcess, MessageWaitWakesForAnEventSetByAnotherProcess) {
  HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "WinUserSharedEvent");
  ASSERT_TRUE(e);
  pid_t child = Spawn("signaller", {});
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &e, FALSE, 30000, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Wait(child), 0);
  CloseHandle(e);
}

namespace {
struct SeenEvent {
  DWORD event;
  HWND hwnd;
  LONG idObject;
};
std::vector<SeenEvent> gEvents;
void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG idObject, LONG, DWORD, DWORD) {
  gEvents.push_back({event, hwnd, idObject});
}
}  // namespace

TEST_F(CrossProcess, OutOfContextWinEventHookReceivesFocusEventsOfAnotherProcess) {
  gEvents.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_FOCUS, nullptr, RecordEvent, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  ASSERT_TRUE(hook);
  pid_t child = Spawn("focuser", {"Focus Raiser"});
  HWND focused = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& e : gEvents) {
      if (e.event == EVENT_OBJECT_FOCUS) focused = e.hwnd;
    }
    return focused != nullptr;
  }));
  DWORD pid = 0;
  GetWindowThreadProcessId(focused, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(child));
  EXPECT_EQ(FindWindowA(nullptr, "Focus Raiser"), focused);
  // The window's creation and showing came first, in order.
  std::vector<DWORD> order;
  for (auto& e : gEvents) {
    if (e.hwnd == focused && e.idObject == OBJID_WINDOW) order.push_back(e.event);
  }
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], static_cast<DWORD>(EVENT_OBJECT_CREATE));
  EXPECT_EQ(order[1], static_cast<DWORD>(EVENT_OBJECT_SHOW));
  EXPECT_TRUE(UnhookWinEvent(hook));
  EXPECT_FALSE(UnhookWinEvent(hook));
  PostMessageA(focused, RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(child), 0);
}

TEST_F(CrossProcess, InContextWinEventHookRunsInsideTheRaisingProcess) {
  HWND hookSink = CreateSink("WinUserHookSink");
  ASSERT_TRUE(HookModule()) << dlerror();
  auto set = ModuleFunction<HWINEVENTHOOK (*)()>("WinUserSetEventHook");
  ASSERT_TRUE(set && set());
  pid_t child = Spawn("focuser", {"In Context Raiser"});
  const UINT sawFocus = RegisterWindowMessageA("HookSawFocus");
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& r : gReceived) {
      if (r.msg == sawFocus) return true;
    }
    return false;
  }));
  for (auto& r : gReceived) {
    if (r.msg != sawFocus) continue;
    EXPECT_EQ(r.lParam, child);  // the procedure ran in the child
    EXPECT_EQ(reinterpret_cast<HWND>(r.wParam), FindWindowA(nullptr, "In Context Raiser"));
  }
  PostMessageA(FindWindowA(nullptr, "In Context Raiser"), RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(child), 0);
  DestroyWindow(hookSink);
}

TEST_F(CrossProcess, InContextWinEventHookOfOneProcessIsLoadedIntoNoOther) {
  HWND hookSink = CreateSink("WinUserHookSink");
  ASSERT_TRUE(HookModule()) << dlerror();
  if (auto remove = ModuleFunction<BOOL (*)()>("WinUserRemoveEventHook")) remove();  // an earlier test's global one
  auto set = ModuleFunction<HWINEVENTHOOK (*)()>("WinUserSetOwnEventHook");
  ASSERT_TRUE(set && set());
  pid_t child = Spawn("focuser", {"Own Process Raiser"});
  HWND raiser = WaitForWindow(nullptr, "Own Process Raiser");
  ASSERT_TRUE(raiser);
  PostMessageA(raiser, RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(child), 0);
  // All the child posted arrived before it ended.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  const UINT loaded = RegisterWindowMessageA("HookModuleLoaded");
  const UINT sawFocus = RegisterWindowMessageA("HookSawFocus");
  for (auto& r : gReceived) {
    EXPECT_FALSE(r.msg == loaded && r.lParam == child);
    EXPECT_FALSE(r.msg == sawFocus && r.lParam == child);
  }
  DestroyWindow(hookSink);
}

TEST_F(CrossProcess, ThreeProcessesShareRegisteredNumbersAndBroadcasts) {
  pid_t a = Spawn("peer", {"Broadcast One"});
  pid_t b = Spawn("peer", {"Broadcast Two"});
  ASSERT_TRUE(WaitForWindow(nullptr, "Broadcast One"));
  ASSERT_TRUE(WaitForWindow(nullptr, "Broadcast Two"));
  const UINT ping = RegisterWindowMessageA("WINUSERPING");
  const UINT pong = RegisterWindowMessageA("WinUserPong");
  ASSERT_TRUE(PostMessageA(HWND_BROADCAST, ping, 7, 1));
  size_t pongs = 0;
  ASSERT_TRUE(PumpUntil([&] {
    pongs = 0;
    for (auto& r : gReceived) pongs += r.msg == pong && r.wParam == 8;
    return pongs >= 2;
  }));
  EXPECT_EQ(pongs, 2u);
  PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("WinUserQuit"), 0, 0);
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
}

// Messages whose parameters point at data cross as copies of the data, both ways, and never as addresses;
// those not marshalled are refused.
TEST_F(CrossProcess, PointerMessagesCrossAsCopiesOrAreRefused) {
  pid_t child = Spawn("controls", {});
  HWND w = WaitForWindow("WinUserControls", "Controls");
  ASSERT_TRUE(w);
  DWORD start = 0, end = 0;
  EXPECT_EQ(SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            MAKELONG(3, 9));
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 9u);
  EXPECT_EQ(SendMessageA(w, EM_GETSEL, 0, 0), MAKELONG(3, 9));  // neither asked for: nothing written

  // List and combo text, with lengths in the sender's encoding so that a buffer sized by one fits the other.
  char16_t wide[64] = {};
  EXPECT_EQ(SendMessageW(w, LB_GETTEXTLEN, 1, 0), 10);
  EXPECT_EQ(SendMessageW(w, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(wide)), 10);
  EXPECT_EQ(std::u16string(wide), u"\u03b2eta \u00e9l\u00e8ve");
  const LRESULT ansiLength = SendMessageA(w, CB_GETLBTEXTLEN, 0, 0);
  EXPECT_EQ(ansiLength, 5);
  std::vector<char> ansi(static_cast<size_t>(ansiLength) + 1, 'x');
  EXPECT_EQ(SendMessageA(w, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(ansi.data())), 5);
  EXPECT_STREQ(ansi.data(), "alpha");
  EXPECT_EQ(SendMessageW(w, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(wide)), LB_ERR);

  RECT r{10, 20, 50, 60};
  EXPECT_EQ(SendMessageA(w, WM_SIZING, 2, reinterpret_cast<LPARAM>(&r)), TRUE);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 210);
  EXPECT_EQ(r.bottom, 60);

  EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, 0, 0), 0x0080);  // an absent MSG crosses as null
  MSG m{};
  HWND richEdit = FindWindowA("RichEdit20W", "Controls");
  HWND listView = FindWindowA("SysListView32", "Controls");
  ASSERT_TRUE(richEdit && listView);
  const struct {
    HWND to;
    UINT msg;
  } refused[] = {{w, WM_GETDLGCODE}, {w, EM_GETRECT}, {w, LB_GETITEMRECT}, {richEdit, EM_STREAMIN},
                 {richEdit, EM_GETTEXTRANGE}, {listView, 0x1005 /* an item of a list view */}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.msg);
    SetLastError(0);
    DWORD_PTR out = 0;
    EXPECT_FALSE(SendMessageTimeoutA(r.to, r.msg, 0, reinterpret_cast<LPARAM>(&m), SMTO_NORMAL, 5000, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  }
  // The same numbers are a program's own integer messages for any other window.
  EXPECT_EQ(SendMessageA(w, EM_STREAMIN, 0, 1234), 0);
  ASSERT_TRUE(PostMessageA(w, RegisterWindowMessageA("WinUserQuit"), 0, 0));
  EXPECT_EQ(Wait(child), 0);
}

// The messages of the class library's controls above WM_USER cross to another process only when they carry
// integers: those that pass an address (a status bar's text, a rich edit's stream) or answer with one (a tool
// bar's image list) are refused, sent or posted, and no address of the other process ever comes back.
TEST_F(CrossProcess, ControlsOfTheClassLibraryTakeOnlyIntegersFromAnotherProcess) {
  pid_t child = Spawn("controls", {});
  HWND w = WaitForWindow("WinUserControls", "Controls");
  ASSERT_TRUE(w);
  HWND statusBar = FindWindowA("msctls_statusbar32", "Controls"), toolBar = FindWindowA("ToolbarWindow32", "Controls");
  HWND richEdit = FindWindowA("RichEdit20W", "Controls");
  ASSERT_TRUE(statusBar && toolBar && richEdit);
  char text[] = "text";
  const struct {
    HWND to;
    UINT msg;
  } refused[] = {{statusBar, WM_USER + 1 /* SB_SETTEXTA */}, {statusBar, WM_USER + 2 /* SB_GETTEXTA */},
                 {toolBar, WM_USER + 49 /* TB_GETIMAGELIST */},  {toolBar, WM_USER + 23 /* TB_GETBUTTON */},
                 {richEdit, WM_USER + 73 /* EM_STREAMIN */},     {richEdit, 0xD6 /* EM_POSFROMCHAR */},
                 {richEdit, WM_USER + 62 /* EM_GETSELTEXT */},   {toolBar, WM_USER + 500 /* none of its own */},
                 {w, WM_GETFONT}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.msg);
    DWORD_PTR out = 0;
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutA(r.to, r.msg, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(r.to, r.msg, 0, reinterpret_cast<LPARAM>(text)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
  }
  // Their integer messages cross both ways, registered messages reach them, and any number is a plain
  // window's own integer message.
  EXPECT_EQ(SendMessageA(toolBar, WM_USER + 24 /* TB_BUTTONCOUNT */, 0, 0), 7);
  EXPECT_TRUE(PostMessageA(richEdit, RegisterWindowMessageA("WinUserRequest"), 0, reinterpret_cast<LPARAM>(text)));
  EXPECT_TRUE(PostMessageA(statusBar, WM_USER + 3 /* SB_GETTEXTLENGTHA */, 0, 0));
  EXPECT_TRUE(PostMessageA(w, WM_USER + 49, 0, reinterpret_cast<LPARAM>(text)));
  ASSERT_TRUE(PostMessageA(w, RegisterWindowMessageA("WinUserQuit"), 0, 0));
  EXPECT_EQ(Wait(child), 0);
}
