// Page events of the browser control: the climb through page handlers and the connection points of
// elements and the document, window.event while sinks run, returnValue cancelling default actions,
// fireEvent and createEventObject, focus, blur and setActive, window load, unload and resize, the page
// window's keys and mouse, and the page's script.
#include "testsupport/BrowserTestSupport.h"
#include "win/keys.h"

using namespace zelora::test::html;
using zelora::html::ScriptRecord;

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b = NewBrowser();
    log = std::make_unique<EventLog>(b.Get());
    ASSERT_TRUE(Go(b.Get(), FileUrl("page.html")));
    doc = Doc(b.Get());
    window = WindowOf(doc.Get());
    As<IHTMLDocument3>(doc.Get())->get_documentElement(root.Out());
    log->Clear();
  }
  void TearDown() override { log = nullptr; }

  ComPtr<IHTMLElement> El(const char16_t* id) { return ById(doc.Get(), id); }
  std::unique_ptr<PageSink> Sink(IUnknown* source, REFIID iid) {
    return std::make_unique<PageSink>(source, iid, window.Get());
  }
  std::vector<ScriptRecord> Scripts() {
    std::vector<ScriptRecord> r;
    EXPECT_EQ(zelora::html::GetScriptRecords(b.Get(), &r), S_OK);
    return r;
  }

  ComPtr<IWebBrowser2> b;
  std::unique_ptr<EventLog> log;
  ComPtr<IHTMLDocument2> doc;
  ComPtr<IHTMLWindow2> window;
  ComPtr<IHTMLElement> root;
};

LPARAM Point(int x, int y) { return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16)); }

std::vector<std::pair<DISPID, std::u16string>> Seen(const PageSink& s) {
  std::vector<std::pair<DISPID, std::u16string>> out;
  for (const auto& e : s.events) out.emplace_back(e.id, e.src);
  return out;
}

TEST_F(EventsTest, AClickClimbsFromItsElementToTheDocument) {
  std::vector<std::string> order;
  auto span = Sink(El(u"inside").Get(), DIID_HTMLElementEvents);
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  auto document = Sink(doc.Get(), DIID_HTMLDocumentEvents);
  span->onEvent = [&](const PageEvent&, IHTMLEventObj*) { order.push_back("span"); };
  top->onEvent = [&](const PageEvent&, IHTMLEventObj*) { order.push_back("root"); };
  document->onEvent = [&](const PageEvent& e, IHTMLEventObj*) {
    order.push_back("document");
    EXPECT_EQ(e.type, u"click");
    EXPECT_EQ(e.src, u"bold");
  };
  log->cancel = [](const Fired&) { return true; };  // keep the page
  ASSERT_EQ(El(u"bold")->click(), S_OK);
  EXPECT_EQ(order, (std::vector<std::string>{"span", "root", "document"}));
  EXPECT_EQ(Seen(*top), (std::vector<std::pair<DISPID, std::u16string>>{{DISPID_HTMLELEMENTEVENTS_ONCLICK, u"bold"}}));
  EXPECT_EQ(log->Ids(), std::vector<DISPID>{DISPID_BEFORENAVIGATE2});  // the link's default action went on
  document->onEvent = nullptr;
  ComPtr<IHTMLEventObj> after;
  window->get_event(after.Out());
  EXPECT_FALSE(after);  // window.event exists only while an event runs

  // Markup handler text runs: check() is not defined, so the error is recorded and the click goes on.
  log->Clear();
  ASSERT_EQ(El(u"handled")->click(), S_OK);
  EXPECT_EQ(log->Count(DISPID_BEFORENAVIGATE2), 1);
  std::vector<ScriptRecord> scripts = Scripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back().kind, ScriptRecord::Kind::kError);
  EXPECT_NE(scripts.back().code.find(u"check"), std::u16string::npos);
  EXPECT_EQ(scripts.back().url, FileUrl("page.html"));
  // A tear-off keeps the element's identity.
  ComPtr<IConnectionPointContainer> cpc = As<IConnectionPointContainer>(El(u"bold").Get());
  ASSERT_TRUE(cpc);
  EXPECT_TRUE(As<IUnknown>(cpc.Get()).IsSameObject(El(u"bold").Get()));
  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(cpc->FindConnectionPoint(DIID_HTMLDocumentEvents, none.Out()), CONNECT_E_NOCONNECTION);
}

