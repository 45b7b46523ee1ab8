// Links, image maps and areas, images, headings and inline frames: their spoken texts with bounds, their
// attributes, activation and where-am-I pieces.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/model/DomException.h"
#include "dax/model/nodes/NodeANCHOR.h"
#include "dax/model/nodes/NodeHeading.h"

using namespace zelora::test::dax;

namespace {

// The message formats the renderers fill, shown with their arguments.
void ShowArguments(CDaxSettings& settings) {
  for (long m : {3L, 17L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%d")));
  for (long m : {4L, 5L, 18L, 19L, 20L, 137L, 138L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%s")));
  settings.PutMessage(15, CDaxString(Page::Tag(15, u":%d,%s")));
  settings.PutMessage(51, CDaxString(Page::Tag(51, u":%1")));
  for (long m : {50L, 79L, 80L, 81L, 82L, 89L}) settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1,%2")));
}

struct LinkCase {
  const char* name;
  const char* html;             // one A with id a
  const char16_t* before;       // LINK_TEXT_BEFORE
  const char16_t* after;        // LINK_TEXT_AFTER
  long events;                  // EVENT_ANNOUNCEMENT
  bool visited;
  Spoken start;                 // "" when the start is not renderable
  Spoken end;
  const char16_t* visitedBefore = u"visited";  // VLINK_TEXT_BEFORE
  const char16_t* visitedAfter = u"vend";      // VLINK_TEXT_AFTER
};

TEST(AnchorNodeTest, LinkTextsByCase) {
  const LinkCase cases[] = {
      {"plain, no settings", "<a id=a href=x.htm>Home</a>", u"", u"", 0, false, {"", 0, 0}, {"", 0, 0}},
      {"announced", "<a id=a href=x.htm>Home</a>", u"link", u"", 0, false, {"link", 0, 0}, {"", 0, 0}},
      {"closing text", "<a id=a href=x.htm>Home</a>", u"", u"end", 0, false, {"", 0, 0}, {"end", 0, 0}},
      {"visited", "<a id=a href=x.htm>Home</a>", u"link", u"end", 0, true, {"visited", 0, 0}, {"vend", 0, 0}},
      {"title and key", "<a id=a href=x title=Go accesskey=g>G</a>", u"link", u"", 0, false,
       {"linkGo<155:g>", 0, 7}, {"", 0, 0}},
      {"key without title is silent", "<a id=a href=x accesskey=g>G</a>", u"", u"", 0, false, {"", 0, 0},
       {"", 0, 0}},
      {"events after", "<a id=a href=x onclick='f()'>G</a>", u"link", u"", 1, false, {"link<148>", 0, 4},
       {"", 0, 0}},
      {"events before", "<a id=a href=x onclick='f()'>G</a>", u"link", u"", 2, false, {"<148>link", 5, 9},
       {"", 0, 0}},
      {"events off", "<a id=a href=x onclick='f()'>G</a>", u"link", u"", 0, false, {"link", 0, 0}, {"", 0, 0}},
      {"title of an empty link", "<a id=a href=x title=Go></a>", u"", u"", 0, false, {"Go", 0, 0}, {"", 0, 0}},
      // With default settings a link with content is spoken by its content alone, not its title first.
      {"title of a link with content", "<a id=a href=x title=Go>Home</a>", u"", u"", 0, false, {"", 0, 0},
       {"", 0, 0}},
      // The end of a titled link says its closing text, whatever the link holds.
      {"closing text of an empty titled link", "<a id=a href=x title=Go></a>", u"", u"end", 0, false,
       {"Go", 0, 0}, {"end", 0, 0}},
      {"closing text of a titled link with content", "<a id=a href=x title=Go>Home</a>", u"", u"end", 0, false,
       {"", 0, 0}, {"end", 0, 0}},
      // No announcement for either kind of link: what speaks is the title or the access key alone.
      {"no announcements", "<a id=a href=x.htm>Home</a>", u"", u"", 0, false, {"", 0, 0}, {"", 0, 0}, u"", u""},
      {"no announcements, empty link with a title", "<a id=a href=x title=Go></a>", u"", u"", 0, false,
       {"Go", 0, 0}, {"", 0, 0}, u"", u""},
      {"no announcements, title and key", "<a id=a href=x title=Go accesskey=g>G</a>", u"", u"", 0, false,
       {"Go<155:g>", 0, 7}, {"", 0, 0}, u"", u""},
      // Only the visited link's announcements: the visited link speaks them, the other one says nothing.
      {"only visited announced, visited", "<a id=a href=x.htm>Home</a>", u"", u"", 0, true, {"visited", 0, 0},
       {"vend", 0, 0}},
      {"only visited announced, not visited", "<a id=a href=x.htm>Home</a>", u"", u"", 0, false, {"", 0, 0},
       {"", 0, 0}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(c.html);
    page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
    page.settings.PutString(LINK_TEXT_BEFORE, CDaxString(c.before));
    page.settings.PutString(LINK_TEXT_AFTER, CDaxString(c.after));
    page.settings.PutString(VLINK_TEXT_BEFORE, CDaxString(c.visitedBefore));
    page.settings.PutString(VLINK_TEXT_AFTER, CDaxString(c.visitedAfter));
    page.settings.PutInt(EVENT_ANNOUNCEMENT, c.events);
    if (c.visited) page.core.visitedUrls.insert(u"http://example.com/x.htm");
    for (bool atEnd : {false, true}) {
      CNodeSelector at = page.At(u"a", atEnd);
      const Spoken& expected = atEnd ? c.end : c.start;
      CNodeProxy proxy(at);
      // One rule in the selector and the node: renderable exactly when the rendering has text.
      EXPECT_EQ(at.IsRenderable(1), !expected.text.empty()) << atEnd;
      EXPECT_EQ(proxy.IsRenderable(), !expected.text.empty()) << atEnd;
      if (!expected.text.empty()) {
        EXPECT_EQ(Say(at), expected) << atEnd;
      }
    }
  }
}

TEST(AnchorNodeTest, AttributesActivationAndLocalNavigation) {
  Page page("<a id=named name=n>target</a><a id=top href='#top'>top</a><a id=hash href='#'>x</a>"
            "<a id=page href='page2.htm'>p</a><a id=framed href='#s' target=side>s</a>");
  CNodeProxy named(page.At(u"named"));
  EXPECT_EQ(named.IsActivateable(DAXKEY_NONE), 0);
  EXPECT_FALSE(named.GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_TRUE(CNodeProxy(page.At(u"page")).GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_THROW(CNodeProxy(page.At(u"page")).RenderPhrase(DAXCTX_DEFAULT, 1), CDomException);

  struct { const char16_t* id; int localNavigations; } activations[] = {{u"top", 1}, {u"hash", 0}, {u"page", 0}};
  for (const auto& a : activations) {
    page.core.events.clear();
    page.host->log.clear();
    CNodeProxy(page.At(a.id)).Activate(DAXKEY_NONE);
    EXPECT_EQ(static_cast<int>(page.core.EventsOf(DAXEVENT_LocalNavigation).size()), a.localNavigations)
        << Page::ToUtf8(a.id);
    // The local navigation is raised before the click.
    ASSERT_FALSE(page.host->log.empty());
    EXPECT_EQ(page.host->log.back(), u"click " + std::u16string(a.id));
  }
  page.core.frameNames = {u"main", u"side"};
  CNodeProxy(page.At(u"framed")).Activate(DAXKEY_NONE);
  EXPECT_EQ(page.core.currentFrame, 1);
}

TEST(AnchorNodeTest, NameFromHref) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"javascript:void(0)", u"javascript:"}, {u"JavaScript:go()", u"javascript:"},
      {u"javascript:f(1,2)", u"javascript:f(1,2)"}, {u"file:/a/b.htm?x=1", u"a/b.htm"},
      {u"mailto:someone", u"someone"}, {u"//srv/dir/page.htm", u"dir/page.htm"}, {u"//srv/dir/", u"dir/"},
      {u"/page.htm", u""}, {u"images/pic.gif", u""}, {u"page.htm", u"page.htm"},
      {u"http://example.com/a/b.html;jsessionid=1", u"a/b.html"}, {u"", u""},
      // The host heard is the one the link goes to, without a user name or password before it.
      {u"http://www.bank.example@evil.example/login.htm", u"evil.example/login.htm"},
      {u"http://ann:secret@host.example/", u"host.example/"}, {u"http://a@b@host.example/x", u"host.example/x"},
      {u"http://host.example/a@b/c.htm", u"a@b/c.htm"}};
  for (const auto& [address, name] : cases)
    EXPECT_EQ(U8(CNodeANCHOR::NameFromHref(CDaxString(address))), Page::ToUtf8(name)) << Page::ToUtf8(address);
}

TEST(AnchorNodeTest, WhereAmICountsInteractiveElements) {
  Page page("<a id=l1 href=a>1</a><button id=b>b</button><a id=l2 href=b>2</a><a>no</a>"
            "<select><option id=o>o</option></select><a id=l3 href=c accesskey=k onclick='f()'>3</a>"
            "<textarea></textarea>");
  ShowArguments(page.settings);
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  long position = 0, count = 0;
  CNodeANCHOR::LinkPosition(page.At(u"l3"), position, count);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(U8(CNodeProxy(page.At(u"l1")).WhereAmIPart(1, 1)), "<81:1,6>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"l2")).WhereAmIPart(0, 1)), "<82:3,6>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"l3")).WhereAmIPart(1, 1)), "<81:5,6>\n<149>\n<154><155:k>");
}

TEST(MapNodeTest, MapAndAreaTexts) {
  Page page("<img usemap='#nav' id=i src=x.gif alt=x><map name=nav id=nav title=nav>"
            "<area id=home alt=Home href=a.htm accesskey=h><area id=js href='javascript:show(2)'>"
            "<area id=file href='file:/a/contact.htm'><area id=empty alt='' title=T href=b.htm></map>"
            "<map id=anon><area href=c.htm alt=c></map>");
  ShowArguments(page.settings);
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.At(u"nav")), (Spoken{"<50:nav,4>", 0, 10}));
  EXPECT_EQ(Say(page.At(u"anon")), (Spoken{"<51:1>", 0, 6}));
  EXPECT_EQ(Say(page.At(u"nav", true)), (Spoken{"<49>", 0, 0}));
  EXPECT_EQ(U8(CNodeProxy(page.At(u"nav")).RenderPhrase(DAXCTX_JUMPF, 0)), "<52>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"nav", true)).RenderPhrase(DAXCTX_JUMPB, 0)), "<49>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"nav")).WhereAmIPart(1, 0)), "<114>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"nav", true)).WhereAmIPart(1, 1)), "<117>");

  EXPECT_EQ(Say(page.At(u"home")), (Spoken{"[Home]<155:h>", 0, 6}));
  EXPECT_EQ(Say(page.At(u"js")), (Spoken{"<4:<3:2>>", 0, 9}));
  EXPECT_EQ(Say(page.At(u"file")), (Spoken{"<4:a/contact.htm>", 0, 17}));
  page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, 0);
  EXPECT_EQ(Say(page.At(u"file")), (Spoken{"<5:a/contact.htm>", 0, 17}));
  page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 0);
  EXPECT_FALSE(CNodeProxy(page.At(u"empty")).IsRenderable());
  page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.At(u"empty")), (Spoken{"<138:T>", 0, 7}));
  CNodeProxy area(page.At(u"home"));
  EXPECT_EQ(area.GetRenderableCount(DAXCTX_PLAY), 0);
  EXPECT_EQ(area.GetRenderableCount(DAXCTX_DEFAULT), 1);
  EXPECT_THROW(area.RenderPhrase(DAXCTX_PLAY, 0), CDomException);
  EXPECT_EQ(U8(area.WhereAmIPart(0, 1)), "<80:1,4>\n<154><155:h>");
}

