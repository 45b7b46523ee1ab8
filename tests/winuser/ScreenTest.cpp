// Windows on the screen: rectangles in screen coordinates for children and for other processes' windows,
// the window under a point, window information, location changes on moves, the cursor position, the mouse
// capture, top-level windows owned by another process's window, and the foreground leaving another process.
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "win/hooks.h"

using winuser::PumpUntil;
using winuser::WaitForWindow;

namespace {

constexpr UINT kMoveTop = WM_USER + 1;
constexpr UINT kQuit = WM_USER + 2;
constexpr UINT kDeactivated = WM_USER + 3;  // posted back to the parent's sink

std::vector<std::pair<DWORD, HWND>> gEvents;
std::vector<UINT> gMessages;
HWND gDeactivated = nullptr;  // what the peer reported

void CALLBACK Record(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG, DWORD, DWORD) {
  gEvents.push_back({event, hwnd});
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CAPTURECHANGED:
      gMessages.push_back(msg);
      return 0;
    case kMoveTop:
      SetWindowPos(hwnd, nullptr, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return 1;
    case kQuit:
      PostQuitMessage(0);
      return 0;
    case kDeactivated:
      gDeactivated = reinterpret_cast<HWND>(lParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        PostMessageW(FindWindowW(u"ScreenSink", nullptr), kDeactivated, 0, reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClasses() {
  for (const char16_t* cls : {u"ScreenWin", u"ScreenSink"}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
  }
}

HWND Top(const char16_t* title, int x, int y, HWND owner = nullptr) {
  return CreateWindowExW(0, u"ScreenWin", title, WS_POPUP | WS_VISIBLE, x, y, 200, 150, owner, nullptr, nullptr,
                         nullptr);
}

HWND Child(HWND parent, int x, int y) {
  return CreateWindowExW(0, u"ScreenWin", u"child", WS_CHILD | WS_VISIBLE, x, y, 50, 40, parent, nullptr, nullptr,
                         nullptr);
}

ZELORA_CHILD(Peer) {
  RegisterClasses();
  HWND top = Top(u"Remote Top", 300, 200);
  Child(top, 5, 6);
  SetForegroundWindow(top);
  return winuser::RunLoop();
}

TEST(Screen, ChildRectanglesPointsAndInfo) {
  RegisterClasses();
  HWND top = Top(u"Local Top", 100, 50);
  HWND child = Child(top, 10, 20);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 70);
  EXPECT_EQ(r.right, 160);
  EXPECT_EQ(r.bottom, 110);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 70);
  EXPECT_EQ(WindowFromPoint(POINT{115, 75}), child);
  EXPECT_EQ(WindowFromPoint(POINT{101, 51}), top);
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(sizeof info, 60u);
  ASSERT_TRUE(GetWindowInfo(child, &info));
  EXPECT_EQ(info.rcWindow.left, 110);
  EXPECT_EQ(info.rcClient.bottom, 110);
  EXPECT_TRUE(info.dwStyle & WS_CHILD);

  // A move alone is a location change, and the child's screen rectangle follows its parent.
  gEvents.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, Record, 0, 0,
                                       WINEVENT_OUTOFCONTEXT);
  SetWindowPos(top, nullptr, 120, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  PumpUntil([] { return !gEvents.empty(); }, 5000);
  ASSERT_FALSE(gEvents.empty());
  EXPECT_EQ(gEvents[0].second, top);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 130);
  UnhookWinEvent(hook);
  DestroyWindow(top);
}

TEST(Screen, CursorAndCapture) {
  RegisterClasses();
  ASSERT_TRUE(SetCursorPos(40, 30));
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 40);
  EXPECT_EQ(p.y, 30);

  HWND a = Top(u"A", 0, 0), b = Top(u"B", 0, 0);
  gEvents.clear();
  gMessages.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_CAPTURESTART, EVENT_SYSTEM_CAPTUREEND, nullptr, Record, 0, 0,
                                       WINEVENT_OUTOFCONTEXT);
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  PumpUntil([] { return gEvents.size() >= 4; }, 5000);
  const std::vector<std::pair<DWORD, HWND>> expected = {{EVENT_SYSTEM_CAPTURESTART, a},
                                                        {EVENT_SYSTEM_CAPTUREEND, a},
                                                        {EVENT_SYSTEM_CAPTURESTART, b},
                                                        {EVENT_SYSTEM_CAPTUREEND, b}};
  EXPECT_EQ(gEvents, expected);
  EXPECT_EQ(gMessages.size(), 2u);  // a lost it to b, b lost it to nobody
  UnhookWinEvent(hook);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(Screen, OtherProcessesWindows) {
  RegisterClasses();
  HWND sink = CreateWindowExW(0, u"ScreenSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const pid_t peer = zelora::test::SpawnChild("Peer");
  HWND top = WaitForWindow("ScreenWin", "Remote Top");
  ASSERT_TRUE(top);
  HWND child = GetWindow(top, GW_CHILD);
  ASSERT_TRUE(child);
  ASSERT_EQ(SendMessageW(top, kMoveTop, 310, 210), 1);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child, &r));
  EXPECT_EQ(r.left, 315);
  EXPECT_EQ(r.top, 216);
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetWindowInfo(top, &info));
  EXPECT_EQ(info.rcWindow.right, 510);
  EXPECT_EQ(WindowFromPoint(POINT{320, 220}), child);
  POINT p{1, 1};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 316);

  // A top-level window of this process owned by the other process's window.
  HWND owned = Top(u"Owned", 0, 0, top);
  ASSERT_TRUE(owned);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);

  // Taking the foreground from the other process deactivates its window there.
  ASSERT_TRUE(SetForegroundWindow(owned));
  ASSERT_TRUE(PumpUntil([] { return gDeactivated != nullptr; }, 10000));
  EXPECT_EQ(gDeactivated, top);
  DestroyWindow(owned);
  PostMessageW(top, kQuit, 0, 0);
  EXPECT_EQ(zelora::test::WaitChild(peer, 10000), 0);
  DestroyWindow(sink);
}

}  // namespace
