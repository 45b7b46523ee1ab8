// The time-sliced work of the browser object: queueing, superseding, Abort, the 1000 ms slice measured on a
// manual clock, delays, errors from steps, and what happens without documents. Test work items stand in for
// the collecting, play and search items; every event reaches a sink advised on the browser object.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/Collector.h"
#include "dax/model/DomException.h"
#include "html/page.h"
#include "testsupport/Support.h"
#include "win/time.h"

using zelora::com::ComPtr;
using zelora::com::Connection;
using zelora::com::DispatchSink;
using zelora::com::Make;

namespace {

// The events a sink received: "<dispid>" followed by its integer arguments, first parameter first.
class EventLog {
 public:
  ComPtr<DispatchSink> MakeSink(std::function<void(DISPID)> onEvent = {}) {
    return Make<DispatchSink>(DIID_DDaxBrowserEvents, [this, onEvent](DISPID id, DISPPARAMS* p, VARIANT*) {
      std::string line = std::to_string(id);
      for (UINT i = p->cArgs; i-- > 0;)
        if (p->rgvarg[i].vt == VT_I4) line += " " + std::to_string(p->rgvarg[i].lVal);
      lines.push_back(line);
      if (onEvent) onEvent(id);
      return S_OK;
    });
  }
  std::vector<std::string> lines;
};

// A work item driven by a script: each step advances the clock, may run an action, then answers the next
// result of the list (kFinished when the list is used up). Its life is written to a shared journal.
class ScriptedItem : public CWorkItem {
 public:
  ScriptedItem(std::string name, std::vector<std::string>* journal, std::vector<long> results, long delay = 0,
               uint64_t stepMs = 1)
      : name_(std::move(name)), journal_(journal), results_(std::move(results)), delay_(delay), stepMs_(stepMs) {}
  ~ScriptedItem() override {
    journal_->push_back(name_ + " deleted");
    if (onDelete) onDelete();
  }
  long Step() override {
    journal_->push_back(name_ + " step");
    if (clock) clock->Advance(stepMs_);
    if (onStep) onStep(steps_);
    if (throwCode) throw CDomException(throwCode);
    return steps_ < results_.size() ? results_[steps_++] : kFinished;
  }
  long Delay() override { return delay_; }

  zelora::win::ManualClock* clock = nullptr;
  std::function<void(size_t)> onStep;
  std::function<void()> onDelete;
  long throwCode = 0;

 private:
  std::string name_;
  std::vector<std::string>* journal_;
  std::vector<long> results_;
  long delay_;
  uint64_t stepMs_;
  size_t steps_ = 0;
};

class BrowserRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zelora::win::SetClockForTesting(&clock_);
    browser_ = Make<CoDaxBrowser>();
    ASSERT_TRUE(browser_);
    ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
    sink_ = log_.MakeSink([this](DISPID id) {
      if (onEvent) onEvent(id);
    });
    ASSERT_EQ(connection_.Connect(browser_->Identity(), DIID_DDaxBrowserEvents, sink_->Identity()), S_OK);
    core_ = browser_->GetCore();
  }
  void TearDown() override {
    connection_.Disconnect();
    browser_ = nullptr;
    zelora::win::SetClockForTesting(nullptr);
  }

  void AddPage() {
    ComPtr<IHTMLDocument2> doc;
    ASSERT_EQ(zelora::html::CreateDocumentFromText(u"<body><p>Hello</p></body>", u"http://example.com/", doc.Out()),
              S_OK);
    ASSERT_EQ(browser_->AddDocument(doc), S_OK);
  }
  ScriptedItem* Item(const std::string& name, std::vector<long> results, long delay = 0, uint64_t stepMs = 1) {
    auto* item = new ScriptedItem(name, &journal_, std::move(results), delay, stepMs);
    item->clock = &clock_;
    return item;
  }
  bool Busy() {
    VARIANT_BOOL busy = VARIANT_FALSE;
    EXPECT_EQ(browser_->IsWorkInProgress(&busy), S_OK);
    return busy == VARIANT_TRUE;
  }

  zelora::win::ManualClock clock_{5000};
  ComPtr<CoDaxBrowser> browser_;
  CCollector* core_ = nullptr;
  EventLog log_;
  ComPtr<DispatchSink> sink_;
  Connection connection_;
  std::vector<std::string> journal_;
  std::function<void(DISPID)> onEvent;
};

using Lines = std::vector<std::string>;

TEST_F(BrowserRunTest, NewerRequestsSupersedePendingAndRunningWork) {
  AddPage();
  // Two requests before the next Run: the first never steps; one RunRequest 0 per request.
  core_->QueueWorkItem(Item("a", {2, 2}));
  ScriptedItem* b = Item("b", {2, 2, 2}, 850);
  // While b takes its second step, an event handler queues c.
  b->onStep = [&](size_t n) {
    if (n == 1) core_->QueueWorkItem(Item("c", {3}));
  };
  core_->QueueWorkItem(b);
  EXPECT_EQ(journal_, Lines({"a deleted"}));
  EXPECT_EQ(log_.lines, Lines({"14 0", "14 0"}));
  EXPECT_TRUE(Busy());

  // b steps once and asks for 850 ms: the slice ends and RunRequest carries the delay.
  log_.lines.clear();
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"a deleted", "b step"}));
  EXPECT_EQ(log_.lines, Lines({"14 850"}));

  // c, queued during b's step, ends b before its next step, and runs in the same slice.
  journal_.clear();
  log_.lines.clear();
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"b step", "b deleted", "c step", "c deleted"}));
  EXPECT_EQ(log_.lines, Lines({"14 0"}));  // the queueing's own request; c finished
  EXPECT_FALSE(Busy());
}

