// The browser core's life and its work: creating and tearing down the core, the pending and running work
// items and the time slices they are stepped in, and the documents doomed by a new page.
#include "dax/com/Collector.h"

#include <mutex>
#include <utility>
#include <vector>

#include "dax/com/BrowserEventSink.h"
#include "dax/com/FrameMemory.h"
#include "dax/com/VisitedUrlList.h"
#include "dax/document/FormSubmission.h"
#include "dax/document/ZelDom.h"
#include "html/browser.h"
#include "win/time.h"

namespace {

// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }

 private:
  bool& flag_;
};

}  // namespace

CCollector::CCollector(IWebBrowser2* browser, CDaxSettings* settings) : browser_(browser), settings_(settings) {
  ++LiveCores();
  if (browser_) sink_ = new CBrowserEventSink(browser_, this);
}

CCollector::~CCollector() {
  stepping_ = false;
  DestroyDocuments();
  CWorkItem* pending = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    pending = std::exchange(pending_, nullptr);
    pendingAbort_ = false;
    busy_ = false;
  }
  delete pending;
  delete std::exchange(running_, nullptr);
  DeleteDoomed();
  if (sink_) {
    sink_->Disconnect();
    std::exchange(sink_, nullptr)->Release();
  }
  if (--LiveCores() == 0) {
    // The addresses are remembered for as long as any browser object lives in the process.
    CVisitedUrlList::The().Clear();
    CFrameMemory::The().Clear();
  }
}

// ---- Work ------------------------------------------------------------------------------------------------------

CWorkItem* CCollector::TakePending(bool* abort) {
  std::lock_guard<std::mutex> hold(lock_);
  *abort = std::exchange(pendingAbort_, false);
  return std::exchange(pending_, nullptr);
}

bool CCollector::QueueWorkItem(CWorkItem* item) {
  CWorkItem* superseded = nullptr;
  bool wasBusy = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    superseded = std::exchange(pending_, item);
    pendingAbort_ = item == nullptr;  // a null item queues the abort marker
    wasBusy = std::exchange(busy_, true);
  }
  delete superseded;  // it never ran; deleted outside the lock, so its destructor may queue again
  if (owner_) owner_->_FireRunRequest(0);
  return wasBusy;
}

long CCollector::Abort() {
  if (!IsWorkInProgress()) return 0;
  QueueWorkItem(nullptr);
  return 0;
}

bool CCollector::IsWorkInProgress() const {
  std::lock_guard<std::mutex> hold(lock_);
  return busy_;
}

void CCollector::Run() {
  if (inRun_) return;  // entered from an event this Run raised: the outer Run sees the new work
  FlagScope running(inRun_);
  const int64_t deadline = zelora::win::ProcessClockMs() + kSliceMs;
  long result = CWorkItem::kMoreWork;
  long delay = 0;
  for (;;) {
    bool abort = false;
    CWorkItem* next = TakePending(&abort);
    while (!next && !abort && running_ && result == CWorkItem::kMoreWork && delay == 0 && CanStep(running_) &&
           zelora::win::ProcessClockMs() < deadline) {
      try {
        FlagScope step(stepping_);
        result = running_->Step();
        if (running_) delay = running_->Delay();
      } catch (const CDomException& e) {
        FireError(ErrorFromException(e));
        result = CWorkItem::kFinished;
      }
      if (!doomed_.empty()) {
        // The documents were destroyed during the step: the item goes first, then the models it pointed into.
        delete std::exchange(running_, nullptr);
        DeleteDoomed();
        result = CWorkItem::kFinished;
      }
      next = TakePending(&abort);
    }
    if (!next && !abort && running_ && result == CWorkItem::kMoreWork && CanStep(running_)) {
      // The slice is used up, or the item asked for a delay: it goes on at the next Run.
      if (owner_) owner_->_FireRunRequest(static_cast<INT>(running_->Delay()));
      return;
    }
    // The running item is finished, failed or superseded (any step result but kMoreWork ends it).
    delete std::exchange(running_, nullptr);
    if (!next) {
      std::lock_guard<std::mutex> hold(lock_);
      next = std::exchange(pending_, nullptr);
      pendingAbort_ = false;
      busy_ = next != nullptr;
    }
    if (!next) return;
    running_ = next;
    result = CWorkItem::kMoreWork;
    delay = 0;  // the new item's own pace, not the old one's
  }
}


int& CCollector::LiveCores() {
  static int count = 0;
  return count;
}

void CCollector::DeleteDoomed() {
  std::vector<CZelDom*> doms;
  std::vector<IHTMLDocument2*> documents;
  doms.swap(doomed_);
  documents.swap(doomedDocuments_);
  for (CZelDom* dom : doms) delete dom;
  for (IHTMLDocument2* document : documents)
    if (document) document->Release();
}
