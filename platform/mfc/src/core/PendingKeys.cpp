#include "PendingKeys.h"

#include "winqt/QtKeys.h"

namespace zelora::mfc {
namespace {

// More keys than a person gets ahead of the queue; older ones never came back.
constexpr size_t kMostPendingKeys = 64;

}  // namespace

PendingKeys& PendingKeys::OfThread() {
  static thread_local PendingKeys keys;
  return keys;
}

void PendingKeys::Push(const QKeyEvent& event) {
  const UINT vk = winqt::QtKeyToVirtualKey(event.key(), event.modifiers());
  if (!vk) return;
  if (entries_.size() >= kMostPendingKeys) entries_.pop_front();
  entries_.push_back(Entry{vk, event.type() == QEvent::KeyPress, std::unique_ptr<QKeyEvent>(event.clone())});
}

std::unique_ptr<QKeyEvent> PendingKeys::Take(UINT message, WPARAM virtualKey) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->virtualKey != virtualKey || it->press != press) continue;
    std::unique_ptr<QKeyEvent> event = std::move(it->event);
    entries_.erase(entries_.begin(), it + 1);
    return event;
  }
  return nullptr;
}

}  // namespace zelora::mfc
