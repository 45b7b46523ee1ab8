// The browser object's members: set-up, argument checks (E_INVALIDARG without an event), reported and quiet
// failures, frames, settings and the raising of its events, observed through an advised sink.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/Collector.h"
#include "html/browser.h"
#include "html/page.h"
#include "testsupport/Support.h"

using zelora::com::BstrToUtf8;
using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::Connection;
using zelora::com::DispatchSink;
using zelora::com::Make;

namespace {

using Lines = std::vector<std::string>;

class BrowserMembersTest : public ::testing::Test {
 protected:
  void SetUp() override { browser_ = Fresh(); }
  void TearDown() override {
    connection_.Disconnect();
    browser_ = nullptr;
  }

  // A new browser object with the test's sink advised.
  ComPtr<CoDaxBrowser> Fresh() {
    connection_.Disconnect();
    ComPtr<CoDaxBrowser> b = Make<CoDaxBrowser>();
    sink_ = Make<DispatchSink>(DIID_DDaxBrowserEvents, [this](DISPID id, DISPPARAMS* p, VARIANT*) {
      std::string line = std::to_string(id);
      for (UINT i = p->cArgs; i-- > 0;) {
        const VARIANT& v = p->rgvarg[i];
        if (v.vt == VT_I4) line += " " + std::to_string(v.lVal);
        if (v.vt == VT_BSTR) line += " " + BstrToUtf8(v.bstrVal);
        if (v.vt == VT_DISPATCH) line += v.pdispVal ? " obj" : " null";
      }
      log_.push_back(line);
      if (onEvent) onEvent(id);
      return S_OK;
    });
    EXPECT_EQ(connection_.Connect(b->Identity(), DIID_DDaxBrowserEvents, sink_->Identity()), S_OK);
    return b;
  }
  void AddPages(int count) {
    for (int i = 0; i < count; ++i) {
      ComPtr<IHTMLDocument2> doc;
      ASSERT_EQ(zelora::html::CreateDocumentFromText(u"<body><p>Frame <a href='#a'>link</a></p></body>",
                                                     u"http://example.com/", doc.Out()),
                S_OK);
      ASSERT_EQ(browser_->AddDocument(doc), S_OK);
    }
  }
  LONG Frame() {
    LONG f = -5;
    EXPECT_EQ(browser_->get_CurrentFrame(&f), S_OK);
    return f;
  }

  ComPtr<CoDaxBrowser> browser_;
  ComPtr<DispatchSink> sink_;
  Connection connection_;
  Lines log_;
  std::function<void(DISPID)> onEvent;
};

TEST_F(BrowserMembersTest, SetUpTakesOneBrowserControlOrPageScriptOnce) {
  ComPtr<IWebBrowser2> control;
  ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, control.Out()), S_OK);
  EXPECT_EQ(browser_->put_WebBrowser(nullptr), E_FAIL);
  EXPECT_EQ(browser_->put_WebBrowser(browser_.Get()), E_FAIL);  // not a browser control
  EXPECT_EQ(browser_->put_WebBrowser(control), S_OK);
  ComPtr<IWebBrowser2> other;
  ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, other.Out()), S_OK);
  EXPECT_EQ(browser_->put_WebBrowser(other), E_FAIL);
  ComPtr<IDispatch> held;
  EXPECT_EQ(browser_->get_WebBrowser(held.Out()), S_OK);
  EXPECT_TRUE(held.IsSameObject(control.Get()));
  EXPECT_EQ(browser_->InitializeForScripting(), E_FAIL);
  // With a browser control and no completed page there are no documents; history moves go to the control.
  ComPtr<IDispatch> packets;
  EXPECT_EQ(browser_->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK, packets.Out()), E_FAIL);
  EXPECT_EQ(log_, Lines({"1 17"}));

  browser_ = Fresh();
  log_.clear();
  EXPECT_EQ(browser_->Back(), E_FAIL);  // nothing to move without set-up: quiet
  EXPECT_EQ(browser_->InitializeForScripting(), S_OK);
  EXPECT_EQ(browser_->InitializeForScripting(), E_FAIL);
  EXPECT_EQ(browser_->put_WebBrowser(control), E_FAIL);
  EXPECT_EQ(browser_->Back(), E_FAIL);
  EXPECT_EQ(browser_->Refresh(), E_FAIL);
  EXPECT_EQ(browser_->AddDocument(nullptr), E_FAIL);
  EXPECT_EQ(browser_->AddDocument(control), E_FAIL);  // not an HTML document
  EXPECT_TRUE(log_.empty());
}

