// The browser control over local pages: its events in the platform's order with their arguments, frames and
// their browser objects, the page window, the members of IWebBrowser2, and loads that fail.
#include <poll.h>

#include <fstream>

#include "testsupport/BrowserTestSupport.h"
#include "win/registry.h"

using namespace zelora::test::html;
using zelora::html::GetPageWindow;
using zelora::html::WaitForBrowser;

namespace {

std::u16string UrlOf(IDispatch* d) { return Location(As<IWebBrowser2>(d).Get()); }

TEST(BrowserTest, FramesetLoadsWithTheEventsInOrder) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  const std::u16string top = FileUrl("frames.html");
  ASSERT_TRUE(Go(b.Get(), top));

  // The top document first, then a BeforeNavigate2 for each frame in document order.
  std::vector<DISPID> ids = log.Ids();
  ASSERT_GE(ids.size(), 8u);
  std::vector<DISPID> head(ids.begin(), ids.begin() + 8);
  EXPECT_EQ(head, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_NAVIGATECOMPLETE2,
                                       DISPID_TITLECHANGE, DISPID_STATUSTEXTCHANGE, DISPID_PROGRESSCHANGE,
                                       DISPID_BEFORENAVIGATE2, DISPID_BEFORENAVIGATE2}));
  EXPECT_EQ(log.events[0].url, top);
  EXPECT_TRUE(log.events[0].disp.IsSameObject(b.Get()));
  EXPECT_EQ(log.events[2].url, top);
  EXPECT_EQ(log.events[3].text, u"Frames");
  EXPECT_EQ(log.events[6].url, FileUrl("nav.html"));
  EXPECT_EQ(log.events[6].text, u"nav");  // the frame's name as the target
  EXPECT_EQ(log.events[7].url, FileUrl("main.html"));

  // The end: done, the download ends, then DocumentComplete inner frames first and the top document last.
  ASSERT_GE(log.events.size(), 7u);
  std::vector<Fired> tail(log.events.end() - 7, log.events.end());
  EXPECT_EQ(tail[0].id, DISPID_STATUSTEXTCHANGE);
  EXPECT_EQ(tail[1].id, DISPID_PROGRESSCHANGE);
  EXPECT_EQ(tail[1].a, -1);
  EXPECT_EQ(tail[1].b, 4);  // the page, two frames and the inner frame
  EXPECT_EQ(tail[2].id, DISPID_DOWNLOADCOMPLETE);
  std::vector<std::u16string> completed;
  for (size_t i = 3; i < 7; ++i) {
    EXPECT_EQ(tail[i].id, DISPID_DOCUMENTCOMPLETE);
    completed.push_back(tail[i].url);
    EXPECT_EQ(UrlOf(tail[i].disp.Get()), tail[i].url);
  }
  EXPECT_EQ(completed, (std::vector<std::u16string>{FileUrl("ad.html"), FileUrl("nav.html"), FileUrl("main.html"), top}));
  EXPECT_TRUE(tail[6].disp.IsSameObject(b.Get()));
  EXPECT_EQ(log.Count(DISPID_DOWNLOADBEGIN), 1);
  EXPECT_EQ(log.Count(DISPID_TITLECHANGE), 1);

  // Each frame: BeforeNavigate2, then NavigateComplete2 with its own browser object.
  for (const char16_t* name : {u"nav.html", u"main.html", u"ad.html"}) {
    std::string n(Narrow(name));
    int before = -1, complete = -1;
    for (size_t i = 0; i < log.events.size(); ++i) {
      if (log.events[i].url != FileUrl(n)) continue;
      if (log.events[i].id == DISPID_BEFORENAVIGATE2 && before < 0) before = static_cast<int>(i);
      if (log.events[i].id == DISPID_NAVIGATECOMPLETE2 && complete < 0) complete = static_cast<int>(i);
    }
    EXPECT_GE(before, 0) << n;
    EXPECT_GT(complete, before) << n;
  }
}

