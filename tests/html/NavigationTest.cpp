// The browser control over http: pages with frames from a local server, links followed by click(), history (and
// what a page's script adds to it or opens), forms submitted with each encoding, redirects, cookies, and loads
// that fail, never end or come slowly.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "testsupport/BrowserTestSupport.h"
#include "testsupport/LocalServer.h"
#include "win/station.h"
#include "win/user.h"
#include "win/text.h"

using namespace zelora::test::html;

namespace {

uint64_t gNow = 1000;
uint64_t TestNow() { return gNow; }

// Runs the page's script on the test clock and then the timers it set that are due within a second.
void RunWithTimers(IWebBrowser2* b, const std::u16string& code) {
  zelora::win::user::SetClockForTesting(TestNow);
  ComVariant result;
  EXPECT_EQ(WindowOf(Doc(b).Get())->execScript(ComBstr(code), ComBstr(u"JavaScript"), result.Out()), S_OK);
  gNow += 1000;
  zelora::test::DispatchPending();
  zelora::win::user::SetClockForTesting(nullptr);
}

class NavigationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("no_proxy", "127.0.0.1", 1); }

  std::u16string At(const std::string& path) const { return server.Url(path); }
  std::u16string Fixture(const std::string& name) const { return server.Url("/fixtures/" + name); }

  LocalServer server;
};

TEST_F(NavigationTest, FramesOverHttpWithReferrers) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), Fixture("frames.html")));
  EXPECT_EQ(Title(b.Get()), u"Frames");
  EXPECT_EQ(Title(FrameOf(Doc(b.Get()).Get(), u"main").Get()), u"Main");
  EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 4);
  EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
  EXPECT_EQ(log.events.back().url, Fixture("frames.html"));
  for (const char* name : {"frames.html", "nav.html", "main.html", "ad.html"})
    EXPECT_EQ(server.RequestsFor(std::string("/fixtures/") + name).size(), 1u) << name;
  auto ad = server.RequestsFor("/fixtures/ad.html");
  ASSERT_EQ(ad.size(), 1u);
  EXPECT_EQ(ad[0].headers["referer"], Narrow(Fixture("nav.html")));
  EXPECT_EQ(ad[0].headers["user-agent"], "Mozilla/4.0 (compatible; Zelora 1.0; Linux)");
  EXPECT_EQ(server.RequestsFor("/fixtures/frames.html")[0].headers.count("referer"), 0u);
}

// The http library is opened by the first http page, not before: a process that reads local pages never loads
// it (nor the many libraries it brings along). Run in a fresh process, as no page of this program loaded yet.
TEST_F(NavigationTest, TheHttpLibraryOpensWithTheFirstHttpPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto opened = [] {
          void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
          if (library) dlclose(library);
          return library != nullptr;
        };
        ComPtr<IWebBrowser2> b = NewBrowser();
        const bool atStart = opened();
        const bool local = Go(b.Get(), FileUrl("main.html")) && Title(b.Get()) == u"Main";
        const bool afterLocal = opened();
        const bool remote = Go(b.Get(), Fixture("main.html")) && Title(b.Get()) == u"Main";
        std::fprintf(stderr, "at start %d, local page %d, after it %d, http page %d, after it %d\n", atStart, local,
                     afterLocal, remote, opened());
        std::exit(!atStart && local && !afterLocal && remote && opened() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "at start 0, local page 1, after it 0, http page 1, after it 1");
}

// A page reached with a user name and password in its address names itself to the servers it loads from
// without them (and without its fragment): the password is for its own server alone.
TEST_F(NavigationTest, TheReferrerCarriesNoUserNameOrPassword) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  std::u16string page = Fixture("page.html");
  page.insert(page.find(u"//") + 2, u"ann:s3cret@");
  ASSERT_TRUE(Go(b.Get(), page + u"#top"));
  auto sheet = server.RequestsFor("/fixtures/style.css");
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].headers["referer"], Narrow(Fixture("page.html")));
}

// A page without a title, reached with a user name and password in its address, is named by its address
// without them: the title (the window's caption) and the status text show no password.
TEST_F(NavigationTest, AnUntitledPageIsNamedWithoutUserNameOrPassword) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  const std::u16string shown = server.PageUrl("<p>Inbox</p>");
  std::u16string page = shown;
  page.insert(page.find(u"//") + 2, u"ann:s3cret@");
  ASSERT_TRUE(Go(b.Get(), page));
  EXPECT_EQ(Get(b.Get(), &IWebBrowser2::get_LocationName), shown);
  std::vector<std::u16string> texts;
  for (const Fired& e : log.events)
    if (e.id == DISPID_TITLECHANGE || e.id == DISPID_STATUSTEXTCHANGE) texts.push_back(e.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end());
  for (const auto& text : texts) EXPECT_EQ(text.find(u"ann"), std::u16string::npos) << Narrow(text);
}

TEST_F(NavigationTest, LinkedStyleSheetsLoadBeforeThePageShows) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("page.html")));
  ComPtr<IHTMLCurrentStyle> style;
  As<IHTMLElement2>(ElementIn(b.Get(), u"heading").Get())->get_currentStyle(style.Out());
  ComVariant color;
  style->get_color(color.Out());
  EXPECT_EQ(Str(color.bstrVal), u"red");
  auto sheet = server.RequestsFor("/fixtures/style.css");
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].headers["referer"], Narrow(Fixture("page.html")));
}

