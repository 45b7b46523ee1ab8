// Window classes and windows inside one process: creation and destruction messages, text in both character
// sets, the window tree, finding and enumerating, window longs, focus and activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "win/hooks.h"
#include "win/user.h"

namespace {

std::vector<std::pair<HWND, UINT>> gLog;

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
      gLog.push_back({hwnd, msg});
      break;
    case WM_USER:
      return DefWindowProcA(hwnd, WM_GETTEXTLENGTH, 0, 0);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK WideProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A field that tells its length but gives no text, as a password field of another toolkit does.
LRESULT CALLBACK SecretProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETTEXTLENGTH) return 5;
  if (msg == WM_GETTEXT) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK RefuseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) return -1;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class Windows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool done = false;  // the classes stay registered when the tests repeat
    if (done) return;
    done = true;
    WNDCLASSA a{};
    a.lpfnWndProc = LoggingProc;
    a.lpszClassName = "LogWindow";
    a.cbWndExtra = 16;
    ASSERT_NE(RegisterClassA(&a), 0);
    WNDCLASSW w{};
    w.lpfnWndProc = WideProc;
    w.lpszClassName = u"WideWindow";
    ASSERT_NE(RegisterClassW(&w), 0);
    w.lpfnWndProc = SecretProc;
    w.lpszClassName = u"SecretWindow";
    ASSERT_NE(RegisterClassW(&w), 0);
    WNDCLASSA r{};
    r.lpfnWndProc = RefuseProc;
    r.lpszClassName = "Refuser";
    ASSERT_NE(RegisterClassA(&r), 0);
  }
  void SetUp() override { gLog.clear(); }
  HWND Make(const char* title, DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0) {
    return CreateWindowExA(0, "LogWindow", title, style, 0, 0, 50, 50, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }
};