TEST(BrowserTest, FramesAnswerTheirOwnBrowserObjects) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("frames.html")));
  ComPtr<IHTMLDocument2> top = Doc(b.Get());
  ComPtr<IWebBrowser2> nav = FrameOf(top.Get(), u"nav"), main = FrameOf(top.Get(), u"main");
  ASSERT_TRUE(nav && main);
  EXPECT_EQ(Title(nav.Get()), u"Nav");
  EXPECT_EQ(Title(main.Get()), u"Main");
  EXPECT_EQ(Location(main.Get()), FileUrl("main.html"));
  EXPECT_EQ(Get(nav.Get(), &IWebBrowser2::get_LocationName), u"Nav");
  VARIANT_BOOL topLevel = VARIANT_TRUE;
  nav->get_TopLevelContainer(&topLevel);
  EXPECT_EQ(topLevel, VARIANT_FALSE);
  ComPtr<IDispatch> app;
  nav->get_Application(app.Out());
  EXPECT_TRUE(app.IsSameObject(b.Get()));

  // The frame's document is the document the frame element shows, and knows its window's parent.
  ComPtr<IHTMLElement> navElement = ById(top.Get(), u"nav");
  ComPtr<IHTMLWindow2> content;
  As<IHTMLFrameBase2>(navElement.Get())->get_contentWindow(content.Out());
  ComPtr<IHTMLDocument2> viaWindow;
  content->get_document(viaWindow.Out());
  EXPECT_TRUE(viaWindow.IsSameObject(Doc(nav.Get()).Get()));
  EXPECT_EQ(Get(content.Get(), &IHTMLWindow2::get_name), u"nav");

  // The iframe inside the navigation frame.
  ComPtr<IWebBrowser2> ad = FrameOf(Doc(nav.Get()).Get(), u"ad");
  ASSERT_TRUE(ad);
  EXPECT_EQ(Title(ad.Get()), u"Ad");

  // The document lists its frames' browser objects as its embedded objects, in document order.
  ComPtr<IOleContainer> container = As<IOleContainer>(top.Get());
  ASSERT_TRUE(container);
  ComPtr<IEnumUnknown> objects;
  ASSERT_EQ(container->EnumObjects(OLECONTF_EMBEDDINGS, objects.Out()), S_OK);
  std::vector<std::u16string> listed;
  IUnknown* item = nullptr;
  while (objects->Next(1, &item, nullptr) == S_OK) {
    ComPtr<IUnknown> held = ComPtr<IUnknown>::Adopt(item);
    listed.push_back(Location(As<IWebBrowser2>(held.Get()).Get()));
  }
  EXPECT_EQ(listed, (std::vector<std::u16string>{FileUrl("nav.html"), FileUrl("main.html")}));
  EXPECT_TRUE(As<IUnknown>(container.Get()).IsSameObject(top.Get()));  // a tear-off keeps the document's identity

  READYSTATE state = READYSTATE_UNINITIALIZED;
  b->get_ReadyState(&state);
  EXPECT_EQ(state, READYSTATE_COMPLETE);
  main->get_ReadyState(&state);
  EXPECT_EQ(state, READYSTATE_COMPLETE);
  VARIANT_BOOL busy = VARIANT_TRUE;
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);
}

