#include "PendingKeyEvents.h"

#include "winqt/QtKeys.h"

namespace zelora::mfc {

void PendingKeyEvents::Add(const QKeyEvent& event) {
  if (waiting_.size() >= kMostWaiting) waiting_.pop_front();
  waiting_.emplace_back(event.clone());
}

std::unique_ptr<QKeyEvent> PendingKeyEvents::Take(bool press, WPARAM vk) {
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    QKeyEvent& e = **it;
    if ((e.type() == QEvent::KeyPress) != press || winqt::QtKeyToVirtualKey(e.key(), e.modifiers()) != vk) continue;
    std::unique_ptr<QKeyEvent> taken = std::move(*it);
    waiting_.erase(waiting_.begin(), it + 1);
    return taken;
  }
  return nullptr;
}

}  // namespace zelora::mfc