TEST_F(NavigationTest, ClickFollowsLinksIntoTheirTargetFrames) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("frames.html")));
  ComPtr<IWebBrowser2> nav = FrameOf(Doc(b.Get()).Get(), u"nav"), main = FrameOf(Doc(b.Get()).Get(), u"main");
  EventLog log(b.Get());

  // target="main": only that frame navigates; its DocumentComplete comes, the top's does not.
  ASSERT_EQ(ElementIn(nav.Get(), u"toSecond")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(main.Get()), u"Second");
  EXPECT_EQ(Title(b.Get()), u"Frames");
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_NAVIGATECOMPLETE2,
                                            DISPID_STATUSTEXTCHANGE, DISPID_PROGRESSCHANGE, DISPID_STATUSTEXTCHANGE,
                                            DISPID_PROGRESSCHANGE, DISPID_DOWNLOADCOMPLETE, DISPID_DOCUMENTCOMPLETE}));
  EXPECT_TRUE(log.events[0].disp.IsSameObject(main.Get()));
  EXPECT_EQ(log.events[0].text, u"main");
  EXPECT_TRUE(log.events.back().disp.IsSameObject(main.Get()));
  EXPECT_EQ(server.RequestsFor("/fixtures/second.html")[0].headers["referer"], Narrow(Fixture("nav.html")));

  // target="_top" replaces the whole page.
  log.Clear();
  ASSERT_EQ(ElementIn(nav.Get(), u"toTop")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");
  EXPECT_TRUE(log.events.back().disp.IsSameObject(b.Get()));

  // A click on an element inside a link follows the link.
  ASSERT_TRUE(Go(b.Get(), Fixture("page.html")));
  ASSERT_EQ(ElementIn(b.Get(), u"bold")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");
}

TEST_F(NavigationTest, TargetBlankAsksForANewWindow) {
  ComPtr<IWebBrowser2> b = NewBrowser(), other = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("frames.html")));
  ComPtr<IWebBrowser2> nav = FrameOf(Doc(b.Get()).Get(), u"nav");
  EventLog log(b.Get());
  log.cancel = [](const Fired& f) { return f.id == DISPID_NEWWINDOW2; };
  ElementIn(nav.Get(), u"toNew")->click();
  EXPECT_EQ(log.Ids(), std::vector<DISPID>{DISPID_NEWWINDOW2});

  // Handing back another control opens the page there.
  log.cancel = nullptr;
  log.newWindow = [&](const Fired&) -> IDispatch* {
    other->AddRef();
    return other.Get();
  };
  ElementIn(nav.Get(), u"toNew")->click();
  ASSERT_TRUE(Wait(other.Get()));
  EXPECT_EQ(Title(other.Get()), u"Second");
  EXPECT_EQ(Title(b.Get()), u"Frames");
}

TEST_F(NavigationTest, BackForwardAndTheNoHistoryFlag) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  EXPECT_EQ(b->GoBack(), E_FAIL);
  ASSERT_TRUE(Go(b.Get(), Fixture("page.html")));
  ASSERT_EQ(ElementIn(b.Get(), u"link")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EXPECT_EQ(b->GoForward(), E_FAIL);

  log.Clear();
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");
  EXPECT_EQ(log.events.front().id, DISPID_BEFORENAVIGATE2);
  EXPECT_EQ(log.events.front().url, Fixture("second.html"));
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Page");
  EXPECT_EQ(b->GoBack(), E_FAIL);
  ASSERT_EQ(b->GoForward(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");

  // A new page drops the entries ahead; navNoHistory replaces the current entry.
  ASSERT_TRUE(Go(b.Get(), Fixture("ad.html")));
  EXPECT_EQ(b->GoForward(), E_FAIL);
  ASSERT_TRUE(Go(b.Get(), Fixture("nav.html"), navNoHistory));
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");  // ad.html was replaced by nav.html

  // A jump within the page loads nothing and is an entry of its own.
  ASSERT_TRUE(Go(b.Get(), Fixture("page.html")));
  size_t requests = server.Requests().size();
  log.Clear();
  ASSERT_EQ(ElementIn(b.Get(), u"jump")->click(), S_OK);
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE}));
  EXPECT_EQ(Location(b.Get()), Fixture("page.html#part"));
  EXPECT_EQ(server.Requests().size(), requests);
  zelora::html::ScrollRecord scrolled;
  zelora::html::GetScrollRecord(Doc(b.Get()).Get(), &scrolled);
  EXPECT_TRUE(scrolled.element.IsSameObject(ElementIn(b.Get(), u"part").Get()));
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Location(b.Get()), Fixture("page.html"));
}

TEST_F(NavigationTest, BackAndForwardMoveTheFrameThatNavigated) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("frames.html")));
  auto main = [&b] { return FrameOf(Doc(b.Get()).Get(), u"main"); };
  ComPtr<IHTMLDocument2> top = Doc(b.Get());
  ASSERT_EQ(ElementIn(FrameOf(top.Get(), u"nav").Get(), u"toSecond")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  ASSERT_EQ(Title(main().Get()), u"Second");

  // Within the page, Back and Forward move the frame; the page around it stays.
  const struct {
    HRESULT (STDMETHODCALLTYPE IWebBrowser2::*step)();
    const char16_t* shown;
  } steps[] = {{&IWebBrowser2::GoBack, u"Main"}, {&IWebBrowser2::GoForward, u"Second"}, {&IWebBrowser2::GoBack, u"Main"}};
  EventLog log(b.Get());
  for (const auto& step : steps) {
    log.Clear();
    ASSERT_EQ((b.Get()->*step.step)(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(main().Get()), step.shown);
    EXPECT_TRUE(Doc(b.Get()).IsSameObject(top.Get()));
    ASSERT_FALSE(log.events.empty());
    EXPECT_TRUE(log.events.front().disp.IsSameObject(main().Get()));
  }
  EXPECT_EQ(b->GoBack(), E_FAIL);

  // Back from another page shows the frames where they were, and the next Back moves the frame again.
  ASSERT_EQ(b->GoForward(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  ASSERT_TRUE(Go(b.Get(), Fixture("page.html")));
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Frames");
  EXPECT_EQ(Title(main().Get()), u"Second");
  top = Doc(b.Get());
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(main().Get()), u"Main");
  EXPECT_TRUE(Doc(b.Get()).IsSameObject(top.Get()));
}

TEST_F(NavigationTest, AnInlineFramesSrcdocIsItsPage) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("written.html")));
  ComPtr<IWebBrowser2> inline_ = FrameOf(Doc(b.Get()).Get(), u"inline");
  ASSERT_TRUE(inline_);
  EXPECT_EQ(Title(inline_.Get()), u"Inline");  // srcdoc wins over src, which is never asked for
  EXPECT_TRUE(server.RequestsFor("/fixtures/second.html").empty());
  EXPECT_EQ(Title(b.Get()), u"Reached");  // its script has the origin of the page around it
  // Its links are read against the address of the page around it.
  ASSERT_EQ(ElementIn(inline_.Get(), u"rel")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(inline_.Get()), u"Ad");
}

struct FormCase {
  const char16_t* button;   // clicked (empty: form.submit() of formId)
  const char16_t* formId;
  const char* method;
  const char* query;        // GET
  const char* contentType;  // POST (a prefix)
  const char* body;         // POST; for multipart the parts after the boundary lines are checked
};

