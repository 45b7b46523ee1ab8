// Form submission: the definition string, capture from an entry field, address resolution, and submission
// through the browser control to a local server (the page's own check first, then the request).
#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/BrowserTestSupport.h"
#include "testsupport/LocalServer.h"
#include "ModelTestSupport.h"
#include "dax/document/FormSubmission.h"
#include "dax/model/DomException.h"

using namespace zelora::test::dax;

namespace {

TEST(FormSubmissionTest, DefinitionStringRoundTrip) {
  CFormSubmission form;
  form.SetStringRepresentation(CDaxString(u"no line feed at all"));
  EXPECT_EQ(U8(form.GetOtherControls()), "no line feed at all");
  EXPECT_EQ(U8(form.GetTitle()), "");
  const CDaxString full(u"Title\nhttp://h/s.cgi\nget\napplication/x-www-form-urlencoded\n<INPUT type='text' value='\n"
                        u"' name='q'>\n<INPUT name='a' type='hidden' value='1'>\nmore\nlines");
  form.SetStringRepresentation(full);
  EXPECT_EQ(U8(form.GetAction()), "http://h/s.cgi");
  EXPECT_EQ(U8(form.GetOtherControls()), "<INPUT name='a' type='hidden' value='1'>\nmore\nlines");
  EXPECT_EQ(form.GetStringRepresentation(), full);
  CFormSubmission copy;
  copy = form;
  EXPECT_EQ(copy.GetStringRepresentation(), full);
}

TEST(FormSubmissionTest, CapturesTheOtherFields) {
  Page page(
      "<title>Shop\nsearch</title><form id=f action='find.cgi' method=post>"
      "<textarea name=ta>t&lt;</textarea><select name=s><option value=a>A<option value=\"b'\" selected>B</select>"
      "<input id=q name=q><input name=c type=checkbox checked><input name=r type=radio>"
      "<input name=d disabled value=no><input name=h type=hidden value='1\"'><input type=submit name=go>"
      "<input name=pw type=password value=secret><input value=nameless></form>"
      "<input id=lone name=lone><input id=ro name=ro readonly><input id=np type=password name=np>"
      "<input id=unnamed><textarea id=ta2 name=ta2></textarea>",
      u"http://example.com/dir/page.html");
  CFormSubmission form;
  form.BuildFromEntry(page.At(u"q"));
  EXPECT_EQ(U8(form.GetTitle()), "Shop search");
  EXPECT_EQ(U8(form.GetAction()), "http://example.com/dir/find.cgi");
  EXPECT_EQ(U8(form.GetMethod()), "post");
  // INPUTs first, then SELECTs, then TEXTAREAs; every value escaped; the password captured empty.
  EXPECT_EQ(U8(form.GetOtherControls()),
            "<INPUT name='c' type='checkbox' value='on' checked><INPUT name='h' type='hidden' value='1&quot;'>"
            "<INPUT name='pw' type='password' value=''>"
            "<SELECT name='s'><OPTION value='b&#39;' selected></SELECT><TEXTAREA name='ta'>t&lt;</TEXTAREA>");
  const std::string definition = U8(form.GetStringRepresentation());
  EXPECT_EQ(definition.find("secret"), std::string::npos);
  EXPECT_NE(definition.find("\n<INPUT type='text' value='\n' name='q'>\n"), std::string::npos) << definition;

  // A line feed in a name cannot shift the definition's fields.
  Page fed("<form action='a.cgi'><input id=q name='x&#10;y'><input name=h type=hidden value=1></form>");
  CFormSubmission fedForm;
  fedForm.BuildFromEntry(fed.At(u"q"));
  CFormSubmission reread;
  reread.SetStringRepresentation(fedForm.GetStringRepresentation());
  EXPECT_EQ(U8(reread.GetOtherControls()), "<INPUT name='h' type='hidden' value='1'>");
  EXPECT_EQ(U8(reread.GetAction()), "http://example.com/a.cgi");

  for (const char16_t* id : {u"lone", u"ro", u"np", u"unnamed"}) {
    CFormSubmission refused;
    try {
      refused.BuildFromEntry(page.At(id));
      ADD_FAILURE() << "no error for " << Page::ToUtf8(id);
    } catch (const CDomException& e) {
      EXPECT_EQ(e.GetCode(), 100) << Page::ToUtf8(id);
    }
  }
}

TEST(FormSubmissionTest, AddressesResolveAsABrowserDoes) {
  Page page("<p>x</p>", u"http://example.com/dir/page.html");
  CZelDom* dom = page.dom.get();
  struct Case {
    const char16_t* base;
    const char16_t* action;
    const char* resolved;
  } cases[] = {
      {u"", u"a.cgi", "http://example.com/dir/a.cgi"},
      {u"", u"/root.cgi", "http://example.com/root.cgi"},
      {u"", u"p.cgi?t=10:30", "http://example.com/dir/p.cgi?t=10:30"},
      {u"", u"q.cgi?path=a/b/c", "http://example.com/dir/q.cgi?path=a/b/c"},
      {u"", u"../up.cgi", "http://example.com/up.cgi"},
      {u"", u"https://other.org/x", "https://other.org/x"},
      {u"", u"", "http://example.com/dir/page.html"},
      {u"http://host", u"a.cgi", "http://host/a.cgi"},
      {u"http://host/f/index.html", u"a.cgi", "http://host/f/a.cgi"},
      {u"http://host/f/index.html", u"/r.cgi", "http://host/r.cgi"},
      {u"sub/", u"a.cgi", "http://example.com/dir/sub/a.cgi"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(CFormSubmission::ResolveUrl(dom, CDaxString(c.base), CDaxString(c.action))), c.resolved)
        << Page::ToUtf8(c.base) << " + " << Page::ToUtf8(c.action);
  EXPECT_TRUE(CFormSubmission::IsRelativeUrl(CDaxString(u"p.cgi?t=10:30")));
  EXPECT_FALSE(CFormSubmission::IsRelativeUrl(CDaxString(u"javascript:go()")));
  EXPECT_EQ(U8(CFormSubmission::UrlDirectory(CDaxString(u"http://h/a/b.cgi?x=/y"))), "http://h/a/");
  EXPECT_EQ(U8(CFormSubmission::UrlDirectory(CDaxString(u"http://h"))), "http://h/");

  Page based("<base href='http://base.org/docs/index.html'><form id=f action='/s.cgi'><input id=q name=q></form>");
  EXPECT_EQ(U8(CFormSubmission::GetBaseUrl(based.dom.get())), "http://base.org/docs/index.html");
  CFormSubmission form;
  form.BuildFromEntry(based.At(u"q"));
  EXPECT_EQ(U8(form.GetAction()), "http://base.org/s.cgi");
}

TEST(FormSubmissionTest, ScriptActionsAreNeverSubmitted) {
  Page page("<p>x</p>");
  CFormSubmission form;
  form.SetStringRepresentation(CDaxString(u"t\n JavaScript:alert(1)\nget\n\n<INPUT type='text' value='\n' name='q'>\n"));
  EXPECT_THROW(form.Submit(page.dom.get(), CDaxString(u"x")), CDomException);
  ComPtr<IHTMLElementCollection> forms;
  LONG count = -1;
  page.dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(u"FORM"), forms.Out());
  forms->get_length(&count);
  EXPECT_EQ(count, 0);
}

class BrowserFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("no_proxy", "127.0.0.1", 1); }

  // A model of the browser's page, with every message plain.
  std::unique_ptr<CZelDom> Model(IHTMLDocument2* document) {
    CFrameRecord record;
    record.document = document;
    return std::make_unique<CZelDom>(record, 0, &core, &settings);
  }
  CNodeSelector At(CZelDom* dom, const char16_t* id) {
    ComPtr<IHTMLElement> e;
    dom->GetHTMLDocument3()->getElementById(ComBstr(id), e.Out());
    CNodeSelector at(dom, As<IHTMLDOMNode>(e.Get()));
    at.BuildAncestorStack();
    return at;
  }

  zelora::test::html::LocalServer server;
  CFakeCollector core;
  CDaxSettings settings;
};

