// The page-event sinks on a page of the real browser control: the user's mouse reaches the host as MouseDown,
// DISPID 6 and MouseClick, and the host's answer decides the click; the component's own activation raises no
// MouseClick and leaves the next click of the user alone; double clicks are cancelled; the window's unload and
// resize reach the host; a host that lets everything go from inside an event frees nothing still running; the
// activation settings move the reading position to an activated element and give the focus back to the BODY.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/BrowserTestSupport.h"
#include "dax/com/CoDaxBrowser.h"
#include "dax/com/Collector.h"
#include "dax/com/HTMLWindowEvents.h"
#include "dax/document/ZelDom.h"
#include "dax/model/NodeObject.h"
#include "win/user.h"

using zelora::com::ComBstr;
using zelora::com::ComPtr;
using zelora::com::ComVariant;
using zelora::com::Connection;
using zelora::com::DispatchSink;
using zelora::com::Make;
using zelora::test::html::EventLog;

namespace {

constexpr char kPage[] =
    "<html><body><p><a id=l href='next.html'>a link</a></p><p id=p>some text</p>"
    "<p><input id=t name=t value=v></p><p><object id=o>an object</object></p></body></html>";

LPARAM Point(LONG x, LONG y) { return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); }

class PageEventSinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = zelora::test::TempDir("sinks") + "/page.html";
    std::ofstream(path) << kPage;
    control_ = zelora::test::html::NewBrowser();
    ASSERT_TRUE(control_);
    pageLog_ = std::make_unique<EventLog>(control_.Get());
    ASSERT_TRUE(zelora::test::html::Go(control_.Get(), u"file://" + std::u16string(path.begin(), path.end())));
    pageLog_->cancel = [](const zelora::test::html::Fired&) { return true; };  // the page stays
    doc_ = zelora::test::html::Doc(control_.Get());
    ASSERT_TRUE(doc_);
    pageLog_->Clear();

    browser_ = Make<CoDaxBrowser>();
    sink_ = Make<DispatchSink>(DIID_DDaxBrowserEvents, [this](DISPID id, DISPPARAMS* p, VARIANT*) {
      if (id == DAXEVENT_RunRequest) return S_OK;
      std::string line = std::to_string(id);
      for (UINT i = p->cArgs; i-- > 0;)
        if (p->rgvarg[i].vt == VT_I4) line += " " + std::to_string(p->rgvarg[i].lVal);
      log_.push_back(line);
      if (onEvent) onEvent(id, p->cArgs ? &p->rgvarg[p->cArgs - 1] : nullptr);
      return S_OK;
    });
    ASSERT_EQ(connection_.Connect(browser_->Identity(), DIID_DDaxBrowserEvents, sink_->Identity()), S_OK);
    ASSERT_EQ(browser_->InitializeForScripting(), S_OK);
    ASSERT_EQ(browser_->AddDocument(doc_.Get()), S_OK);
    log_.clear();
  }
  void TearDown() override {
    onEvent = nullptr;
    connection_.Disconnect();
    browser_ = nullptr;
    pageLog_ = nullptr;
  }

  ComPtr<IHTMLElement> El(const char16_t* id) { return zelora::test::html::ById(doc_.Get(), id); }
  // A click of the user's left button on the element.
  void Click(const char16_t* id, UINT down = WM_LBUTTONDOWN) {
    ComPtr<IHTMLElement2> element;
    ComPtr<IHTMLRect> box;
    ASSERT_EQ(El(id)->QueryInterface(element.Out()), S_OK);
    ASSERT_EQ(element->getBoundingClientRect(box.Out()), S_OK);
    LONG x = 0, y = 0;
    box->get_left(&x);
    box->get_top(&y);
    HWND page = zelora::html::GetPageWindow(control_.Get());
    ASSERT_TRUE(page);
    SendMessageW(page, down, 0, Point(x + 2, y + 2));
    SendMessageW(page, WM_LBUTTONUP, 0, Point(x + 2, y + 2));
  }
  // The mouse and click events the host heard, without NewPOR.
  std::vector<std::string> Heard() const {
    std::vector<std::string> out;
    for (const std::string& line : log_)
      if (line != "10") out.push_back(line);
    return out;
  }
  std::u16string PorText() {
    CZelDom* dom = nullptr;
    if (browser_->GetCore()->GetCurrentDocument(dom)) return u"(none)";
    return std::u16string(dom->GetPORNode()->Render().View());
  }

  ComPtr<IWebBrowser2> control_;
  std::unique_ptr<EventLog> pageLog_;
  ComPtr<IHTMLDocument2> doc_;
  ComPtr<CoDaxBrowser> browser_;
  ComPtr<DispatchSink> sink_;
  Connection connection_;
  std::vector<std::string> log_;
  std::function<void(DISPID, VARIANT*)> onEvent;
};