TEST(BrowserTest, BlankPagePlainPathsTextAndSheets) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ComPtr<IDispatch> none;
  b->get_Document(none.Out());
  EXPECT_FALSE(none);
  EXPECT_EQ(Location(b.Get()), u"");

  ASSERT_TRUE(Go(b.Get(), u"about:blank"));
  EXPECT_EQ(Location(b.Get()), u"about:blank");
  EXPECT_EQ(Title(b.Get()), u"");
  EXPECT_EQ(Get(b.Get(), &IWebBrowser2::get_LocationName), u"about:blank");

  // A plain path becomes a file: address; the page's linked sheet applies.
  std::string path = zelora::test::Fixture("html/browser/page.html");
  ASSERT_TRUE(Go(b.Get(), std::u16string(path.begin(), path.end())));
  EXPECT_EQ(Location(b.Get()), FileUrl("page.html"));
  EXPECT_EQ(Title(b.Get()), u"Page");
  // With a place in it, the path of a file that exists opens that file at the place ("#" is no part of a name).
  const std::string placed = path + "#heading";
  ASSERT_TRUE(Go(b.Get(), std::u16string(placed.begin(), placed.end())));
  EXPECT_EQ(Location(b.Get()), FileUrl("page.html") + u"#heading");
  EXPECT_EQ(Title(b.Get()), u"Page");
  ComPtr<IHTMLCurrentStyle> style;
  As<IHTMLElement2>(ElementIn(b.Get(), u"heading").Get())->get_currentStyle(style.Out());
  ComVariant color;
  style->get_color(color.Out());
  EXPECT_EQ(Str(color.bstrVal), u"red");

  // Plain text shows as preformatted text, escaped.
  ASSERT_TRUE(Go(b.Get(), FileUrl("notes.txt")));
  ComPtr<IHTMLElementCollection> pre = ByTag(Doc(b.Get()).Get(), u"PRE");
  ASSERT_EQ(Length(pre.Get()), 1);
  EXPECT_EQ(Get(Item(pre.Get(), 0).Get(), &IHTMLElement::get_innerText), u"A <plain> text & more.\r\n");
}

TEST(BrowserTest, AFailedLoadShowsAnErrorPageUnlessTheSinkCancels) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));

  struct Case {
    std::u16string url;
    HRESULT status;
    const char16_t* title;  // the titles the browser's history leaves out
  } cases[] = {
      {FileUrl("missing<&>.html"), INET_E_RESOURCE_NOT_FOUND, u"Cannot find server"},
      {u"file:///dev/zero", INET_E_RESOURCE_NOT_FOUND, u"Cannot find server"},  // not a regular file
      {u"gopher://example.com/", INET_E_UNKNOWN_PROTOCOL, u"Invalid syntax error"},
  };
  for (const Case& c : cases) {
    log.Clear();
    ASSERT_TRUE(Go(b.Get(), c.url)) << Narrow(c.url);
    const Fired* error = log.Find(DISPID_NAVIGATEERROR);
    ASSERT_TRUE(error) << Narrow(c.url);
    EXPECT_EQ(error->a, c.status) << Narrow(c.url);
    EXPECT_EQ(error->url, c.url);
    EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
    EXPECT_EQ(Location(b.Get()), c.url);
    EXPECT_EQ(Title(b.Get()), c.title);
    // The address is shown as text: markup in it stays text.
    EXPECT_EQ(Get(ElementIn(b.Get(), u"address").Get(), &IHTMLElement::get_innerText), c.url);
    EXPECT_EQ(Length(ByTag(Doc(b.Get()).Get(), u"*").Get()), 8);  // HTML HEAD META TITLE BODY H1 P P
  }

  // Cancelled in NavigateError: the page stays, the download ends, nothing completes.
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  log.Clear();
  log.cancel = [](const Fired& f) { return f.id == DISPID_NAVIGATEERROR; };
  ASSERT_TRUE(Go(b.Get(), FileUrl("missing.html")));
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_NAVIGATEERROR,
                                            DISPID_DOWNLOADCOMPLETE}));
  EXPECT_EQ(Title(b.Get()), u"Main");
}

TEST(BrowserTest, CancelInBeforeNavigate2KeepsThePage) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  log.Clear();
  log.cancel = [](const Fired& f) { return f.id == DISPID_BEFORENAVIGATE2; };
  EXPECT_EQ(Start(b.Get(), FileUrl("second.html")), S_OK);
  VARIANT_BOOL busy = VARIANT_TRUE;
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);
  EXPECT_EQ(zelora::html::PumpBrowser(b.Get(), 50), 0);
  EXPECT_EQ(log.Ids(), std::vector<DISPID>{DISPID_BEFORENAVIGATE2});
  EXPECT_EQ(Title(b.Get()), u"Main");

  // A sink may cancel and navigate elsewhere instead (as the browser's view does for a new window).
  log.Clear();
  log.cancel = nullptr;
  bool redirected = false;
  log.also = [&](const Fired& f) {
    if (f.id == DISPID_BEFORENAVIGATE2 && f.url == FileUrl("second.html") && !redirected) {
      redirected = true;
      Start(b.Get(), u"about:blank", navNoHistory);
    }
  };
  log.cancel = [](const Fired& f) { return f.id == DISPID_BEFORENAVIGATE2 && f.url == FileUrl("second.html"); };
  ASSERT_TRUE(Go(b.Get(), FileUrl("second.html")));
  EXPECT_EQ(Location(b.Get()), u"about:blank");
  EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 1);
}

