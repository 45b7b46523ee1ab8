// Connection points: advising, raising events, unadvising, and the client helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TestInterfaces.h"
#include "com/connection.h"

using namespace zelora::com;

namespace {

ZELORA_DEFINE_GUID(DIID_DTestEvents, "9A0E1C2D-3B4A-4F5E-8D6C-7B8A9F0E1D20");
ZELORA_DEFINE_GUID(DIID_DOtherEvents, "9A0E1C2D-3B4A-4F5E-8D6C-7B8A9F0E1D21");

class Source : public Implements<ITestA, ConnectionPointContainerImpl>, zelora::test::Counted {
 public:
  Source() { AddConnectionPoint(&events_); }
  HRESULT STDMETHODCALLTYPE GetA(LONG* v) override {
    *v = 0;
    return S_OK;
  }
  ConnectionPoint events_{Identity(), DIID_DTestEvents};
};

// What a sink received: "<name>:<dispid>(<arg types and values>)".
struct Log {
  std::vector<std::string> lines;
};

std::string Describe(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4: return "i4 " + std::to_string(v.lVal);
    case VT_BSTR: return "bstr " + BstrToUtf8(v.bstrVal);
    case VT_DISPATCH: return "dispatch";
    case VT_EMPTY: return "empty";
    default: return "vt " + std::to_string(v.vt);
  }
}

ComPtr<DispatchSink> MakeSink(Log* log, const std::string& name, LONG answer = 0,
                              std::function<void()> during = nullptr) {
  return Make<DispatchSink>(DIID_DTestEvents, [=](DISPID id, DISPPARAMS* p, VARIANT* result) {
    std::string line = name + ":" + std::to_string(id) + "(";
    for (UINT i = 0; i < p->cArgs; ++i) line += (i ? ", " : "") + Describe(p->rgvarg[p->cArgs - 1 - i]);
    log->lines.push_back(line + ")");
    if (during) during();
    result->vt = VT_I4;
    result->lVal = answer;
    return S_OK;
  });
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { live_ = zelora::test::LiveObjects(); }
  void TearDown() override { EXPECT_EQ(zelora::test::LiveObjects(), live_); }
  int live_ = 0;
};

