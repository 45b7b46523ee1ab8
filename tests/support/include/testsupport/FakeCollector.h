// CFakeCollector: a test double of the browser core for the tests of the page element model and the document
// model. It records every event the models raise, answers the state queries from fields a test sets, owns the
// work items queued on it and can step them the way the core's Run does (without a clock).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "com/ptr.h"
#include "dax/com/CollectorServices.h"
#include "dax/com/WorkItem.h"

class CFakeCollector : public ICollectorServices {
 public:
  // One raised event: its DISPID and its integer arguments (PacketsReady: cookie and flags, with the
  // collection kept in `collection`).
  struct Event {
    DAX_EVENT_DISPID id;
    std::vector<long> args;
    zelora::com::ComPtr<IDispatch> collection;
  };

  class Sink : public IPageEventSink {
   public:
    explicit Sink(CFakeCollector* owner) : owner_(owner) { ++owner_->liveSinks; }
    ~Sink() override { --owner_->liveSinks; }
    void SetProgrammaticEvent() override { ++programmaticMarks; }
    void ClearProgrammaticEvent() override { ++programmaticClears; }
    bool IsProgrammaticEvent() const override { return programmaticMarks > programmaticClears; }
    void Disconnect() override { delete this; }
    int programmaticMarks = 0;
    int programmaticClears = 0;

   private:
    CFakeCollector* owner_;
  };

  CFakeCollector() = default;
  ~CFakeCollector() override;

  // ICollectorServices
  CZelDom* FindDocument(IHTMLDocument2* document) override;
  long SetCurrentFrameByName(const CDaxString& target) override;
  bool QueueWorkItem(CWorkItem* item) override;
  void FirePacketsReady(long cookie, IDispatch* collection, long flags) override;
  void FireError(long daxerr) override;
  void FireLocalNavigation() override;
  void FireSpeakEmbedded(HWND window) override;
  void FireSelectChange() override;
  void FireResizeWindow(long width, long height) override;
  void ReportException(const CDomException& e) override;
  bool IsHighlighting() const override { return highlighting; }
  BYTE GetHighlightStyle() const override { return highlightStyle; }
  bool IsVisitedUrl(const CDaxString& url) const override { return visitedUrls.count(url.ToWide()) != 0; }
  bool IsRestoringPosition() const override { return restoringPosition; }
  void SetRefreshDue() override { refreshDue = true; }
  long RunPdfSubmission(const CDaxString& address) override;
  IPageEventSink* ConnectDocumentEvents(CZelDom* dom, long frameIndex) override;
  IPageEventSink* ConnectElementEvents(IHTMLElement* element, CZelDom* dom) override;

  // Steps the queued work as the core's Run does, without a time slice: a newer queued item replaces the
  // running one before its next step; an item ends when Step answers kFinished or throws (the exception is
  // reported as Error). Stops after maxSteps steps. Answers the number of steps taken.
  int RunQueuedWork(int maxSteps = 10000);
  bool HasWork() const { return pending_ || running_; }

  // The events raised so far, and only those with one DISPID.
  std::vector<Event> events;
  std::vector<const Event*> EventsOf(DAX_EVENT_DISPID id) const;
  // The delays RunQueuedWork read after each step.
  std::vector<long> delays;

  // State a test sets.
  std::map<IUnknown*, CZelDom*> documents;  // FindDocument compares by IUnknown identity
  std::vector<std::u16string> frameNames;   // SetCurrentFrameByName finds these
  long currentFrame = 0;
  bool highlighting = true;
  BYTE highlightStyle = 0;
  std::set<std::u16string> visitedUrls;
  bool restoringPosition = false;
  bool refreshDue = false;
  std::vector<std::u16string> pdfSubmissions;
  int liveSinks = 0;

 private:
  void Record(DAX_EVENT_DISPID id, std::vector<long> args, IDispatch* collection = nullptr);

  std::unique_ptr<CWorkItem> pending_;
  std::unique_ptr<CWorkItem> running_;
};
