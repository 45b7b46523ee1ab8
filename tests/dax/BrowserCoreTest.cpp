// The browser core over the real browser control: discovery of a page's documents and frames, the rebuild on
// every shown page, the visited addresses and the frame memory, the browser-window watcher, and the component's
// library as a host uses it (registered, created by ProgID, unloaded with no hook left behind).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/BrowserTestSupport.h"
#include "testsupport/LocalServer.h"
#include "ServerSupport.h"
#include "com/connection.h"
#include "com/runtime.h"
#include "dax/com/BrowserEventSink.h"
#include "dax/com/BrowserWindowWatcher.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/Collector.h"
#include "dax/com/FrameMemory.h"
#include "dax/com/HighlightColor.h"
#include "dax/com/UrlStampMap.h"
#include "dax/com/VisitedUrlList.h"
#include "dax/document/ZelDom.h"
#include "msaa/accessible.h"
#include "msaa/objectbase.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/user.h"

using zelora::com::BstrToUtf8;
using zelora::com::BstrView;
using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::com::Connection;
using zelora::com::DispatchSink;
using zelora::com::Make;
using zelora::test::html::Go;
using zelora::test::html::NewBrowser;
using zelora::test::html::Wait;
using zelora::test::dax::Regsvr;

namespace {

std::u16string CoreUrl(const std::string& name) {
  const std::string path = zelora::test::Fixture("dax/core/" + name);
  return u"file://" + std::u16string(path.begin(), path.end());
}

CDaxString Address(int n) {
  const std::string text = "http://example.com/a" + std::to_string(n);
  return CDaxString(std::u16string(text.begin(), text.end()));
}

// ---- Visited addresses and frame memory --------------------------------------------------------------------

TEST(UrlStampMapTest, KeepsTheNewestHundredAndForgetsTheOldest) {
  struct Case {
    const char* name;
    int startCounter;
    std::function<void(CUrlStampMap&)> run;
  };
  const Case cases[] = {
      {"101 addresses: the first goes", 0,
       [](CUrlStampMap& m) {
         for (int i = 0; i <= 100; ++i) m.Record(Address(i), nullptr);
         EXPECT_EQ(m.GetCount(), 100);
         EXPECT_FALSE(m.Contains(Address(0)));
         for (int i = 1; i <= 100; ++i) EXPECT_TRUE(m.Contains(Address(i))) << i;
       }},
      {"a second visit makes an address the newest", 0,
       [](CUrlStampMap& m) {
         for (int i = 0; i < 100; ++i) m.Record(Address(i), nullptr);
         m.Record(Address(0), nullptr);
         CDaxString forgotten;
         EXPECT_TRUE(m.Record(Address(100), &forgotten));
         EXPECT_EQ(forgotten.View(), Address(1).View());
         for (int i = 101; i < 199; ++i) m.Record(Address(i), nullptr);
         EXPECT_TRUE(m.Contains(Address(0)));
         m.Record(Address(199), nullptr);
         EXPECT_FALSE(m.Contains(Address(0)));
       }},
      {"stamps from before the counter wrapped are older", CUrlStampMap::kLastStamp - 50,
       [](CUrlStampMap& m) {
         for (int i = 0; i < 100; ++i) m.Record(Address(i), nullptr);  // 50 before the wrap, 50 after
         EXPECT_EQ(m.GetCounter(), 49);
         CDaxString forgotten;
         EXPECT_TRUE(m.Record(Address(100), &forgotten));
         EXPECT_EQ(forgotten.View(), Address(0).View());
       }},
      {"the last stamp is given out, then 0", CUrlStampMap::kLastStamp,
       [](CUrlStampMap& m) {
         m.Record(Address(0), nullptr);  // stamp 0x7FFFFFFE
         EXPECT_EQ(m.GetCounter(), 0);
         m.Record(Address(1), nullptr);  // stamp 0
         for (int i = 2; i < 100; ++i) m.Record(Address(i), nullptr);
         CDaxString forgotten;
         EXPECT_TRUE(m.Record(Address(100), &forgotten));
         EXPECT_EQ(forgotten.View(), Address(0).View());
       }},
      {"addresses differing in case are two entries", 0,
       [](CUrlStampMap& m) {
         m.Record(CDaxString(u"http://example.com/Page"), nullptr);
         m.Record(CDaxString(u"http://example.com/page"), nullptr);
         EXPECT_EQ(m.GetCount(), 2);
         EXPECT_FALSE(m.Contains(CDaxString(u"HTTP://example.com/page")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CUrlStampMap map;
    map.SetCounter(c.startCounter);
    c.run(map);
  }
}

TEST(UrlStampMapTest, FrameMemoryForgetsIndexAndStampTogether) {
  CFrameMemory& memory = CFrameMemory::The();
  memory.Clear();
  for (int i = 0; i <= 100; ++i) memory.Save(Address(i), i % 3);
  long frame = -1;
  EXPECT_EQ(memory.GetCount(), 100);
  EXPECT_EQ(memory.Stamps().GetCount(), 100);
  EXPECT_FALSE(memory.Lookup(Address(0), &frame));
  ASSERT_TRUE(memory.Lookup(Address(100), &frame));
  EXPECT_EQ(frame, 1);
  memory.Save(Address(100), 2);
  ASSERT_TRUE(memory.Lookup(Address(100), &frame));
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(memory.GetCount(), 100);
  memory.Clear();
}

// ---- The browser-window watcher ----------------------------------------------------------------------------

class FakeListener : public IBrowserWindowListener {
 public:
  explicit FakeListener(HWND window) : window_(window) {}
  void AddRef() override { ++refs; }
  void Release() override { --refs; }
  bool GetServerWindow(HWND* window) override {
    ++asked;
    *window = window_;
    return window_ != nullptr;
  }
  void OnWinEvent(DWORD event, IAccessible* accessible, const VARIANT& child) override {
    EXPECT_TRUE(accessible);
    EXPECT_EQ(child.vt, VT_I4);
    events.push_back(event);
    if (onEvent) onEvent();
  }
  void SetWindow(HWND window) { window_ = window; }

  int refs = 0;
  int asked = 0;
  std::vector<DWORD> events;
  std::function<void()> onEvent;

 private:
  HWND window_;
};

HWND MakeOtherWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Zelora Other Window";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST(BrowserWindowWatcherTest, HandsEachPageWindowsEventsToItsOwnListenerOnly) {
  CBrowserWindowWatcher& watcher = CBrowserWindowWatcher::The();
  ASSERT_FALSE(watcher.IsHooked());
  // The page windows of three controls that show nothing.
  ComPtr<IWebBrowser2> controls[] = {NewBrowser(), NewBrowser(), NewBrowser()};
  const HWND first = zelora::html::GetPageWindow(controls[0]);
  const HWND second = zelora::html::GetPageWindow(controls[1]);
  const HWND replaced = zelora::html::GetPageWindow(controls[2]);
  const HWND other = MakeOtherWindow();
  ASSERT_TRUE(first && second && replaced && other);
  FakeListener a(nullptr), b(second);
  watcher.AddListener(&a);
  watcher.AddListener(&b);
  EXPECT_TRUE(watcher.IsHooked());

  NotifyWinEvent(EVENT_OBJECT_CREATE, other, OBJID_CLIENT, CHILDID_SELF);  // another class: nobody is asked
  EXPECT_EQ(a.asked + b.asked, 0);

  NotifyWinEvent(EVENT_OBJECT_CREATE, second, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_TRUE(a.events.empty());
  EXPECT_EQ(b.events, std::vector<DWORD>({EVENT_OBJECT_CREATE}));

  // A listener learns its window late; then its window is claimed by it alone.
  NotifyWinEvent(EVENT_OBJECT_DESTROY, first, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_TRUE(a.events.empty());
  a.SetWindow(first);
  NotifyWinEvent(EVENT_OBJECT_DESTROY, first, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_EQ(a.events, std::vector<DWORD>({EVENT_OBJECT_DESTROY}));
  EXPECT_EQ(b.events.size(), 1u);

  // A listener whose control replaced its page window follows it.
  b.SetWindow(replaced);
  NotifyWinEvent(EVENT_OBJECT_CREATE, replaced, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_EQ(b.events.size(), 2u);

  // A listener removed by an earlier call of the same event is not called; a removed one hears nothing.
  a.onEvent = [&] { watcher.RemoveListener(&b); };
  NotifyWinEvent(EVENT_OBJECT_CREATE, first, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_CREATE, replaced, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_EQ(b.events.size(), 2u);
  EXPECT_TRUE(watcher.IsHooked());
  watcher.RemoveListener(&a);
  EXPECT_FALSE(watcher.IsHooked());
  NotifyWinEvent(EVENT_OBJECT_CREATE, first, OBJID_CLIENT, CHILDID_SELF);
  EXPECT_EQ(a.events.size(), 2u);
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(b.refs, 0);
  DestroyWindow(other);
}

// ---- A host of the browser object with the real control --------------------------------------------------------

struct Host {
  ComPtr<IDaxBrowser> dax;
  ComPtr<IWebBrowser2> control;
  ComPtr<DispatchSink> sink;
  Connection connection;
  std::vector<std::string> newDocuments;  // the addresses, in order
  std::vector<long> errors;
  std::vector<long> packetFlags;
  std::vector<ComPtr<IDispatch>> packets;
  int runRequests = 0;
  int unloads = 0;

  void Attach(ComPtr<IDaxBrowser> browser) {
    dax = std::move(browser);
    control = NewBrowser();
    sink = Make<DispatchSink>(DIID_DDaxBrowserEvents, [this](DISPID id, DISPPARAMS* p, VARIANT*) {
      const VARIANT* args = p->rgvarg;  // last argument first
      if (id == DAXEVENT_NewDocuments && p->cArgs == 1 && args[0].vt == VT_BSTR)
        newDocuments.push_back(BstrToUtf8(args[0].bstrVal));
      if (id == DAXEVENT_Error && p->cArgs == 1) errors.push_back(args[0].lVal);
      if (id == DAXEVENT_PacketsReady && p->cArgs == 3) {
        packetFlags.push_back(args[0].lVal);
        if (args[1].vt == VT_DISPATCH && args[1].pdispVal) packets.emplace_back(args[1].pdispVal);
      }
      if (id == DAXEVENT_RunRequest) ++runRequests;
      if (id == DAXEVENT_Unload) ++unloads;
      return S_OK;
    });
    ASSERT_EQ(connection.Connect(dax, DIID_DDaxBrowserEvents, sink->Identity()), S_OK);
    ASSERT_EQ(dax->put_WebBrowser(control), S_OK);
  }
  void Detach() {
    connection.Disconnect();
    dax = nullptr;
    control = nullptr;
  }
  void RunAll() {
    for (int i = 0; i < 1000 && runRequests > 0; ++i) {
      runRequests = 0;
      dax->Run();
    }
  }
  long Documents() {
    LONG n = -1;
    dax->get_NumberOfDocuments(&n);
    return n;
  }
  long CurrentFrame() {
    LONG n = -1;
    dax->get_CurrentFrame(&n);
    return n;
  }
  bool FrameSet() {
    VARIANT_BOOL set = VARIANT_FALSE;
    dax->IsFrameSet(&set);
    return set == VARIANT_TRUE;
  }
  // The titles of the documents in the core's order (the current frame is put back).
  std::vector<std::string> Titles() {
    const long current = CurrentFrame();
    std::vector<std::string> titles;
    for (long i = 0; i < Documents(); ++i) {
      dax->put_CurrentFrame(i);
      ComPtr<IDispatch> face, document;
      ComPtr<IDaxDocument> model;
      ComPtr<IHTMLDocument2> html;
      ComBstr title;
      if (SUCCEEDED(dax->get_DaxDocument(face.Out())) && face && SUCCEEDED(face.As(&model)) &&
          SUCCEEDED(model->get_HTMLDocument2(document.Out())) && document && SUCCEEDED(document.As(&html)))
        html->get_title(title.Out());
      titles.push_back(BstrToUtf8(title.Get()));
    }
    dax->put_CurrentFrame(current);
    return titles;
  }
  // The parent frame of each document in the core's order, as its summary gives it (-1 for none).
  std::vector<long> ParentFrames() {
    const long current = CurrentFrame();
    std::vector<long> parents;
    for (long i = 0; i < Documents(); ++i) {
      dax->put_CurrentFrame(i);
      ComPtr<IDispatch> face, summary;
      ComPtr<IDaxDocument> model;
      ComPtr<IDaxDocumentSummary> values;
      LONG parent = -2;
      if (SUCCEEDED(dax->get_DaxDocument(face.Out())) && face && SUCCEEDED(face.As(&model)) &&
          SUCCEEDED(model->get_QuickSummary(summary.Out())) && summary && SUCCEEDED(summary.As(&values)))
        values->get_ParentFrame(&parent);
      parents.push_back(parent);
    }
    dax->put_CurrentFrame(current);
    return parents;
  }
  // The packets collected so far that hold the text, with their VisitedLink flags.
  std::vector<long> VisitedFlagsOf(const std::u16string& text) {
    std::vector<long> flags;
    for (const auto& collection : packets) {
      ComPtr<IDaxPacketCollection> list;
      if (FAILED(collection.As(&list))) continue;
      LONG count = 0;
      list->get_Count(&count);
      for (LONG i = 0; i < count; ++i) {
        ComVariant item;
        ComPtr<IDaxPacket> packet;
        ComPtr<IDispatch> attributes;
        ComPtr<IDaxPacketAttributes> attrs;
        ComBstr said;
        if (FAILED(list->Item(ComVariant(i), item.Out())) || item.vt != VT_DISPATCH ||
            FAILED(item.pdispVal->QueryInterface(IID_IDaxPacket, packet.OutVoid())) ||
            FAILED(packet->get_Text(said.Out())) || BstrView(said.Get()).find(text) == std::u16string_view::npos ||
            FAILED(packet->get_Attributes(attributes.Out())) || !attributes || FAILED(attributes.As(&attrs)))
          continue;
        LONG visited = -1;
        attrs->get_VisitedLink(&visited);
        flags.push_back(visited);
      }
    }
    return flags;
  }
};

class BrowserCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(BrowserCoreTest, DiscoversTheDocumentsOfAPageInFrameOrder) {
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CURRENT_USER, u"Control Panel\\Colors", u"Hilight", u"255 0 0"),
            ERROR_SUCCESS);
  Host host;
  host.Attach(Make<CoDaxBrowser>());

  ASSERT_TRUE(Go(host.control, CoreUrl("frameset.html")));
  ASSERT_FALSE(host.newDocuments.empty());
  EXPECT_EQ(host.newDocuments.back(), zelora::test::html::Narrow(CoreUrl("frameset.html")));
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"One", "Two", "Inner", "Three"}));
  EXPECT_TRUE(host.FrameSet());
  EXPECT_EQ(host.CurrentFrame(), 0);
  EXPECT_EQ(CHighlightColor::The().View(), u"#ff0000");

  ASSERT_TRUE(Go(host.control, CoreUrl("iframes.html")));
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"Inline frames", "One", "Three"}));
  EXPECT_TRUE(host.FrameSet());

  ASSERT_TRUE(Go(host.control, CoreUrl("plain.html")));
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"Plain"}));
  EXPECT_FALSE(host.FrameSet());

  // Collecting the page runs as work: the first batch is flagged 2, the last 1; Abort ends a request.
  host.packetFlags.clear();
  ASSERT_EQ(host.dax->CollectAllAsync(7), S_OK);
  host.RunAll();
  ASSERT_FALSE(host.packetFlags.empty());
  EXPECT_TRUE(host.packetFlags.front() & 2);
  EXPECT_TRUE(host.packetFlags.back() & 1);
  host.packetFlags.clear();
  ASSERT_EQ(host.dax->CollectAllAsync(8), S_OK);
  ASSERT_EQ(host.dax->Abort(), S_OK);
  host.RunAll();
  VARIANT_BOOL busy = VARIANT_TRUE;
  EXPECT_EQ(host.dax->IsWorkInProgress(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_FALSE);
  host.Detach();
}

