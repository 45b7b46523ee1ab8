#include "dax/com/BrowserWindowWatcher.h"

#include <cstring>

#include "win/process.h"
#include "win/sync.h"
#include "win/user.h"

namespace {

constexpr char kWatchedPageClass[] = "Internet Explorer_Server";

// References a listener for the life of a scope.
class ListenerRef {
 public:
  explicit ListenerRef(IBrowserWindowListener* listener) : listener_(listener) {
    if (listener_) listener_->AddRef();
  }
  ~ListenerRef() {
    if (listener_) listener_->Release();
  }
  ListenerRef(const ListenerRef& other) : ListenerRef(other.listener_) {}
  ListenerRef& operator=(const ListenerRef&) = delete;
  IBrowserWindowListener* Get() const { return listener_; }

 private:
  IBrowserWindowListener* listener_;
};

}  // namespace

CBrowserWindowWatcher& CBrowserWindowWatcher::The() {
  static CBrowserWindowWatcher watcher;
  return watcher;
}

CBrowserWindowWatcher::~CBrowserWindowWatcher() {
  std::lock_guard<std::mutex> hold(lock_);
  UnhookLocked();
  claimed_.clear();
  pending_.clear();
}

void CBrowserWindowWatcher::UnhookLocked() {
  if (hook_) UnhookWinEvent(hook_);
  hook_ = nullptr;
}

bool CBrowserWindowWatcher::IsHooked() const {
  std::lock_guard<std::mutex> hold(lock_);
  return hook_ != nullptr;
}

void CBrowserWindowWatcher::AddListener(IBrowserWindowListener* listener) {
  if (!listener) return;
  std::lock_guard<std::mutex> hold(lock_);
  pending_.push_back(Registration{listener, GetCurrentThreadId()});
  if (!hook_)
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &CBrowserWindowWatcher::OnEvent, GetCurrentProcessId(), 0,
                            WINEVENT_INCONTEXT);
}

void CBrowserWindowWatcher::RemoveListener(IBrowserWindowListener* listener) {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto it = claimed_.begin(); it != claimed_.end();)
    it = it->second.listener == listener ? claimed_.erase(it) : std::next(it);
  std::erase_if(pending_, [listener](const Registration& r) { return r.listener == listener; });
  if (claimed_.empty() && pending_.empty()) UnhookLocked();
}

bool CBrowserWindowWatcher::IsRegistered(IBrowserWindowListener* listener) const {
  for (const auto& [window, r] : claimed_)
    if (r.listener == listener) return true;
  for (const Registration& r : pending_)
    if (r.listener == listener) return true;
  return false;
}

void CALLBACK CBrowserWindowWatcher::OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG idObject, LONG idChild,
                                             DWORD, DWORD) {
  The().Handle(event, window, idObject, idChild);
}

IBrowserWindowListener* CBrowserWindowWatcher::Claim(HWND window) {
  const DWORD thread = GetCurrentThreadId();
  auto owner = [&]() -> IBrowserWindowListener* {
    auto it = claimed_.find(window);
    return it != claimed_.end() && it->second.thread == thread ? it->second.listener : nullptr;
  };
  std::vector<ListenerRef> asked;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (claimed_.count(window)) {
      IBrowserWindowListener* found = owner();
      if (found) found->AddRef();
      return found;
    }
    for (const Registration& r : pending_)
      if (r.thread == thread) asked.emplace_back(r.listener);
  }
  // Asking a listener for its window may call into its browser control: done outside the lock, and each
  // answer counts only while the listener is still registered.
  auto offer = [&](const std::vector<ListenerRef>& listeners) {
    for (const ListenerRef& ref : listeners) {
      HWND own = nullptr;
      const bool known = ref.Get()->GetServerWindow(&own);
      std::lock_guard<std::mutex> hold(lock_);
      if (!IsRegistered(ref.Get())) continue;
      for (auto it = claimed_.begin(); it != claimed_.end();)
        it = it->second.listener == ref.Get() ? claimed_.erase(it) : std::next(it);
      std::erase_if(pending_, [&](const Registration& r) { return r.listener == ref.Get(); });
      if (known && own)
        claimed_[own] = Registration{ref.Get(), thread};
      else
        pending_.push_back(Registration{ref.Get(), thread});
    }
  };
  offer(asked);
  asked.clear();
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (claimed_.count(window)) {
      IBrowserWindowListener* found = owner();
      if (found) found->AddRef();
      return found;
    }
    for (const auto& [w, r] : claimed_)
      if (r.thread == thread) asked.emplace_back(r.listener);
  }
  offer(asked);
  std::lock_guard<std::mutex> hold(lock_);
  IBrowserWindowListener* found = owner();
  if (found) found->AddRef();
  return found;
}

void CBrowserWindowWatcher::Handle(DWORD event, HWND window, LONG idObject, LONG idChild) {
  if (!window) return;
  char name[29] = {};
  const int length = GetClassNameA(window, name, sizeof name);
  if (length <= 0 || std::strcmp(name, kWatchedPageClass) != 0) return;
  IBrowserWindowListener* listener = Claim(window);
  if (!listener) return;
  ListenerRef hold(listener);
  listener->Release();  // Claim's reference; `hold` keeps one for the call
  zelora::com::ComPtr<IAccessible> accessible;
  VARIANT child;
  VariantInit(&child);
  if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(idObject), static_cast<DWORD>(idChild),
                                          accessible.Out(), &child)) &&
      accessible && child.vt != VT_EMPTY) {
    bool registered = false;
    {
      std::lock_guard<std::mutex> lock(lock_);
      registered = IsRegistered(listener);
    }
    if (registered) listener->OnWinEvent(event, accessible.Get(), child);
  }
  VariantClear(&child);
}
