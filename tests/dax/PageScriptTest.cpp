// The document model on pages that the browser control loaded: the injected scripts as the page's own script
// sees them, error suppression, the META refresh reaching its target, and inline frames named by the frame
// models of the core.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "html/browser.h"
#include "win/user.h"

using namespace zelora::test::dax;
using zelora::html::ScriptRecord;

namespace {

uint64_t gNow = 1000;
uint64_t TestNow() { return gNow; }

std::u16string FileUrl(const std::string& name) {
  const std::string path = zelora::test::Fixture("dax/script/" + name);
  return u"file://" + std::u16string(path.begin(), path.end());
}

class LoadedPage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (long m = 1; m <= DaxMessage::kCount; ++m) settings.PutMessage(m, CDaxString(Page::Tag(m, u"")));
    settings.PutMessage(15, CDaxString(Page::Tag(15, u":%d,%s")));
    ASSERT_EQ(zelora::html::CreateWebBrowser(nullptr, browser.Out()), S_OK);
  }
  void TearDown() override {
    models.clear();
    zelora::win::user::SetClockForTesting(nullptr);
  }
  ComPtr<IHTMLDocument2> Load(const std::string& name) {
    ComVariant url(FileUrl(name));
    EXPECT_EQ(browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(zelora::html::WaitForBrowser(browser, 30000));
    return Document(browser);
  }
  static ComPtr<IHTMLDocument2> Document(IWebBrowser2* b) {
    ComPtr<IDispatch> d;
    if (b) b->get_Document(d.Out());
    return As<IHTMLDocument2>(d.Get());
  }
  CZelDom* Model(IHTMLDocument2* doc, long frameIndex = 0, const char16_t* frameTitle = u"") {
    CFrameRecord record;
    record.document = doc;
    record.title = CDaxString(frameTitle);
    models.push_back(std::make_unique<CZelDom>(record, frameIndex, &core, &settings));
    return models.back().get();
  }
  std::vector<ScriptRecord> Records() {
    std::vector<ScriptRecord> r;
    zelora::html::GetScriptRecords(browser, &r);
    return r;
  }

  CFakeCollector core;
  CDaxSettings settings;
  ComPtr<IWebBrowser2> browser;
  std::vector<std::unique_ptr<CZelDom>> models;
};

TEST_F(LoadedPage, PageScriptSeesTheComponentAndErrorsAreSuppressed) {
  CZelDom* dom = Model(Load("Second.html"));
  EXPECT_TRUE(dom->ExecScript(CDaxString(u"alert(typeof navigator.ORV_ZEL + ' ' + navigator.ORV_ZEL + ' ' + "
                                          u"typeof navigator.ORV_DAX_Version + ' ' + navigator.ORV_DAX_Version)")));
  ASSERT_FALSE(Records().empty());
  EXPECT_EQ(Records().back().code, u"boolean true string 1.0");
  // No handler of the page's own: an error is handled quietly.
  size_t before = Records().size();
  EXPECT_FALSE(dom->ExecScript(CDaxString(u"notDefined()")));
  EXPECT_EQ(Records().size(), before);

  // The page's own handler gets the error; a rebuilt model does not chain the handler to itself.
  CZelDom* handled = Model(Load("handled.html"));
  Model(handled->GetHTMLDocument());
  before = Records().size();
  EXPECT_FALSE(handled->ExecScript(CDaxString(u"var a = 1;\nnotDefined()")));
  const std::vector<ScriptRecord> after = Records();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().kind, ScriptRecord::Kind::kAlert);
  EXPECT_EQ(after.back().code, u"handled 2");

  // With the setting off only the navigator scripts run: the error is recorded.
  settings.PutBool(BROWSER_SUPPRESS_JSERRORS, 0);
  CZelDom* plain = Model(Load("news.html"));
  before = Records().size();
  EXPECT_FALSE(plain->ExecScript(CDaxString(u"notDefined()")));
  EXPECT_EQ(Records().size(), before + 1);
  EXPECT_EQ(Records().back().kind, ScriptRecord::Kind::kError);
}

TEST_F(LoadedPage, MetaRefreshReachesItsTargetAsWritten) {
  ComPtr<IHTMLDocument2> doc = Load("refresh.html");
  zelora::win::user::SetClockForTesting(TestNow);
  CZelDom* dom = Model(doc);
  EXPECT_EQ(dom->GetMetaRefreshPeriod(), 1);
  gNow += 1000;
  zelora::test::DispatchPending();
  zelora::win::user::SetClockForTesting(nullptr);
  models.clear();
  EXPECT_TRUE(zelora::html::WaitForBrowser(browser, 30000));
  ComBstr location;
  browser->get_LocationURL(location.Out());
  EXPECT_EQ(std::u16string(location.View()), FileUrl("Second.html"));
}

TEST_F(LoadedPage, InlineFramesByNumberAndTitle) {
  ComPtr<IHTMLDocument2> doc = Load("frames.html");
  auto frameDocument = [&](const char16_t* id) {
    ComPtr<IHTMLElement> e;
    As<IHTMLDocument3>(doc)->getElementById(ComBstr(id), e.Out());
    return Document(As<IWebBrowser2>(e.Get()));
  };
  ComPtr<IHTMLDocument2> news = frameDocument(u"news"), blank = frameDocument(u"blank");
  ASSERT_TRUE(news && blank);
  core.documents[news] = Model(news, 2);
  // A frame element titled with blanks only.
  core.documents[blank] = Model(blank, 3, u"   ");
  CZelDom* top = Model(doc);
  auto say = [&](const char16_t* id) {
    ComPtr<IHTMLElement> e;
    top->GetHTMLDocument3()->getElementById(ComBstr(id), e.Out());
    CNodeProxy proxy(CNodeSelector(top, As<IHTMLDOMNode>(e)));
    return U8(proxy.Render());
  };
  EXPECT_EQ(say(u"news"), "<15:3,News>");
  EXPECT_EQ(say(u"blank"), "<15:4,<14>>");
  EXPECT_EQ(say(u"other"), "<16>");
}

}  // namespace