TEST_F(PageEventSinksTest, AUserClickReachesTheHostWhoDecidesWhetherTheLinkGoes) {
  struct Case {
    bool refuse;
    int navigations;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    log_.clear();
    pageLog_->Clear();
    onEvent = [c](DISPID id, VARIANT* event) {
      ComPtr<IHTMLEventObj> e;
      if (id == DAXEVENT_MouseClick && c.refuse && event && event->vt == VT_DISPATCH &&
          SUCCEEDED(event->pdispVal->QueryInterface(e.Out())))
        e->put_returnValue(ComVariant(false));
    };
    Click(u"l");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"5", "6", "4"})) << c.refuse;
    EXPECT_EQ(pageLog_->Count(DISPID_BEFORENAVIGATE2), c.navigations) << c.refuse;
    EXPECT_EQ(PorText().find(u"a link") != std::u16string::npos || PorText() == u"a link", true);
  }
  // A click on plain text: the same events, and the POR follows the mouse.
  log_.clear();
  Click(u"p");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"5", "6", "4"}));
  EXPECT_EQ(PorText(), u"some text");
}

TEST_F(PageEventSinksTest, TheComponentsOwnActivationRaisesNoMouseClick) {
  CZelDom* dom = nullptr;
  ASSERT_EQ(browser_->GetCore()->GetCurrentDocument(dom), 0);
  ComPtr<IHTMLDOMNode> link;
  ASSERT_EQ(El(u"l")->QueryInterface(link.Out()), S_OK);
  ComPtr<IHTMLDOMNode> text;
  link->get_firstChild(text.Out());
  dom->SetPOR(CNodeSelector(dom, text));
  ASSERT_EQ(browser_->ActivateLink(DAXKEY_NONE), S_OK);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(pageLog_->Count(DISPID_BEFORENAVIGATE2), 1);  // the page had its click unchanged
  VARIANT_BOOL programmatic = VARIANT_TRUE;
  EXPECT_EQ(browser_->IsProgrammaticEvent(&programmatic), S_OK);
  EXPECT_EQ(programmatic, VARIANT_FALSE);  // cleared when the component's click returned

  // The component fires an event that never reaches the document (focus does not bubble): the next click is
  // still the user's.
  ComPtr<IDispatch> handle;
  LONG offset = 0;
  ASSERT_EQ(browser_->GetPOR(handle.Out(), &offset), S_OK);
  ComPtr<IDaxNode> node;
  ASSERT_EQ(handle->QueryInterface(node.Out()), S_OK);
  ComPtr<IDispatch> event;
  ASSERT_EQ(node->CreateEventObj(event.Out()), S_OK);
  ASSERT_EQ(node->FireEvent(DaxEvent::kFocus, event), S_OK);
  log_.clear();
  Click(u"p");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"5", "6", "4"}));
}

