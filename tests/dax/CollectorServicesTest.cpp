// What the models ask of the browser core: the error translation, the work-item base with its browser hand-off,
// and the test double's stepping of queued work, which the models' tests rely on.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testsupport/StubBrowser.h"
#include "com/runtime.h"
#include "testsupport/FakeCollector.h"
#include "html/page.h"

using namespace zelora::com;

namespace {

TEST(CollectorServicesTest, ExceptionNumbersTranslateToDaxerrCodes) {
  struct Case {
    long code;
    DAXERR expected;
  } cases[] = {
      {1, DAXERR_NAV_NoCurrent},  {2, DAXERR_NAV_NoCurrent},   {5, DAXERR_NAV_NoCurrent},
      {6, DAXERR_NAV_EndOfPage},  {11, DAXERR_ATR_EdgeRight}, {17, DAXERR_NoDocument},
      {18, DAXERR_EmptyPage},     {19, DAXERR_DOMMutated},    {100, DAXERR_FormNotEntry},
      {101, DAXERR_SearchNotFound}, {0, DAXERR_Internal_Fail}, {20, DAXERR_Internal_Fail},
      {42, DAXERR_Internal_Fail}, {-1, DAXERR_Internal_Fail},
  };
  for (const auto& c : cases) EXPECT_EQ(ICollectorServices::ErrorFromCode(c.code), c.expected) << c.code;
  EXPECT_EQ(ICollectorServices::ErrorFromException(CDomException("x.cpp", 3)), DAXERR_Internal_Fail);
  EXPECT_EQ(ICollectorServices::ErrorFromException(CDomException(19)), DAXERR_DOMMutated);
}

// A work item that steps a given number of times, then finishes or throws.
class CountingItem : public CWorkItem {
 public:
  CountingItem(std::vector<int>* log, int id, int steps, long throwCode = 0, long delay = 0)
      : log_(log), id_(id), steps_(steps), throwCode_(throwCode), delay_(delay) {}
  ~CountingItem() override { log_->push_back(-id_); }
  long Step() override {
    log_->push_back(id_);
    if (--steps_ > 0) return kMoreWork;
    if (throwCode_) throw CDomException(throwCode_);
    return kFinished;
  }
  long Delay() override { return delay_; }

 private:
  std::vector<int>* log_;
  int id_, steps_;
  long throwCode_, delay_;
};

TEST(CollectorServicesTest, FakeCoreStepsQueuedWorkAndANewRequestWins) {
  std::vector<int> log;
  CFakeCollector core;
  EXPECT_FALSE(core.QueueWorkItem(new CountingItem(&log, 1, 3)));
  EXPECT_TRUE(core.QueueWorkItem(new CountingItem(&log, 2, 2, 0, 850)));  // the first is deleted unstepped
  EXPECT_EQ(log, (std::vector<int>{-1}));
  EXPECT_EQ(core.EventsOf(DAXEVENT_RunRequest).size(), 2u);
  EXPECT_EQ(core.RunQueuedWork(), 2);
  EXPECT_EQ(log, (std::vector<int>{-1, 2, 2, -2}));
  EXPECT_EQ(core.delays, (std::vector<long>{850, 850}));
  EXPECT_FALSE(core.HasWork());
}

TEST(CollectorServicesTest, FakeCoreReportsAThrowingStepAsError) {
  std::vector<int> log;
  CFakeCollector core;
  core.QueueWorkItem(new CountingItem(&log, 1, 1, 19));
  core.RunQueuedWork();
  core.QueueWorkItem(new CountingItem(&log, 2, 2, 42));
  core.RunQueuedWork();
  auto errors = core.EventsOf(DAXEVENT_Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]->args, (std::vector<long>{DAXERR_DOMMutated}));
  EXPECT_EQ(errors[1]->args, (std::vector<long>{DAXERR_Internal_Fail}));
  EXPECT_EQ(log, (std::vector<int>{1, -1, 2, 2, -2}));
}

TEST(CollectorServicesTest, WorkItemCarriesTheBrowserThroughAStream) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  std::vector<int> log;
  ComPtr<StubBrowser> browser = Make<StubBrowser>();
  const ULONG before = browser->RefCount();
  {
    CountingItem item(&log, 1, 1);
    EXPECT_EQ(item.GetBrowser(), nullptr);  // nothing marshalled
    ASSERT_EQ(item.MarshalBrowser(browser->Identity()), S_OK);
    IDaxBrowser* got = item.GetBrowser();
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(browser.IsSameObject(got));
    EXPECT_EQ(item.GetBrowser(), got);  // kept
  }
  EXPECT_EQ(browser->RefCount(), before);  // the item let go of what it held
  {
    CountingItem item(&log, 2, 1);
    ASSERT_EQ(item.MarshalBrowser(browser->Identity()), S_OK);
    ASSERT_EQ(item.MarshalBrowser(browser->Identity()), S_OK);  // replaces the first stream
  }  // never unmarshalled: released with the item
  EXPECT_EQ(browser->RefCount(), before);
  CoUninitialize();
}

TEST(CollectorServicesTest, FakeCoreRecordsEventsAndState) {
  CFakeCollector core;
  core.FirePacketsReady(7, nullptr, 3);
  core.FireSpeakEmbedded(nullptr);
  core.FireResizeWindow(640, 480);
  core.frameNames = {u"top", u"nav"};
  EXPECT_EQ(core.SetCurrentFrameByName(CDaxString(u"nav")), 0);
  EXPECT_EQ(core.currentFrame, 1);
  core.visitedUrls.insert(u"http://a/");
  EXPECT_TRUE(core.IsVisitedUrl(CDaxString(u"http://a/")));
  EXPECT_FALSE(core.IsVisitedUrl(CDaxString(u"http://A/")));
  ASSERT_EQ(core.events.size(), 3u);
  EXPECT_EQ(core.events[0].args, (std::vector<long>{7, 3}));
  EXPECT_EQ(core.events[2].args, (std::vector<long>{640, 480}));
  // Documents are found by identity, whichever interface the model asks with.
  ComPtr<IHTMLDocument2> doc, other;
  ASSERT_EQ(zelora::html::CreateDocumentFromText(u"<p>x</p>", u"http://a/", doc.Out()), S_OK);
  ASSERT_EQ(zelora::html::CreateDocumentFromText(u"<p>y</p>", u"http://b/", other.Out()), S_OK);
  ComPtr<IHTMLDocument3> doc3;
  ASSERT_EQ(doc.As(&doc3), S_OK);
  CZelDom* model = reinterpret_cast<CZelDom*>(&core);  // never dereferenced
  core.documents[doc3.Get()] = model;
  EXPECT_EQ(core.FindDocument(doc.Get()), model);
  EXPECT_EQ(core.FindDocument(other.Get()), nullptr);
  EXPECT_EQ(core.FindDocument(nullptr), nullptr);
  PageEventSinkPtr sink(core.ConnectDocumentEvents(nullptr, 0));
  EXPECT_EQ(core.liveSinks, 1);
  sink.reset();
  EXPECT_EQ(core.liveSinks, 0);
}

}  // namespace
