// Element node objects: the factory's classes, the element class and the seven flags, the default
// activation with the order of fired events and clicks, DOM events, and the where-am-I description.
#include <gtest/gtest.h>

#include <cctype>

#include "ModelTestSupport.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeABBR.h"
#include "dax/model/NodeList.h"
#include "dax/model/TextNode.h"
#include "html/events.h"

using namespace zelora::test::dax;

namespace {

class NodeClassTest : public ::testing::Test {
 protected:
  Page page{ReadFixture("classes.html")};
};

TEST_F(NodeClassTest, ElementClassAndFlagsOfEveryRow) {
  constexpr uint8_t M = CNodeAttributes::kMetaText, L = CNodeAttributes::kLink;
  const struct {
    const char16_t* id;
    long eltClass;
    uint8_t flags;
  } rows[] = {
      {u"applet", ELTCLASS_EmbededObject, M | L}, {u"embed", ELTCLASS_EmbededObject, M | L},
      {u"object", ELTCLASS_EmbededObject, M | L}, {u"area", ELTCLASS_AREA, L},
      {u"button", ELTCLASS_BUTTON, M | L},        {u"caption", ELTCLASS_CAPTION, M},
      {u"dd", ELTCLASS_DD, M},                    {u"dl", ELTCLASS_DL, M},
      {u"dt", ELTCLASS_DT, M},                    {u"form", ELTCLASS_FORM, M | L},  // no submit button
      {u"h1", ELTCLASS_Heading, M},               {u"h6", ELTCLASS_Heading, M},
      {u"img", ELTCLASS_IMG, 0},                  {u"label", ELTCLASS_LABEL, M},
      {u"li", ELTCLASS_LI, M},                    {u"map", ELTCLASS_MAP, M},
      {u"ol", ELTCLASS_OL, M},                    {u"option", ELTCLASS_OPTION, M},  // options hidden
      {u"select", ELTCLASS_SELECT, M | L},        {u"table", ELTCLASS_TABLE, M},
      {u"td", ELTCLASS_TD, M},                    {u"th", ELTCLASS_TH, M},
      {u"tr", ELTCLASS_TR, M},                    {u"textarea", ELTCLASS_TEXTAREA, M | L},
      {u"ul", ELTCLASS_UL, M},                    {u"a", ELTCLASS_DEFAULT, M | L},
      {u"input", ELTCLASS_INPUT_Text, M | L},        {u"off", ELTCLASS_BUTTON, M},
      {u"span", ELTCLASS_DEFAULT, M},
  };
  for (const auto& row : rows) {
    CNodeProxy proxy(page.At(row.id));
    const CNodeAttributes a = proxy.GetAttributes();
    EXPECT_EQ(a.eltClass, row.eltClass) << Page::ToUtf8(row.id);
    EXPECT_EQ(a.flags, row.flags) << Page::ToUtf8(row.id);
  }
  // A heading's packets lack Header; its jump phrase carries it.
  EXPECT_TRUE(CNodeProxy(page.At(u"h1")).GetPhraseAttributes(DAXCTX_JUMPF, 0).Has(CNodeAttributes::kHeader));
  // At an element's end the element is no link; a BUTTON's end, which names the button, is one.
  EXPECT_FALSE(CNodeProxy(page.At(u"select", true)).GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_TRUE(CNodeProxy(page.At(u"button", true)).GetAttributes().Has(CNodeAttributes::kLink));
}

TEST_F(NodeClassTest, TextTakesItsClassAndFlagsFromItsAncestors) {
  page.core.visitedUrls.insert(u"http://example.com/x");
  CNodeProxy linkText(page.Child(u"hlink"));
  CNodeAttributes a = linkText.GetAttributes();
  EXPECT_EQ(a.eltClass, ELTCLASS_Heading);
  EXPECT_EQ(a.flags, CNodeAttributes::kLink | CNodeAttributes::kHeader | CNodeAttributes::kVisitedLink);
  EXPECT_EQ(a.linkHref, u"http://example.com/x");
  EXPECT_EQ(CNodeProxy(page.Child(u"td")).GetAttributes().eltClass, ELTCLASS_TD);
  EXPECT_EQ(CNodeProxy(page.Child(u"textarea")).GetAttributes().flags, CNodeAttributes::kLink);
  EXPECT_EQ(CNodeProxy(page.Child(u"li")).GetAttributes().flags, CNodeAttributes::kListItem);
  const CNodeAttributes inButton = CNodeProxy(page.Child(u"button")).GetAttributes();
  EXPECT_TRUE(inButton.Has(CNodeAttributes::kLink));
  EXPECT_EQ(inButton.linkHref.GetLength(), 0);
  EXPECT_FALSE(CNodeProxy(page.Child(u"off")).GetAttributes().Has(CNodeAttributes::kLink));
}

TEST_F(NodeClassTest, FactoryMakesTheClassOfTheTag) {
  CNodeSelector text = page.Child(u"span");
  EXPECT_NE(dynamic_cast<CTextNode*>(CNodeObject::CreateNode(&text).get()), nullptr);
  CNodeSelector abbrless = page.At(u"span");
  const auto made = CNodeObject::CreateNode(&abbrless);
  const INodeObject& node = *made;
  EXPECT_EQ(typeid(node), typeid(CNodeObject));
  CNodeSelector list = page.At(u"ul");
  EXPECT_NE(dynamic_cast<CNodeList*>(CNodeObject::CreateNode(&list).get()), nullptr);
  // A plain node: not renderable, nothing to say, phrase 0 is its attributes and phrase 1 an error.
  CNodeObject plain(&abbrless);
  for (DAXCTX c : {DAXCTX_DEFAULT, DAXCTX_JUMPF, DAXCTX_PLAY}) EXPECT_EQ(plain.GetRenderableCount(c), 0);
  EXPECT_EQ(plain.Render().GetLength(), 0);
  EXPECT_EQ(plain.GetPhraseAttributes(DAXCTX_DEFAULT, 0).flags, plain.GetAttributes().flags);
  EXPECT_THROW(plain.GetPhraseAttributes(DAXCTX_DEFAULT, 1), CDomException);
  EXPECT_THROW(plain.RenderPhrase(DAXCTX_DEFAULT, 0), CDomException);
  EXPECT_EQ(plain.IsActivateable(DAXKEY_NONE), 0);
}

// ---- Activation and events ----------------------------------------------------------------------------------

class ActivationTest : public ::testing::Test {
 protected:
  Page page{
      "<div id=d onclick='c()' onmousedown='m()'>clickable</div>"
      "<a id=t href='y.html' target='main'>go <b id=inlink>here</b></a> <a id=blank href='z' target='  '>z</a>"
      "<p id=p>plain</p><span id=keys onkeydown='k()'>keys</span><img id=img onclick='i()'>"};
  std::vector<std::u16string>& Log() { return page.host->log; }
};

TEST_F(ActivationTest, HandlersAllowedByTheDefaultMaskFireBeforeTheClick) {
  CNodeProxy(page.At(u"d")).Activate(DAXKEY_NONE);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"onfocus d", u"onmousedown d", u"click d"}));
}

