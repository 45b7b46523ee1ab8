// Script of one document that is handed the window, the document or a node of another document reaches them
// only when the two documents have the same origin; otherwise it gets null.
#include <gtest/gtest.h>

#include "AlertingHost.h"
#include "ScriptHostImpl.h"
#include "html/page.h"
#include "win/text.h"

namespace zelora::html {
namespace {

TEST(ScriptReach, ObjectsOfAnotherOriginAreNullToThePage) {
  const struct {
    const char16_t* mine;
    const char16_t* theirs;
    bool reached;
  } cases[] = {
      {u"http://127.0.0.1:8080/a", u"http://127.0.0.2:8080/b", false},
      {u"http://127.0.0.1:8080/a", u"http://127.0.0.1:8081/a", false},
      {u"http://127.0.0.1:8080/a", u"https://127.0.0.1:8080/a", false},
      {u"file:///tmp/site/a.html", u"file:///tmp/site/b.html", false},
      {u"about:blank", u"about:blank", false},
      {u"http://127.0.0.1:8080/a", u"http://127.0.0.1:8080/other?x#y", true},
      {u"http://Example.org/a", u"http://example.org:80/b", true},
      {u"file:///tmp/site/a.html", u"file:///tmp/site/sub/../a.html#top", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.mine) + " and " + win::WideToUtf8(c.theirs));
    AlertingHost alerting;
    ScriptHost* host = alerting.host.get();
    ASSERT_TRUE(host);
    ComPtr<IHTMLDocument2> mine, theirs;
    ASSERT_EQ(CreateDocumentFromText(u"<title>mine</title>", c.mine, mine.Out()), S_OK);
    ASSERT_EQ(CreateDocumentFromText(u"<title>theirs</title><p>text</p>", c.theirs, theirs.Out()), S_OK);
    Document* d = Document::From(mine.Get());
    ComPtr<IHTMLWindow2> window;
    ComPtr<IHTMLElement> body;
    theirs->get_parentWindow(window.Out());
    theirs->get_body(body.Out());
    ScriptHost::Impl& impl = host->impl();
    duk_context* g = impl.Global(d);
    ASSERT_TRUE(g);
    impl.PushWrapper(g, window.Get(), d);
    duk_put_global_string(g, "w");
    impl.PushWrapper(g, theirs.Get(), d);
    duk_put_global_string(g, "doc");
    impl.PushWrapper(g, body.Get(), d);
    duk_put_global_string(g, "body");
    ASSERT_EQ(host->Run(d, u"alert([w === null, doc === null, body === null].join())", c.mine, nullptr), S_OK);
    ASSERT_EQ(host->Run(d, u"alert(doc ? doc.title + ' ' + body.innerText : 'none')", c.mine, nullptr), S_OK);
    EXPECT_EQ(alerting.alerts, (std::vector<std::u16string>{c.reached ? u"false,false,false" : u"true,true,true",
                                                   c.reached ? u"theirs text" : u"none"}));
  }
}

}  // namespace
}  // namespace zelora::html