TEST_F(PageEventSinksTest, DoubleClicksAreCancelledAndFocusMovesThePor) {
  ComPtr<IHTMLElement3> text;
  ASSERT_EQ(El(u"p")->QueryInterface(text.Out()), S_OK);
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  ASSERT_EQ(text->fireEvent(ComBstr(u"ondblclick"), nullptr, &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);

  log_.clear();
  ComPtr<IHTMLElement2> field;
  ASSERT_EQ(El(u"t")->QueryInterface(field.Out()), S_OK);
  ASSERT_EQ(field->focus(), S_OK);
  EXPECT_EQ(log_, std::vector<std::string>{"10"});  // NewPOR
  CZelDom* dom = nullptr;
  ASSERT_EQ(browser_->GetCore()->GetCurrentDocument(dom), 0);
  EXPECT_EQ(dom->GetPOR().GetTagEnum(), DAX_INPUT);

  // With BLUR_ACTIVE_ELEMENTS on, the mouse moving over the focused field takes the focus away.
  ASSERT_EQ(browser_->put_BoolSetting(BLUR_ACTIVE_ELEMENTS, 1), S_OK);
  ComPtr<IHTMLElement3> move;
  ASSERT_EQ(El(u"t")->QueryInterface(move.Out()), S_OK);
  ASSERT_EQ(move->fireEvent(ComBstr(u"onmousemove"), nullptr, &cancelled), S_OK);
  ComPtr<IHTMLElement> active;
  ASSERT_EQ(doc_->get_activeElement(active.Out()), S_OK);
  ComBstr tag;
  active->get_tagName(tag.Out());
  EXPECT_EQ(std::u16string(tag.View()), u"BODY");
}

TEST_F(PageEventSinksTest, TheActivationSettingsMoveThePorAndGiveTheFocusBack) {
  struct Case {
    bool track, blur;
    const char16_t* from;         // the element that has the focus before (null: the BODY)
    const char16_t* id;
    TAG_ENUM tag;                 // the element's tag for the reading position
    const char16_t* activeAfter;  // the tag of the page's active element after the element took the focus
  };
  const Case cases[] = {
      {false, false, nullptr, u"t", DAX_INPUT, u"INPUT"},
      {true, false, nullptr, u"t", DAX_INPUT, u"INPUT"},
      {false, true, nullptr, u"t", DAX_INPUT, u"BODY"},
      {true, true, nullptr, u"t", DAX_INPUT, u"BODY"},
      {false, true, u"l", u"t", DAX_INPUT, u"BODY"},  // the focus leaves the link for the BODY, the position stays
      {true, true, u"l", u"t", DAX_INPUT, u"BODY"},   // ... and stays on the field the activation tracked
      {true, true, nullptr, u"o", DAX_OBJECT, u"OBJECT"},  // an embedded object keeps its activation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.track ? "track " : "") + (c.blur ? "blur " : "") + (c.from ? "from link " : "") +
                 (c.id[0] == u'o' ? "object" : "field"));
    ASSERT_EQ(browser_->put_BoolSetting(TRACK_ACTIVE_ELEMENT, 0), S_OK);
    ASSERT_EQ(browser_->put_BoolSetting(BLUR_ACTIVE_ELEMENTS, 0), S_OK);
    ComPtr<IHTMLElement2> before;
    ComPtr<IHTMLElement> beforeElement;
    if (c.from)
      beforeElement = El(c.from);
    else
      ASSERT_EQ(doc_->get_body(beforeElement.Out()), S_OK);
    ASSERT_EQ(beforeElement->QueryInterface(before.Out()), S_OK);
    ASSERT_EQ(before->focus(), S_OK);
    ASSERT_EQ(browser_->put_BoolSetting(TRACK_ACTIVE_ELEMENT, c.track), S_OK);
    ASSERT_EQ(browser_->put_BoolSetting(BLUR_ACTIVE_ELEMENTS, c.blur), S_OK);
    CZelDom* dom = nullptr;
    ASSERT_EQ(browser_->GetCore()->GetCurrentDocument(dom), 0);
    ComPtr<IHTMLDOMNode> para, text;
    ASSERT_EQ(El(u"p")->QueryInterface(para.Out()), S_OK);
    ASSERT_EQ(para->get_firstChild(text.Out()), S_OK);
    dom->SetPOR(CNodeSelector(dom, text));
    log_.clear();
    pageLog_->Clear();

    // Activation alone (no focus): only the tracking setting moves the reading position.
    ComPtr<IHTMLElement3> element;
    ASSERT_EQ(El(c.id)->QueryInterface(element.Out()), S_OK);
    ASSERT_EQ(element->setActive(), S_OK);
    EXPECT_EQ(log_, c.track ? std::vector<std::string>{"10"} : std::vector<std::string>{});
    if (c.track)
      EXPECT_EQ(dom->GetPOR().GetTagEnum(), c.tag);
    else
      EXPECT_EQ(PorText(), u"some text");

    // The element is given the focus: with blurring on, the page's active and focused element is the BODY again
    // and the element never hears that it has the focus (an embedded object keeps both).
    int focused = 0;
    ComPtr<DispatchSink> own = Make<DispatchSink>(DIID_HTMLElementEvents, [&focused](DISPID id, DISPPARAMS*, VARIANT*) {
      focused += id == DISPID_HTMLELEMENTEVENTS_ONFOCUS;
      return S_OK;
    });
    Connection ownConnection;
    ASSERT_EQ(ownConnection.Connect(El(c.id).Get(), DIID_HTMLElementEvents, own->Identity()), S_OK);
    ComPtr<IHTMLElement2> focusable;
    ASSERT_EQ(El(c.id)->QueryInterface(focusable.Out()), S_OK);
    ASSERT_EQ(focusable->focus(), S_OK);
    EXPECT_EQ(focused, std::u16string(c.activeAfter) == u"BODY" ? 0 : 1);
    ownConnection.Disconnect();
    ComPtr<IHTMLElement> active;
    ASSERT_EQ(doc_->get_activeElement(active.Out()), S_OK);
    ASSERT_TRUE(active);
    ComBstr tag;
    active->get_tagName(tag.Out());
    EXPECT_EQ(std::u16string(tag.View()), c.activeAfter);
  }
}

