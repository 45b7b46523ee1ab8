// Page preparation (description links, image maps, the META refresh), the page summary, the injected scripts
// and the access-key and tab-order indexes, checked on the page's DOM.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/document/TextHighlighter.h"
#include "dax/model/NodeOrdinal.h"

using namespace zelora::test::dax;

namespace {

std::u16string Outer(IHTMLElement* e) {
  ComBstr html;
  if (e) e->get_outerHTML(html.Out());
  return std::u16string(html.View());
}

// The element node right after an element (blank text skipped), or null.
ComPtr<IHTMLElement> After(IHTMLElement* e) {
  ComPtr<IHTMLDOMNode> next;
  As<IHTMLDOMNode>(e)->get_nextSibling(next.Out());
  while (next && CNodeSelector::IsTextNode(next)) {
    ComPtr<IHTMLDOMNode> later;
    next->get_nextSibling(later.Out());
    next = later;
  }
  return As<IHTMLElement>(next.Get());
}

std::u16string Attr(IHTMLElement* e, const char16_t* name) {
  ComVariant v;
  if (e) e->getAttribute(ComBstr(name), 0, v.Out());
  return v.vt == VT_BSTR ? std::u16string(zelora::com::BstrView(v.bstrVal)) : u"(none)";
}

std::u16string BodyHtml(Page& page) {
  ComPtr<IHTMLElement> body;
  page.doc->get_body(body.Out());
  ComBstr html;
  body->get_innerHTML(html.Out());
  return std::u16string(html.View());
}

// A document of its own, for a frame's model.
ComPtr<IHTMLDocument2> FrameDocument(const std::string& html, const std::u16string& url) {
  zelora::html::PageSource source;
  source.bytes = html;
  source.url = url;
  source.charset = "utf-8";
  ComPtr<IHTMLDocument2> doc;
  EXPECT_EQ(zelora::html::CreateDocument(source, doc.Out()), S_OK);
  return doc;
}

TEST(PreparationTest, DescriptionLinksAndMovedMaps) {
  Page page("<img id=i1 usemap='#m' src=a.gif alt=A longdesc='d.html'><p>text</p>"
            "<img id=i2 usemap='#m' src=b.gif alt=B longdesc='x\"&gt;<b>'>"
            "<img id=plain usemap='m' src=c.gif alt=C><blockquote id=q cite='src.html'>said</blockquote>"
            "<map name=e id=e><img id=i3 usemap='#e' src=e.gif alt=E></map>"
            "<p>end</p><map name=m><area href=x.htm alt=X></map>");
  // The first image's longdesc link, then its map, moved there and marked.
  ComPtr<IHTMLElement> description = After(page.Element(u"i1"));
  ASSERT_TRUE(description);
  EXPECT_EQ(Attr(description, u"href"), u"d.html");
  ComBstr text;
  description->get_innerText(text.Out());
  EXPECT_EQ(text.View(), u"<66>");
  ComPtr<IHTMLElement> map = After(description);
  EXPECT_EQ(Attr(map, u"name"), u"m");
  EXPECT_EQ(Attr(map, u"mosquila"), u"Beta_Pi_182");
  // The second image gets a copy without the name, and a longdesc link whose address stayed an address.
  ComPtr<IHTMLElement> copy = After(After(page.Element(u"i2")));
  ASSERT_TRUE(copy);
  EXPECT_EQ(Attr(After(page.Element(u"i2")), u"href"), u"x\"><b>");
  EXPECT_EQ(Outer(copy).find(u"name=m"), std::u16string::npos) << Page::ToUtf8(Outer(copy));
  EXPECT_NE(Outer(copy).find(u"X"), std::u16string::npos);
  // A usemap without '#' and a map around its image stay where they are.
  EXPECT_EQ(Attr(After(page.Element(u"plain")), u"id"), u"q");
  EXPECT_EQ(Attr(page.Element(u"e"), u"mosquila"), u"(none)");
  EXPECT_EQ(Attr(After(page.Element(u"q")), u"href"), u"src.html");

  const std::u16string prepared = BodyHtml(page);
  page.dom->PreparePage();
  EXPECT_EQ(BodyHtml(page), prepared);
}

TEST(PreparationTest, FrameLongDescriptionOpensTheBody) {
  Page page("<p>x</p>");
  ComPtr<IHTMLDocument2> doc = FrameDocument("<p id=p>frame</p>", u"http://example.com/f.html");
  ASSERT_TRUE(doc);
  CFrameRecord record;
  record.document = doc;
  record.longdesc = CDaxString(u"about.html");
  record.title = CDaxString(u"Side");
  CZelDom dom(record, 1, &page.core, &page.settings);
  ComPtr<IHTMLElement> body;
  doc->get_body(body.Out());
  ComBstr html;
  body->get_innerHTML(html.Out());
  EXPECT_EQ(std::u16string(html.View()).rfind(u"<A href=about.html>&lt;150&gt;</A>", 0), 0u)
      << Page::ToUtf8(html.View());
  EXPECT_EQ(U8(dom.GetQuickSummary().title), "Side");
}

// A page whose window records the intervals set on it.
class IntervalHost : public RecordingHost {
 public:
  HRESULT SetInterval(BSTR expression, LONG msec, VARIANT*, LONG* id) override {
    intervals.push_back({std::u16string(zelora::com::BstrView(expression)), msec});
    *id = static_cast<LONG>(intervals.size());
    return S_OK;
  }
  HRESULT ClearInterval(LONG id) override {
    cleared.push_back(id);
    return S_OK;
  }
  struct Interval {
    std::u16string script;
    LONG ms;
  };
  std::vector<Interval> intervals;
  std::vector<LONG> cleared;
};

struct ScriptedPage {
  ScriptedPage(const std::string& html, long autoRefresh) {
    settings.PutInt(AUTO_META_REFRESH_VAL, autoRefresh);
    zelora::html::PageSource source;
    source.bytes = html;
    source.url = u"http://example.com/dir/Page.html";
    source.charset = "utf-8";
    EXPECT_EQ(zelora::html::CreateDocument(source, doc.Out()), S_OK);
    host = std::make_shared<IntervalHost>();
    zelora::html::SetPageHost(doc, host);
    CFrameRecord record;
    record.document = doc;
    dom = std::make_unique<CZelDom>(record, 0, &core, &settings);
  }
  CFakeCollector core;
  CDaxSettings settings;
  ComPtr<IHTMLDocument2> doc;
  std::shared_ptr<IntervalHost> host;
  std::unique_ptr<CZelDom> dom;
};

std::string Meta(const std::string& content) { return "<meta http-equiv=Refresh content='" + content + "'><p>x</p>"; }

TEST(PreparationTest, MetaRefreshIntervals) {
  struct Case {
    std::string content;
    long setting;
    long ms;              // -1: no interval
    const char16_t* script;
    bool due;
    long period;
  };
  // The page's refresh is carried out once per load (the script goes to its target only the first time it runs).
  const auto once = [](const char16_t* go) {
    return u"if (!window.ORVZEL_MetaRefreshDone) { window.ORVZEL_MetaRefreshDone = true; location = " +
           std::u16string(go) + u" }";
  };
  const Case cases[] = {
      {"5; URL=Next.html", 0, 5000, u"\"Next.html\"", false, 5},
      {"5; URL=Next.html", 10, 10000, u"\"Next.html\"", true, 10},
      {"5; URL=Next.html", -1, -1, nullptr, false, 5},
      // The user's period is the page's: the page is still refreshed (the control does not do it by itself).
      {"5; URL=Next.html", 5, 5000, u"\"Next.html\"", false, 5},
      {"0", 0, 2000, u"\"http://example.com/dir/Page.html\"", true, 2},
      // A redirect at once goes at once, or after the user's period.
      {"0; url=target.html", 0, 0, u"\"target.html\"", false, 0},
      {"0; url=target.html", 3, 3000, u"\"target.html\"", true, 3},
      {"5 ;url=a.html", 0, 5000, u"\"a.html\"", false, 5},
      {"99999999999999999999", 0, 86400000, u"\"http://example.com/dir/Page.html\"", false, 86400},
      {"1;url=x.html\";alert(1);\"</script>", 0, 1000, u"\"x.html\\\";alert(1);\\\"<\\/script>\"", false, 1},
      // The address a page puts in quotes, or between blanks, is the address inside them.
      {"3;URL=&#39;/news/events.html&#39;", 0, 3000, u"\"/news/events.html\"", false, 3},
      {"2; url = \"b.html\" ", 0, 2000, u"\"b.html\"", false, 2},
      {"2;url=&#39;c.html", 0, 2000, u"\"c.html\"", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content + " / " + std::to_string(c.setting));
    ScriptedPage page(Meta(c.content), c.setting);
    if (c.ms < 0) {
      EXPECT_TRUE(page.host->intervals.empty());
    } else {
      ASSERT_EQ(page.host->intervals.size(), 1u);
      EXPECT_EQ(page.host->intervals[0].ms, c.ms);
      EXPECT_EQ(Page::ToUtf8(page.host->intervals[0].script), Page::ToUtf8(once(c.script)));
    }
    EXPECT_EQ(page.core.refreshDue, c.due);
    EXPECT_EQ(page.dom->GetMetaRefreshPeriod(), c.period);
  }
  // The host changes the period: the old interval goes first; the same period changes nothing.
  ScriptedPage page(Meta("5; URL=Next.html") + "<meta http-equiv=refresh content='9'>", 0);
  EXPECT_TRUE(page.dom->HandleMetaRefresh(7));
  EXPECT_EQ(page.host->cleared.back(), 1);
  EXPECT_EQ(page.host->intervals.back().ms, 7000);
  EXPECT_FALSE(page.dom->HandleMetaRefresh(7));
  EXPECT_TRUE(page.dom->HandleMetaRefresh(0));
  EXPECT_EQ(page.host->intervals.back().ms, 5000);
  EXPECT_FALSE(page.dom->HandleMetaRefresh(0));  // the page's own period is in force: nothing changes
  page.dom.reset();
  EXPECT_EQ(page.host->cleared.back(), 3);
}

// A model that cannot be built (here: a page whose BODY was taken out) lets go of every reference it took: the
// page, the parent page and the frame element.
TEST(PreparationTest, AModelThatFailsToBuildLetsGoOfWhatItTook) {
  zelora::html::PageSource source;
  source.bytes = "<p>x</p>";
  source.url = u"http://example.com/p.html";
  source.charset = "utf-8";
  ComPtr<IHTMLDocument2> doc, parent;
  ASSERT_EQ(zelora::html::CreateDocument(source, doc.Out()), S_OK);
  ASSERT_EQ(zelora::html::CreateDocument(source, parent.Out()), S_OK);
  ComPtr<IHTMLElement> frame;
  ASSERT_EQ(parent->get_body(frame.Out()), S_OK);
  const auto refs = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  ComPtr<IHTMLElement> body;
  ComPtr<IHTMLDOMNode> bodyNode, removed;
  ASSERT_EQ(doc->get_body(body.Out()), S_OK);
  ASSERT_EQ(body->QueryInterface(bodyNode.Out()), S_OK);
  ASSERT_EQ(bodyNode->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
  body = nullptr;
  const ULONG before[] = {refs(doc.Get()), refs(parent.Get()), refs(frame.Get())};
  CFakeCollector core;
  CDaxSettings settings;
  CFrameRecord record;
  record.document = doc;
  record.parentDocument = parent;
  record.frameElement = frame;
  EXPECT_THROW(CZelDom(record, 1, &core, &settings), CDomException);
  EXPECT_EQ(refs(doc.Get()), before[0]);
  EXPECT_EQ(refs(parent.Get()), before[1]);
  EXPECT_EQ(refs(frame.Get()), before[2]);
}

TEST(SummaryTest, ValuesTitleAndFallback) {
  struct Case {
    const char* html;
    std::vector<long> values;  // all twelve
    const char* title;
  };
  const Case cases[] = {
      {"<title>T</title><textarea>x</textarea>", {0, -1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}, "T"},
      {"<h2>h</h2><table><tr><td>c</td></tr></table><form></form><abbr>a</abbr><ruby>r</ruby><a href=x>l</a>",
       {0, -1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}, "<14>:  dir/news.html"},
      {"<p style='display:none'>hidden</p>", {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "<14>:  dir/news.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Page page(c.html, u"http://example.com/dir/news.html");
    const CQuickSummary s = page.dom->GetQuickSummary();
    EXPECT_EQ(std::vector<long>(s.values.begin(), s.values.end()), c.values);
    EXPECT_EQ(U8(s.title), c.title);
  }
  // The page's element events reach the component through a sink on the root element.
  Page page("<p>x</p>");
  EXPECT_EQ(page.core.liveSinks, 2);
}

// A frameset page is modelled like any page: its summary holds the title (or the fallback) and the parent
// frame with every flag 0, its body text is empty, and a highlight on it selects nothing and throws nothing.
TEST(SummaryTest, FramesetPages) {
  Page top("<frameset cols='50%,50%'>\n<frame src=a.html name=left>\n<frame src=b.html>\n"
           "<noframes>No frames here</noframes></frameset>",
           u"http://example.com/dir/frames.html");
  const CQuickSummary s = top.dom->GetQuickSummary();
  EXPECT_EQ(std::vector<long>(s.values.begin(), s.values.end()),
            (std::vector<long>{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(U8(s.title), "<14>:  dir/frames.html");
  EXPECT_EQ(top.dom->BodyPosition().GetTagEnum(), DAX_FRAMESET);
  EXPECT_EQ(top.core.liveSinks, 2);
  EXPECT_FALSE(top.dom->GetHighlighter()->HasBody());
  EXPECT_EQ(top.dom->GetHighlighter()->SelectBody(), -1);
  EXPECT_EQ(top.dom->GetHighlighter()->GetBodyText().GetLength(), 0);

  // Every position of the frameset (the text of its NOFRAMES too, which is not shown) is asked to highlight.
  CZelTreeWalker at(top.dom->BodyPosition());
  int positions = 0;
  do {
    CNodeProxy proxy(at);
    EXPECT_NO_THROW(proxy.Highlight(0)) << Describe(at);
    EXPECT_EQ(top.dom->GetHighlightRange(), nullptr) << Describe(at);
    ++positions;
  } while (at.MoveNext() && positions < 20);
  EXPECT_GT(positions, 3);
  EXPECT_NO_THROW(top.dom->GetPORNode()->Highlight(0));

  // A titled frameset in a frame of the top page.
  top.core.documents[As<IUnknown>(top.doc).Get()] = top.dom.get();
  ComPtr<IHTMLDocument2> doc = FrameDocument(
      "<title>Inner</title><frameset rows='*,*'><frame src=c.html><frame src=d.html></frameset>",
      u"http://example.com/dir/a.html");
  ASSERT_TRUE(doc);
  CFrameRecord record;
  record.document = doc;
  record.parentDocument = top.doc;
  CZelDom nested(record, 1, &top.core, &top.settings);
  const CQuickSummary n = nested.GetQuickSummary();
  EXPECT_EQ(std::vector<long>(n.values.begin(), n.values.end()),
            (std::vector<long>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(U8(n.title), "Inner");
}

// The element id of the position a key leads to (with "/end" for an end position).
std::string KeyTarget(Page& page, const char16_t* key) {
  CNodeSelector at;
  if (!page.dom->GetAccesskeyPosition(CDaxString(key), at)) return "(none)";
  ComPtr<IHTMLElement> e;
  at.GetElement(e.Out());
  ComBstr id;
  if (e) e->get_id(id.Out());
  return Page::ToUtf8(id.View()) + (at.IsAtEnd() ? "/end" : "");
}

TEST(AccesskeyTest, TargetsListAndTabOrder) {
  Page page("<input id=s accesskey=s><button id=b accesskey=b>Go</button>"
            "<label id=ln accesskey=n for=named>Name</label><input id=named>"
            "<label id=lx accesskey=x for=nothing>X</label>"
            "<label id=lw accesskey=w>W <input id=wrapped></label><label id=le accesskey=e>empty</label>"
            "<fieldset><legend id=lp accesskey=p>P</legend><input id=first tabindex=2><input id=f2 tabindex=1>"
            "</fieldset><a id=a1 href=x accesskey=S tabindex=0>a</a><a id=a2 href=y accesskey=a tabindex=1>b</a>"
            "<input id=acc accesskey='\xC3\xA9'><label tabindex=1>no</label>");
  const std::pair<const char16_t*, const char*> targets[] = {
      {u"B", "b/end"}, {u"N", "named"}, {u"X", "lx"}, {u"W", "wrapped"}, {u"E", "(none)"}, {u"P", "lp"},
      {u"A", "a2"}, {u"\u00e9", "acc"}};
  for (const auto& [key, id] : targets) EXPECT_EQ(KeyTarget(page, key), id) << Page::ToUtf8(key);
  EXPECT_EQ(page.dom->AccesskeyList().ToWide(), u"ABNPSSWX\u00e9");
  // Two elements share 'S': activating the key cycles through them.
  std::vector<std::u16string> cycle;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(page.dom->ActivateAccesskey(CDaxString(u"S")));
    ComPtr<IHTMLElement> e;
    page.dom->GetPOR().GetElement(e.Out());
    cycle.push_back(Attr(e, u"id"));
  }
  EXPECT_EQ(cycle, (std::vector<std::u16string>{u"a1", u"s", u"a1"}));

  // Before the load event there is no tab order; after it the legend stands for its field set's first control.
  CNodeSelector tab;
  EXPECT_FALSE(page.dom->MoveInTabList(tab, DAXNAV_FIRST));
  page.dom->AssociateLabels();
  EXPECT_EQ(KeyTarget(page, u"P"), "first");
  std::vector<std::u16string> order;
  ComPtr<IHTMLElement> e;
  for (bool more = page.dom->MoveInTabList(tab, DAXNAV_FIRST); more; more = page.dom->MoveInTabList(tab, DAXNAV_NEXT)) {
    tab.GetElement(e.Out());
    order.push_back(Attr(e, u"id"));
  }
  EXPECT_EQ(order, (std::vector<std::u16string>{u"f2", u"a2", u"first"}));
}

TEST(AccesskeyTest, EntriesMoveWithAnInsertedBreakAndARunWithoutKeysEmptiesTheList) {
  // A break put in before the keys are first asked for, with and without the load event before it.
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "after the load event" : "before any key was asked for");
    Page early("<p id=p>text</p><a id=a href=x accesskey=a>a</a><input id=k accesskey=k>");
    if (loaded) early.dom->AssociateLabels();
    ASSERT_TRUE(early.At(u"p").InsertElement(DAX_ORVZELBR));
    ASSERT_TRUE(early.At(u"a").InsertElement(DAX_ORVZELBR));
    EXPECT_EQ(KeyTarget(early, u"A"), "a");
    EXPECT_EQ(KeyTarget(early, u"K"), "k");
    EXPECT_EQ(U8(early.dom->AccesskeyList()), "AK");
  }
  Page page("<p id=p>text</p><input id=k accesskey=k tabindex=1>");
  page.dom->AssociateLabels();
  ASSERT_TRUE(page.At(u"p").InsertElement(DAX_ORVZELBR));
  EXPECT_EQ(KeyTarget(page, u"K"), "k");
  CNodeSelector tab;
  ASSERT_TRUE(page.dom->MoveInTabList(tab, DAXNAV_FIRST));
  ComPtr<IHTMLElement> e;
  tab.GetElement(e.Out());
  EXPECT_EQ(Attr(e, u"id"), u"k");
  page.Element(u"k")->removeAttribute(ComBstr(u"accesskey"), 0, nullptr);
  page.dom->AssociateLabels();
  EXPECT_EQ(U8(page.dom->AccesskeyList()), "");
}

}  // namespace