TEST(MapNodeTest, PdfAreasAreConvertedOnlyWhenAServiceTakesThem) {
  Page page("<map name=m><area id=pdf href='doc.PDF' alt=d><area id=local href='#part' alt=p></map>");
  page.settings.PutBool(CONVERT_PDF_TO_HTML, 1);
  // No conversion service defined: the area is followed like any other.
  CNodeProxy(page.At(u"pdf")).Activate(DAXKEY_NONE);
  EXPECT_TRUE(page.core.pdfSubmissions.empty());
  EXPECT_EQ(page.host->log.back(), u"click pdf");
  page.settings.PutString(PDF_CONVERT_STRING, CDaxString(u"service"));
  page.host->log.clear();
  CNodeProxy(page.At(u"pdf")).Activate(DAXKEY_NONE);
  ASSERT_EQ(page.core.pdfSubmissions.size(), 1u);
  EXPECT_EQ(page.core.pdfSubmissions[0], u"http://example.com/doc.PDF");
  EXPECT_TRUE(page.host->log.empty());
  CNodeProxy(page.At(u"local")).Activate(DAXKEY_NONE);
  EXPECT_EQ(page.core.EventsOf(DAXEVENT_LocalNavigation).size(), 1u);
}

TEST(ImageNodeTest, AlternativeTextsByCase) {
  struct Case {
    const char* html;  // one IMG with id i
    bool announceNull, announceEmpty;
    Spoken spoken;     // "" when not renderable
  };
  const Case cases[] = {
      {"<img id=i alt=Logo src=l.gif>", true, true, {"<19:Logo>", 0, 9}},
      {"<a href=m><img id=i alt=Logo src=l.gif ismap></a>", true, true, {"<18:Logo>", 0, 9}},
      {"<img id=i title=Chart src=c.gif>", true, true, {"<20:Chart>", 0, 10}},
      {"<img id=i alt='' src='//s/img/c.gif'>", true, true, {"<137:img/c.gif>", 0, 15}},
      {"<img id=i alt='' src=c.gif>", false, false, {"", 0, 0}},
      {"<img id=i alt='' src=c.gif>", true, false, {"", 0, 0}},
      {"<a href='javascript:go()'><img id=i src='//s/img/c.gif'></a>", false, false, {"<19:img/c.gif>", 0, 14}},
      {"<a href='file:/docs/help.htm'><img id=i src=c.gif></a>", false, false, {"<19:docs/help.htm>", 0, 18}},
      {"<img id=i onclick='f()' src=c.gif>", false, false, {"<148><19:example.com/c.gif>", 5, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Page page(c.html);
    ShowArguments(page.settings);
    page.settings.PutBool(ALT_NULL_ANNOUNCEMENT, c.announceNull);
    page.settings.PutBool(ALT_EMPTY_ANNOUNCEMENT, c.announceEmpty);
    page.settings.PutInt(EVENT_ANNOUNCEMENT, 2);
    CNodeProxy image(page.At(u"i"));
    EXPECT_EQ(image.IsRenderable(), !c.spoken.text.empty());
    if (!c.spoken.text.empty()) {
      EXPECT_EQ(Say(page.At(u"i")), c.spoken);
    }
  }
  Page page("<img id=i onclick='f()' src=c.gif><img id=j src=c.gif>");
  EXPECT_TRUE(CNodeProxy(page.At(u"i")).GetAttributes().Has(CNodeAttributes::kLink));
  EXPECT_EQ(CNodeProxy(page.At(u"i")).IsActivateable(DAXKEY_NONE), 1);
  EXPECT_EQ(CNodeProxy(page.At(u"j")).IsActivateable(DAXKEY_NONE), 0);
}

TEST(HeadingNodeTest, PhrasesByContextAndPrecedingHeading) {
  Page page("<h1 id=h1>Top</h1><p id=p0>intro</p><h3>A</h3><h3>B</h3><h3 id=third>C<b id=in>x</b></h3>"
            "<p id=after>text</p><h4>later</h4><h2 id=hidden style='display:none'>h</h2>");
  ShowArguments(page.settings);
  CNodeProxy start(page.At(u"h1")), end(page.At(u"h1", true));
  EXPECT_EQ(start.GetRenderableCount(DAXCTX_PLAY), 0);
  EXPECT_EQ(start.GetRenderableCount(DAXCTX_JUMPF), 1);
  EXPECT_EQ(U8(start.RenderPhrase(DAXCTX_JUMPF, 0)), "<17:1>");
  EXPECT_EQ(U8(end.RenderPhrase(DAXCTX_JUMPB, 0)), "<17:1>");
  EXPECT_TRUE(start.GetPhraseAttributes(DAXCTX_JUMPF, 0).Has(CNodeAttributes::kHeader));
  EXPECT_FALSE(start.GetAttributes().Has(CNodeAttributes::kHeader));
  EXPECT_THROW(start.GetPhraseAttributes(DAXCTX_PLAY, 0), CDomException);
  EXPECT_EQ(CNodeProxy(page.At(u"hidden")).GetRenderableCount(DAXCTX_JUMPF), 0);

  Page texts("<h1 id=h>T</h1>");
  texts.settings.PutString(HEADING_TEXT_BEFORE, CDaxString(u" "));
  CNodeProxy before(texts.At(u"h")), after(texts.At(u"h", true));
  EXPECT_TRUE(before.IsRenderable());
  EXPECT_EQ(U8(before.RenderPhrase(DAXCTX_PLAY, 0)), " ");
  EXPECT_FALSE(after.IsRenderable());
  EXPECT_EQ(after.GetRenderableCount(DAXCTX_DEFAULT), 0);

  EXPECT_EQ(U8(CNodeHeading::PrecedingHeading(page.At(u"p0"), 0, 1)), "<89:1,Top>");
  EXPECT_EQ(U8(CNodeHeading::PrecedingHeading(page.Child(u"in"), 0, 1)), "<89:3,C x>");
  EXPECT_EQ(U8(CNodeHeading::PrecedingHeading(page.At(u"third"), 0, 1)), "<89:3,C x>");
  EXPECT_EQ(U8(CNodeHeading::PrecedingHeading(page.Child(u"after"), 0, 1)), "<89:3,C x>");
  Page none("<p id=p>x</p><h1>later</h1>");
  ShowArguments(none.settings);
  EXPECT_EQ(U8(CNodeHeading::PrecedingHeading(none.Child(u"p"), 0, 1)), "");
  // Where-am-I names the heading the position lies under.
  const std::string whereAmI = U8(CNodeProxy(page.Child(u"after")).WhereAmI(0));
  EXPECT_NE(whereAmI.find("<89:3,C x>\n"), std::string::npos) << whereAmI;
}

TEST(FrameNodeTest, AHandMadePageHasNoFrameDocument) {
  Page page("<iframe id=f src=x.html></iframe><iframe id=hidden style='display:none'></iframe>");
  EXPECT_EQ(Say(page.At(u"f")), (Spoken{"<16>", 0, 0}));
  EXPECT_FALSE(CNodeProxy(page.At(u"hidden")).IsRenderable());
}

}  // namespace