TEST_F(BrowserFormTest, ImpliedSubmissionRunsThePageCheckFirst) {
  using namespace zelora::test::html;
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), server.Url("/fixtures/entry.html")));
  std::unique_ptr<CZelDom> dom = Model(Doc(b.Get()).Get());
  // A check that cancels keeps the form from being sent.
  dom->SetPOR(At(dom.get(), u"never"));
  EXPECT_TRUE(dom->RunImpliedSubmission());
  dom->SetPOR(At(dom.get(), u"q"));
  EXPECT_TRUE(dom->RunImpliedSubmission());
  dom.reset();
  ASSERT_TRUE(Wait(b.Get()));
  EXPECT_EQ(Title(b.Get()), u"Echo");
  const auto got = server.RequestsFor("/echo");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "q=old&h=checked&pw=secret");  // the page's check ran before the request left
}

TEST_F(BrowserFormTest, CapturedFormSubmitsTheUsersText) {
  using namespace zelora::test::html;
  ComPtr<IWebBrowser2> b = NewBrowser();
  ASSERT_TRUE(Go(b.Get(), server.Url("/fixtures/entry.html")));
  std::unique_ptr<CZelDom> dom = Model(Doc(b.Get()).Get());
  dom->SetPOR(At(dom.get(), u"q"));
  CFormSubmission* captured = dom->CreateFormSubmission();
  ASSERT_NE(captured, nullptr);
  CFormSubmission stored;
  stored.SetStringRepresentation(captured->GetStringRepresentation());
  captured->Release();
  dom->RunFormSubmission(stored, CDaxString(u"O'Brien & <co>"));
  dom.reset();
  ASSERT_TRUE(Wait(b.Get()));
  const auto got = server.RequestsFor("/echo");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, "q=O%27Brien+%26+%3Cco%3E&h=raw&pw=");
}

}  // namespace
