// What a process learns of its peers: the executable of another process, and which process posted the
// message a thread retrieved (from the socket peer's credentials, not from the message).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "WinUserSupport.h"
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

}  // namespace