TEST_F(NavigationTest, FormsSubmitTheirDataSetWithEachEncoding) {
  const FormCase cases[] = {
      {u"getGo", u"get", "GET",
       "q=a+b%26c&empty=&on=on&pick=two&many=x&many=z&h=%C3%A9%E2%82%AC&go=Go", nullptr, nullptr},
      {nullptr, u"get", "GET", "q=a+b%26c&empty=&on=on&pick=two&many=x&many=z&h=%C3%A9%E2%82%AC", nullptr, nullptr},
      {u"postGo", u"post", "POST", "", "application/x-www-form-urlencoded",
       "name=Ann+Lee&note=line+1%0D%0Aline+2&b=pressed"},
      {nullptr, u"plain", "POST", "", "text/plain", "a=1\r\nb=two words\r\n"},
      {u"multiGo", u"multi", "POST", "", "multipart/form-data; boundary=", nullptr},
  };
  ComPtr<IWebBrowser2> b = NewBrowser();
  for (const FormCase& c : cases) {
    ASSERT_TRUE(Go(b.Get(), Fixture("forms.html")));
    EventLog log(b.Get());
    ComPtr<IHTMLDocument2> page = Doc(b.Get());
    PageSink form(ById(page.Get(), c.formId).Get(), DIID_HTMLElementEvents, WindowOf(page.Get()).Get());
    if (c.button)
      ASSERT_EQ(ElementIn(b.Get(), c.button)->click(), S_OK);
    else
      ASSERT_EQ(As<IHTMLFormElement>(ElementIn(b.Get(), c.formId).Get())->submit(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Echo");
    // A button's submission raises the form's onsubmit; form.submit() does not.
    int submits = 0;
    for (const auto& e : form.events) submits += e.id == DISPID_HTMLELEMENTEVENTS_ONSUBMIT;
    EXPECT_EQ(submits, c.button ? 1 : 0);
    auto got = server.RequestsFor("/echo");
    ASSERT_FALSE(got.empty());
    LocalServer::Request r = got.back();
    SCOPED_TRACE(Narrow(c.formId));
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.query, c.query);
    EXPECT_EQ(r.headers["referer"], Narrow(Fixture("forms.html")));
    if (std::string(c.method) == "POST") {
      EXPECT_EQ(r.headers["content-type"].rfind(c.contentType, 0), 0u) << r.headers["content-type"];
      const Fired* before = log.Find(DISPID_BEFORENAVIGATE2);
      ASSERT_TRUE(before);
      EXPECT_TRUE(before->hasPost);
      EXPECT_EQ(before->post, r.body);
      EXPECT_NE(Narrow(before->headers).find("Content-Type: "), std::string::npos);
      if (c.body) {
        EXPECT_EQ(r.body, c.body);
      } else {
        std::string boundary = r.headers["content-type"].substr(std::string("multipart/form-data; boundary=").size());
        EXPECT_EQ(r.body, "--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nx\"y\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"\"\r\n"
                              "Content-Type: application/octet-stream\r\n\r\n\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"pic.x\"\r\n\r\n0\r\n--" + boundary +
                              "\r\nContent-Disposition: form-data; name=\"pic.y\"\r\n\r\n0\r\n--" + boundary + "--\r\n");
      }
    }
  }
}

// A page's script sends its form: from a list's change handler, and from a button's that is no submit button.
TEST_F(NavigationTest, APagesScriptSubmitsItsForm) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  struct Case {
    const char16_t* id;
    const char* query;
  };
  for (const Case& c : {Case{u"pick", "q=v&pick=b"}, Case{u"send", "q=v&pick=a"}}) {
    SCOPED_TRACE(Narrow(c.id));
    ASSERT_TRUE(Go(b.Get(), Fixture("scriptsubmit.html")));
    const size_t before = server.RequestsFor("/echo").size();
    if (std::u16string(c.id) == u"pick") {
      ComPtr<IHTMLSelectElement> pick = As<IHTMLSelectElement>(ElementIn(b.Get(), c.id).Get());
      ASSERT_EQ(pick->put_selectedIndex(1), S_OK);
      ComPtr<IHTMLElement3> target = As<IHTMLElement3>(pick.Get());
      VARIANT_BOOL handled = VARIANT_FALSE;
      ASSERT_EQ(target->fireEvent(ComBstr(u"onchange"), nullptr, &handled), S_OK);
    } else {
      ASSERT_EQ(ElementIn(b.Get(), c.id)->click(), S_OK);
    }
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Echo");
    auto got = server.RequestsFor("/echo");
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().query, c.query);
  }
}

TEST_F(NavigationTest, FormDataIsEncodedInThePagesCharset) {
  // What windows-1252 cannot hold goes as a reference; half of a pair alone (a script's value) as U+FFFD's, and
  // the character after it as itself.
  struct Case {
    const char16_t* value;  // null: the page's own
    const char* query;
  };
  ComPtr<IWebBrowser2> b = NewBrowser();
  for (const Case& c :
       {Case{nullptr, "h=%E9%80%26%239731%3B"}, Case{u"\xD800x\xDC00", "h=%26%2365533%3Bx%26%2365533%3B"}}) {
    SCOPED_TRACE(c.query);
    ASSERT_TRUE(Go(b.Get(), Fixture("legacy.html")));
    if (c.value) {
      ASSERT_EQ(As<IHTMLInputElement>(ElementIn(b.Get(), u"h").Get())->put_value(ComBstr(c.value)), S_OK);
    }
    const size_t before = server.RequestsFor("/echo").size();
    ASSERT_EQ(As<IHTMLFormElement>(ElementIn(b.Get(), u"f").Get())->submit(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    auto got = server.RequestsFor("/echo");
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().query, c.query);
  }
}

TEST_F(NavigationTest, ANewNavigationEndsTheOneUnderWay) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_EQ(Start(b.Get(), At("/hang")), S_OK);
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_BEFORENAVIGATE2,
                                            DISPID_DOWNLOADCOMPLETE, DISPID_DOWNLOADBEGIN, DISPID_NAVIGATECOMPLETE2,
                                            DISPID_TITLECHANGE, DISPID_STATUSTEXTCHANGE, DISPID_PROGRESSCHANGE,
                                            DISPID_STATUSTEXTCHANGE, DISPID_PROGRESSCHANGE, DISPID_DOWNLOADCOMPLETE,
                                            DISPID_DOCUMENTCOMPLETE}));
  EXPECT_EQ(Title(b.Get()), u"Main");
  EXPECT_EQ(zelora::html::PumpBrowser(b.Get(), 100), 0);
}