TEST_F(BrowserCoreTest, RemembersVisitedAddressesAndTheFrameOfAPageLeftThroughHistory) {
  Host host;
  host.Attach(Make<CoDaxBrowser>());

  // Visited: the first page was shown, the other never.
  ASSERT_TRUE(Go(host.control, CoreUrl("one.html")));
  host.unloads = 0;
  ASSERT_TRUE(Go(host.control, CoreUrl("plain.html")));
  EXPECT_EQ(host.unloads, 1);  // the page left is heard once, however often it was rebuilt
  ASSERT_EQ(host.dax->CollectAllAsync(1), S_OK);
  host.RunAll();
  EXPECT_EQ(host.VisitedFlagsOf(u"the first page"), std::vector<long>({1}));
  EXPECT_EQ(host.VisitedFlagsOf(u"a page not seen"), std::vector<long>({0}));

  // The frameset is left through the history with its second frame current, and reached again.
  ASSERT_TRUE(Go(host.control, CoreUrl("frameset.html")));
  ASSERT_EQ(host.dax->put_CurrentFrame(1), S_OK);
  ASSERT_EQ(host.dax->Back(), S_OK);
  ASSERT_TRUE(Wait(host.control));
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"Plain"}));
  EXPECT_EQ(host.CurrentFrame(), 0);
  ASSERT_EQ(host.dax->Forward(), S_OK);
  ASSERT_TRUE(Wait(host.control));
  EXPECT_EQ(host.Documents(), 4);
  EXPECT_EQ(host.CurrentFrame(), 1);
  // Left by a link with its third frame current (the page's unload saves it), then reached with Back.
  ASSERT_EQ(host.dax->put_CurrentFrame(2), S_OK);
  ASSERT_TRUE(Go(host.control, CoreUrl("one.html")));
  ASSERT_EQ(host.dax->Back(), S_OK);
  ASSERT_TRUE(Wait(host.control));
  EXPECT_EQ(host.CurrentFrame(), 2);

  // A second browser object hears only its own pages; destroying one empties the memories only with the last.
  Host other;
  other.Attach(Make<CoDaxBrowser>());
  const size_t before = host.newDocuments.size();
  ASSERT_TRUE(Go(other.control, CoreUrl("three.html")));
  EXPECT_EQ(host.newDocuments.size(), before);
  ASSERT_FALSE(other.newDocuments.empty());
  EXPECT_EQ(other.newDocuments.back(), zelora::test::html::Narrow(CoreUrl("three.html")));
  other.Detach();
  EXPECT_TRUE(CVisitedUrlList::The().Contains(CDaxString(CoreUrl("one.html"))));
  host.Detach();
  EXPECT_FALSE(CVisitedUrlList::The().Contains(CDaxString(CoreUrl("one.html"))));
  EXPECT_FALSE(CBrowserWindowWatcher::The().IsHooked());
}

