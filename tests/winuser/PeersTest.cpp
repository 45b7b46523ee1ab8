// What a process learns of its peers: the executable of another process, and which process posted the
// message a thread retrieved (from the socket peer's credentials, not from the message).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/module.h"
#include "win/peers.h"
#include "win/process.h"
#include "win/text.h"

namespace {

constexpr UINT kHello = WM_USER + 11;

ZELORA_CHILD(poster) {
  HWND sink = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(args.at(0))));
  return PostMessageW(sink, kHello, 7, 0) ? 0 : 1;
}

ZELORA_CHILD(nothing) { return 0; }

// Sends (or posts) kHello with wParam 9 to the window named by the first argument.
ZELORA_CHILD(greeter) {
  HWND sink = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(args.at(0))));
  if (args.size() > 1 && args[1] == "post") return PostMessageW(sink, kHello, 9, 0) ? 0 : 1;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(sink, kHello, 9, 0, SMTO_NORMAL, 20000, &result) && result == 42 ? 0 : 1;
}

DWORD g_handledSender = 0;
int g_handled = 0;
LRESULT CALLBACK RecordSender(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kHello) {
    g_handledSender = GetHandledMessageSenderProcessId();
    ++g_handled;
    return 42;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND Sink() {
  return CreateWindowExW(0, u"Static", u"sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(Peers, TheSenderOfARetrievedMessage) {
  HWND sink = Sink();
  ASSERT_TRUE(sink);
  MSG msg{};
  ASSERT_TRUE(PostMessageW(sink, kHello, 1, 0));
  ASSERT_TRUE(PeekMessageW(&msg, sink, kHello, kHello, PM_REMOVE));
  EXPECT_EQ(GetRetrievedMessageSenderProcessId(), static_cast<DWORD>(getpid()));

  const pid_t child = zelora::test::SpawnChild("poster", {std::to_string(reinterpret_cast<std::uintptr_t>(sink))});
  bool got = false;
  DWORD sender = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!got && std::chrono::steady_clock::now() < deadline) {
    if (PeekMessageW(&msg, sink, kHello, kHello, PM_REMOVE)) {
      got = msg.wParam == 7;
      sender = GetRetrievedMessageSenderProcessId();
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(sender, static_cast<DWORD>(child));
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
  DestroyWindow(sink);
}

TEST(Peers, TheExecutableOfAProcess) {
  char16_t own[1024];
  DWORD n = GetModuleFileNameW(nullptr, own, 1024);
  char16_t path[1024];
  DWORD size = 1024;
  ASSERT_TRUE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &size));
  EXPECT_EQ(std::u16string(path, size), std::u16string(own, n));
  size = 3;
  EXPECT_FALSE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, path, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  const pid_t child = zelora::test::SpawnChild("nothing");
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(child));
  ASSERT_TRUE(process);
  size = 1024;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) {
    EXPECT_EQ(std::u16string(path, size), std::u16string(own, n));
  }
  EXPECT_EQ(zelora::test::WaitChild(child), 0);
  size = 1024;
  EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, path, &size));  // ended
  CloseHandle(process);
}

// The process whose message a window procedure is handling: this one for its own sends and posts (and outside
// any message), the other one, as the socket service checked it, for a send or a post that crossed over.
TEST(Peers, TheSenderOfTheMessageBeingHandled) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordSender;
  wc.lpszClassName = u"PeersRecordSender";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND sink = CreateWindowExW(0, u"PeersRecordSender", u"sink", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(sink);
  const DWORD self = static_cast<DWORD>(getpid());
  EXPECT_EQ(GetHandledMessageSenderProcessId(), self);
  EXPECT_EQ(SendMessageW(sink, kHello, 1, 0), 42);
  EXPECT_EQ(g_handledSender, self);

  for (const char* how : {"send", "post"}) {
    g_handledSender = 0;
    const int before = g_handled;
    const pid_t child =
        zelora::test::SpawnChild("greeter", {std::to_string(reinterpret_cast<std::uintptr_t>(sink)), how});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg{};
    while (g_handled == before && std::chrono::steady_clock::now() < deadline) {
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      else MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    EXPECT_EQ(g_handledSender, static_cast<DWORD>(child)) << how;
    EXPECT_EQ(zelora::test::WaitChild(child), 0) << how;
    EXPECT_EQ(GetHandledMessageSenderProcessId(), self) << how;  // after the message: this process again
  }
  DestroyWindow(sink);
}

}  // namespace
