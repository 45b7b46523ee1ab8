// The process's socket service: a listening Unix-domain socket in the station's volatile folder and a thread
// that reads every connection and hands what arrives to the queues of the process's threads. Frames are a
// small header and fixed records of integers (plus the copied block of WM_COPYDATA or a text); a frame from a
// peer of another user, an oversized or malformed frame closes the connection. One peer process holds at most
// a few connections, and what all peers' frames still arriving hold together is bounded too.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include "Messenger.h"
#include "Focus.h"
#include "Messages.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/station.h"
#include "zelora/log.h"

namespace zelora::win::user {
namespace {

constexpr uint32_t kMaxFrame = kMaxFrameBytes;
// What may wait in one connection's outbox (replies the peer has not read yet) before the peer is dropped.
constexpr size_t kMaxOutbox = 2 * static_cast<size_t>(kMaxFrameBytes);
// The bytes of sent messages from one peer that may wait in this process's queues.
constexpr size_t kMaxQueuedPerPeer = 2 * static_cast<size_t>(kMaxFrameBytes);
// Connections one peer process may hold open to this one (a process needs one; its threads share it).
constexpr int kMaxConnectionsPerPeer = 8;
// The bytes of frames still arriving that this process holds for all its connections together; a connection
// whose frame would take more is dropped.
constexpr size_t kMaxBufferedBytes = 16 * static_cast<size_t>(kMaxFrameBytes);

uint64_t MonotonicMs() { return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now().time_since_epoch())
                                                          .count()); }

bool FillAddress(const std::string& path, sockaddr_un* addr, socklen_t* len) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.size() < sizeof addr->sun_path) {
    std::memcpy(addr->sun_path, path.data(), path.size());
    *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

struct Messenger::Connection {
  int fd = -1;
  int epollFd = -1;
  pid_t pid = 0;
  bool outgoing = false;
  std::atomic<bool> dead{false};
  std::mutex writeMutex;
  std::vector<uint8_t> inbuf;
  std::mutex pendingMutex;
  std::unordered_map<uint64_t, std::shared_ptr<ReplySlot>> pending;
  std::atomic<size_t> queuedBytes{0};  // payloads of this peer's sends waiting in our queues
  // Frames, in order, that the socket has not taken yet (from outboxStart on); guarded by writeMutex.
  std::vector<uint8_t> outbox;
  size_t outboxStart = 0;
  bool wantsOut = false;

  // Writes the pieces as one frame. With `timeoutMs` 0 the call never waits: what the socket does not take
  // now waits in the outbox for the service thread, and a peer that lets more than kMaxOutbox pile up there
  // is dropped. Otherwise it waits up to `timeoutMs` for the frame to go; a frame cut short closes the
  // connection, one not begun is taken back.
  bool Write(const iovec* parts, int count, DWORD timeoutMs) {
    if (dead.load()) return false;
    std::lock_guard<std::mutex> lock(writeMutex);
    if (fd < 0 || dead.load()) return false;
    const size_t begin = outbox.size();
    for (int i = 0; i < count; ++i) {
      const auto* p = static_cast<const uint8_t*>(parts[i].iov_base);
      outbox.insert(outbox.end(), p, p + parts[i].iov_len);
    }
    if (outbox.size() - outboxStart > kMaxOutbox) {
      KillLocked();
      return false;
    }
    const uint64_t deadline = timeoutMs == INFINITE ? UINT64_MAX : MonotonicMs() + timeoutMs;
    for (;;) {
      if (FlushLocked()) return true;
      if (dead.load()) return false;
      if (timeoutMs == 0) {
        ArmLocked(true);
        return true;
      }
      const uint64_t now = MonotonicMs();
      if (now >= deadline) break;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(std::min<uint64_t>(deadline - now, 1000)));
    }
    if (outboxStart > begin) {
      KillLocked();
      return false;
    }
    outbox.resize(begin);
    ArmLocked(outboxStart < outbox.size());
    return false;
  }

  // Called by the service thread when the socket takes more.
  void FlushFromService() {
    std::lock_guard<std::mutex> lock(writeMutex);
    if (fd >= 0 && !dead.load() && FlushLocked()) ArmLocked(false);
  }

 private:
  // Sends what the outbox holds without waiting; true when it is empty afterwards.
  bool FlushLocked() {
    while (outboxStart < outbox.size()) {
      ssize_t n = send(fd, outbox.data() + outboxStart, outbox.size() - outboxStart, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        outboxStart += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (outboxStart >= (1u << 20)) {  // keep the buffer from growing by what was already sent
          outbox.erase(outbox.begin(), outbox.begin() + static_cast<std::ptrdiff_t>(outboxStart));
          outboxStart = 0;
        }
        return false;
      }
      KillLocked();
      return false;
    }
    outbox.clear();
    outboxStart = 0;
    return true;
  }

  void ArmLocked(bool out) {
    if (out == wantsOut) return;
    wantsOut = out;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (out ? static_cast<uint32_t>(EPOLLOUT) : 0u);
    ev.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev);
  }

  void KillLocked() {
    dead.store(true);
    shutdown(fd, SHUT_RDWR);  // the service thread sees it and cleans up
  }
};