TEST_F(EventsTest, ReturnValueFalseCancelsTheDefaultAction) {
  auto document = Sink(doc.Get(), DIID_HTMLDocumentEvents);
  bool refuse = true;
  document->onEvent = [&](const PageEvent& e, IHTMLEventObj* ev) {
    if (e.id == DISPID_HTMLDOCUMENTEVENTS_ONCLICK && refuse) ev->put_returnValue(ComVariant(false));
  };
  auto checked = [&](const char16_t* id) {
    VARIANT_BOOL v = VARIANT_FALSE;
    As<IHTMLInputElement>(El(id).Get())->get_checked(&v);
    return v != VARIANT_FALSE;
  };

  El(u"link")->click();
  EXPECT_TRUE(log->events.empty());
  El(u"box")->click();
  EXPECT_FALSE(checked(u"box"));  // toggled for the event, then back
  El(u"r2")->click();
  EXPECT_TRUE(checked(u"r1"));
  EXPECT_FALSE(checked(u"r2"));

  refuse = false;
  El(u"box")->click();
  EXPECT_TRUE(checked(u"box"));
  El(u"r2")->click();
  EXPECT_FALSE(checked(u"r1"));
  EXPECT_TRUE(checked(u"r2"));
  // A LABEL's click clicks its control.
  El(u"label")->click();
  EXPECT_FALSE(checked(u"box"));

  // A sink that answers false cancels too, and so does a handler object that answers false.
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  top->answerFalse = [](const PageEvent& e) { return e.id == DISPID_HTMLELEMENTEVENTS_ONCLICK; };
  El(u"link")->click();
  EXPECT_TRUE(log->events.empty());
  top->answerFalse = nullptr;
  int calls = 0;
  auto handler = zelora::com::Make<zelora::com::DispatchSink>(IID_IDispatch, [&](DISPID id, DISPPARAMS*, VARIANT* result) {
    EXPECT_EQ(id, DISPID_VALUE);
    ++calls;
    ComPtr<IHTMLEventObj> ev;
    window->get_event(ev.Out());
    EXPECT_TRUE(ev);
    result->vt = VT_BOOL;
    result->boolVal = VARIANT_FALSE;
    return S_OK;
  });
  ASSERT_EQ(El(u"link")->setAttribute(ComBstr(u"onclick"), ComVariant(static_cast<IDispatch*>(handler.Get())), 0), S_OK);
  El(u"link")->click();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(EventsTest, FireEventAndEventObjects) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  auto document = Sink(doc.Get(), DIID_HTMLDocumentEvents);
  ComPtr<IHTMLEventObj> made;
  ASSERT_EQ(As<IHTMLDocument4>(doc.Get())->createEventObject(nullptr, made.Out()), S_OK);
  ASSERT_TRUE(made);
  made->put_keyCode(13);
  As<IHTMLEventObj2>(made.Get())->put_clientX(5);
  ComPtr<IHTMLEventObj> copy;  // a copy of a template
  ComVariant from(static_cast<IDispatch*>(made.Get()));
  As<IHTMLDocument4>(doc.Get())->createEventObject(&from, copy.Out());
  LONG key = 0;
  copy->get_keyCode(&key);
  EXPECT_EQ(key, 13);

  VARIANT_BOOL cancelled = VARIANT_TRUE;
  ASSERT_EQ(As<IHTMLElement3>(El(u"text").Get())->fireEvent(ComBstr(u"onkeydown"), &from, &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_FALSE);
  ASSERT_EQ(top->events.size(), 1u);
  EXPECT_EQ(top->events[0].id, DISPID_HTMLELEMENTEVENTS_ONKEYDOWN);
  EXPECT_EQ(top->events[0].type, u"keydown");
  EXPECT_EQ(top->events[0].src, u"text");
  EXPECT_EQ(top->events[0].keyCode, 13);
  EXPECT_EQ(top->events[0].x, 5);
  EXPECT_EQ(document->Ids(), std::vector<DISPID>{DISPID_HTMLDOCUMENTEVENTS_ONKEYDOWN});

  // fireEvent runs no default action; a sink's returnValue false shows as cancelled.
  document->onEvent = [](const PageEvent&, IHTMLEventObj* ev) { ev->put_returnValue(ComVariant(false)); };
  ASSERT_EQ(As<IHTMLElement3>(El(u"link").Get())->fireEvent(ComBstr(u"onclick"), nullptr, &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);
  EXPECT_TRUE(log->events.empty());
  // Raised at the document itself: no element, the document's sinks.
  ASSERT_EQ(As<IHTMLDocument4>(doc.Get())->fireEvent(ComBstr(u"onmousedown"), nullptr, &cancelled), S_OK);
  EXPECT_EQ(document->events.back().id, DISPID_HTMLDOCUMENTEVENTS_ONMOUSEDOWN);
  EXPECT_EQ(document->events.back().src, u"");
  for (const char16_t* bad : {u"onnothing", u"click", u""})
    EXPECT_EQ(As<IHTMLElement3>(El(u"text").Get())->fireEvent(ComBstr(bad), nullptr, &cancelled), E_INVALIDARG);
}

TEST_F(EventsTest, FocusBlurAndSetActiveReachTheRootElement) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  using Seq = std::vector<std::pair<DISPID, std::u16string>>;
  const DISPID focus = DISPID_HTMLELEMENTEVENTS_ONFOCUS, blur = DISPID_HTMLELEMENTEVENTS_ONBLUR,
               activate = DISPID_HTMLELEMENTEVENTS_ONACTIVATE, deactivate = DISPID_HTMLELEMENTEVENTS_ONDEACTIVATE;
  auto e2 = [&](const char16_t* id) { return As<IHTMLElement2>(El(id).Get()); };

  e2(u"text")->focus();
  EXPECT_EQ(Seen(*top), (Seq{{activate, u"text"}, {focus, u"text"}}));
  e2(u"text")->focus();
  EXPECT_EQ(top->events.size(), 2u);
  top->events.clear();
  e2(u"box")->focus();
  EXPECT_EQ(Seen(*top), (Seq{{deactivate, u"text"}, {activate, u"box"}, {blur, u"text"}, {focus, u"box"}}));
  top->events.clear();
  e2(u"box")->blur();
  EXPECT_EQ(Seen(*top), (Seq{{blur, u"box"}}));
  top->events.clear();
  As<IHTMLElement3>(El(u"plain").Get())->setActive();
  EXPECT_EQ(Seen(*top), (Seq{{deactivate, u"box"}, {activate, u"plain"}}));
  ComPtr<IHTMLElement> active;
  doc->get_activeElement(active.Out());
  EXPECT_TRUE(active.IsSameObject(El(u"plain").Get()));

  // A sink that moves the activation elsewhere while it runs ends the first change there.
  top->events.clear();
  ComPtr<IHTMLElement> body = Body(doc.Get());
  top->onEvent = [&](const PageEvent& e, IHTMLEventObj*) {
    if (e.id == activate && e.src == u"text") {
      As<IHTMLElement3>(body.Get())->setActive();
      As<IHTMLElement2>(body.Get())->focus();
    }
  };
  e2(u"text")->focus();
  EXPECT_EQ(Seen(*top), (Seq{{deactivate, u"plain"}, {activate, u"text"}, {deactivate, u"text"}, {activate, u""},
                             {focus, u""}}));
  doc->get_activeElement(active.Out());
  EXPECT_TRUE(active.IsSameObject(body.Get()));
}

// The page keeps the elements it answers events for: an element whose sinks were advised through a connection
// point let go of at once, and the focused and active element, still get their events after a walk has taken
// and let go of thousands of other elements.
TEST_F(EventsTest, ElementsWithSinksOrTheFocusKeepTheirEventsAfterLongWalks) {
  using Seq = std::vector<std::pair<DISPID, std::u16string>>;
  int clicks = 0;
  auto sink = zelora::com::Make<zelora::com::DispatchSink>(DIID_HTMLElementEvents,
                                                           [&](DISPID id, DISPPARAMS*, VARIANT*) {
                                                             if (id == DISPID_HTMLELEMENTEVENTS_ONCLICK) ++clicks;
                                                             return S_OK;
                                                           });
  DWORD cookie = 0;
  {
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(As<IConnectionPointContainer>(El(u"inside").Get())->FindConnectionPoint(DIID_HTMLElementEvents,
                                                                                      point.Out()),
              S_OK);
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
  }
  As<IHTMLElement2>(El(u"text").Get())->focus();
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);

  std::string many;
  for (int i = 0; i < 3000; ++i) many += "<i>" + std::to_string(i) + "</i>";
  const ComBstr markup(std::u16string(many.begin(), many.end()));
  ASSERT_EQ(Body(doc.Get())->insertAdjacentHTML(ComBstr(u"beforeEnd"), markup), S_OK);
  int walked = 0;
  ComPtr<IHTMLDOMNode> node;
  for (Node(Body(doc.Get()).Get())->get_firstChild(node.Out()); node; ++walked) {
    ComPtr<IHTMLDOMNode> text, next;
    node->get_firstChild(text.Out());
    node->get_nextSibling(next.Out());
    node = next;
  }
  EXPECT_GT(walked, 3000);

  log->cancel = [](const Fired&) { return true; };  // keep the page
  ASSERT_EQ(El(u"bold")->click(), S_OK);
  EXPECT_EQ(clicks, 1);
  top->events.clear();
  As<IHTMLElement2>(El(u"box").Get())->focus();
  const DISPID focus = DISPID_HTMLELEMENTEVENTS_ONFOCUS, blur = DISPID_HTMLELEMENTEVENTS_ONBLUR,
               activate = DISPID_HTMLELEMENTEVENTS_ONACTIVATE, deactivate = DISPID_HTMLELEMENTEVENTS_ONDEACTIVATE;
  EXPECT_EQ(Seen(*top), (Seq{{deactivate, u"text"}, {activate, u"box"}, {blur, u"text"}, {focus, u"box"}}));
}

