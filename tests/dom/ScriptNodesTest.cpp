// The members that pages fill themselves in with: text nodes made by script (createTextNode), put in with
// appendChild and insertBefore, hasChildNodes; and what they make counts against the page's memory.
#include <gtest/gtest.h>

#include "AlertingHost.h"
#include "PageBudget.h"
#include "ScriptHostImpl.h"
#include "html/page.h"
#include "win/text.h"

namespace zelora::html {
namespace {

constexpr char16_t kPage[] = u"<title>t</title><p id=p>text</p>";
constexpr char16_t kAddress[] = u"http://127.0.0.1:8080/a";

TEST(ScriptNodes, PagesFillThemselvesInWithThem) {
  const struct {
    const char16_t* script;
    const char16_t* alerted;
  } cases[] = {
      {u"var t = document.createTextNode('made');"
       u"alert([t.nodeType, t.nodeName, t.data, t.parentNode === null].join())",
       u"3,#text,made,true"},
      {u"var p = document.getElementById('p'); p.insertBefore(document.createTextNode('a '), p.firstChild);"
       u"p.appendChild(document.createTextNode(' z')); alert(p.innerText + ' ' + p.childNodes.length)",
       u"a text z 3"},
      {u"alert([document.getElementById('p').hasChildNodes(), document.createElement('b').hasChildNodes()].join())",
       u"true,false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.script));
    AlertingHost alerting;
    ASSERT_TRUE(alerting.host);
    ComPtr<IHTMLDocument2> page;
    ASSERT_EQ(CreateDocumentFromText(kPage, kAddress, page.Out()), S_OK);
    ASSERT_EQ(alerting.host->Run(Document::From(page.Get()), c.script, kAddress, nullptr), S_OK);
    EXPECT_EQ(alerting.alerts, std::vector<std::u16string>{c.alerted});
  }
}

TEST(ScriptNodes, TheTextTheyHoldCountsAgainstThePagesMemory) {
  AlertingHost alerting;
  ASSERT_TRUE(alerting.host);
  ComPtr<IHTMLDocument2> page;
  ASSERT_EQ(CreateDocumentFromText(kPage, kAddress, page.Out()), S_OK);
  Document* d = Document::From(page.Get());
  d->SetMemoryBudget(std::make_shared<PageBudget>(size_t{2} << 20));
  EXPECT_EQ(alerting.host->Run(d, u"var t = 'text'; for (;;) try { document.createTextNode(t += t); } catch (e) {}",
                               kAddress, nullptr),
            E_FAIL);
  EXPECT_TRUE(d->OverMemoryBudget());
  EXPECT_EQ(alerting.host->Run(d, u"alert('still')", kAddress, nullptr), E_FAIL);
  EXPECT_TRUE(alerting.alerts.empty());
}

}  // namespace
}  // namespace zelora::html