Messenger& Messenger::The() {
  static Messenger* m = new Messenger;  // never destroyed: stopped by the exit handler
  return *m;
}

std::string Messenger::SocketPath(pid_t pid) const {
  return station::VolatileDir() + "/" + station::VolatileName("user", "socket-" + std::to_string(pid));
}

namespace {
void StopAtExit() {
  Messenger::The().Stop();
  UserStation::The().UnregisterProcess();
}

}  // namespace

bool Messenger::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_.load()) return true;
  path_ = SocketPath(CurrentPid());
  sockaddr_un addr;
  socklen_t len;
  if (!FillAddress(path_, &addr, &len)) {
    zelora::log::Write("zelora: socket path too long: " + path_);
    return false;
  }
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) return false;
  unlink(path_.c_str());  // left by a process that had our pid and died
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd_, 128) != 0) {
    zelora::log::Writef("zelora: cannot listen on %s: %s", path_.c_str(), strerror(errno));
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  chmod(path_.c_str(), 0600);
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listenFd_;
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
  ev.data.fd = stopFd_;
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, stopFd_, &ev);
  auto run = [](void* self) -> void* {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    static_cast<Messenger*>(self)->Run();
    return nullptr;
  };
  if (pthread_create(&thread_, nullptr, run, this) != 0) return false;
  running_.store(true);
  static bool registered = false;
  if (!registered) {
    registered = true;
    atexit(StopAtExit);
  }
  return true;
}

void Messenger::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.load()) return;
    running_.store(false);
  }
  uint64_t one = 1;
  ssize_t r = write(stopFd_, &one, sizeof one);
  (void)r;
  pthread_join(thread_, nullptr);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [fd, c] : byFd_) {
    close(fd);
    std::lock_guard<std::mutex> p(c->pendingMutex);
    for (auto& [seq, slot] : c->pending) slot->Complete(2, 0, {});
  }
  byFd_.clear();
  outgoing_.clear();
  close(listenFd_);
  close(epollFd_);
  close(stopFd_);
  unlink(path_.c_str());
}

void Messenger::Run() {
  epoll_event events[64];
  for (;;) {
    int n = epoll_wait(epollFd_, events, 64, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < n; ++i) {
      int fd = events[i].data.fd;
      if (fd == stopFd_) return;
      if (fd == listenFd_) {
        Accept();
        continue;
      }
      std::shared_ptr<Connection> c;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = byFd_.find(fd);
        if (it != byFd_.end()) c = it->second;
      }
      if (!c) continue;
      if (events[i].events & EPOLLOUT) c->FlushFromService();
      if (events[i].events & ~static_cast<uint32_t>(EPOLLOUT)) ReadFrom(c);
    }
  }
}

void Messenger::Accept() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
      close(fd);  // only the same user may talk to this process
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->epollFd = epollFd_;
    c->pid = cred.pid;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      int fromPeer = 0;
      for (const auto& [other, conn] : byFd_) fromPeer += !conn->outgoing && conn->pid == cred.pid;
      if (fromPeer >= kMaxConnectionsPerPeer) {
        close(fd);  // a process never needs this many: it is not let to hold more of this one's memory
        continue;
      }
      byFd_[fd] = c;
    }
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.fd = fd;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
  }
}