TEST(BrowserTest, RefreshLoadsThePageAgainAndCompletes) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), FileUrl("main.html")));
  ComPtr<IHTMLDocument2> before = Doc(b.Get());
  EventLog log(b.Get());
  ASSERT_EQ(b->Refresh(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_DOWNLOADBEGIN, DISPID_TITLECHANGE, DISPID_STATUSTEXTCHANGE,
                                            DISPID_PROGRESSCHANGE, DISPID_STATUSTEXTCHANGE, DISPID_PROGRESSCHANGE,
                                            DISPID_DOWNLOADCOMPLETE, DISPID_DOCUMENTCOMPLETE}));
  EXPECT_FALSE(Doc(b.Get()).IsSameObject(before.Get()));
  EXPECT_EQ(Title(b.Get()), u"Main");
}

TEST(BrowserTest, ASinkMayReleaseTheControlInsideAnEvent) {
  for (DISPID when : {DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE}) {
    ComPtr<IWebBrowser2> b = NewBrowser();
    HWND page = GetPageWindow(b.Get());
    EventLog log(b.Get());
    log.also = [&](const Fired& f) {
      if (f.id != when || !b) return;
      log.Disconnect();
      log.events.clear();  // they hold the control as pDisp
      b = nullptr;         // the last reference
    };
    ComPtr<IWebBrowser2> start = b;
    EXPECT_EQ(Start(start.Get(), FileUrl("frames.html")), S_OK);
    start = nullptr;
    while (b && WaitForBrowser(b.Get(), 50) == false) {
    }
    EXPECT_FALSE(b) << when;
    EXPECT_FALSE(IsWindow(page)) << when;
  }
}

TEST(BrowserTest, APageThatFramesItselfStopsThere) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), FileUrl("self.html")));
  ComPtr<IWebBrowser2> inner = FrameOf(Doc(b.Get()).Get(), u"me");
  ASSERT_TRUE(inner);
  EXPECT_EQ(Location(inner.Get()), u"about:blank");
  EXPECT_EQ(log.Count(DISPID_BEFORENAVIGATE2), 1);
  EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 1);
}

// However many frames a page holds, at most 128 are made for it.
TEST(BrowserTest, APageGetsAtMostAHundredAndTwentyEightFrames) {
  const std::string page = zelora::test::TempDir("frames") + "/many.html";
  std::string markup = "<title>Many</title>";
  for (int i = 0; i < 300; ++i) markup += "<iframe></iframe>";
  std::ofstream(page) << markup;
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), u"file://" + std::u16string(page.begin(), page.end())));
  ComPtr<IHTMLFramesCollection2> frames;
  ASSERT_EQ(Doc(b.Get())->get_frames(frames.Out()), S_OK);
  LONG count = 0;
  ASSERT_EQ(frames->get_length(&count), S_OK);
  EXPECT_EQ(count, 128);
}

