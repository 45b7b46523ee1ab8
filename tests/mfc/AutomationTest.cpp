// A command target as an event sink: its dispatch map by DISPID with typed parameters, its interface map
// for the event interface, and connection advice to a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/connection.h"
#include "mfc/Automation.h"

using namespace zelora::com;

namespace {

ZELORA_DEFINE_GUID(DIID_DSinkEvents, "5C1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F");

class Source : public Implements<ConnectionPointContainerImpl> {
 public:
  Source() { AddConnectionPoint(&events_); }
  ConnectionPoint events_{Identity(), DIID_DSinkEvents};
};

std::vector<std::string> gHeard;

class EventSink : public CCmdTarget {
 public:
  explicit EventSink(IUnknown* source) : source_(source) {
    EnableAutomation();
    advised_ = AfxConnectionAdvise(source_, DIID_DSinkEvents, GetIDispatch(FALSE), TRUE, &cookie_);
  }
  ~EventSink() override { AfxConnectionUnadvise(source_, DIID_DSinkEvents, GetIDispatch(FALSE), TRUE, cookie_); }
  BOOL advised_ = FALSE;
  DWORD cookie_ = 0;

 protected:
  void OnError(long code) { gHeard.push_back("error " + std::to_string(code)); }
  void OnNewDocuments(CString address) { gHeard.push_back("documents " + std::string(address.GetString())); }
  void OnMove(long x, long y) { gHeard.push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnEvent(IDispatch* event) { gHeard.push_back(event ? "event" : "no event"); }
  void OnUnload() { gHeard.push_back("unload"); }
  DECLARE_DISPATCH_MAP()
  DECLARE_INTERFACE_MAP()

 private:
  IUnknown* source_;
};

BEGIN_DISPATCH_MAP(EventSink, CCmdTarget)
  DISP_FUNCTION_ID(EventSink, "onfireerror", 1, OnError, VT_EMPTY, VTS_I4)
  DISP_FUNCTION_ID(EventSink, "onkeydown", 2, OnEvent, VT_EMPTY, VTS_DISPATCH)
  DISP_FUNCTION_ID(EventSink, "onnewdocuments", 8, OnNewDocuments, VT_EMPTY, VTS_BSTR)
  DISP_FUNCTION_ID(EventSink, "onunload", 12, OnUnload, VT_EMPTY, VTS_NONE)
  DISP_FUNCTION_ID(EventSink, "onmovewindow", 16, OnMove, VT_EMPTY, VTS_I4 VTS_I4)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(EventSink, CCmdTarget)
  INTERFACE_PART(EventSink, DIID_DSinkEvents, Dispatch)
END_INTERFACE_MAP()

}  // namespace

TEST(Automation, EventsReachTypedHandlersByDispidAndBadCallsReachNone) {
  ComPtr<Source> source = Make<Source>();
  ASSERT_TRUE(source);
  auto* sink = new EventSink(source->Identity());
  ASSERT_TRUE(sink->advised_);
  EXPECT_EQ(source->events_.SinkCount(), 1u);
  gHeard.clear();
  source->events_.FireEvent(1, {ComVariant(LONG{7})});
  source->events_.FireEvent(8, {ComVariant(u"http://example.org/")});
  source->events_.FireEvent(16, {ComVariant(LONG{10}), ComVariant(LONG{20})});
  source->events_.FireEvent(12);
  source->events_.FireEvent(2, {ComVariant(static_cast<IDispatch*>(nullptr))});
  source->events_.FireEvent(1, {ComVariant(u"not a number")});  // mismatch: not called
  source->events_.FireEvent(16, {ComVariant(LONG{1})});              // too few: not called
  source->events_.FireEvent(99);                                // unknown: ignored
  EXPECT_EQ(gHeard, (std::vector<std::string>{"error 7", "documents http://example.org/", "move 10,20", "unload",
                                              "no event"}));
  // The interface map answers the event interface with the dispatch implementation.
  ComPtr<IDispatch> d;
  EXPECT_EQ(sink->GetIDispatch(FALSE)->QueryInterface(DIID_DSinkEvents, d.OutVoid()), S_OK);
  DISPID id = 0;
  char16_t name[] = u"OnMoveWindow";
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(name)};
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, 16);
  d = nullptr;
  delete sink;  // unadvises
  EXPECT_EQ(source->events_.SinkCount(), 0u);
}