std::shared_ptr<Messenger::Connection> Messenger::Connect(pid_t pid, DWORD timeoutMs) {
  if (!running_.load() && !Start()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = outgoing_.find(pid);
  if (it != outgoing_.end()) {
    if (!it->second->dead.load()) return it->second;
    outgoing_.erase(it);
  }
  sockaddr_un addr;
  socklen_t len;
  if (!FillAddress(SocketPath(pid), &addr, &len)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  const uint64_t deadline = MonotonicMs() + (timeoutMs == INFINITE ? 5000 : timeoutMs);
  for (;;) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) break;
    if (errno == EAGAIN && MonotonicMs() < deadline) {  // the peer's backlog is full: it is busy accepting
      usleep(1000);
      continue;
    }
    close(fd);
    return nullptr;
  }
  ucred cred{};
  socklen_t clen = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &clen) != 0 || cred.uid != getuid() || cred.pid != pid) {
    close(fd);
    return nullptr;
  }
  auto c = std::make_shared<Connection>();
  c->fd = fd;
  c->epollFd = epollFd_;
  c->pid = pid;
  c->outgoing = true;
  byFd_[fd] = c;
  outgoing_[pid] = c;
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.fd = fd;
  epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
  return c;
}

void Messenger::Drop(const std::shared_ptr<Connection>& c) {
  buffered_ -= c->inbuf.size();  // (the service thread's own count)
  c->inbuf = std::vector<uint8_t>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->fd, nullptr);
    byFd_.erase(c->fd);
    auto it = outgoing_.find(c->pid);
    if (it != outgoing_.end() && it->second == c) outgoing_.erase(it);
    c->dead.store(true);
    std::lock_guard<std::mutex> w(c->writeMutex);
    close(c->fd);
    c->fd = -1;
  }
  std::unordered_map<uint64_t, std::shared_ptr<ReplySlot>> pending;
  {
    std::lock_guard<std::mutex> p(c->pendingMutex);
    pending.swap(c->pending);
  }
  for (auto& [seq, slot] : pending) slot->Complete(2, 0, {});
}

void Messenger::ReadFrom(const std::shared_ptr<Connection>& c) {
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = read(c->fd, buf, sizeof buf);
    if (n > 0) {
      if (buffered_ + static_cast<size_t>(n) > kMaxBufferedBytes) {
        Drop(c);  // the frames of all peers together may hold no more
        return;
      }
      buffered_ += static_cast<size_t>(n);
      c->inbuf.insert(c->inbuf.end(), buf, buf + n);
      size_t pos = 0;
      while (c->inbuf.size() - pos >= sizeof(FrameHeader)) {
        FrameHeader h;
        std::memcpy(&h, c->inbuf.data() + pos, sizeof h);
        if (h.length > kMaxFrame) {
          Drop(c);
          return;
        }
        if (c->inbuf.size() - pos - sizeof h < h.length) break;
        HandleFrame(c, static_cast<FrameType>(h.type), c->inbuf.data() + pos + sizeof h, h.length);
        pos += sizeof h + h.length;
      }
      buffered_ -= pos;
      c->inbuf.erase(c->inbuf.begin(), c->inbuf.begin() + static_cast<std::ptrdiff_t>(pos));
      if (c->inbuf.empty() && c->inbuf.capacity() > sizeof buf) c->inbuf = std::vector<uint8_t>();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Drop(c);  // end of stream or error: the peer is gone
    return;
  }
}