TEST_F(ActivationTest, AnEventMaskWithoutClickSuppressesTheClick) {
  ASSERT_TRUE(page.At(u"d").SetAttributeLong(CDaxString(u"ORVDAX_EVENT_MASK"), DaxEvent::kMouseDown));
  CNodeProxy(page.At(u"d")).Activate(DAXKEY_NONE);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"onfocus d", u"onmousedown d"}));
  // When no handler bit remains, the plain click is done.
  Log().clear();
  ASSERT_TRUE(page.At(u"d").SetAttributeLong(CDaxString(u"ORVDAX_EVENT_MASK"), DaxEvent::kDblClick));
  CNodeProxy(page.At(u"d")).Activate(DAXKEY_NONE);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"click d"}));
}

TEST_F(ActivationTest, ATargetNamingAFrameMakesItCurrent) {
  page.core.frameNames = {u"top", u"main"};
  CNodeProxy(page.At(u"blank")).Activate(DAXKEY_NONE);
  EXPECT_EQ(page.core.currentFrame, 0);
  // Text inside the link activates the link.
  CNodeProxy(page.Child(u"inlink")).Activate(DAXKEY_NONE);
  EXPECT_EQ(page.core.currentFrame, 1);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"click blank", u"click t"}));
}

TEST_F(ActivationTest, TextWithoutAnActivateableAncestorDoesNothing) {
  CNodeProxy(page.Child(u"p")).Activate(DAXKEY_NONE);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(CNodeProxy(page.Child(u"p")).GetActivateableNode(), nullptr);
  auto link = CNodeProxy(page.Child(u"inlink")).GetActivateableNode();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetNodeSelector()->GetNode(), page.Node(u"t").Get());
  // An IMG with a handler is activated itself.
  CNodeProxy(page.At(u"img")).Activate(DAXKEY_NONE);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"onfocus img", u"click img"}));
}

TEST_F(ActivationTest, FireEventOrderAndEventObjects) {
  CNodeProxy keys(page.At(u"keys"));
  ComPtr<IDispatch> event;
  keys.CreateEventObj(event.Out());
  ASSERT_TRUE(event);
  ComPtr<IHTMLElement> source;
  As<IHTMLEventObj2>(event)->get_srcElement(source.Out());
  EXPECT_EQ(RecordingHost::IdOf(source), u"keys");
  keys.FireEvent(0x41 | DaxEvent::kMouseOver | DaxEvent::kClick, event);
  EXPECT_EQ(Log(), (std::vector<std::u16string>{u"onmouseover keys", u"onfocus keys", u"onkeydown(event) keys",
                                                u"click keys"}));
  EXPECT_TRUE(keys.HasEventHandlers());
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 0);
  CNodeSelector at = page.At(u"keys");
  CNodeObject node(&at);
  EXPECT_FALSE(node.AnnounceEvents(false));
  EXPECT_TRUE(node.AnnounceEvents(true));
}

