// Limits on what one peer process can make this process hold or wait for: frames are bounded (larger ones are
// refused, whoever sends them), a peer that never reads its answers is dropped instead of holding up the
// thread that answers it, a peer holds only a few connections and all peers' unfinished frames together
// a bounded amount, what a peer posts is checked where it arrives, and a process of another user is not
// served at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "testsupport/WinUserSupport.h"
#include "testsupport/Support.h"
#include "win/station.h"
#include "win/user.h"

using namespace zelora;

namespace {

// The frame layout of the station's sockets: a header, then a message record of integers.
struct Header {
  uint32_t length;
  uint16_t type;
  uint16_t reserved;
};
struct Message {
  uint64_t seq;
  uint32_t hwnd, msg;
  uint64_t wParam;
  int64_t lParam;
  int32_t tid;
  uint32_t flags, time, extra;
};
constexpr uint16_t kPost = 1;
constexpr uint16_t kSend = 2;
constexpr uint32_t kMaxFrame = 4u << 20;  // the largest frame a process takes

// One frame of a message record.
std::string Frame(uint16_t type, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, uint64_t seq = 0) {
  Header h{sizeof(Message), type, 0};
  Message m{seq, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)), msg, wParam, lParam, 0, 1, 0, 0};
  std::string frame(sizeof h + sizeof m, '\0');
  std::memcpy(frame.data(), &h, sizeof h);
  std::memcpy(frame.data() + sizeof h, &m, sizeof m);
  return frame;
}

// A socket connected to the service of a process of the station (this one by default), as another process of
// the user would connect.
std::string SocketOf(pid_t pid) {
  return station::VolatileDir() + "/" + station::VolatileName("user", "socket-" + std::to_string(pid));
}
int ConnectTo(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
int ConnectToSelf(pid_t pid = getpid()) { return ConnectTo(SocketOf(pid)); }

// Whether the other end closed the socket within the time (what it sent before is read and thrown away).
bool ClosedByPeer(int fd, int timeoutMs) {
  char buf[65536];
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) > 0) {
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
    }
  }
  return false;
}

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) return static_cast<LRESULT>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->cbData);
  if (msg == RegisterWindowMessageA("PeerLimitsQuit")) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Opens ten connections to the process `args[0]` and sends on each the start of a frame of the largest size,
// then waits a moment: its exit code is the number of those connections the process still holds.
ZELORA_CHILD(flooder) {
  const pid_t victim = static_cast<pid_t>(std::stoi(args.at(0)));
  const std::string part(kMaxFrame - 64, 'f');
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) {
    int fd = ConnectToSelf(victim);
    if (fd < 0) continue;
    fds.push_back(fd);
    Header h{kMaxFrame, kSend, 0};
    if (send(fd, &h, sizeof h, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof h)) continue;
    for (size_t sent = 0; sent < part.size();) {
      ssize_t n = send(fd, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
  }
  usleep(1000 * 1000);
  int held = 0;
  for (int fd : fds) held += !ClosedByPeer(fd, 100);
  return held;
}

// Becomes another user (nobody) and tries the service of process `args[0]`: 0 when it is refused.
ZELORA_CHILD(stranger) {
  const std::string path = SocketOf(static_cast<pid_t>(std::stoi(args.at(0))));
  if (setgid(65534) != 0 || setuid(65534) != 0) return 2;
  const int fd = ConnectTo(path);
  if (fd < 0) return 0;
  const std::string frame = Frame(kPost, nullptr, WM_USER, 0, 0);
  const bool heard = send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()) &&
                     !ClosedByPeer(fd, 2000);
  close(fd);
  return heard ? 1 : 0;
}

HWND MakeWindow(const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "PeerLimits";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "PeerLimits", title, WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                         nullptr);
}

ZELORA_CHILD(counter) {
  if (!MakeWindow("Counter")) return 2;
  return winuser::RunLoop();
}

}  // namespace