void Messenger::HandleFrame(const std::shared_ptr<Connection>& c, FrameType type, const uint8_t* body,
                            size_t size) {
  switch (type) {
    case FrameType::kPost: {
      if (size < sizeof(WireMessage)) return;
      WireMessage m;
      std::memcpy(&m, body, sizeof m);
      if (CarriesPointer(m.msg)) return;
      MSG msg{MakeHwnd(m.hwnd), m.msg, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam), m.time, {}};
      std::shared_ptr<ThreadQueue> q;
      if (m.hwnd) {
        // The sender is not trusted to have checked the post against the window's class.
        auto w = FindLocalWindow(msg.hwnd);
        if (w && !CrossesAsPost(m.msg, w->cls ? std::u16string_view(w->cls->name) : std::u16string_view(), msg.lParam))
          return;
        if (w) q = w->queue.lock();
      } else {
        q = ThreadQueue::Find(m.tid);
      }
      if (q) q->PushPosted(msg, false, true, static_cast<DWORD>(c->pid));
      return;
    }
    case FrameType::kSend: {
      if (size < sizeof(WireMessage)) return;
      WireMessage m;
      std::memcpy(&m, body, sizeof m);
      std::weak_ptr<Connection> weak = c;
      const uint64_t seq = m.seq;
      const size_t queued = size - sizeof m;
      auto reply = [weak, seq, queued](int status, LRESULT result, std::vector<uint8_t>&& payload) {
        auto conn = weak.lock();
        if (!conn) return;
        conn->queuedBytes.fetch_sub(queued);
        WireReply r{seq, result, status, 0};
        FrameHeader h{static_cast<uint32_t>(sizeof r + payload.size()), static_cast<uint16_t>(FrameType::kReply), 0};
        iovec parts[3] = {{&h, sizeof h}, {&r, sizeof r}, {payload.data(), payload.size()}};
        // Never waits: the answering thread is often a window thread, which a peer that does not read must
        // not hold up. What the socket can't take now goes out later, or the peer is dropped.
        conn->Write(parts, payload.empty() ? 2 : 3, 0);
      };
      if (c->queuedBytes.fetch_add(queued) + queued > kMaxQueuedPerPeer) {
        reply(2, 0, {});  // this peer already has too much waiting here
        return;
      }
      std::shared_ptr<ThreadQueue> q;
      auto w = FindLocalWindow(MakeHwnd(m.hwnd));
      if (w) q = w->queue.lock();
      const CrossForm form =
          CrossProcessForm(m.msg, w && w->cls ? std::u16string_view(w->cls->name) : std::u16string_view());
      if (!q || form == CrossForm::kRefused || (form == CrossForm::kNullOnly && m.lParam != 0)) {
        reply(2, 0, {});
        return;
      }
      auto item = std::make_shared<SentItem>();
      item->hwnd = MakeHwnd(m.hwnd);
      item->msg = m.msg;
      item->wParam = static_cast<WPARAM>(m.wParam);
      item->lParam = static_cast<LPARAM>(m.lParam);
      item->unicode = (m.flags & 1) != 0;
      item->remote = true;
      item->senderPid = static_cast<DWORD>(c->pid);
      item->payload.assign(body + sizeof m, body + size);
      item->complete = reply;
      q->PushSent(item);
      return;
    }
    case FrameType::kReply: {
      if (size < sizeof(WireReply)) return;
      WireReply r;
      std::memcpy(&r, body, sizeof r);
      std::shared_ptr<ReplySlot> slot;
      {
        std::lock_guard<std::mutex> lock(c->pendingMutex);
        auto it = c->pending.find(r.seq);
        if (it == c->pending.end()) return;  // answered after the sender gave up
        slot = it->second;
        c->pending.erase(it);
      }
      slot->Complete(r.status == 1 ? 1 : 2, static_cast<LRESULT>(r.result),
                     std::vector<uint8_t>(body + sizeof r, body + size));
      return;
    }
    case FrameType::kWinEvent: {
      if (size < sizeof(WireEvent)) return;
      WireEvent e;
      std::memcpy(&e, body, sizeof e);
      auto q = ThreadQueue::Find(e.tid);
      if (!q) return;
      auto item = std::make_shared<SentItem>();
      item->kind = SentItem::kWinEvent;
      item->hookId = e.hookId;
      item->event = e.event;
      item->hwnd = MakeHwnd(e.hwnd);
      item->idObject = e.idObject;
      item->idChild = e.idChild;
      item->eventThread = e.thread;
      item->eventTime = e.time;
      q->PushSent(item);
      return;
    }
    case FrameType::kInput: {
      if (size < sizeof(WireMessage)) return;
      WireMessage m;
      std::memcpy(&m, body, sizeof m);
      if (m.msg < WM_KEYDOWN || m.msg > WM_SYSKEYUP) return;
      auto q = ThreadQueue::Find(m.tid);
      if (!q) return;
      InputItem in;
      in.msg = MSG{nullptr, m.msg, static_cast<WPARAM>(m.wParam), static_cast<LPARAM>(m.lParam), m.time, {}};
      in.vk = static_cast<BYTE>(m.extra & 0xFF);
      in.up = (m.extra >> 8) & 1;
      q->PushInput(in);
      return;
    }
    case FrameType::kService: {
      if (size < sizeof(WireService)) return;
      WireService r;
      std::memcpy(&r, body, sizeof r);
      std::weak_ptr<Connection> weak = c;
      const size_t queued = size - sizeof r;
      if (c->queuedBytes.fetch_add(queued) + queued > kMaxQueuedPerPeer) {
        c->queuedBytes.fetch_sub(queued);
        WireReply w{r.seq, 0, 2, 0};
        FrameHeader h{sizeof w, static_cast<uint16_t>(FrameType::kReply), 0};
        iovec parts[2] = {{&h, sizeof h}, {&w, sizeof w}};
        c->Write(parts, 2, 0);
        return;
      }
      const uint64_t seq = r.seq;
      HandleServiceRequest(c->pid, r, body + sizeof r, size - sizeof r,
                           [weak, seq, queued](int status, std::vector<uint8_t>&& answer) {
                             auto conn = weak.lock();
                             if (!conn) return;
                             conn->queuedBytes.fetch_sub(queued);
                             if (answer.size() + sizeof(WireReply) > kMaxFrame) {
                               status = 2;
                               answer.clear();
                             }
                             WireReply w{seq, 0, status, 0};
                             FrameHeader h{static_cast<uint32_t>(sizeof w + answer.size()),
                                           static_cast<uint16_t>(FrameType::kReply), 0};
                             iovec parts[3] = {{&h, sizeof h}, {&w, sizeof w}, {answer.data(), answer.size()}};
                             conn->Write(parts, answer.empty() ? 2 : 3, 0);
                           });
      return;
    }
    case FrameType::kActivate: {
      if (size < sizeof(WireMessage)) return;
      WireMessage m;
      std::memcpy(&m, body, sizeof m);
      HWND hwnd = MakeHwnd(m.hwnd);
      auto w = FindLocalWindow(hwnd);
      if (!w) return;
      auto q = w->queue.lock();
      if (!q) return;
      auto item = std::make_shared<SentItem>();
      item->kind = SentItem::kCall;
      if (m.wParam == kActivateFrameDeactivates) {
        const HWND next = MakeHwnd(static_cast<uint32_t>(m.lParam));
        item->call = [hwnd, next] { DeactivateLocal(hwnd, next); };
      } else {
        item->call = [hwnd] { ActivateLocal(hwnd, Activation::kForeground); };
      }
      q->PushSent(item);
      return;
    }
  }
}

