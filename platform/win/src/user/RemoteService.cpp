// Services that other processes call on the thread of one of this process's windows (win/remote.h).
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <unistd.h>

#include "Messages.h"
#include "Messenger.h"
#include "ThreadQueue.h"
#include "UserCommon.h"
#include "UserStation.h"
#include "Window.h"
#include "win/remote.h"

namespace zelora::win::user {
namespace {

struct ServiceTable {
  std::mutex mutex;
  std::map<uint16_t, RemoteService> services;
  static ServiceTable& The() {
    static ServiceTable* table = new ServiceTable;  // lives as long as the socket thread may use it
    return *table;
  }
};

RemoteService FindService(uint16_t id) {
  ServiceTable& t = ServiceTable::The();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.services.find(id);
  return it == t.services.end() ? RemoteService() : it->second;
}

uint64_t SteadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Waits for the answer, handling messages sent to the calling thread meanwhile.
bool WaitAnswer(ReplySlot& slot, DWORD timeoutMs) {
  auto q = ThreadQueue::Current();
  const uint64_t start = SteadyMs();
  for (;;) {
    if (slot.state.load(std::memory_order_acquire) != 0) return true;
    q->ClearWake();
    HandlePendingSent(*q);
    if (slot.state.load(std::memory_order_acquire) != 0) return true;
    const uint64_t elapsed = SteadyMs() - start;
    if (elapsed >= timeoutMs) return false;
    q->WaitWake(static_cast<DWORD>(std::min<uint64_t>(timeoutMs - elapsed, 50)));
  }
}

}  // namespace

void HandleServiceRequest(pid_t caller, const WireService& request, const uint8_t* body, size_t size,
                          ServiceReply reply) {
  RemoteService service = FindService(request.service);
  const HWND hwnd = MakeHwnd(request.hwnd);
  auto w = FindLocalWindow(hwnd);
  auto q = w ? w->queue.lock() : nullptr;
  if (!service || !q) {
    reply(2, {});
    return;
  }
  auto answer = std::make_shared<std::vector<uint8_t>>();
  auto item = std::make_shared<SentItem>();
  item->kind = SentItem::kCall;
  item->remote = true;
  item->call = [service, hwnd, caller, answer, bytes = std::vector<uint8_t>(body, body + size)] {
    *answer = service(hwnd, static_cast<DWORD>(caller), bytes.data(), bytes.size());
  };
  item->complete = [reply, answer](int status, LRESULT, std::vector<uint8_t>&&) {
    reply(status, status == 1 ? std::move(*answer) : std::vector<uint8_t>());
  };
  if (!q->PushSent(item)) reply(2, {});
}

void SetRemoteService(RemoteServiceId id, RemoteService service) {
  ServiceTable& t = ServiceTable::The();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (service) {
    t.services[static_cast<uint16_t>(id)] = std::move(service);
  } else {
    t.services.erase(static_cast<uint16_t>(id));
  }
}

bool CallRemoteService(HWND hwnd, RemoteServiceId id, const std::vector<uint8_t>& request, DWORD timeoutMs,
                       std::vector<uint8_t>* answer) {
  answer->clear();
  WindowInfo info;
  if (!UserStation::The().LookupWindow(hwnd, &info) || info.pid == CurrentPid()) {
    return SetLastError(ERROR_INVALID_WINDOW_HANDLE), false;
  }
  EnsureReachable();
  Messenger& messenger = Messenger::The();
  WireService w{messenger.NextSeq(), HandleValue(hwnd), static_cast<uint16_t>(id), 0};
  auto slot = std::make_shared<ReplySlot>();
  slot->waiter = ThreadQueue::Current();
  if (!messenger.SendServiceRequest(info.pid, w, request, slot, timeoutMs)) return SetLastError(ERROR_TIMEOUT), false;
  if (!WaitAnswer(*slot, timeoutMs)) {
    messenger.CancelRequest(info.pid, w.seq);
    return SetLastError(ERROR_TIMEOUT), false;
  }
  if (slot->state.load() != 1) return SetLastError(ERROR_TIMEOUT), false;  // gone, or no such service
  *answer = std::move(slot->payload);
  return true;
}

uint64_t WinEventGeneration() { return UserStation::The().EventGeneration(); }

}  // namespace zelora::win::user