TEST_F(EventsTest, WindowLoadUnloadAndResize) {
  std::vector<std::string> order;
  std::vector<std::unique_ptr<PageSink>> windows;
  log->also = [&](const Fired& f) {
    if (!f.disp.IsSameObject(b.Get())) return;
    if (f.id == DISPID_NAVIGATECOMPLETE2) {
      order.push_back("complete");
      ComPtr<IHTMLDocument2> d = Doc(b.Get());
      windows.push_back(std::make_unique<PageSink>(WindowOf(d.Get()).Get(), DIID_HTMLWindowEvents, window.Get()));
      windows.back()->onEvent = [&](const PageEvent& e, IHTMLEventObj* ev) {
        order.push_back(e.id == DISPID_HTMLWINDOWEVENTS_ONLOAD     ? "load"
                        : e.id == DISPID_HTMLWINDOWEVENTS_ONUNLOAD ? "unload"
                                                                  : "resize");
        EXPECT_TRUE(ev);
      };
    }
    if (f.id == DISPID_DOCUMENTCOMPLETE) order.push_back("document complete");
  };
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  ASSERT_TRUE(Go(b.Get(), FileUrl("second.html")));
  b->put_Width(321);
  EXPECT_EQ(order, (std::vector<std::string>{"complete", "load", "document complete", "unload", "complete", "load",
                                             "document complete", "resize"}));
  // <body onload> is the window's handler: it runs (init is not defined: an error is recorded).
  bool onload = false;
  for (const auto& s : Scripts()) onload |= s.kind == ScriptRecord::Kind::kError && s.code.find(u"init") != std::u16string::npos;
  EXPECT_TRUE(onload);
}

