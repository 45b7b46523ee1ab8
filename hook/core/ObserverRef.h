// A counted reference to an observer, as the router's look-ups hand it out: the observer stays alive while the
// reference is held, even when the thread that processes events removes it from the router meanwhile.
#pragma once

#include <utility>

#include "Observer.h"

class CObserverRef {
 public:
  CObserverRef() = default;
  // Adds a reference to `observer` (may be null).
  explicit CObserverRef(CObserver* observer) : observer_(observer) {
    if (observer_) observer_->AddRef();
  }
  CObserverRef(const CObserverRef& other) : CObserverRef(other.observer_) {}
  CObserverRef(CObserverRef&& other) noexcept : observer_(std::exchange(other.observer_, nullptr)) {}
  CObserverRef& operator=(CObserverRef other) noexcept {
    std::swap(observer_, other.observer_);
    return *this;
  }
  ~CObserverRef() { CObserver::ReleaseAndDelete(observer_); }

  CObserver* Get() const { return observer_; }
  CObserver* operator->() const { return observer_; }
  explicit operator bool() const { return observer_ != nullptr; }

 private:
  CObserver* observer_ = nullptr;
};
