#include "testsupport/FakeCollector.h"

#include <utility>

#include "html/document.h"

CFakeCollector::~CFakeCollector() = default;

void CFakeCollector::Record(DAX_EVENT_DISPID id, std::vector<long> args, IDispatch* collection) {
  events.push_back(Event{id, std::move(args), zelora::com::ComPtr<IDispatch>(collection)});
}

std::vector<const CFakeCollector::Event*> CFakeCollector::EventsOf(DAX_EVENT_DISPID id) const {
  std::vector<const Event*> found;
  for (const Event& e : events)
    if (e.id == id) found.push_back(&e);
  return found;
}

CZelDom* CFakeCollector::FindDocument(IHTMLDocument2* document) {
  zelora::com::ComPtr<IUnknown> identity;
  if (!document || FAILED(document->QueryInterface(IID_IUnknown, identity.OutVoid()))) return nullptr;
  for (const auto& [known, dom] : documents)
    if (zelora::com::ComPtr<IUnknown>(known).IsSameObject(identity.Get())) return dom;
  return nullptr;
}

long CFakeCollector::SetCurrentFrameByName(const CDaxString& target) {
  for (size_t i = 0; i < frameNames.size(); ++i)
    if (frameNames[i] == target.View()) {
      currentFrame = static_cast<long>(i);
      break;
    }
  return 0;
}

bool CFakeCollector::QueueWorkItem(CWorkItem* item) {
  const bool wasBusy = HasWork();
  pending_.reset(item);
  Record(DAXEVENT_RunRequest, {0});
  return wasBusy;
}

void CFakeCollector::FirePacketsReady(long cookie, IDispatch* collection, long flags) {
  Record(DAXEVENT_PacketsReady, {cookie, flags}, collection);
}

void CFakeCollector::FireError(long daxerr) { Record(DAXEVENT_Error, {daxerr}); }

void CFakeCollector::FireLocalNavigation() { Record(DAXEVENT_LocalNavigation, {}); }

void CFakeCollector::FireSpeakEmbedded(HWND window) {
  Record(DAXEVENT_SpeakEmbedded, {static_cast<long>(reinterpret_cast<intptr_t>(window))});
}

void CFakeCollector::FireSelectChange() { Record(DAXEVENT_SelectChange, {}); }

void CFakeCollector::FireResizeWindow(long width, long height) { Record(DAXEVENT_ResizeWindow, {width, height}); }

void CFakeCollector::ReportException(const CDomException& e) { FireError(ErrorFromException(e)); }

long CFakeCollector::RunPdfSubmission(const CDaxString& address) {
  pdfSubmissions.push_back(address.ToWide());
  return 0;
}

IPageEventSink* CFakeCollector::ConnectDocumentEvents(CZelDom*, long) { return new Sink(this); }

IPageEventSink* CFakeCollector::ConnectElementEvents(IHTMLElement*, CZelDom*) { return new Sink(this); }

int CFakeCollector::RunQueuedWork(int maxSteps) {
  int steps = 0;
  while (steps < maxSteps) {
    if (pending_) running_ = std::move(pending_);  // a newer request supersedes the running one
    if (!running_) break;
    long result = CWorkItem::kFinished;
    ++steps;
    try {
      result = running_->Step();
      if (running_) delays.push_back(running_->Delay());
    } catch (const CDomException& e) {
      ReportException(e);
      result = CWorkItem::kFinished;
    }
    if (result != CWorkItem::kMoreWork) running_.reset();
  }
  return steps;
}