TEST(PeerLimits, OversizedFramesAreRefusedBothWays) {
  pid_t child = test::SpawnChild("counter");
  HWND peer = winuser::WaitForWindow("PeerLimits", "Counter");
  ASSERT_TRUE(peer);
  std::vector<char> block(5u << 20, 'b');
  COPYDATASTRUCT cds{1, static_cast<DWORD>(block.size()), block.data()};
  SetLastError(0);
  EXPECT_EQ(SendMessageA(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  cds.cbData = 1u << 20;  // within the bound
  EXPECT_EQ(SendMessageA(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1 << 20);
  ASSERT_TRUE(PostMessageA(peer, RegisterWindowMessageA("PeerLimitsQuit"), 0, 0));
  EXPECT_EQ(test::WaitChild(child), 0);

  // A peer announcing a 64 MiB frame is cut off before anything is buffered for it.
  HWND self = MakeWindow("Self");  // starts this process's service
  ASSERT_TRUE(self);
  EXPECT_EQ(SendMessageA(self, WM_NULL, 0, 0), 0);
  int fd = ConnectToSelf();
  ASSERT_GE(fd, 0);
  Header h{64u << 20, kSend, 0};
  ASSERT_EQ(send(fd, &h, sizeof h, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof h));
  EXPECT_TRUE(ClosedByPeer(fd, 10000));
  close(fd);
  DestroyWindow(self);
}

TEST(PeerLimits, PeerThatNeverReadsItsAnswersIsDroppedWithoutHoldingTheWindowThread) {
  pid_t child = test::SpawnChild("counter");
  HWND peer = winuser::WaitForWindow("PeerLimits", "Counter");
  ASSERT_TRUE(peer);
  // A long title makes every answer large; the silent peer asks for it again and again and reads nothing.
  HWND self = MakeWindow(std::string(200000, 't').c_str());
  ASSERT_TRUE(self);
  int fd = ConnectToSelf();
  ASSERT_GE(fd, 0);
  int sent = 0;
  for (uint64_t seq = 1; seq <= 200; ++seq) {
    Header h{sizeof(Message), kSend, 0};
    Message m{seq, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)), WM_GETTEXT, 300000, 0, 0, 1, 0, 0};
    char frame[sizeof h + sizeof m];
    std::memcpy(frame, &h, sizeof h);
    std::memcpy(frame + sizeof h, &m, sizeof m);
    if (send(fd, frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(sizeof frame)) break;
    ++sent;
  }
  ASSERT_GT(sent, 50);
  // This thread answers the silent peer while it waits for another peer, which is served all the same.
  char small[3] = {1, 2, 3};
  COPYDATASTRUCT cds{1, sizeof small, small};
  EXPECT_EQ(SendMessageA(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 3);
  // Answers never wait on the silent peer (each used to wait 5 s): it is dropped as soon as too much of what
  // it was sent piles up unread.
  EXPECT_TRUE(winuser::PumpUntil([&] {
    pollfd p{fd, POLLRDHUP, 0};  // the far end shut down; what it sent before is left unread
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP));
  }, 4000));
  ASSERT_TRUE(PostMessageA(peer, RegisterWindowMessageA("PeerLimitsQuit"), 0, 0));
  EXPECT_EQ(test::WaitChild(child), 0);
  close(fd);
  DestroyWindow(self);
}

// What arrives from another process is checked against the window's class where it arrives, whatever the
// sender did: a post of a rich edit's or a status bar's message that passes an address never reaches the
// window, while their integer messages and any message of another class do.
TEST(PeerLimits, PostsThatPassAddressesAreDroppedWhereTheyArrive) {
  static std::vector<std::pair<HWND, UINT>> arrived;
  arrived.clear();
  auto proc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg >= WM_USER) arrived.emplace_back(hwnd, msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  auto make = [&](const char16_t* cls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    return CreateWindowExW(0, cls, u"Target", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  };
  HWND richEdit = make(u"RichEdit20W"), statusBar = make(u"msctls_statusbar32"), plain = make(u"PeerLimitsPlain");
  ASSERT_TRUE(richEdit && statusBar && plain);
  EXPECT_EQ(SendMessageA(plain, WM_NULL, 0, 0), 0);  // starts this process's service
  int fd = ConnectToSelf();
  ASSERT_GE(fd, 0);
  const LPARAM bad = 0x10;  // an address nothing can read
  const struct {
    HWND to;
    UINT msg;
    bool arrives;
  } posts[] = {{richEdit, WM_USER + 73 /* EM_STREAMIN */, false}, {richEdit, 0xD6 /* EM_POSFROMCHAR */, false},
               {statusBar, WM_USER + 1 /* SB_SETTEXTA */, false},  {richEdit, WM_USER + 63 /* hide selection */, true},
               {statusBar, WM_USER + 3 /* SB_GETTEXTLENGTHA */, true}, {plain, WM_USER + 73, true}};
  std::string frames;
  for (const auto& p : posts) frames += Frame(kPost, p.to, p.msg, 0, bad);
  ASSERT_EQ(send(fd, frames.data(), frames.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frames.size()));
  ASSERT_TRUE(winuser::PumpUntil([&] { return arrived.size() >= 3; }, 10000));
  winuser::PumpUntil([] { return false; }, 200);
  std::vector<std::pair<HWND, UINT>> expected;
  for (const auto& p : posts)
    if (p.arrives) expected.emplace_back(p.to, p.msg);
  EXPECT_EQ(arrived, expected);
  close(fd);
  for (HWND w : {richEdit, statusBar, plain}) DestroyWindow(w);
}

// Peers cannot make this process hold their frames without bound: one process gets at most a few connections,
// and the frames still arriving on all of them together are held up to a bound (the connection past it is
// dropped), however many processes start them.
TEST(PeerLimits, ConnectionsAndTheFramesTheyHoldAreBounded) {
  HWND self = MakeWindow("Self");  // starts this process's service
  ASSERT_TRUE(self);
  std::vector<pid_t> flooders;
  for (int i = 0; i < 6; ++i) flooders.push_back(test::SpawnChild("flooder", {std::to_string(getpid())}));
  int held = 0;
  for (pid_t p : flooders) {
    const int n = test::WaitChild(p);
    EXPECT_LE(n, 8);  // of its ten
    held += n;
  }
  // 4 MiB each: no more than 64 MiB are held at once (one connection may be cut as the bound is reached).
  EXPECT_LE(held, 17);
  EXPECT_GE(held, 8);
  // The service goes on for everyone else.
  EXPECT_EQ(SendMessageA(self, WM_NULL, 0, 0), 0);
  int fd = ConnectToSelf();
  ASSERT_GE(fd, 0);
  const std::string frame = Frame(kSend, self, WM_NULL, 0, 0, 1);
  ASSERT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
  char reply[64];
  pollfd p{fd, POLLIN, 0};
  EXPECT_TRUE(winuser::PumpUntil([&] { return poll(&p, 1, 0) > 0; }, 10000));
  EXPECT_GT(recv(fd, reply, sizeof reply, 0), 0);
  close(fd);
  DestroyWindow(self);
}

// A process of another user is not served, whatever it sends.
TEST(PeerLimits, AProcessOfAnotherUserIsNotServed) {
  if (geteuid() != 0) GTEST_SKIP() << "becoming another user needs the superuser";
  HWND self = MakeWindow("Self");  // starts this process's service
  ASSERT_TRUE(self);
  EXPECT_EQ(test::WaitChild(test::SpawnChild("stranger", {std::to_string(getpid())})), 0);
  DestroyWindow(self);
}