TEST_F(NavigationTest, ThePageAfterAPostIsNotPostedAgain) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("forms.html")));
  ASSERT_EQ(ElementIn(b.Get(), u"postGo")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Echo");
  EXPECT_EQ(Get(ElementIn(b.Get(), u"body").Get(), &IHTMLElement::get_innerText).substr(0, 12), u"name=Ann+Lee");
  ASSERT_EQ(b->Refresh(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Echo");
  EXPECT_EQ(server.RequestsFor("/echo").size(), 1u);
}

TEST_F(NavigationTest, OnlyTheLatestAnswersToFormsAreKept) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(Go(b.Get(), Fixture("forms.html")));
    ASSERT_EQ(ElementIn(b.Get(), u"postGo")->click(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
  }
  ASSERT_EQ(server.RequestsFor("/echo").size(), 9u);
  std::vector<std::u16string> titles;
  while (b->GoBack() == S_OK) {
    ASSERT_TRUE(Wait(b.Get()));
    titles.push_back(Title(b.Get()));
  }
  ASSERT_EQ(titles.size(), 17u);
  // Back from the ninth answer: forms, eighth answer, forms ... the second answer, forms, the first answer.
  EXPECT_EQ(titles[13], u"Echo");                  // the second answer, the oldest kept
  EXPECT_EQ(titles[15], u"No page to display");  // the first: dropped, and not posted again
  EXPECT_EQ(titles[16], u"Forms");
  EXPECT_EQ(server.RequestsFor("/echo").size(), 9u);
}

TEST_F(NavigationTest, RedirectsAndCookies) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), At("/redirect?to=/fixtures/second.html")));
  EXPECT_EQ(Title(b.Get()), u"Second");
  EXPECT_EQ(Location(b.Get()), Fixture("second.html"));
  EXPECT_EQ(log.Find(DISPID_NAVIGATECOMPLETE2)->url, Fixture("second.html"));
  EXPECT_EQ(log.Find(DISPID_BEFORENAVIGATE2)->url, At("/redirect?to=/fixtures/second.html"));
  EXPECT_EQ(log.Count(DISPID_BEFORENAVIGATE2), 1);

  // Cookies last for the process and every control shares them.
  ASSERT_TRUE(Go(b.Get(), At("/cookie/set")));
  ComPtr<IWebBrowser2> other = NewBrowser();
  ASSERT_TRUE(Go(other.Get(), At("/cookie/show")));
  EXPECT_EQ(Title(other.Get()), u"session=abc");

  // A long address on a server that set a cookie (here 12 000 and 60 000 characters, typed and reached by a
  // redirect) comes at once: the request goes out whole, though too long for the library to add the cookie to.
  zelora::html::BrowserOptions options = TestOptions();
  options.timeoutMs = 4000;
  ComPtr<IWebBrowser2> c = NewBrowser(options);
  for (const std::u16string& address : {At("/page?" + std::string(12000, 'a')), At("/redirect/long?60000")}) {
    log.Clear();
    ASSERT_TRUE(Go(c.Get(), address));
    EXPECT_FALSE(log.Find(DISPID_NAVIGATEERROR));
  }
  EXPECT_EQ(server.RequestsFor("/page").size(), 2u);
}

// The control's settings apply from the next page on: the proxy, page script on and off; and the clearing of
// cookies, of the kept answers to forms and of the page source written for the source view.
TEST_F(NavigationTest, TheControlsSettingsAndClearingTakeEffect) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  zelora::html::InternetOptions options = zelora::html::ReadInternetOptions();
  const zelora::html::InternetOptions before = options;
  options.proxyOn = true;
  options.proxyServer = u" 127.0.0.1:" + zelora::win::Utf8ToWide(std::to_string(server.Port())) + u" ";
  ASSERT_TRUE(zelora::html::WriteInternetOptions(options));
  ASSERT_TRUE(Go(b.Get(), u"http://proxied.invalid/fixtures/second.html"));
  EXPECT_EQ(Title(b.Get()), u"Second");
  const auto sent = server.RequestsFor("/fixtures/second.html");
  EXPECT_TRUE(!sent.empty() && sent.back().proxied);
  options.proxyOn = false;

  const std::u16string scripted = server.PageUrl("<title>Quiet</title><script>document.title = 'Ran'</script>");
  for (bool on : {true, false}) {
    options.runScripts = on;
    ASSERT_TRUE(zelora::html::WriteInternetOptions(options));
    ASSERT_TRUE(Go(b.Get(), scripted));
    EXPECT_EQ(Title(b.Get()), on ? u"Ran" : u"Quiet");
  }
  ASSERT_TRUE(zelora::html::WriteInternetOptions(before));

  ASSERT_TRUE(Go(b.Get(), At("/cookie/set")));
  zelora::html::ClearCookies();
  ASSERT_TRUE(Go(b.Get(), At("/cookie/show")));
  EXPECT_EQ(Title(b.Get()), u"none");

  ASSERT_TRUE(Go(b.Get(), Fixture("forms.html")));
  ASSERT_EQ(ElementIn(b.Get(), u"postGo")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  ComPtr<IOleCommandTarget> source = As<IOleCommandTarget>(Doc(b.Get()).Get());
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Exec(&CGID_MSHTML, HTMLID_VIEWSOURCE, 0, nullptr, nullptr), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  const std::string copy = zelora::station::DataDir() + "/source.txt";
  ASSERT_EQ(access(copy.c_str(), F_OK), 0);
  zelora::html::ClearPageCache();
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"No page to display");  // the answer is gone, and not asked for again
  EXPECT_EQ(server.RequestsFor("/echo").size(), 1u);
}

struct FailureCase {
  const char* path;
  HRESULT status;
  const char16_t* title;
};

