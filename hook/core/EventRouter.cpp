#include "EventRouter.h"

#include "AcrobatViewWindow.h"
#include "Accessible.h"
#include "ObserverFactory.h"
#include "TovException.h"
#include "WinWalker.h"
#include "win/user.h"

namespace {
// Window chains are far shorter; a chain that does not end must not hang the host.
constexpr int kMaxAncestors = 1000;
}  // namespace

CEventRouter& CEventRouter::The() {
  static CEventRouter router;
  return router;
}

CEventRouter::~CEventRouter() { RemoveAll(); }

void CEventRouter::AddObserver(HWND hwnd, CObserver* observer) {
  std::lock_guard hold(lock_);
  if (observers_.count(hwnd)) throw CTovException(u"EventRouter", 49);
  observers_.emplace(hwnd, observer);
  observer->AddRef();
}

void CEventRouter::RemoveObserver(HWND hwnd) {
  if (!hwnd) throw CTovException(u"EventRouter", 68);
  CObserver* removed = nullptr;
  {
    std::lock_guard hold(lock_);
    auto found = observers_.find(hwnd);
    if (found == observers_.end()) return;
    removed = found->second;
    observers_.erase(found);
  }
  CObserver::ReleaseAndDelete(removed);
}

void CEventRouter::RemoveAll() {
  for (;;) {
    CObserver* removed = nullptr;
    {
      std::lock_guard hold(lock_);
      if (observers_.empty()) return;
      removed = observers_.begin()->second;
      observers_.erase(observers_.begin());
    }
    CObserver::ReleaseAndDelete(removed);
  }
}

CObserverRef CEventRouter::FindObserver(HWND hwnd) {
  std::lock_guard hold(lock_);
  auto found = observers_.find(hwnd);
  return found == observers_.end() ? CObserverRef() : CObserverRef(found->second);
}

size_t CEventRouter::GetCount() {
  std::lock_guard hold(lock_);
  return observers_.size();
}

HWND CEventRouter::FindObservedWindow(HWND hwnd) {
  int kind = ObserverFactory::GetWindowKind(hwnd);
  if (kind == kKindEdit || kind == kKindFlash) return hwnd;
  HWND desktop = GetDesktopWindow();
  HWND answer = hwnd;
  CWinWalker walker(hwnd, desktop);
  for (int level = 0; level < kMaxAncestors && walker.MoveToParent(); ++level) {
    HWND ancestor = walker.GetCurrent();
    if (ancestor == desktop) break;
    int ancestorKind = ObserverFactory::GetWindowKind(ancestor);
    if (kind == kKindPlain && ancestorKind != kKindPlain) kind = ancestorKind;
    if (ancestorKind == kind) {
      answer = ancestor;
    } else if (kind != kKindPlain) {
      break;
    }
  }
  if (kind == kKindAcrobatView) {
    if (HWND view = FindAcrobatViewWindow(hwnd)) answer = view;
  }
  return answer;
}

CObserverRef CEventRouter::GetObserver(const CAccessible& object) {
  HWND hwnd = object.GetHwnd();
  if (CObserverRef existing = FindObserver(hwnd)) return existing;
  HWND observed = FindObservedWindow(hwnd);
  CObserverRef observer = FindObserver(observed);
  if (!observer) {
    CObserverRef made(ObserverFactory::CreateObserver(observed));
    AddObserver(observed, made.Get());
    observer = FindObserver(observed);
    if (!observer) throw CTovException(u"EventRouter", 173);
  }
  if (hwnd != observed) AddObserver(hwnd, observer.Get());
  return observer;
}