TEST_F(Windows, ClassesRegisterOnceAndUnknownClassesFail) {
  WNDCLASSA again{};
  again.lpfnWndProc = LoggingProc;
  again.lpszClassName = "logwindow";
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(nullptr, "LOGWINDOW", &info));
  EXPECT_EQ(info.lpfnWndProc, &LoggingProc);
  EXPECT_FALSE(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // A creation refused by WM_CREATE leaves no window behind.
  EXPECT_FALSE(CreateWindowExA(0, "Refuser", "Refused", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(FindWindowA(nullptr, "Refused"));
  // The platform's predefined classes need no registration.
  HWND edit = CreateWindowExA(0, "Edit", "typed", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit);
  char cls[16];
  GetClassNameA(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  DestroyWindow(edit);
}

TEST_F(Windows, TextTravelsBetweenCharacterSets) {
  HWND ansi = Make("Caf\xe9");  // the code page's e acute
  HWND wide = CreateWindowExW(0, u"WideWindow", u"Stra\u00dfe", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ansi && wide);
  char16_t w[32];
  EXPECT_EQ(GetWindowTextW(ansi, w, 32), 4);
  EXPECT_EQ(std::u16string(w), u"Caf\u00e9");
  char a[32];
  EXPECT_EQ(GetWindowTextA(wide, a, sizeof a), 6);
  EXPECT_STREQ(a, "Stra\xdf" "e");
  EXPECT_TRUE(SetWindowTextW(ansi, u"\u00c9t\u00e9"));
  EXPECT_EQ(GetWindowTextA(ansi, a, sizeof a), 3);
  EXPECT_STREQ(a, "\xc9t\xe9");
  EXPECT_EQ(GetWindowTextLengthW(wide), 6);
  // A buffer too small gets what fits, terminated.
  EXPECT_EQ(GetWindowTextA(wide, a, 4), 3);
  EXPECT_STREQ(a, "Str");
  DestroyWindow(ansi);
  DestroyWindow(wide);
  // The length is the window's own answer, even where its text is withheld.
  HWND secret = CreateWindowExW(0, u"SecretWindow", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(secret);
  EXPECT_EQ(GetWindowTextLengthW(secret), 5);
  EXPECT_EQ(GetWindowTextW(secret, w, 32), 0);
  DestroyWindow(secret);
}

TEST_F(Windows, TreeOrderAndDestructionMessages) {
  HWND top = Make("Tree Top");
  HWND first = Make("first", WS_CHILD | WS_VISIBLE, top, 11);
  HWND second = Make("second", WS_CHILD | WS_VISIBLE, top, 12);
  HWND grandchild = Make("grand", WS_CHILD, first, 13);
  ASSERT_TRUE(top && first && second && grandchild);
  EXPECT_EQ(GetParent(first), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), first);  // children keep their creation order
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
  EXPECT_TRUE(IsChild(top, grandchild));
  EXPECT_EQ(GetDlgItem(top, 12), second);
  EXPECT_EQ(GetDlgCtrlID(second), 12);
  EXPECT_EQ(FindWindowExA(top, nullptr, "LogWindow", "second"), second);
  EXPECT_EQ(FindWindowExA(top, first, nullptr, nullptr), second);

  std::vector<HWND> all;
  EnumChildWindows(top, [](HWND h, LPARAM p) {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(all, (std::vector<HWND>{first, grandchild, second}));

  // A child is visible only while its parent is.
  EXPECT_FALSE(IsWindowVisible(first));
  ShowWindow(top, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_FALSE(IsWindowVisible(grandchild));

  gLog.clear();
  EXPECT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> destroys;
  for (auto& e : gLog) {
    if (e.second == WM_DESTROY || e.second == WM_NCDESTROY) destroys.push_back(e);
  }
  // WM_DESTROY goes parent first, WM_NCDESTROY children first.
  std::vector<std::pair<HWND, UINT>> expected = {
      {top, WM_DESTROY}, {first, WM_DESTROY}, {grandchild, WM_DESTROY}, {second, WM_DESTROY},
      {grandchild, WM_NCDESTROY}, {first, WM_NCDESTROY}, {second, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(destroys, expected);
  for (HWND h : {top, first, second, grandchild}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Windows, HandlesAreNeverReusedForANewWindow) {
  HWND a = Make("Reuse");
  DestroyWindow(a);
  HWND b = Make("Reuse");
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  DestroyWindow(b);
}

TEST_F(Windows, LongsAndStylesAreKept) {
  HWND h = Make("Longs");
  EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 1234);
  EXPECT_EQ(SetWindowLongPtrA(h, 8, 0x1122334455667788LL), 0);
  EXPECT_EQ(GetWindowLongPtrA(h, 8), 0x1122334455667788LL);
  EXPECT_EQ(GetWindowLongPtrA(h, 12), 0);  // out of the extra bytes
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  SetWindowLongA(h, GWL_EXSTYLE, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), WS_EX_DLGMODALFRAME);
  EXPECT_FALSE(EnableWindow(h, FALSE));
  EXPECT_FALSE(IsWindowEnabled(h));
  EXPECT_TRUE(EnableWindow(h, TRUE));
  DestroyWindow(h);
}

TEST_F(Windows, FocusAndActivationSendTheirMessages) {
  HWND frame = Make("Focus Frame");
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, frame);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, frame);
  ShowWindow(frame, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), frame);
  EXPECT_EQ(GetFocus(), frame);  // the default procedure gives an activated window the focus
  gLog.clear();
  EXPECT_EQ(SetFocus(a), frame);
  EXPECT_EQ(SetFocus(b), a);
  std::vector<std::pair<HWND, UINT>> expected = {
      {frame, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}};
  EXPECT_EQ(gLog, expected);
  EXPECT_TRUE(SetForegroundWindow(b));
  EXPECT_EQ(GetForegroundWindow(), frame);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetGUIThreadInfo(0, &info));
  EXPECT_EQ(info.hwndFocus, b);
  EXPECT_EQ(info.hwndActive, frame);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
  DestroyWindow(frame);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(Windows, LayerRaisesWinEventsForItsOwnOperations) {
  static std::vector<std::pair<DWORD, LONG>> events;
  events.clear();
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr,
                                       [](HWINEVENTHOOK, DWORD e, HWND, LONG obj, LONG, DWORD, DWORD) {
                                         events.push_back({e, obj});
                                       },
                                       0, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_TRUE(hook);
  HWND h = Make("Events", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetWindowTextA(h, "Renamed");
  EnableWindow(h, FALSE);
  EnableWindow(h, TRUE);
  CreateCaret(h, nullptr, 1, 10);
  ShowCaret(h);
  SetCaretPos(5, 6);
  DestroyCaret();
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, h, OBJID_CLIENT, CHILDID_SELF);
  DestroyWindow(h);
  // Out-of-context events wait for the setting thread to look at its queue.
  EXPECT_TRUE(events.empty());
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  std::vector<std::pair<DWORD, LONG>> expected = {
      {EVENT_OBJECT_CREATE, OBJID_WINDOW},     {EVENT_OBJECT_SHOW, OBJID_WINDOW},
      {EVENT_SYSTEM_FOREGROUND, OBJID_WINDOW}, {EVENT_OBJECT_FOCUS, OBJID_CLIENT},
      {EVENT_OBJECT_NAMECHANGE, OBJID_WINDOW}, {EVENT_OBJECT_STATECHANGE, OBJID_WINDOW},
      {EVENT_OBJECT_STATECHANGE, OBJID_WINDOW}, {EVENT_OBJECT_CREATE, OBJID_CARET},
      {EVENT_OBJECT_SHOW, OBJID_CARET},        {EVENT_OBJECT_LOCATIONCHANGE, OBJID_CARET},
      {EVENT_OBJECT_HIDE, OBJID_CARET},        {EVENT_OBJECT_DESTROY, OBJID_CARET},
      {EVENT_OBJECT_VALUECHANGE, OBJID_CLIENT}, {EVENT_OBJECT_HIDE, OBJID_WINDOW},
      {EVENT_OBJECT_DESTROY, OBJID_WINDOW}};
  EXPECT_EQ(events, expected);
  UnhookWinEvent(hook);
}

}  // namespace