TEST(ElementServicesTest, TagIndexAndMethodsByName) {
  Page page("<p id=a>a</p><div id=d><p id=b>b</p><p id=c>c</p></div><input id=i onchange='changed()'>");
  long index = 0, count = 0;
  CNodeObject::GetTagIndex(page.At(u"c"), index, count);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(count, 3);
  CNodeObject::GetTagIndexIn(page.At(u"d"), page.At(u"c"), index, count);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(count, 2);
  CNodeObject::GetTagIndexIn(page.At(u"d"), page.At(u"a"), index, count);
  EXPECT_EQ(index, count);  // not inside: the index is the count
  EXPECT_TRUE(page.At(u"i").InvokeByName(CDaxString(u"onchange")));
  EXPECT_EQ(page.host->log, (std::vector<std::u16string>{u"onchange changed() i"}));
  EXPECT_FALSE(page.At(u"i").InvokeByName(CDaxString(u"noSuchMember")));  // no method of that name runs
}

// ---- Where am I ---------------------------------------------------------------------------------------------

// Whether the where-am-I text is the pieces followed by the percentage message (`message` with a number).
bool IsPiecesThenPercent(const std::string& text, const std::string& pieces, const std::string& message) {
  if (text.rfind(pieces + message, 0) != 0 || text.back() != '>') return false;
  const size_t start = pieces.size() + message.size();
  const std::string number = text.substr(start, text.size() - start - 1);
  if (number.empty()) return false;
  for (char c : number)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

TEST(WhereAmITest, PiecesInnermostFirstThenThePercentage) {
  Page page("<p id=p>plain</p><ul id=ul><li id=a>one</li><li id=b>two</li></ul>"
            "<ol><li id=c>c<ul><li id=d onclick='x()'>d</li></ul></li><li id=e>e</li></ol>");
  const std::string inList = U8(CNodeProxy(page.Child(u"b")).WhereAmI(1));
  EXPECT_TRUE(IsPiecesThenPercent(inList, "<109:2,2>\n<112>\n", "<76:")) << inList;
  const std::string verbose = U8(CNodeProxy(page.Child(u"a")).WhereAmI(0));
  EXPECT_TRUE(IsPiecesThenPercent(verbose, "<110:1,2>\n<112>\n", "<76:")) << verbose;
  const std::string plain = U8(CNodeProxy(page.Child(u"p")).WhereAmI(1));
  EXPECT_TRUE(IsPiecesThenPercent(plain, "", "<77:")) << plain;
  // Items count in their own list; an item with handlers says so.
  const std::string nested = U8(CNodeProxy(page.Child(u"d")).WhereAmI(1));
  EXPECT_TRUE(IsPiecesThenPercent(nested, "<109:1,1>\n<149>\n<112>\n<109:1,2>\n<111>\n", "<76:")) << nested;
  EXPECT_EQ(U8(CNodeProxy().WhereAmI(1)), "CNodeProxy : WhereAmI on unbound CNodeProxy object");
}

// The heading named is the heading's own words from any kind of position under it: nothing of the asking
// position (a PRE line's offset, a superscript, an abbreviation, an option) goes into it.
TEST(WhereAmITest, TheHeadingAboveIsTheHeadingAloneFromEveryPosition) {
  Page page("<h2 id=h>Prices today</h2><pre id=pre>first line\nsecond line\nthird</pre><p>x<sup id=sup>2</sup></p>"
            "<p><abbr id=abbr title='kilograms'>kg</abbr></p><select><option id=opt>Small</option></select>");
  page.settings.PutMessage(89, CDaxString(u"<89:%1,%2>"));
  page.settings.PutBool(TXT_VIEW_ABBREV_EXPAND, 1);
  CNodeSelector pre = page.Child(u"pre");
  pre.SetOffset(14);  // inside the second line
  const CNodeSelector positions[] = {pre, page.Child(u"sup"), page.Child(u"abbr"), page.Child(u"opt")};
  for (const CNodeSelector& at : positions) {
    std::string text;
    ASSERT_NO_THROW(text = U8(CNodeProxy(at).WhereAmI(1)));
    SCOPED_TRACE(text);
    const size_t heading = text.find("<89:");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_EQ(text.substr(heading, text.find('\n', heading) - heading), "<89:2,Prices today>");
  }
}

}  // namespace