// A load is built and announced once: its DocumentComplete after the pane that showed it changes nothing, and a
// page with frames is built when they are there.
TEST_F(BrowserCoreTest, EachLoadIsBuiltAndAnnouncedOnce) {
  struct Case {
    const char* what;
    std::function<bool(Host&)> load;
    size_t announced;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"a plain page", [](Host& h) { return Go(h.control, CoreUrl("plain.html")); }, 1, {"Plain"}},
      {"its refresh", [](Host& h) { return h.dax->Refresh() == S_OK && Wait(h.control); }, 1, {"Plain"}},
      {"a page with inline frames", [](Host& h) { return Go(h.control, CoreUrl("iframes.html")); }, 1,
       {"Inline frames", "One", "Three"}},
      {"back", [](Host& h) { return h.dax->Back() == S_OK && Wait(h.control); }, 1, {"Plain"}},
      {"a frameset", [](Host& h) { return Go(h.control, CoreUrl("frameset.html")); }, 1,
       {"One", "Two", "Inner", "Three"}},
  };
  Host host;
  host.Attach(Make<CoDaxBrowser>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.newDocuments.clear();
    ASSERT_TRUE(c.load(host));
    host.RunAll();
    EXPECT_EQ(host.newDocuments.size(), c.announced);
    EXPECT_EQ(host.Titles(), c.titles);
    EXPECT_TRUE(host.errors.empty());
  }
  host.Detach();
}

