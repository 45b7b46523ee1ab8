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

std::unique_ptr<QKeyEvent> PendingKeys::Take(UINT message, WPARAM virtualKey, LPARAM lParam) {
  const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // A key-down made from a widget's event carries the first character the event typed (bits 32-47) and a mark
  // (bit 48): an older event of the same key that never came back (Shift+A that a hook or a window kept) must not
  // be taken for a later plain A, or the A types the old event's capital.
  const uint64_t l = static_cast<uint64_t>(lParam);
  const bool typed = press && ((l >> 48) & 1);
  const char16_t character = static_cast<char16_t>((l >> 32) & 0xFFFF);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->virtualKey != virtualKey || it->press != press) continue;
    if (typed) {
      const QString text = it->event->text();
      if ((text.isEmpty() ? char16_t(0) : static_cast<char16_t>(text.at(0).unicode())) != character) continue;
    }
    std::unique_ptr<QKeyEvent> event = std::move(it->event);
    entries_.erase(entries_.begin(), it + 1);
    return event;
  }
  return nullptr;
}

}  // namespace zelora::mfc