TEST_F(NavigationTest, FailedLoadsEndCleanly) {
  zelora::html::BrowserOptions options = TestOptions();
  options.maxBytes = 256 * 1024;
  options.timeoutMs = 1500;
  options.maxRedirects = 5;
  const FailureCase cases[] = {
      {"/status/404", 404, u"Status 404"},  // the server's own page
      {"/loop", INET_E_REDIRECT_FAILED, u"Cannot find server"},
      {"/big", INET_E_DOWNLOAD_FAILURE, u"No page to load"},
      {"/hang", INET_E_CONNECTION_TIMEOUT, u"Cannot find server"},
      // A server never sends the browser to a local file, nor makes it hold a header line of 2 MiB.
      {"/redirect?to=file:///etc/hostname", INET_E_UNKNOWN_PROTOCOL, u"Invalid syntax error"},
      {"/headers?2048", INET_E_DOWNLOAD_FAILURE, u"No page to load"},
  };
  ComPtr<IWebBrowser2> b = NewBrowser(options);
  EventLog log(b.Get());
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    ASSERT_TRUE(Go(b.Get(), At(c.path)));
    const Fired* error = log.Find(DISPID_NAVIGATEERROR);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->a, c.status);
    EXPECT_EQ(Title(b.Get()), c.title);
    EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
    EXPECT_EQ(Location(b.Get()), At(c.path));
  }
  EXPECT_LE(server.RequestsFor("/loop").size(), 6u);

  // Nobody listens at the address.
  LocalServer* gone = new LocalServer();
  std::u16string dead = gone->Url("/x");
  delete gone;
  log.Clear();
  ASSERT_TRUE(Go(b.Get(), dead));
  ASSERT_TRUE(log.Find(DISPID_NAVIGATEERROR));
  EXPECT_EQ(log.Find(DISPID_NAVIGATEERROR)->a, INET_E_CANNOT_CONNECT);
  EXPECT_EQ(Title(b.Get()), u"Cannot connect to server");  // the server's name was found
}

// An address of a megabyte (as a page's script can make) is not loaded, and nothing keeps it whole: its page is the
// error page of an invalid address, under the address cut to the longest one loaded.
TEST_F(NavigationTest, AnAddressOfAMegabyteIsRefusedAndNotKept) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), At("/page?" + std::string(1 << 20, 'a'))));
  ASSERT_TRUE(log.Find(DISPID_NAVIGATEERROR));
  EXPECT_EQ(log.Find(DISPID_NAVIGATEERROR)->a, INET_E_INVALID_URL);
  EXPECT_EQ(Title(b.Get()), u"Invalid syntax error");
  EXPECT_LE(Location(b.Get()).size(), 65536u);
  EXPECT_TRUE(server.RequestsFor("/page").empty());
}

// A server that sends the browser on to such an address is refused the same way, whether its Location line is a
// little over the bound or megabytes long: the page is the error page of an invalid address, under the address
// that was asked for, and the address it was sent to is never asked for.
TEST_F(NavigationTest, ARedirectToAnAddressOfAMegabyteIsRefusedAsATypedOneIs) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  EventLog log(b.Get());
  for (const char* path : {"/redirect/long?65600", "/redirect/long?90000", "/redirect/long?2000000"}) {
    SCOPED_TRACE(path);
    log.Clear();
    ASSERT_TRUE(Go(b.Get(), At(path)));
    const Fired* error = log.Find(DISPID_NAVIGATEERROR);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->a, INET_E_INVALID_URL);
    EXPECT_EQ(Title(b.Get()), u"Invalid syntax error");
    EXPECT_EQ(Location(b.Get()), At(path));
  }
  EXPECT_TRUE(server.RequestsFor("/page").empty());
  // One just within the bound is followed.
  ASSERT_TRUE(Go(b.Get(), At("/redirect/long?65000")));
  EXPECT_EQ(server.RequestsFor("/page").size(), 1u);
  EXPECT_EQ(Location(b.Get()).size(), At("/page?").size() + 65000);
}

TEST_F(NavigationTest, StopEndsALoadAndRaisesTheDocumentsStop) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  PageSink stops(Doc(b.Get()).Get(), DIID_HTMLDocumentEvents, WindowOf(Doc(b.Get()).Get()).Get());
  EventLog log(b.Get());
  ASSERT_EQ(Start(b.Get(), At("/hang")), S_OK);
  VARIANT_BOOL busy = VARIANT_FALSE;
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_TRUE);
  READYSTATE state{};
  b->get_ReadyState(&state);
  EXPECT_EQ(state, READYSTATE_LOADING);
  ASSERT_EQ(b->Stop(), S_OK);
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);
  EXPECT_EQ(stops.Ids(), std::vector<DISPID>{DISPID_HTMLDOCUMENTEVENTS_ONSTOP});
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_DOWNLOADCOMPLETE}));
  EXPECT_EQ(Title(b.Get()), u"Main");
  EXPECT_EQ(zelora::html::PumpBrowser(b.Get(), 100), 0);
}

// A page on the screen whose frame has not come yet is complete as it stands once the user stops its load: its
// readers hear of it as of any page that came (before the stop), or the page shown would never be read.
TEST_F(NavigationTest, StopCompletesThePageAlreadyShown) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EventLog log(b.Get());
  const std::u16string url =
      At("/page?%3Ctitle%3EShown%3C/title%3E%3Cp%3EWords%3C/p%3E%3Ciframe%20src=/hang%3E%3C/iframe%3E");
  ASSERT_EQ(Start(b.Get(), url), S_OK);
  for (int i = 0; i < 200 && log.Count(DISPID_NAVIGATECOMPLETE2) == 0; ++i) zelora::html::PumpBrowser(b.Get(), 50);
  ASSERT_EQ(Title(b.Get()), u"Shown");
  EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 0);
  PageSink stops(Doc(b.Get()).Get(), DIID_HTMLDocumentEvents, WindowOf(Doc(b.Get()).Get()).Get());
  ASSERT_EQ(b->Stop(), S_OK);
  ASSERT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 1);
  EXPECT_EQ(log.Find(DISPID_DOCUMENTCOMPLETE)->url, url);
  EXPECT_EQ(stops.Ids(), std::vector<DISPID>{DISPID_HTMLDOCUMENTEVENTS_ONSTOP});
  VARIANT_BOOL busy = VARIANT_TRUE;
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_FALSE);
  // Stopped again, or pumped on, it is not completed twice.
  ASSERT_EQ(b->Stop(), S_OK);
  zelora::html::PumpBrowser(b.Get(), 100);
  EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 1);
  EXPECT_EQ(Title(b.Get()), u"Shown");
}