TEST_F(BrowserMembersTest, ArgumentsOutOfRangeAreRefusedWithoutAnEvent) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  ComPtr<IDispatch> out;
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
  };
  const auto B = browser_.Get();
  const std::vector<Case> cases = {
      {"RenderJump unit 0", [&] { return B->RenderJump(DAXNAV_NEXT, static_cast<DAXUNIT>(0), out.Out()); }},
      {"RenderJump unit 10", [&] { return B->RenderJump(DAXNAV_NEXT, static_cast<DAXUNIT>(10), out.Out()); }},
      {"RenderJump direction 8",
       [&] { return B->RenderJump(static_cast<DAXNAVDIRECTION>(8), DAXUNIT_BLOCK, out.Out()); }},
      {"RenderJump2 direction 0",
       [&] { return B->RenderJump2(static_cast<DAXNAVDIRECTION>(0), DAXUNIT_BLOCK, out.Out()); }},
      {"RenderATRJump 18", [&] { return B->RenderATRJump(static_cast<DAXNAVATRDIRECTION>(18), out.Out()); }},
      {"JumpSelectOption NEXT10", [&] { return B->JumpSelectOption(DAXNAV_NEXT10); }},
      {"NextFrame 0", [&] { return B->NextFrame(static_cast<DAXNAVDIRECTION>(0)); }},
      {"ActivateLink 2", [&] { return B->ActivateLink(static_cast<DAXKEY_COMBO>(2)); }},
      {"PlayBegin 4", [&] { return B->PlayBegin(1, static_cast<DAXPLAYPARAM>(4)); }},
      {"RenderSearchAsync 8",
       [&] { return B->RenderSearchAsync(1, nullptr, static_cast<DAXNAVDIRECTION>(8), 0, 0); }},
      {"BoolSetting 13", [&] { return B->put_BoolSetting(static_cast<DAX_BOOL_SETTING>(13), 1); }},
      {"IntSetting 0", [&] { return B->put_IntSetting(static_cast<DAX_INT_SETTING>(0), 1); }},
      {"StringSetting 12", [&] { return B->put_StringSetting(static_cast<DAX_STRING_SETTING>(12), nullptr); }},
      {"Message 148", [&] { return B->put_Message(static_cast<DAX_MSGID>(148), nullptr); }},
      {"HighlightStyle 3", [&] { return B->put_HighlightStyle(static_cast<DAX_HIGHLIGHT_STYLE>(3)); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), E_INVALIDARG) << c.what;
  EXPECT_TRUE(log_.empty());
  DAX_HIGHLIGHT_STYLE style{};
  EXPECT_EQ(browser_->get_HighlightStyle(&style), S_OK);
  EXPECT_EQ(style, HIGHLIGHT_WORD);  // unchanged by the refused put
}

TEST_F(BrowserMembersTest, WithoutDocumentsReportedMembersRaiseErrorAndQuietOnesDoNot) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  ComPtr<IDispatch> out;
  EXPECT_EQ(browser_->RenderJump2(DAXNAV_NEXT, DAXUNIT_LINK, out.Out()), E_FAIL);
  LONG mode = 0;
  EXPECT_EQ(browser_->get_AdvTableReadingMode(&mode), E_FAIL);
  EXPECT_EQ(browser_->RunImpliedSubmission(), E_FAIL);
  ComBstr text;
  EXPECT_EQ(browser_->get_Selection(text.Out()), E_FAIL);
  EXPECT_TRUE(log_.empty());

  EXPECT_EQ(browser_->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK, out.Out()), E_FAIL);
  EXPECT_EQ(browser_->PlayBegin(1, PLAY_FROM_POR), E_FAIL);
  EXPECT_EQ(browser_->CollectLinksAsync(6), E_FAIL);
  EXPECT_EQ(browser_->SetMark(), E_FAIL);
  EXPECT_EQ(browser_->NextFrame(DAXNAV_NEXT), E_FAIL);
  EXPECT_EQ(log_, Lines({"1 17", "1 17", "1 17", "1 17", "1 17"}));
  VARIANT_BOOL busy = VARIANT_TRUE;
  EXPECT_EQ(browser_->IsWorkInProgress(&busy), S_OK);
  EXPECT_EQ(busy, VARIANT_FALSE);  // refused requests queue nothing
  ComBstr address;
  EXPECT_EQ(browser_->get_BrowserAddress(address.Out()), S_OK);
  EXPECT_EQ(address.View(), u"");
}