TEST_F(PageEventSinksTest, WindowUnloadAndResizeReachTheHost) {
  CHTMLWindowEvents* window = CHTMLWindowEvents::Connect(doc_.Get(), browser_->GetCore());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->IsConnected());
  control_->put_Width(321);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back().rfind("17 ", 0), 0u) << log_.back();  // ResizeWindow with the client size
  log_.clear();
  pageLog_->cancel = nullptr;
  ASSERT_TRUE(zelora::test::html::Go(control_.Get(), u"about:blank"));
  EXPECT_EQ(log_, std::vector<std::string>{"12"});  // Unload
  window->Disconnect();
  EXPECT_THROW(CHTMLWindowEvents::Connect(nullptr, browser_->GetCore()), CDomException);
}

TEST_F(PageEventSinksTest, AHostThatLetsGoInsideAnEventFreesNothingStillRunning) {
  struct Case {
    DISPID at;
    bool releaseBrowser;  // else the documents are destroyed
  };
  bool first = true;
  for (const Case c : {Case{DAXEVENT_MouseDown, false}, Case{DAXEVENT_MouseClick, false},
                       Case{DAXEVENT_MouseDown, true}, Case{DAXEVENT_MouseClick, true}}) {
    SCOPED_TRACE(std::to_string(c.at) + (c.releaseBrowser ? " release" : " destroy"));
    if (!std::exchange(first, false)) {
      TearDown();
      SetUp();
      ASSERT_TRUE(browser_);
    }
    onEvent = [&](DISPID id, VARIANT*) {
      if (id != c.at) return;
      if (c.releaseBrowser) {
        connection_.Disconnect();
        browser_ = nullptr;
      } else {
        browser_->DestroyDocuments();
      }
    };
    Click(u"p");
    onEvent = nullptr;
    EXPECT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), std::to_string(c.at));  // nothing after the host let go
  }
}

}  // namespace