// A page is built once its load has run its script: a load handler that writes the page's first words is read
// from the page as it left it, from the reader's place at the top, not from words it took out.
TEST_F(BrowserCoreTest, APageIsBuiltAsItsLoadLeftIt) {
  Host host;
  host.Attach(Make<CoDaxBrowser>());
  ASSERT_TRUE(Go(host.control, CoreUrl("loadfilled.html")));
  host.RunAll();
  EXPECT_EQ(host.newDocuments.size(), 1u);
  ASSERT_EQ(host.dax->PlayBegin(1, PLAY_FROM_CURSOR), S_OK);
  host.RunAll();
  EXPECT_EQ(host.VisitedFlagsOf(u"Filled by its load").size(), 1u);
  EXPECT_TRUE(host.VisitedFlagsOf(u"Not filled").empty());
  EXPECT_EQ(host.VisitedFlagsOf(u"Words after it").size(), 1u);
  host.Detach();
}

// Inline frames that load scripts put in (the page's adds one whose page adds another), and one that a script
// puts in later before them, are built where they land as they come: the page is announced once, each frame is
// numbered in document order with its parent's number, and the current frame and the reading position in it
// stay where they were.
TEST_F(BrowserCoreTest, FramesThatScriptsAddAreBuiltWhereTheyLandAndThePageIsNotBuiltAgain) {
  Host host;
  host.Attach(Make<CoDaxBrowser>());
  host.newDocuments.clear();
  ASSERT_TRUE(Go(host.control, CoreUrl("addsframe.html")));
  for (int i = 0; i < 100 && host.Documents() < 3; ++i) {
    zelora::html::PumpBrowser(host.control, 20);
    host.RunAll();
  }
  EXPECT_EQ(host.newDocuments.size(), 1u);
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"Adds a frame", "Added one", "Three"}));
  EXPECT_EQ(host.ParentFrames(), std::vector<long>({-1, 0, 1}));

  // The reader in the last frame, on its text; a script puts a frame in before the others.
  ASSERT_EQ(host.dax->put_CurrentFrame(2), S_OK);
  ComPtr<IDispatch> read;
  ASSERT_EQ(host.dax->RenderJump(DAXNAV_FIRST, DAXUNIT_ITEM, read.Out()), S_OK);
  ComPtr<IHTMLWindow2> window;
  ASSERT_TRUE(zelora::test::html::Doc(host.control));
  zelora::test::html::Doc(host.control)->get_parentWindow(window.Out());
  ComVariant ignored;
  ASSERT_EQ(window->execScript(ComBstr(u"var f = document.createElement('iframe'); f.src = 'one.html';"
                                       u"document.getElementById('early').appendChild(f)"),
                               ComBstr(u"JavaScript"), ignored.Out()),
            S_OK);
  for (int i = 0; i < 100 && host.Documents() < 4; ++i) {
    zelora::html::PumpBrowser(host.control, 20);
    host.RunAll();
  }
  EXPECT_EQ(host.newDocuments.size(), 1u);
  EXPECT_EQ(host.Titles(), std::vector<std::string>({"Adds a frame", "One", "Added one", "Three"}));
  EXPECT_EQ(host.ParentFrames(), std::vector<long>({-1, 0, 0, 2}));
  EXPECT_EQ(host.CurrentFrame(), 3);
  ComPtr<IDispatch> again;
  ASSERT_EQ(host.dax->RenderJump(DAXNAV_CURRENT, DAXUNIT_ITEM, again.Out()), S_OK);
  host.packets = {again};
  EXPECT_EQ(host.VisitedFlagsOf(u"The third frame").size(), 1u);
  EXPECT_TRUE(host.errors.empty());
  host.Detach();
}