TEST_F(NavigationTest, APageCannotOpenLocalFiles) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EventLog log(b.Get());
  ComPtr<IHTMLElement> body = Body(Doc(b.Get()).Get());
  ASSERT_EQ(body->insertAdjacentHTML(ComBstr(u"beforeEnd"),
                                     ComBstr(u"<a id=local href='file:///etc/hostname'>x</a>"
                                             u"<iframe id=f src='file:///etc/hostname'></iframe>"
                                             u"<form action='file:///etc/hostname'><input type=submit id=send></form>")),
            S_OK);
  ElementIn(b.Get(), u"local")->click();
  ElementIn(b.Get(), u"send")->click();
  ComVariant result;
  EXPECT_EQ(WindowOf(Doc(b.Get()).Get())->execScript(ComBstr(u"location = 'file:///etc/hostname'"),
                                                     ComBstr(u"JavaScript"), result.Out()),
            S_OK);
  Wait(b.Get());
  EXPECT_TRUE(log.events.empty());
  // A remote page loads no local file into a frame either.
  ASSERT_TRUE(Go(b.Get(), Fixture("localframe.html")));
  EXPECT_EQ(Location(FrameOf(Doc(b.Get()).Get(), u"f").Get()), u"about:blank");
  EXPECT_EQ(log.Count(DISPID_BEFORENAVIGATE2), 1);
}

// A frame's script reaches the windows around it on the same server: its parent's frames and the top page.
TEST_F(NavigationTest, FrameScriptNavigatesItsParentsFramesAndTheTopPage) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("frames.html")));
  const struct {
    const char16_t* script;
    const char16_t* frame;  // the frame whose title is looked at; null for the page
    const char16_t* title;
  } cases[] = {{u"parent.frames[1].location = 'second.html'", u"main", u"Second"},
               {u"top.location = 'main.html'", nullptr, u"Main"}};
  for (const auto& c : cases) {
    ComPtr<IWebBrowser2> nav = FrameOf(Doc(b.Get()).Get(), u"nav");
    ASSERT_TRUE(nav);
    ComVariant result;
    EXPECT_EQ(WindowOf(Doc(nav.Get()).Get())->execScript(ComBstr(c.script), ComBstr(u"JavaScript"), result.Out()),
              S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(c.frame ? FrameOf(Doc(b.Get()).Get(), c.frame).Get() : b.Get()), c.title) << Narrow(c.script);
  }
}

// A page cannot keep its user: what its onunload asks for is ignored, and its script does not replace a load
// the user asked for, so the user's page shows.
TEST_F(NavigationTest, APageCannotHoldItsUserBack) {
  const std::string away = "location.href='" + Narrow(At("/echo")) + "'";
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>a</title><body onunload=\"" + away + "\">")));
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EXPECT_EQ(Title(b.Get()), u"Main");

  ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>b</title>")));
  ComPtr<IHTMLWindow2> window = WindowOf(Doc(b.Get()).Get());
  ASSERT_EQ(Start(b.Get(), Fixture("main.html")), S_OK);
  ComVariant result;
  EXPECT_EQ(window->execScript(ComBstr(zelora::win::Utf8ToWide(away)), ComBstr(u"JavaScript"), result.Out()), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Main");
  EXPECT_TRUE(server.RequestsFor("/echo").empty());

  // With no load of the user's under way, the page's script navigates.
  window = WindowOf(Doc(b.Get()).Get());
  EXPECT_EQ(window->execScript(ComBstr(zelora::win::Utf8ToWide(away)), ComBstr(u"JavaScript"), result.Out()), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Echo");
  // It is an entry of its own: Back comes to the page that asked.
  ASSERT_EQ(b->GoBack(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Main");

  // A page that sends its user on while it loads (inline, or as it loads) leaves no entry of its own: Back from
  // where it sent them goes to the page before it, not to it again and on again.
  for (const std::string& leaves : {"<script>" + away + "</script>", "<body onload=\"" + away + "\">"}) {
    SCOPED_TRACE(leaves);
    ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
    ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>on</title>" + leaves)));
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Echo");
    ASSERT_EQ(b->GoBack(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Main");
  }
}

// A frame that a shown page's script puts in loads as those found when the page was shown do, in a round of its
// own that ends with the frame's DocumentComplete; a src that script changes sends the frame there; a
// BeforeNavigate2 that cancels keeps the frame blank; and a frame whose element script takes out while it
// loads stops, its round ending without a page.
TEST_F(NavigationTest, FramesThatAPagesScriptPutsInLoadAndGoWithTheirElements) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EventLog log(b.Get());
  auto run = [&b](const std::u16string& script) {
    ComVariant result;
    EXPECT_EQ(WindowOf(Doc(b.Get()).Get())->execScript(ComBstr(script), ComBstr(u"JavaScript"), result.Out()), S_OK);
  };
  const std::u16string append = u"var f = document.createElement('iframe'); f.id = 'x'; document.body.appendChild(f); ";
  const std::u16string appendHanging =
      u"var f = document.createElement('iframe'); f.id = 'z'; document.body.appendChild(f); f.src = '/hang'";
  const struct {
    std::u16string script;
    const char* shown;  // the page the frame "x" shows, by its DocumentComplete; null: it stays blank
    const char16_t* title;
    bool cancel = false;  // BeforeNavigate2 is cancelled
  } cases[] = {
      {append + u"f.src = 'second.html'", "second.html", u"Second"},
      {u"document.getElementById('x').src = 'ad.html'", "ad.html", u"Ad"},
      {u"document.body.removeChild(document.getElementById('x')); "
       u"document.getElementById('text').innerHTML = \"<iframe id=x src='nav.html'></iframe>\"",
       "nav.html", u"Nav"},
      {u"document.getElementById('x').src = 'second.html'", nullptr, u"Nav", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    log.Clear();
    log.cancel = [&c](const Fired& f) { return c.cancel && f.id == DISPID_BEFORENAVIGATE2; };
    run(c.script);
    EXPECT_GE(zelora::html::PumpBrowser(b.Get(), 1000), 1);  // the frames are looked at out of the script's call
    ASSERT_TRUE(Wait(b.Get()));
    ComPtr<IWebBrowser2> x = FrameOf(Doc(b.Get()).Get(), u"x");
    ASSERT_TRUE(x);
    EXPECT_EQ(Title(x.Get()), c.title);
    ASSERT_TRUE(log.Find(DISPID_BEFORENAVIGATE2));
    EXPECT_EQ(log.Find(DISPID_BEFORENAVIGATE2)->disp.Get(), As<IDispatch>(x.Get()).Get());
    if (c.shown) {
      EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
      EXPECT_EQ(log.events.back().url, Fixture(c.shown));
      EXPECT_EQ(log.events.back().disp.Get(), As<IDispatch>(x.Get()).Get());
    } else {
      EXPECT_EQ(log.Ids(), std::vector<DISPID>{DISPID_BEFORENAVIGATE2});
    }
  }
  EXPECT_EQ(Title(b.Get()), u"Main");

  log.Clear();
  log.cancel = nullptr;
  run(appendHanging);
  EXPECT_GE(zelora::html::PumpBrowser(b.Get(), 1000), 1);
  VARIANT_BOOL busy = VARIANT_FALSE;
  b->get_Busy(&busy);
  EXPECT_EQ(busy, VARIANT_TRUE);
  run(u"document.body.removeChild(document.getElementById('z'))");
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(log.Ids(), (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_DOWNLOADBEGIN, DISPID_DOWNLOADCOMPLETE}));
  EXPECT_EQ(zelora::html::PumpBrowser(b.Get(), 100), 0);
}

}  // namespace

// One budget covers what a page and all its frames load: past it, further frames show error pages and the
// page itself stays readable.
TEST_F(NavigationTest, FramesShareThePageBudget) {
  zelora::html::BrowserOptions options = TestOptions();
  options.maxPageBytes = 10u << 20;  // the page and two of its 4 MiB frames
  ComPtr<IWebBrowser2> b = NewBrowser(options);
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), At("/frames?16")));
  EXPECT_EQ(Title(b.Get()), u"Frames");
  size_t failed = 0;
  for (const Fired& f : log.events) failed += f.id == DISPID_NAVIGATEERROR && f.a == INET_E_DOWNLOAD_FAILURE;
  // At most two frames fit. The frames load at once, so on a busy machine every one of them may still be loading
  // when the budget runs out.
  EXPECT_GE(failed, 14u);
  EXPECT_LE(failed, 16u);
  EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);

  // The next page starts with a budget of its own.
  log.Clear();
  ASSERT_TRUE(Go(b.Get(), At("/frames?1")));
  EXPECT_EQ(log.Find(DISPID_NAVIGATEERROR), nullptr);
}