TEST_F(EventsTest, KeysGoToTheActiveElementAndTheMouseToTheElementUnderIt) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  As<IHTMLElement2>(El(u"text").Get())->focus();
  top->events.clear();
  HWND page = zelora::html::GetPageWindow(b.Get());
  ASSERT_TRUE(page);
  ComPtr<IHTMLRect> box;
  ASSERT_EQ(As<IHTMLElement2>(El(u"text").Get())->getBoundingClientRect(box.Out()), S_OK);
  LONG x = 0, y = 0;
  box->get_left(&x);
  box->get_top(&y);
  x += 2, y += 2;
  SendMessageW(page, WM_KEYDOWN, 'A', 0);
  SendMessageW(page, WM_KEYUP, 'A', 0);
  SendMessageW(page, WM_LBUTTONDOWN, 0, Point(x, y));
  SendMessageW(page, WM_LBUTTONUP, 0, Point(x, y));
  ASSERT_EQ(top->events.size(), 5u);
  EXPECT_EQ(top->Ids(), (std::vector<DISPID>{DISPID_HTMLELEMENTEVENTS_ONKEYDOWN, DISPID_HTMLELEMENTEVENTS_ONKEYUP,
                                             DISPID_HTMLELEMENTEVENTS_ONMOUSEDOWN, DISPID_HTMLELEMENTEVENTS_ONMOUSEUP,
                                             DISPID_HTMLELEMENTEVENTS_ONCLICK}));
  EXPECT_EQ(top->events[0].keyCode, 'A');
  for (const auto& e : top->events) EXPECT_EQ(e.src, u"text");
  EXPECT_EQ(top->events[4].x, x);
  EXPECT_EQ(top->events[4].y, y);
}