// A link followed into a frame, named by its target or holding the link, shows a new document there: the page is
// built again once, with that frame current, and the reading goes on in it.
TEST_F(BrowserCoreTest, ALinkIntoAFrameRebuildsThePageWithThatFrameCurrent) {
  struct Case {
    const char* page;
    long linkFrame;  // the frame that holds the link
    std::vector<std::string> titles;  // after the link
  };
  const Case cases[] = {
      {"targets.html", 0, {"Links", "Three"}},
      {"iframelink.html", 1, {"Inline link", "Three"}},
  };
  Host host;
  host.Attach(Make<CoDaxBrowser>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(Go(host.control, CoreUrl(c.page)));
    host.RunAll();
    host.newDocuments.clear();
    ASSERT_EQ(host.dax->put_CurrentFrame(c.linkFrame), S_OK);
    ComPtr<IDispatch> link;
    ASSERT_EQ(host.dax->RenderJump(DAXNAV_FIRST, DAXUNIT_LINK, link.Out()), S_OK);
    ASSERT_EQ(host.dax->ActivateLink(DAXKEY_NONE), S_OK);
    ASSERT_TRUE(Wait(host.control));
    host.RunAll();
    EXPECT_EQ(host.newDocuments.size(), 1u);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.Titles(), c.titles);
    EXPECT_EQ(host.CurrentFrame(), 1);
    ComPtr<IDispatch> read;
    EXPECT_EQ(host.dax->RenderJump(DAXNAV_FIRST, DAXUNIT_ITEM, read.Out()), S_OK);
  }
  host.Detach();
}

