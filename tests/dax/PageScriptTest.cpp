// The document model on pages that the browser control loaded: the injected scripts as the page's own script
// sees them, error suppression, the META refresh reaching its target, inline frames named by the frame models
// of the core, and the nodes a page's script puts in read as parsed ones.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PacketListing.h"
#include "dax/document/TableSummary.h"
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
  ComPtr<IHTMLDocument2> Load(const std::string& name) { return LoadAddress(FileUrl(name)); }
  ComPtr<IHTMLDocument2> LoadAddress(const std::u16string& address) {
    ComVariant url(address);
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

// What the reader gets of a page: every packet of its body, the table of the first cell (its size and the cells
// to the right of and below that cell), and, with `summary`, the page summary's values.
std::string Reading(CZelDom* dom, bool summary) {
  std::string out;
  for (const PacketRecord& r : AllPackets(*dom))
    out += Describe(r.position) + " \"" + r.text + "\" class=" + std::to_string(r.eltClass) +
           " flags=" + std::to_string(r.flags) + "\n";
  ComPtr<IHTMLElementCollection> cells;
  dom->GetHTMLDocument3()->getElementsByTagName(ComBstr(u"TD"), cells.Out());
  ComPtr<IDispatch> first;
  if (cells) cells->item(ComVariant(static_cast<LONG>(0)), ComVariant(), first.Out());
  if (first) {
    dom->SetPOR(CNodeSelector(dom, As<IHTMLDOMNode>(first)));
    dom->SetATRMode(true);
    CTableSummary table;
    dom->GetTableSummary(table);
    out += "table " + std::to_string(table.rowCount) + "x" + std::to_string(table.columnCount) + "\n";
    for (long move : {DAXNAV_ATR_RIGHT, DAXNAV_ATR_DOWN})
      for (const PacketRecord& r : Records(Adopt(dom->RenderATRJump(move)))) out += "cell \"" + r.text + "\"\n";
    dom->SetATRMode(false);
  }
  if (summary)
    for (long v : dom->GetQuickSummary().values) out += std::to_string(v) + " ";
  return out;
}

TEST_F(LoadedPage, NodesThePagesScriptPutsInReadAsParsedOnes) {
  auto page = [](const char* name) {
    const std::string path = zelora::test::Fixture(std::string("html/browser/trial/") + name);
    return u"file://" + std::u16string(path.begin(), path.end());
  };
  const std::string parsed = Reading(Model(LoadAddress(page("filled.html"))), /*summary=*/true);
  ASSERT_NE(parsed.find("Inserted item"), std::string::npos) << parsed;
  ASSERT_NE(parsed.find("table 2x2"), std::string::npos) << parsed;
  // Filled in by its load handler before the model is built: the page summary counts the nodes too.
  EXPECT_EQ(Reading(Model(LoadAddress(page("loaded.html"))), /*summary=*/true), parsed);

  // Filled in under a model already built, by a timer and by the button the component activates.
  zelora::win::user::SetClockForTesting(TestNow);
  CZelDom* timed = Model(LoadAddress(page("timer.html")));
  gNow += 100;
  zelora::test::DispatchPending();
  EXPECT_EQ(Reading(timed, /*summary=*/false), parsed.substr(0, parsed.rfind('\n') + 1));
  CZelDom* clicked = Model(LoadAddress(page("clicked.html")));
  ComPtr<IHTMLElement> button;
  clicked->GetHTMLDocument3()->getElementById(ComBstr(u"fill"), button.Out());
  CNodeProxy(CNodeSelector(clicked, As<IHTMLDOMNode>(button))).Activate(DAXKEY_NONE);
  EXPECT_EQ(Reading(clicked, /*summary=*/false), parsed.substr(0, parsed.rfind('\n') + 1));
}

}  // namespace