// The memory of the page's parsed documents has a cap of its own, with the same outcome.
TEST_F(NavigationTest, FramesShareThePageDocumentMemoryCap) {
  zelora::html::BrowserOptions options = TestOptions();
  options.maxPageDomBytes = 20u << 20;  // the page's tree and two frames of 4 Mi characters (8 MiB each)
  ComPtr<IWebBrowser2> b = NewBrowser(options);
  EventLog log(b.Get());
  ASSERT_TRUE(Go(b.Get(), At("/frames?6")));
  EXPECT_EQ(Title(b.Get()), u"Frames");
  EXPECT_EQ(log.Count(DISPID_NAVIGATEERROR), 4);
  EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
}

// window.open opens what the user asked for, in a handler of their click or in a javascript: link they
// followed; a page's script that opens one by itself (as it loads, from a timer, in the handler of a click that
// script raised) is refused and answered null.
TEST_F(NavigationTest, OnlyTheUsersClickOpensAWindow) {
  ComPtr<IWebBrowser2> b = NewBrowser(), other = NewBrowser();
  const std::string pop = "function pop() { var w = window.open('" + Narrow(Fixture("second.html")) +
                          "', '_blank', 'width=200'); document.title = w ? 'open' : 'refused'; }";
  ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>a</title><script>" + pop + " pop()</script>"
                                         "<a id=pop href='#' onclick='pop(); return false'>pop</a>"
                                         "<a id=js href='javascript:pop()'>js</a>")));
  EventLog log(b.Get());
  log.newWindow = [&](const Fired&) -> IDispatch* {
    other->AddRef();
    return other.Get();
  };
  EXPECT_EQ(Title(b.Get()), u"refused");  // as the page loaded

  for (const char16_t* byItself : {u"setTimeout(pop, 1)", u"setTimeout(function () { document.all.pop.click(); }, 1)"}) {
    SCOPED_TRACE(Narrow(byItself));
    RunWithTimers(b.Get(), u"document.title = 'a'; " + std::u16string(byItself));
    EXPECT_EQ(Title(b.Get()), u"refused");
  }
  EXPECT_EQ(log.Count(DISPID_NEWWINDOW2), 0);

  for (const char16_t* id : {u"pop", u"js"}) {
    SCOPED_TRACE(Narrow(id));
    log.Clear();
    ASSERT_EQ(ElementIn(b.Get(), id)->click(), S_OK);
    EXPECT_EQ(log.Count(DISPID_NEWWINDOW2), 1);
    EXPECT_EQ(Title(b.Get()), u"open");
    ASSERT_TRUE(Wait(other.Get()));
    EXPECT_EQ(Title(other.Get()), u"Second");
  }
}