TEST_F(BrowserMembersTest, FramesMoveWithWrapAroundAndRefuseOtherDirections) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  AddPages(3);
  LONG count = 0;
  EXPECT_EQ(browser_->get_NumberOfDocuments(&count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(browser_->put_CurrentFrame(2), S_OK);
  EXPECT_EQ(browser_->NextFrame(DAXNAV_NEXT), S_OK);
  EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(browser_->NextFrame(DAXNAV_PREVIOUS), S_OK);
  EXPECT_EQ(Frame(), 2);
  EXPECT_EQ(browser_->put_CurrentFrame(3), S_OK);  // refused quietly
  EXPECT_EQ(browser_->put_CurrentFrame(-1), S_OK);
  EXPECT_EQ(Frame(), 2);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(browser_->NextFrame(DAXNAV_FIRST), E_FAIL);
  EXPECT_EQ(log_, Lines({"1 -1"}));
  // Three documents count as a frame set only when discovery says so; added documents never do.
  VARIANT_BOOL frameSet = VARIANT_TRUE;
  EXPECT_EQ(browser_->IsFrameSet(&frameSet), S_OK);
  EXPECT_EQ(frameSet, VARIANT_FALSE);
  // The document object of the current frame is the model's face.
  ComPtr<IDispatch> document;
  EXPECT_EQ(browser_->get_DaxDocument(document.Out()), S_OK);
  EXPECT_TRUE(document);
  EXPECT_EQ(browser_->DestroyDocuments(), S_OK);
  EXPECT_EQ(browser_->get_NumberOfDocuments(&count), S_OK);
  EXPECT_EQ(count, 0);
  log_.clear();
  EXPECT_EQ(browser_->get_DaxDocument(document.Out()), E_FAIL);
  EXPECT_EQ(log_, Lines({"1 17"}));
}

TEST_F(BrowserMembersTest, QuickSummaryCombinesEveryFrameAndKeepsTheMark) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  ComPtr<IDispatch> summary;
  EXPECT_EQ(browser_->get_QuickSummary(summary.Out()), E_FAIL);
  EXPECT_EQ(log_, Lines({"1 17"}));
  log_.clear();
  AddPages(3);
  ASSERT_EQ(browser_->put_CurrentFrame(1), S_OK);
  ASSERT_EQ(browser_->SetMark(), S_OK);
  ASSERT_TRUE(browser_->GetCore()->IsMarkSet());
  ASSERT_EQ(browser_->get_QuickSummary(summary.Out()), S_OK);
  ComPtr<IDaxDocumentSummary> combined;
  ASSERT_EQ(summary->QueryInterface(IID_IDaxDocumentSummary, combined.OutVoid()), S_OK);
  LONG frames = 0;
  EXPECT_EQ(combined->get_Frames(&frames), S_OK);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(Frame(), 1);
  EXPECT_TRUE(browser_->GetCore()->IsMarkSet());
  EXPECT_TRUE(log_.empty());
}

TEST_F(BrowserMembersTest, JumpsOnAPageDocumentReturnPackets) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  AddPages(1);
  ComPtr<IDispatch> packets;
  ASSERT_EQ(browser_->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK, packets.Out()), S_OK);
  ComPtr<IDaxPacketCollection> collection;
  ASSERT_EQ(packets.As(&collection), S_OK);
  LONG count = 0;
  EXPECT_EQ(collection->get_Count(&count), S_OK);
  EXPECT_GE(count, 1);
  DAX_HIGHLIGHT_STYLE style{};
  EXPECT_EQ(browser_->get_HighlightStyle(&style), S_OK);
  EXPECT_EQ(style, HIGHLIGHT_WORD);
  ASSERT_EQ(browser_->RenderJump(DAXNAV_CURRENT, DAXUNIT_CHARACTER, packets.Out()), S_OK);
  EXPECT_EQ(browser_->get_HighlightStyle(&style), S_OK);
  EXPECT_EQ(style, HIGHLIGHT_CHARACTER);
  EXPECT_TRUE(log_.empty());
  // Past the last link: a navigation error, reported.
  EXPECT_EQ(browser_->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK, packets.Out()), E_FAIL);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0], "1 0");
  EXPECT_FALSE(packets);
}