TEST_F(EventsTest, OnlyEventsMadeFromInputGiveThePageWindowsMessage) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  std::vector<std::pair<HRESULT, MSG>> inputs;
  top->onEvent = [&](const PageEvent&, IHTMLEventObj* ev) {
    MSG m{};
    m.message = 0xDEAD;
    HRESULT hr = zelora::html::GetEventInput(ev, &m);
    inputs.emplace_back(hr, m);
  };
  As<IHTMLElement2>(El(u"text").Get())->focus();
  inputs.clear();
  HWND page = zelora::html::GetPageWindow(b.Get());
  ASSERT_TRUE(page);
  // A keypad Down and a main Down (extended, auto-repeated twice): the key data comes through as typed.
  SendMessageW(page, WM_KEYDOWN, VK_DOWN, 0x00500001);
  SendMessageW(page, WM_KEYDOWN, VK_DOWN, 0x01500002);
  ComPtr<IHTMLRect> box;
  ASSERT_EQ(As<IHTMLElement2>(El(u"text").Get())->getBoundingClientRect(box.Out()), S_OK);
  LONG x = 0, y = 0;
  box->get_left(&x);
  box->get_top(&y);
  SendMessageW(page, WM_LBUTTONUP, 0, Point(x + 2, y + 2));  // mouse-up and the click it makes
  ASSERT_EQ(inputs.size(), 4u);
  for (const auto& [hr, m] : inputs) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(m.hwnd, page);
  }
  EXPECT_EQ(inputs[0].second.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(inputs[0].second.wParam, static_cast<WPARAM>(VK_DOWN));
  EXPECT_EQ(inputs[0].second.lParam, 0x00500001);
  EXPECT_EQ(inputs[1].second.lParam, 0x01500002);
  EXPECT_EQ(inputs[2].second.message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(inputs[3].second.message, static_cast<UINT>(WM_LBUTTONUP));

  // Events raised by fireEvent and by a click of script are not input.
  inputs.clear();
  ComPtr<IHTMLEventObj> made;
  ASSERT_EQ(As<IHTMLDocument4>(doc.Get())->createEventObject(nullptr, made.Out()), S_OK);
  ComVariant from(static_cast<IDispatch*>(made.Get()));
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  As<IHTMLElement3>(El(u"text").Get())->fireEvent(ComBstr(u"onkeydown"), &from, &cancelled);
  El(u"text")->click();
  ASSERT_EQ(inputs.size(), 2u);
  for (const auto& [hr, m] : inputs) {
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(m.message, 0u);  // zeroed
  }
  MSG m{};
  EXPECT_EQ(zelora::html::GetEventInput(nullptr, &m), E_POINTER);
  EXPECT_EQ(zelora::html::GetEventInput(made.Get(), nullptr), E_POINTER);
}

TEST_F(EventsTest, AnInputEventAsFireEventsTemplateMakesNoInput) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  std::vector<HRESULT> keyUps;
  bool fired = false;
  top->onEvent = [&](const PageEvent& e, IHTMLEventObj* ev) {
    MSG m{};
    if (e.type == u"keyup") keyUps.push_back(zelora::html::GetEventInput(ev, &m));
    if (e.type != u"keydown" || fired) return;
    fired = true;  // the page's script raises another event from the user's one
    ComVariant from(static_cast<IDispatch*>(ev));
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    As<IHTMLElement3>(El(u"text").Get())->fireEvent(ComBstr(u"onkeyup"), &from, &cancelled);
  };
  As<IHTMLElement2>(El(u"text").Get())->focus();
  SendMessageW(zelora::html::GetPageWindow(b.Get()), WM_KEYDOWN, 'A', 1);
  EXPECT_TRUE(fired);
  EXPECT_EQ(keyUps, std::vector<HRESULT>{S_FALSE});
}