// location.replace, and a page that sends its user on by itself once loaded (a timer's location = ...), leave
// no entry of their own: two pages that send their user to each other do not fill the history, and Back
// leaves them. What the user's click sends them to is an entry; history.back() goes back as Back does.
TEST_F(NavigationTest, PagesThatSendTheirUserOnByThemselvesLeaveNoEntry) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  const std::string main = Narrow(Fixture("main.html")), second = Narrow(Fixture("second.html"));
  for (const std::string& away : {"location.replace('" + second + "')",
                                  "setTimeout(function () { location = '" + second + "'; }, 1)"}) {
    SCOPED_TRACE(away);
    ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
    ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>on</title><a id=go href='#' onclick=\"" + away + "\">go</a>")));
    if (away.find("replace") != std::string::npos) {
      ASSERT_EQ(ElementIn(b.Get(), u"go")->click(), S_OK);  // replaces even in the user's click
    } else {
      RunWithTimers(b.Get(), zelora::win::Utf8ToWide(away));
    }
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Second");
    ASSERT_EQ(b->GoBack(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Main");
  }

  // Sent on by a list's change handler that the reader calls by its name once the user chose an option (as
  // markup, or as a function the page's script set): an entry of its own, which Back returns to.
  for (const std::string& handler : {std::string("<select id=s onchange=\"location = '" + second + "'\">"),
                                     "<select id=s></select><script>document.getElementById('s').onchange = "
                                     "function () { location = '" + second + "'; }</script>"}) {
    SCOPED_TRACE(handler);
    ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>on</title>" + handler)));
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(u"onchange");
    ComPtr<IDispatch> list = As<IDispatch>(ElementIn(b.Get(), u"s").Get());
    ASSERT_EQ(list->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(list->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"Second");
    ASSERT_EQ(b->GoBack(), S_OK);
    ASSERT_TRUE(Wait(b.Get()));
    EXPECT_EQ(Title(b.Get()), u"on");
  }

  // Sent on by the user's click: an entry; the page's history.back() returns to it.
  ASSERT_TRUE(Go(b.Get(), server.PageUrl("<title>on</title><a id=go href='#' onclick=\"location = '" + second +
                                         "'\">go</a>")));
  ASSERT_EQ(ElementIn(b.Get(), u"go")->click(), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Second");
  ComVariant result;
  ASSERT_EQ(WindowOf(Doc(b.Get()).Get())->execScript(ComBstr(u"history.back()"), ComBstr(u"JavaScript"),
                                                     result.Out()), S_OK);
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"on");
}

// A page whose document has come is shown though its server never ends the answer: one that keeps the connection
// open after the page, one that sends its page and then a line break every tenth of a second without end, and
// one that stops after its body's content without the document's end (once the load has taken a sixth of its
// time limit, one second here); and so is a page whose answer breaks off before the length it said it had.
TEST_F(NavigationTest, APageThatHasComeIsShownThoughItsAnswerNeverEndsOrBreaksOff) {
  const std::string whole = "<html><head><title>Whole</title></head><body><p>Words</p></body></html>";
  const std::string unended = "<html><head><title>Unended</title></head><body><p>Words</p>";
  struct Case {
    std::string path, markup;
    const char16_t* title;
  } cases[] = {{"/open", whole, u"Whole"},          {"/endless", whole, u"Whole"},
               {"/open", unended, u"Unended"},      {"/cut/length", unended, u"Unended"},
               {"/cut/chunk", unended, u"Unended"}, {"/cut/length", whole, u"Whole"}};
  zelora::html::BrowserOptions sixSeconds = TestOptions();
  sixSeconds.timeoutMs = 6000;
  ComPtr<IWebBrowser2> b = NewBrowser(sixSeconds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.markup);
    EventLog log(b.Get());
    ASSERT_EQ(Start(b.Get(), server.PageUrl(c.markup, c.path)), S_OK);
    EXPECT_TRUE(zelora::html::WaitForBrowser(b.Get(), 8000));
    EXPECT_EQ(Title(b.Get()), c.title);
    EXPECT_FALSE(log.Find(DISPID_NAVIGATEERROR));
    EXPECT_EQ(log.Ids().back(), DISPID_DOCUMENTCOMPLETE);
  }
  // One whose body goes on coming without end is shown as far as it came when its time is up.
  zelora::html::BrowserOptions options = TestOptions();
  options.timeoutMs = 1500;
  ComPtr<IWebBrowser2> limited = NewBrowser(options);
  EventLog log(limited.Get());
  ASSERT_TRUE(Go(limited.Get(), server.PageUrl(unended, "/endless")));
  EXPECT_EQ(Title(limited.Get()), u"Unended");
  EXPECT_FALSE(log.Find(DISPID_NAVIGATEERROR));
}

// A page whose server falls silent in its middle, or sends it a byte at a time, is shown as far as it came once
// its load has taken a sixth of its time limit, and the rest is added to it when it comes: the page is whole,
// its first words once and in the same elements as before, and its load ends once.
TEST_F(NavigationTest, ASlowPageIsShownAsItComesAndGetsItsRest) {
  const std::string markup = "<html><head><title>Slow</title></head><body><p id=before>Words before</p>"
                             "<p>Words half<!--stall--> way</p><!--" + std::string(150, '-') +
                             "--><p>Words after</p></body></html>";
  zelora::html::BrowserOptions options = TestOptions();
  options.timeoutMs = 6000;  // shown after a second; the rest comes a second later, or by the third
  for (const char* path : {"/stall/2", "/trickle"}) {
    SCOPED_TRACE(path);
    ComPtr<IWebBrowser2> b = NewBrowser(options);
    EventLog log(b.Get());
    auto text = [&b] {
      ComPtr<IHTMLElement> body;
      Doc(b.Get())->get_body(body.Out());
      return body ? Get(body.Get(), &IHTMLElement::get_innerText) : std::u16string();
    };
    ASSERT_EQ(Start(b.Get(), server.PageUrl(markup, path)), S_OK);
    ASSERT_TRUE(zelora::html::WaitForBrowser(b.Get(), 1800));
    EXPECT_EQ(Title(b.Get()), u"Slow");
    EXPECT_EQ(text().find(u"Words after"), std::u16string::npos);
    ComPtr<IHTMLElement> before = ElementIn(b.Get(), u"before");
    for (int i = 0; i < 50 && text().find(u"Words after") == std::u16string::npos; ++i)
      zelora::html::PumpBrowser(b.Get(), 100);
    const std::u16string whole = text();
    EXPECT_NE(whole.find(u"Words half way"), std::u16string::npos) << Narrow(whole);
    EXPECT_NE(whole.find(u"Words after"), std::u16string::npos) << Narrow(whole);
    EXPECT_EQ(whole.find(u"Words before"), whole.rfind(u"Words before")) << Narrow(whole);
    EXPECT_EQ(ElementIn(b.Get(), u"before").Get(), before.Get());
    EXPECT_EQ(log.Count(DISPID_DOCUMENTCOMPLETE), 1);
    EXPECT_FALSE(log.Find(DISPID_NAVIGATEERROR));
  }
}

// A page that is slow to come is told to be loading once a second (the host's load cue sounds with it) until
// its load ends, here by Stop.
TEST_F(NavigationTest, ASlowPageIsToldToBeLoadingUntilItsLoadEnds) {
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), Fixture("main.html")));
  EventLog log(b.Get());
  zelora::win::user::SetClockForTesting(TestNow);
  ASSERT_EQ(Start(b.Get(), At("/hang")), S_OK);
  for (int second = 1; second <= 2; ++second) {
    gNow += 1000;
    zelora::test::DispatchPending();
    EXPECT_EQ(log.Count(DISPID_STATUSTEXTCHANGE), second);
  }
  EXPECT_EQ(log.Find(DISPID_STATUSTEXTCHANGE)->text, u"Opening page " + At("/hang"));
  ASSERT_EQ(b->Stop(), S_OK);
  log.Clear();
  gNow += 3000;
  zelora::test::DispatchPending();
  zelora::win::user::SetClockForTesting(nullptr);
  EXPECT_EQ(log.Count(DISPID_STATUSTEXTCHANGE), 0);
}