TEST(BrowserTest, PageWindowIsAServerWindowAndDeliversLoadsThroughTheMessageLoop) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZeloraTestFrame";
  RegisterClassW(&wc);
  HWND frame = CreateWindowExW(0, u"ZeloraTestFrame", u"frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame);
  ComPtr<IWebBrowser2> b = NewBrowser(TestOptions(), frame);
  HWND page = GetPageWindow(b.Get());
  ASSERT_TRUE(page);
  char16_t cls[64] = {};
  GetClassNameW(page, cls, 64);
  EXPECT_EQ(std::u16string(cls), u"Internet Explorer_Server");
  EXPECT_EQ(GetParent(page), frame);
  EXPECT_EQ(FindWindowExW(frame, nullptr, u"Internet Explorer_Server", nullptr), page);

  // The load comes back as a message to the page window; a plain message loop delivers it.
  auto log = std::make_unique<EventLog>(b.Get());
  log->also = [](const Fired& f) {
    if (f.id == DISPID_DOCUMENTCOMPLETE) PostQuitMessage(7);
  };
  ASSERT_EQ(Start(b.Get(), FileUrl("main.html")), S_OK);
  int exitCode = 0;
  bool quit = false;
  for (int rounds = 0; rounds < 600 && !quit; ++rounds) {
    pollfd p{zelora::win::user::QueueWakeFd(), POLLIN, 0};
    poll(&p, 1, 100);
    quit = !zelora::win::user::ProcessPendingMessages(1000, &exitCode);
  }
  ASSERT_TRUE(quit);
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(Title(b.Get()), u"Main");

  // The control's rectangle is the page window's.
  b->put_Width(300);
  b->put_Height(200);
  RECT r{};
  GetClientRect(page, &r);
  EXPECT_EQ(r.right - r.left, 300);
  EXPECT_EQ(r.bottom - r.top, 200);
  LONG w = 0;
  b->get_Width(&w);
  EXPECT_EQ(w, 300);
  log = nullptr;  // its connection holds the control
  b = nullptr;    // the control goes with its page window
  EXPECT_FALSE(IsWindow(page));
  DestroyWindow(frame);
}

TEST(BrowserTest, ZoomFlagsHomeAndPageRequests) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ComVariant out;
  ASSERT_EQ(b->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, out.Out()), S_OK);
  EXPECT_EQ(out.lVal, 2);
  for (LONG level : {0, 4, 1}) {
    ComVariant in(level);
    EXPECT_EQ(b->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, out.Out()), S_OK);
    EXPECT_EQ(out.lVal, level);
  }
  ComVariant tooBig(static_cast<LONG>(5));
  EXPECT_EQ(b->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &tooBig, nullptr), E_INVALIDARG);
  EXPECT_EQ(b->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
  OLECMDF f{};
  EXPECT_EQ(b->QueryStatusWB(OLECMDID_ZOOM, &f), S_OK);
  EXPECT_EQ(f, OLECMDF_SUPPORTED | OLECMDF_ENABLED);

  VARIANT_BOOL reg = VARIANT_TRUE;
  b->get_RegisterAsBrowser(&reg);
  EXPECT_EQ(reg, VARIANT_FALSE);
  b->put_RegisterAsBrowser(VARIANT_TRUE);
  b->get_RegisterAsBrowser(&reg);
  EXPECT_EQ(reg, VARIANT_TRUE);

  // GoHome: the start page of the user's settings, else about:blank.
  ASSERT_EQ(b->GoHome(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Location(b.Get()), u"about:blank");
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Internet Explorer\\Main", &key), ERROR_SUCCESS);
  std::u16string start = FileUrl("second.html");
  RegSetValueExW(key, u"Start Page", 0, REG_SZ, reinterpret_cast<const BYTE*>(start.c_str()),
                 static_cast<DWORD>((start.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  ASSERT_EQ(b->GoHome(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");

  // What the page asks of its window.
  EventLog log(b.Get());
  log.cancel = [](const Fired& f) { return f.id == DISPID_WINDOWCLOSING; };
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  EXPECT_EQ(zelora::html::RequestWindowClose(b.Get(), &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);
  EXPECT_EQ(zelora::html::RequestWindowRect(b.Get(), 1, 2, 3, 4), S_OK);
  ASSERT_EQ(log.events.size(), 5u);
  EXPECT_EQ(log.events[0].id, DISPID_WINDOWCLOSING);
  EXPECT_EQ(log.events[0].a, VARIANT_FALSE);  // not a child window
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(log.events[1 + i].id, DISPID_WINDOWSETLEFT + i);
    EXPECT_EQ(log.events[1 + i].a, i + 1);
  }
}

}  // namespace