TEST_F(EventsTest, ALeftDragInThePageWindowSelectsText) {
  HWND page = zelora::html::GetPageWindow(b.Get());
  ComPtr<IHTMLRect> box;
  ASSERT_EQ(As<IHTMLElement2>(El(u"para").Get())->getBoundingClientRect(box.Out()), S_OK);
  LONG x = 0, y = 0;
  box->get_left(&x);
  box->get_top(&y);
  y += 2;
  SendMessageW(page, WM_LBUTTONDOWN, 1, Point(x + 2, y));  // wParam: the left button is down
  SendMessageW(page, WM_MOUSEMOVE, 1, Point(x + 2 + 8 * 4, y));
  SendMessageW(page, WM_LBUTTONUP, 0, Point(x + 2 + 8 * 4, y));
  ComPtr<IHTMLSelectionObject> sel;
  ASSERT_EQ(doc->get_selection(sel.Out()), S_OK);
  EXPECT_EQ(Get(sel.Get(), &IHTMLSelectionObject::get_type), u"Text");
  ComPtr<IDispatch> range;
  sel->createRange(range.Out());
  EXPECT_EQ(Get(As<IHTMLTxtRange>(range.Get()).Get(), &IHTMLTxtRange::get_text), u"Text");
}

TEST_F(EventsTest, ScriptRunsInThePage) {
  ComVariant result;
  EXPECT_EQ(window->execScript(ComBstr(u"alert(1 + 1); 6 * 7"), ComBstr(u"JScript"), result.Out()), S_OK);
  ASSERT_FALSE(Scripts().empty());
  EXPECT_EQ(Scripts().back().kind, ScriptRecord::Kind::kAlert);
  EXPECT_EQ(Scripts().back().code, u"2");
  EXPECT_EQ(window->execScript(ComBstr(u"MsgBox 1"), ComBstr(u"VBScript"), result.Out()), E_INVALIDARG);
  EXPECT_EQ(Scripts().back().kind, ScriptRecord::Kind::kExecScript);
  EXPECT_EQ(Scripts().back().name, u"VBScript");

  // A javascript: link asks BeforeNavigate2 (a sink may refuse it), then runs in the page and goes nowhere.
  El(u"script")->click();
  EXPECT_EQ(log->Ids(), std::vector<DISPID>{DISPID_BEFORENAVIGATE2});
  EXPECT_EQ(log->events[0].url, u"javascript:doIt()");
  EXPECT_EQ(Scripts().back().kind, ScriptRecord::Kind::kError);
  EXPECT_NE(Scripts().back().code.find(u"doIt"), std::u16string::npos);
  EXPECT_EQ(Title(b.Get()), u"Page");

  // Calling a markup handler through the element's IDispatch runs it.
  ASSERT_EQ(window->execScript(ComBstr(u"function check() { alert('checked ' + this.id); return false; }"),
                               ComBstr(u"JavaScript"), result.Out()), S_OK);
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(u"onclick");
  ComPtr<IDispatch> handled = As<IDispatch>(El(u"handled").Get());
  ASSERT_EQ(handled->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(handled->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(Scripts().back().kind, ScriptRecord::Kind::kAlert);
  EXPECT_EQ(Scripts().back().code, u"checked undefined");  // check() is called as a plain function
}

TEST_F(EventsTest, EventsRaisedFromTheirOwnSinksEnd) {
  auto top = Sink(root.Get(), DIID_HTMLElementEvents);
  ComPtr<IHTMLElement3> text = As<IHTMLElement3>(El(u"text").Get());
  top->onEvent = [&](const PageEvent&, IHTMLEventObj*) {
    VARIANT_BOOL c;
    text->fireEvent(ComBstr(u"onmouseover"), nullptr, &c);
  };
  VARIANT_BOOL cancelled;
  ASSERT_EQ(text->fireEvent(ComBstr(u"onmouseover"), nullptr, &cancelled), S_OK);
  EXPECT_GT(top->events.size(), 1u);
  EXPECT_LE(top->events.size(), 64u);
}

// A DETAILS shows its summary alone, to readers and in the page's text, until it opens: a click on the summary
// (a button of no form) opens it and another closes it, and the page's script opens it by its open property.
TEST(DetailsTest, AClosedDetailsShowsItsSummaryAloneUntilItOpens) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("details.html")));
  ComPtr<IHTMLDocument2> doc = Doc(b.Get());
  ComPtr<IHTMLElement> details = ById(doc.Get(), u"d"), summary = ById(doc.Get(), u"s");
  ComPtr<IHTMLDOMNode> loose;  // the text after the paragraph, straight in the DETAILS
  Node(details.Get())->get_lastChild(loose.Out());
  auto shows = [](IUnknown* node) {
    bool answer = false;
    EXPECT_EQ(zelora::html::ShowsFromHereUp(node, &answer), S_OK);
    return answer;
  };
  auto pageText = [&] {
    ComPtr<IHTMLTxtRange> range;
    As<IHTMLBodyElement>(Body(doc.Get()).Get())->createTextRange(range.Out());
    return Narrow(Get(range.Get(), &IHTMLTxtRange::get_text));
  };
  auto expectOpen = [&](bool open) {
    EXPECT_TRUE(shows(summary.Get()));
    EXPECT_EQ(shows(ById(doc.Get(), u"p").Get()), open);
    EXPECT_EQ(shows(loose.Get()), open);
    const std::string text = pageText();
    EXPECT_NE(text.find("More about it"), std::string::npos) << text;
    EXPECT_EQ(text.find("Folded words") != std::string::npos, open) << text;
    EXPECT_EQ(text.find("Loose folded words") != std::string::npos, open) << text;
    EXPECT_NE(text.find("Open words"), std::string::npos) << text;
  };
  expectOpen(false);
  EXPECT_EQ(Get(As<IHTMLButtonElement>(summary.Get()).Get(), &IHTMLButtonElement::get_type), u"button");
  ASSERT_EQ(summary->click(), S_OK);
  expectOpen(true);
  ASSERT_EQ(summary->click(), S_OK);
  expectOpen(false);
  ComVariant result;
  ASSERT_EQ(WindowOf(doc.Get())->execScript(ComBstr(u"var o = document.getElementById('o');"
                                                    u"document.title = typeof o.open + ' ' + o.open;"
                                                    u"document.getElementById('d').open = true"),
                                            ComBstr(u"JavaScript"), result.Out()),
            S_OK);
  EXPECT_EQ(Title(b.Get()), u"boolean true");
  expectOpen(true);
}