TEST_F(BrowserRunTest, SliceEndsAtTheDeadlineTestedBeforeEachStep) {
  AddPage();
  core_->QueueWorkItem(Item("long", std::vector<long>(10, 2), 0, 400));
  log_.lines.clear();
  browser_->Run();  // steps at 0, 400, 800 ms; at 1200 the deadline has passed
  EXPECT_EQ(journal_, Lines(3, "long step"));
  EXPECT_EQ(log_.lines, Lines({"14 0"}));
  EXPECT_TRUE(Busy());
  journal_.clear();
  browser_->Run();  // a new slice goes on with the same item
  EXPECT_EQ(journal_, Lines(3, "long step"));
}

TEST_F(BrowserRunTest, AbortWhileIdleDoesNothingAndWhileBusyEndsAllWork) {
  AddPage();
  EXPECT_EQ(browser_->Abort(), S_OK);
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(Busy());

  core_->QueueWorkItem(Item("a", {2, 2, 2}, 5));
  browser_->Run();
  EXPECT_TRUE(Busy());
  log_.lines.clear();
  journal_.clear();
  EXPECT_EQ(browser_->Abort(), S_OK);
  EXPECT_EQ(log_.lines, Lines({"14 0"}));
  EXPECT_TRUE(Busy());
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"a deleted"}));
  EXPECT_FALSE(Busy());
  EXPECT_EQ(log_.lines, Lines({"14 0"}));

  // Run with nothing queued: nothing raised, not busy.
  log_.lines.clear();
  browser_->Run();
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(Busy());
}

TEST_F(BrowserRunTest, StepErrorsAreReportedWithTheMappedCode) {
  AddPage();
  struct Case {
    long thrown;
    long reported;
  };
  for (const Case& c : {Case{19, 18}, Case{18, 19}, Case{42, -1}, Case{3, 1}, Case{17, 17}, Case{101, 23}}) {
    journal_.clear();
    log_.lines.clear();
    ScriptedItem* item = Item("x", {2});
    item->throwCode = c.thrown;
    core_->QueueWorkItem(item);
    core_->QueueWorkItem(Item("y", {3}));  // not reached by the error: it supersedes x first
    core_->QueueWorkItem(item = Item("z", {2}));
    item->throwCode = c.thrown;
    log_.lines.clear();
    browser_->Run();
    EXPECT_EQ(log_.lines, Lines({"1 " + std::to_string(c.reported)})) << c.thrown;
    EXPECT_EQ(journal_, Lines({"x deleted", "y deleted", "z step", "z deleted"}));
    EXPECT_FALSE(Busy());
  }
}

TEST_F(BrowserRunTest, AnyStepResultButMoreWorkEndsTheItem) {
  AddPage();
  core_->QueueWorkItem(Item("odd", {7, 2}));
  core_->QueueWorkItem(Item("odd", {7, 2}));
  journal_.clear();
  log_.lines.clear();
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"odd step", "odd deleted"}));
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(Busy());
}

TEST_F(BrowserRunTest, WorkIsDroppedWithoutDocuments) {
  core_->QueueWorkItem(Item("a", {2}));
  core_->QueueWorkItem(Item("b", {2}));
  log_.lines.clear();
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"a deleted", "b deleted"}));
  EXPECT_TRUE(log_.lines.empty());
  EXPECT_FALSE(Busy());
}

TEST_F(BrowserRunTest, RunEnteredFromItsOwnEventReturnsAndTheOuterRunGoesOn) {
  AddPage();
  // A host that calls Run as soon as it is asked, from inside the event.
  onEvent = [&](DISPID id) {
    if (id == DAXEVENT_RunRequest) browser_->Run();
  };
  ScriptedItem* a = Item("a", {2, 3}, 5);
  // A's destructor queues new work, which the outer Run takes up.
  a->onDelete = [&] { core_->QueueWorkItem(Item("b", {3})); };
  core_->QueueWorkItem(a);  // Run from the request: a steps and asks for 5 ms; the nested Run returns at once
  EXPECT_EQ(journal_, Lines({"a step"}));
  browser_->Run();
  EXPECT_EQ(journal_, Lines({"a step", "a step", "a deleted", "b step", "b deleted"}));
  EXPECT_FALSE(Busy());
}

TEST_F(BrowserRunTest, DestroyingDocumentsEndsTheWorkAtOnce) {
  AddPage();
  core_->QueueWorkItem(Item("a", {2, 2, 2}, 5));
  browser_->Run();
  journal_.clear();
  EXPECT_EQ(browser_->DestroyDocuments(), S_OK);
  EXPECT_EQ(journal_, Lines({"a deleted"}));
  browser_->Run();
  EXPECT_FALSE(Busy());
}

}  // namespace