bool Messenger::SendFrame(pid_t pid, FrameType type, const void* body, size_t size, const void* extra,
                          size_t extraSize, DWORD timeoutMs) {
  auto c = Connect(pid, timeoutMs);
  if (!c) return false;
  FrameHeader h{static_cast<uint32_t>(size + extraSize), static_cast<uint16_t>(type), 0};
  iovec parts[3] = {{&h, sizeof h}, {const_cast<void*>(body), size}, {const_cast<void*>(extra), extraSize}};
  return c->Write(parts, extraSize ? 3 : 2, timeoutMs);
}

bool Messenger::SendPending(pid_t pid, uint64_t seq, const iovec* parts, int count, std::shared_ptr<ReplySlot> slot,
                            DWORD timeoutMs) {
  auto c = Connect(pid, timeoutMs);
  if (!c) return false;
  {
    std::lock_guard<std::mutex> lock(c->pendingMutex);
    c->pending[seq] = slot;
  }
  // A connection dropped before the slot was registered would never answer it.
  if (!c->dead.load() && c->Write(parts, count, timeoutMs)) return true;
  std::lock_guard<std::mutex> lock(c->pendingMutex);
  c->pending.erase(seq);
  return false;
}

bool Messenger::SendRequest(pid_t pid, WireMessage msg, const std::vector<uint8_t>& payload,
                            std::shared_ptr<ReplySlot> slot, DWORD timeoutMs) {
  if (payload.size() + sizeof msg > kMaxFrame) return false;
  FrameHeader h{static_cast<uint32_t>(sizeof msg + payload.size()), static_cast<uint16_t>(FrameType::kSend), 0};
  iovec parts[3] = {{&h, sizeof h}, {&msg, sizeof msg}, {const_cast<uint8_t*>(payload.data()), payload.size()}};
  return SendPending(pid, msg.seq, parts, payload.empty() ? 2 : 3, std::move(slot), timeoutMs);
}

bool Messenger::SendServiceRequest(pid_t pid, const WireService& request, const std::vector<uint8_t>& payload,
                                   std::shared_ptr<ReplySlot> slot, DWORD timeoutMs) {
  if (payload.size() + sizeof request > kMaxFrame) return false;
  FrameHeader h{static_cast<uint32_t>(sizeof request + payload.size()), static_cast<uint16_t>(FrameType::kService),
                0};
  iovec parts[3] = {{&h, sizeof h},
                    {const_cast<WireService*>(&request), sizeof request},
                    {const_cast<uint8_t*>(payload.data()), payload.size()}};
  return SendPending(pid, request.seq, parts, payload.empty() ? 2 : 3, std::move(slot), timeoutMs);
}

void Messenger::CancelRequest(pid_t pid, uint64_t seq) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = outgoing_.find(pid);
    if (it == outgoing_.end()) return;
    c = it->second;
  }
  std::lock_guard<std::mutex> lock(c->pendingMutex);
  c->pending.erase(seq);
}

}  // namespace zelora::win::user