// The text a page's script reads of an element (innerText, and the textContent the page takes for it) is what
// the page shows of it: what a closed DETAILS folds away is not in it, even when nothing of the DETAILS shows,
// and its folded words are once it opens.
TEST(DetailsTest, ScriptReadsAClosedDetailsAsItIsShown) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("details.html")));
  ComPtr<IHTMLDocument2> doc = Doc(b.Get());
  struct Case {
    const char16_t* markup;
    std::vector<std::string> shown, folded;
  };
  const Case cases[] = {
      {u"<details><summary>Sum</summary><p>Hid</p>Loose</details>After", {"Sum", "After"}, {"Hid", "Loose"}},
      {u"<div><details><summary>Sum</summary><p>Hid</p></details></div>", {"Sum"}, {"Hid"}},
      {u"<details><p>Hid</p>Loose</details>", {}, {"Hid", "Loose"}},
      {u"Before<details open><summary>Sum</summary><p>Shown</p></details>", {"Before", "Sum", "Shown"}, {}},
  };
  int round = 0;
  for (const Case& c : cases) {
    // The page's script copies what the element shows into another, as into a live region.
    const std::u16string n(1, static_cast<char16_t>(u'0' + ++round));
    ComVariant result;
    ASSERT_EQ(WindowOf(doc.Get())->execScript(
                  ComBstr(u"var w = document.createElement('div'); w.id = 'w" + n + u"'; w.innerHTML = '" +
                          std::u16string(c.markup) + u"'; document.body.appendChild(w);"
                          u"var out = document.createElement('div'); out.id = 'out" + n + u"';"
                          u"document.body.appendChild(out); out.innerText = w.innerText + '|' + w.textContent;"),
                  ComBstr(u"JavaScript"), result.Out()),
              S_OK);
    const std::u16string out = u"out" + n;
    const std::string text =
        Narrow(c.markup) + ": " + Narrow(Get(ById(doc.Get(), out.c_str()).Get(), &IHTMLElement::get_innerText));
    const size_t bar = text.find('|'), from = text.find(": ") + 2;
    ASSERT_NE(bar, std::string::npos) << text;
    for (const std::string& half : {text.substr(from, bar - from), text.substr(bar + 1)}) {
      for (const std::string& word : c.shown) EXPECT_NE(half.find(word), std::string::npos) << text;
      for (const std::string& word : c.folded) EXPECT_EQ(half.find(word), std::string::npos) << text;
    }
  }
}

}  // namespace