TEST_F(ConnectionTest, EventsReachEverySinkInPlaceOrderWithTheirOwnArguments) {
  ComPtr<Source> source = Make<Source>();
  Log log;
  auto first = MakeSink(&log, "first", 1), second = MakeSink(&log, "second", 2);
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(Advise(source->Identity(), DIID_DTestEvents, first->Identity(), &c1), S_OK);
  ASSERT_EQ(Advise(source->Identity(), DIID_DTestEvents, second->Identity(), &c2), S_OK);
  EXPECT_EQ(c1, 1u);
  EXPECT_EQ(c2, 2u);

  ComBstr url(u"http://example.org/");
  EXPECT_EQ(source->events_.FireEvent(8, {ComVariant(url.View())}), 2);  // the last sink's answer
  EXPECT_EQ(source->events_.FireEvent(9, {ComVariant(7), ComVariant(static_cast<IDispatch*>(nullptr)), ComVariant(3)}), 2);
  EXPECT_EQ(source->events_.FireEvent(10), 2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "first:8(bstr http://example.org/)", "second:8(bstr http://example.org/)",
                           "first:9(i4 7, dispatch, i4 3)", "second:9(i4 7, dispatch, i4 3)",
                           "first:10()", "second:10()"}));

  // The first place, once emptied, goes to the next sink advised, which is then called first.
  log.lines.clear();
  ASSERT_EQ(Unadvise(source->Identity(), DIID_DTestEvents, c1), S_OK);
  auto third = MakeSink(&log, "third", 3);
  DWORD c3 = 0;
  ASSERT_EQ(Advise(source->Identity(), DIID_DTestEvents, third->Identity(), &c3), S_OK);
  EXPECT_EQ(c3, 1u);
  source->events_.FireEvent(12);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"third:12()", "second:12()"}));
  EXPECT_EQ(Unadvise(source->Identity(), DIID_DTestEvents, c1 + 5), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(Unadvise(source->Identity(), DIID_DTestEvents, 0), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionTest, NoSinksAndRefusedSinks) {
  ComPtr<Source> source = Make<Source>();
  EXPECT_EQ(source->events_.FireEvent(1, {ComVariant(1)}), 0);
  ComPtr<IConnectionPoint> point;
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(source.As(&container), S_OK);
  EXPECT_EQ(container->FindConnectionPoint(DIID_DOtherEvents, point.Out()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(DIID_DTestEvents, point.Out()), S_OK);
  // A sink without the event interface.
  ComPtr<Source> notASink = Make<Source>();
  DWORD cookie = 99;
  EXPECT_EQ(point->Advise(notASink->Identity(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  IID iid{};
  point->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, DIID_DTestEvents);
  ComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(point->GetConnectionPointContainer(back.Out()), S_OK);
  EXPECT_TRUE(back.IsSameObject(source->Identity()));
}

TEST_F(ConnectionTest, SinksMayChangeTheListWhileAnEventIsRaised) {
  ComPtr<Source> source = Make<Source>();
  Log log;
  DWORD c1 = 0, c2 = 0, late = 0;
  ComPtr<DispatchSink> lateSink = MakeSink(&log, "late");
  // The first sink removes the second and adds another, which takes the emptied place; the walk in progress
  // skips the emptied place and does not call the new sink, which waits for the next event.
  auto first = MakeSink(&log, "first", 0, [&] {
    if (c2) source->events_.Unadvise(std::exchange(c2, 0));
    if (!late) source->events_.Advise(lateSink->Identity(), &late);
  });
  auto second = MakeSink(&log, "second");
  source->events_.Advise(first->Identity(), &c1);
  source->events_.Advise(second->Identity(), &c2);
  source->events_.FireEvent(5);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first:5()"}));
  log.lines.clear();
  source->events_.FireEvent(6);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"first:6()", "late:6()"}));
}

TEST_F(ConnectionTest, ConnectionPointsShareTheContainersLifetime) {
  Log log;
  auto sink = MakeSink(&log, "s");
  ComPtr<IConnectionPoint> point;
  {
    ComPtr<Source> source = Make<Source>();
    ComPtr<IConnectionPointContainer> container;
    source.As(&container);
    container->FindConnectionPoint(DIID_DTestEvents, point.Out());
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink->Identity(), &cookie), S_OK);
  }
  // The connection point keeps its container (and so the sink's reference) alive.
  ComPtr<IEnumConnections> e;
  ASSERT_EQ(point->EnumConnections(e.Out()), S_OK);
  CONNECTDATA cd[2] = {};
  ULONG fetched = 0;
  EXPECT_EQ(e->Next(2, cd, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(cd[0].dwCookie, 1u);
  ComPtr<IUnknown> got = ComPtr<IUnknown>::Adopt(cd[0].pUnk);
  EXPECT_TRUE(got.IsSameObject(sink->Identity()));
  EXPECT_EQ(sink->RefCount(), 4u);  // ours, the connection's, the enumerator's snapshot, and `got`
  e = nullptr;
  got = nullptr;
  point = nullptr;  // the last reference: the container goes, and releases the sink
  EXPECT_EQ(sink->RefCount(), 1u);
}

TEST_F(ConnectionTest, ConnectionObjectUnadvisesWhenItGoes) {
  ComPtr<Source> source = Make<Source>();
  Log log;
  auto sink = MakeSink(&log, "s");
  {
    Connection c;
    ASSERT_EQ(c.Connect(source->Identity(), DIID_DTestEvents, sink->Identity()), S_OK);
    EXPECT_TRUE(c.IsConnected());
    EXPECT_EQ(source->events_.SinkCount(), 1u);
    Connection bad;
    EXPECT_EQ(bad.Connect(source->Identity(), DIID_DOtherEvents, sink->Identity()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(bad.IsConnected());
  }
  EXPECT_EQ(source->events_.SinkCount(), 0u);
  ComPtr<IEnumConnectionPoints> points;
  ComPtr<IConnectionPointContainer> container;
  source.As(&container);
  ASSERT_EQ(container->EnumConnectionPoints(points.Out()), S_OK);
  IConnectionPoint* p = nullptr;
  EXPECT_EQ(points->Next(1, &p, nullptr), S_OK);
  EXPECT_EQ(p, static_cast<IConnectionPoint*>(&source->events_));
  p->Release();
}

}  // namespace