TEST_F(BrowserMembersTest, SettingsKeepWhatTheyAreGiven) {
  LONG value = 0;
  EXPECT_EQ(browser_->get_BoolSetting(CELL_INFO_AFTER, &value), E_FAIL);  // before set-up
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  EXPECT_EQ(browser_->put_BoolSetting(READ_ROW_HEADERS, 2), S_OK);
  EXPECT_EQ(browser_->get_BoolSetting(READ_ROW_HEADERS, &value), S_OK);
  EXPECT_EQ(value, 0);  // only 1 is true
  EXPECT_EQ(browser_->put_DisplayNoAlt(1), S_OK);
  EXPECT_EQ(browser_->get_BoolSetting(ALT_NULL_ANNOUNCEMENT, &value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(browser_->put_PlayRate(-7), S_OK);
  EXPECT_EQ(browser_->get_IntSetting(PLAY_RATE, &value), S_OK);
  EXPECT_EQ(value, -7);
  EXPECT_EQ(browser_->put_StringSetting(LINK_TEXT_BEFORE, ComBstr(u"link:")), S_OK);
  ComBstr text;
  EXPECT_EQ(browser_->get_StringSetting(LINK_TEXT_BEFORE, text.Out()), S_OK);
  EXPECT_EQ(text.View(), u"link:");
  // A Message key reads and writes the component's message of the same number, from 140 on too (where the
  // published names stand one below their texts: DAXMSG_DISABLED_RENDER, 143, is the ruby-text message).
  for (auto [key, catalogue] : {std::pair{DAXMSG_EMPTY_ALT_APPLET, u"Applet with empty description, %s"},
                                std::pair{DAXMSG_ABBREV_RENDER, u"Applet with no description, %s"},
                                std::pair{DAXMSG_DISABLED_RENDER, u"ruby text %s"},
                                std::pair{DAXMSG_EVENT_RENDER, u"superscript "}}) {
    EXPECT_EQ(browser_->get_Message(key, text.Out()), S_OK);
    EXPECT_EQ(text.View(), std::u16string_view(catalogue)) << key;
    EXPECT_EQ(browser_->put_Message(key, ComBstr(u"replaced")), S_OK);
    EXPECT_EQ(browser_->get_Message(key, text.Out()), S_OK);
    EXPECT_EQ(text.View(), u"replaced") << key;
  }
  EXPECT_EQ(browser_->get_Message(DAXMSG_RUBYTEXT_RENDER, text.Out()), S_OK);
  EXPECT_EQ(text.View(), u"acronym");  // its neighbours are untouched
  EXPECT_EQ(browser_->put_Highlighting(2), S_OK);
  EXPECT_EQ(browser_->get_Highlighting(&value), S_OK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(browser_->put_Highlighting(1), S_OK);
  EXPECT_EQ(browser_->get_Highlighting(&value), S_OK);
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(log_.empty());
}

TEST_F(BrowserMembersTest, HiddenMembersRaiseTheirEventsByNumber) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  CCollector* core = browser_->GetCore();
  ComPtr<IDispatch> event;  // any object stands for the page's event object
  ASSERT_EQ(browser_->QueryInterface(IID_IDispatch, event.OutVoid()), S_OK);
  core->FireMouseUp(event);
  core->FireMouseMove(event);
  core->FireKeyEvent(0x100, event);
  core->FireKeyEvent(0x101, event);
  core->FireMouseClick(event);
  core->FireMouseDown(event);
  EXPECT_EQ(browser_->_FireConsoleEvent(1, event), S_OK);  // not a page event: nothing
  EXPECT_EQ(browser_->_FireConsoleEvent(8, event), S_OK);
  EXPECT_EQ(browser_->_FireBrowserEvent(9), S_OK);
  core->FireNewPOR();
  core->FireLocalNavigation();
  core->FireUnload();
  core->FireWindowClosing();
  core->FireSpeakEmbedded(reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234)));
  core->FireMoveWindow(3, 4);
  core->FireResizeWindow(640, 480);
  core->FireSelectChange();
  EXPECT_EQ(browser_->_FireSelectClose(), S_OK);
  core->FirePacketsReady(9, nullptr, 5);
  EXPECT_EQ(log_, Lines({"6 obj", "7 obj", "2 obj", "3 obj", "4 obj", "5 obj", "10", "11", "12", "13",
                         "15 4660", "16 3 4", "17 640 480", "18", "19", "9 9 null 5"}));

  // NewDocuments: the address is the browser's before the sink sees the event.
  std::string seen;
  onEvent = [&](DISPID id) {
    if (id != DAXEVENT_NewDocuments) return;
    ComBstr address;
    browser_->get_BrowserAddress(address.Out());
    seen = address.ToUtf8();
  };
  core->FireNewDocuments(CDaxString(u"http://example.com/new"));
  EXPECT_EQ(seen, "http://example.com/new");
}

// Work whose deletion tells the host that its request was given up, as the link collector does.
class GivenUpItem : public CWorkItem {
 public:
  explicit GivenUpItem(CCollector* core) : core_(core) {}
  ~GivenUpItem() override { core_->FirePacketsReady(6, nullptr, 5); }
  long Step() override { return kMoreWork; }
  long Delay() override { return 100; }

 private:
  CCollector* core_;
};

TEST_F(BrowserMembersTest, ADyingBrowserRaisesNothing) {
  ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
  AddPages(1);
  // A host that keeps only the cookie of its connection.
  connection_.Disconnect();
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(browser_->FindConnectionPoint(DIID_DDaxBrowserEvents, point.Out()), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(sink_->Identity(), &cookie), S_OK);
  point = nullptr;
  browser_->GetCore()->QueueWorkItem(new GivenUpItem(browser_->GetCore()));
  ASSERT_EQ(browser_->Run(), S_OK);
  EXPECT_EQ(log_, Lines({"14 0", "14 100"}));
  log_.clear();
  browser_ = nullptr;  // the item still held is deleted with the core, after the sinks are gone
  EXPECT_TRUE(log_.empty());
}

}  // namespace
