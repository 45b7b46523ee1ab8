// The process's socket service (see Messenger.cpp): frames between the processes of the station.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/uio.h>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "ThreadQueue.h"

namespace zelora::win::user {

// The largest frame between processes (WM_COPYDATA's block, a text); larger ones are refused.
constexpr uint32_t kMaxFrameBytes = 4u << 20;

enum class FrameType : uint16_t { kPost = 1, kSend = 2, kReply = 3, kWinEvent = 4, kInput = 5, kActivate = 6, kService = 7 };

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

// A request to a service of the peer (see win/remote.h); the request's bytes follow.
struct WireService {
  uint64_t seq;
  uint32_t hwnd;
  uint16_t service;
  uint16_t reserved;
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
  static Messenger& The();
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
  // Sends a request to a service of the peer and arranges for the answer to complete `slot`.
  bool SendServiceRequest(pid_t pid, const WireService& request, const std::vector<uint8_t>& payload,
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
  bool SendPending(pid_t pid, uint64_t seq, const iovec* parts, int count, std::shared_ptr<ReplySlot> slot,
                   DWORD timeoutMs);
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
  size_t buffered_ = 0;  // bytes of frames still arriving, on all connections (the service thread's)
  std::atomic<uint64_t> seq_{0};
  pthread_t thread_{};
};

// Handles a service request from process `caller` (RemoteService.cpp); `reply` sends the answer back.
using ServiceReply = std::function<void(int status, std::vector<uint8_t>&& answer)>;
void HandleServiceRequest(pid_t caller, const WireService& request, const uint8_t* body, size_t size,
                          ServiceReply reply);

}  // namespace zelora::win::user