// When the page's window has loaded, the component associates its labels again: the access keys of a list and of
// an embedded object join those of the links, fields and labels found when it was built, and a label's key still
// reaches the field it is for.
TEST_F(BrowserCoreTest, TheWindowsLoadAddsTheAccessKeysOfListsAndObjects) {
  Host host;
  ComPtr<CoDaxBrowser> browser = Make<CoDaxBrowser>();
  host.Attach(browser);
  ASSERT_TRUE(Go(host.control, CoreUrl("labels.html")));
  host.RunAll();
  ASSERT_EQ(host.Titles(), std::vector<std::string>{"Labels"});
  ComBstr keys;
  ASSERT_EQ(host.dax->get_AccesskeysList(keys.Out()), S_OK);
  std::u16string sorted(BstrView(keys.Get()));
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, u"NOPS");
  ASSERT_EQ(host.dax->ActivateAccesskeyNode(ComBstr(u"N")), S_OK);
  CZelDom* dom = nullptr;
  ASSERT_EQ(browser->GetCore()->GetCurrentDocument(dom), 0);
  EXPECT_EQ(dom->GetPOR().GetTagEnum(), DAX_INPUT);
  browser = nullptr;
  host.Detach();
}

// A META refresh is carried out once per load, with the user's option off (the page's own period) and on (the
// user's period): a page that moves at once reaches its target, and a page that reloads itself at once reloads
// at most once per period instead of loading again and again.
TEST_F(BrowserCoreTest, AMetaRefreshIsCarriedOutOncePerLoad) {
  struct Case {
    const char* page;
    long setting;
    int pumpMs;
    std::string title;        // the page shown at the end
    size_t fewest, most;      // the pages announced meanwhile
  };
  const Case cases[] = {
      {"meta-redirect.html", 0, 1500, "Arrived", 2, 2},
      {"meta-redirect.html", 1, 2500, "Arrived", 2, 2},
      {"meta-self.html", 0, 3000, "Ticker", 2, 3},   // every 2 seconds
      {"meta-self.html", 1, 2500, "Ticker", 2, 4},   // every second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " / " + std::to_string(c.setting));
    Host host;
    host.Attach(Make<CoDaxBrowser>());
    ASSERT_EQ(host.dax->put_IntSetting(AUTO_META_REFRESH_VAL, c.setting), S_OK);
    ASSERT_TRUE(Go(host.control, CoreUrl(c.page)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.pumpMs);
    while (std::chrono::steady_clock::now() < end) {  // the page's timers come through the window's queue
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      zelora::html::PumpBrowser(host.control, 20);
      host.RunAll();
    }
    ASSERT_TRUE(Wait(host.control));
    EXPECT_EQ(host.Titles(), std::vector<std::string>{c.title});
    EXPECT_GE(host.newDocuments.size(), c.fewest);
    EXPECT_LE(host.newDocuments.size(), c.most);
    host.Detach();
  }
}

TEST_F(BrowserCoreTest, StoppingAPageWhoseFrameStillLoadsRebuildsItOnce) {
  zelora::test::html::LocalServer server;
  Host host;
  host.Attach(Make<CoDaxBrowser>());
  ASSERT_TRUE(Go(host.control, CoreUrl("one.html")));
  host.newDocuments.clear();
  ASSERT_EQ(zelora::test::html::Start(host.control, server.Url("/frames?1")), S_OK);
  for (int i = 0; i < 600 && host.newDocuments.empty(); ++i) zelora::html::PumpBrowser(host.control, 50);
  ASSERT_EQ(host.newDocuments.size(), 1u);
  ASSERT_EQ(host.control->Stop(), S_OK);
  host.RunAll();
  ASSERT_TRUE(Wait(host.control));
  host.RunAll();
  EXPECT_EQ(host.newDocuments.size(), 1u);
  EXPECT_EQ(host.Titles().front(), "Frames");
  EXPECT_TRUE(host.errors.empty());
  host.Detach();
}

// An accessible object of the page window with a role and a name.
class NamedObject : public zelora::msaa::AccessibleBase {
 public:
  NamedObject(HWND window, LONG role, std::u16string name) : AccessibleBase(window), role_(role), name_(std::move(name)) {}

 protected:
  LONG Role() override { return role_; }
  bool HasName() override { return true; }
  std::u16string Name() override { return name_; }

 private:
  LONG role_;
  std::u16string name_;
};

TEST_F(BrowserCoreTest, OnlyAPaneThatStoodForAnAddressEndsThePage) {
  struct Case {
    LONG role;
    const char16_t* name;
    bool ends;
  };
  const Case cases[] = {
      {ROLE_SYSTEM_STATICTEXT, u"10:30", false},
      {ROLE_SYSTEM_PANE, u"Search", false},
      {ROLE_SYSTEM_PANE, u"http://example.com/", true},
  };
  for (const Case& c : cases) {
    Host host;
    ComPtr<CoDaxBrowser> browser = Make<CoDaxBrowser>();
    host.Attach(browser);
    ASSERT_TRUE(Go(host.control, CoreUrl("one.html")));
    CBrowserEventSink* sink = browser->GetCore()->GetBrowserSink();
    ASSERT_TRUE(sink && sink->IsPageComplete());
    auto object = Make<NamedObject>(zelora::html::GetPageWindow(host.control), c.role, c.name);
    ComVariant self(static_cast<LONG>(CHILDID_SELF));
    sink->OnWinEvent(EVENT_OBJECT_DESTROY, object.Get(), self);
    EXPECT_EQ(sink->IsPageComplete(), !c.ends) << BstrToUtf8(ComBstr(std::u16string_view(c.name)).Get());
    browser = nullptr;
    host.Detach();
  }
}

// ---- The library as a host uses it ---------------------------------------------------------------------------


bool ServerIsLoaded() { return zelora::test::dax::IsLoaded(ZELORA_ORVDAX); }

TEST_F(BrowserCoreTest, TheLibraryRebuildsForItsHostAndLeavesNoHookWhenUnloaded) {
  ASSERT_EQ(Regsvr({"/s", ZELORA_ORVDAX}), 0);
  {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"ORVDAX.CoDaxBrowser", &clsid), S_OK);
    ComPtr<IDaxBrowser> browser;
    ASSERT_EQ(zelora::com::Create(clsid, &browser), S_OK);
    Host host;
    host.Attach(browser);
    browser = nullptr;
    ASSERT_TRUE(Go(host.control, CoreUrl("frameset.html")));
    ASSERT_FALSE(host.newDocuments.empty());
    EXPECT_EQ(host.Documents(), 4);
    host.Detach();
  }
  ASSERT_EQ(Regsvr({"/u", "/s", ZELORA_ORVDAX}), 0);
  EXPECT_TRUE(ServerIsLoaded());
  CoFreeUnusedLibraries();
  EXPECT_FALSE(ServerIsLoaded());

  // Events of a page window after the unload reach no procedure of the library (which would crash).
  ComPtr<IWebBrowser2> control = NewBrowser();
  ASSERT_TRUE(Go(control, CoreUrl("one.html")));
  ASSERT_TRUE(Go(control, CoreUrl("three.html")));
}

}  // namespace
