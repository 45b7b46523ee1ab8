// Renderings with their bounds: text nodes and their announcements, PRE lines, list markers and list
// phrases, abbreviations and ruby.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "dax/model/DomException.h"
#include "dax/model/TextNode.h"
#include "dax/model/WalkCache.h"
#include "dax/model/nodes/NodeLI.h"

using namespace zelora::test::dax;

namespace {

TEST(TextRenderTest, TextWithItsAnnouncementsAndBounds) {
  Page page("<p id=nb>a&nbsp;b</p><p id=ev onclick='x()'>text</p><p>x<sup id=sup>2</sup></p>"
            "<label id=label accesskey=s>Name</label><label id=blank accesskey=' '>Other</label>"
            "<p id=blanks>a <b id=space> </b> b</p><p>a <b id=nbsps>&nbsp;&nbsp;</b> b</p>");
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 0);
  EXPECT_EQ(Say(page.Child(u"nb")), (Spoken{"a b", 0, 3}));
  EXPECT_EQ(CTextNode::ReadNodeText(page.Child(u"nb").GetNode()).View(), u"a\u00A0b");  // the page's text stays
  EXPECT_EQ(CNodeProxy(page.Child(u"nb")).GetText().View(), u"a b");
  EXPECT_EQ(Say(page.Child(u"ev")), (Spoken{"text", 0, 4}));
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 2);
  EXPECT_EQ(Say(page.Child(u"ev")), (Spoken{"<148>text", 5, 9}));
  page.settings.PutInt(EVENT_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.Child(u"ev")), (Spoken{"text<148>", 0, 4}));
  EXPECT_EQ(Say(page.Child(u"sup")), (Spoken{"<147>2", 5, 6}));
  EXPECT_EQ(Say(page.Child(u"label")), (Spoken{"Name", 0, 4}));
  page.settings.PutBool(ACCESSKEY_ANNOUNCEMENT, 1);
  EXPECT_EQ(Say(page.Child(u"label")), (Spoken{"Name<155:s>", 0, 4}));
  EXPECT_EQ(Say(page.Child(u"blank")), (Spoken{"Other", 0, 5}));
  CNodeProxy blanks(page.Child(u"space"));
  EXPECT_FALSE(blanks.IsRenderable());
  EXPECT_EQ(blanks.GetRenderableCount(DAXCTX_DEFAULT), 0);
  EXPECT_FALSE(CNodeProxy(page.Child(u"nbsps")).IsRenderable());  // no-break spaces are blanks too
  EXPECT_THROW(CNodeProxy(page.Child(u"nb")).RenderPhrase(DAXCTX_DEFAULT, 1), CDomException);
}

TEST(TextRenderTest, BoundsOfAVeryLongTextStopAt65535) {
  Page page("<p id=p>" + std::string(70000, 'x') + "</p>");
  const Spoken s = Say(page.Child(u"p"));
  EXPECT_EQ(s.start, 0);
  EXPECT_EQ(s.end, 65535);
}

TEST(TextRenderTest, LinkFlagOfText) {
  Page page("<a id=off href=x disabled>off</a><a id=none>none</a><a id=blank href=' '>blank</a>"
            "<a id=handled onclick='h()'>handled</a><a id=on href=y>on</a>");
  auto link = [&](const char16_t* id) { return CNodeProxy(page.Child(id)).GetAttributes().Has(CNodeAttributes::kLink); };
  EXPECT_FALSE(link(u"off"));
  EXPECT_FALSE(link(u"none"));
  EXPECT_TRUE(link(u"handled"));
  EXPECT_TRUE(link(u"on"));
}

TEST(TextRenderTest, LinkFlagFollowsDisabledElementsPutOnLater) {
  // A disabled element at or above a link's text, put there or taken away after the page was first read.
  Page page("<div id=box><p><a id=on href=y>on</a></p></div><p><a id=other href=z>other</a></p>");
  // Each answer comes from a walk of its own, as a collection's batches do.
  auto link = [&](const CNodeSelector& at) {
    CWalkCache::Scope walk(page.dom.get());
    return CNodeProxy(at).GetAttributes().Has(CNodeAttributes::kLink);
  };
  auto text = [&](const char16_t* id) { return link(page.Child(id)); };
  auto own = [&](const char16_t* id) { return link(page.At(id)); };
  EXPECT_TRUE(text(u"on"));
  EXPECT_TRUE(own(u"other"));
  ComVariant none(std::u16string_view(u""));
  ASSERT_EQ(page.Element(u"box")->setAttribute(ComBstr(u"DISABLED"), none, 0), S_OK);
  EXPECT_FALSE(text(u"on"));
  EXPECT_TRUE(text(u"other"));
  VARIANT_BOOL removed = VARIANT_FALSE;
  ASSERT_EQ(page.Element(u"box")->removeAttribute(ComBstr(u"disabled"), 0, &removed), S_OK);
  EXPECT_TRUE(text(u"on"));
  ASSERT_EQ(page.Element(u"other")->setAttribute(ComBstr(u"disabled"), none, 0), S_OK);
  EXPECT_FALSE(own(u"other"));
}

TEST(TextRenderTest, OptionTextWhilePlaying) {
  Page page("<select><option id=a>first</option><option id=b>second</option></select>");
  CNodeProxy second(page.Child(u"b"));
  EXPECT_EQ(second.GetRenderableCount(DAXCTX_PLAY), 0);
  EXPECT_EQ(second.RenderPhrase(DAXCTX_PLAY, 0).GetLength(), 0);
}

TEST(TextRenderTest, PreformattedTextIsReadLineByLine) {
  Page page("<pre id=pre>abc\ndef</pre>");
  CZelTreeWalker w(page.Child(u"pre"));
  EXPECT_EQ(Say(w), (Spoken{"abc", 0, 0}));
  ASSERT_TRUE(w.MoveNext());
  EXPECT_EQ(w.GetOffset(), 4);
  EXPECT_EQ(Say(w), (Spoken{"\ndef", 0, 0}));
  // Without an offset the first line is read.
  w.SetOffset(-1);
  EXPECT_EQ(Say(w), (Spoken{"abc", 0, 0}));
}

TEST(AbbreviationTest, ExpansionOnAndOff) {
  Page page("<p><abbr id=a title='World Wide Web'>WWW</abbr> <abbr id=blank title='  '>X</abbr>"
            " <acronym id=c title='Cascading'>CSS</acronym></p>");
  page.SetSummary(CQuickSummary::kHasAbbr, 1);
  CNodeProxy abbr(page.At(u"a"));
  EXPECT_TRUE(abbr.IsRenderable());
  EXPECT_EQ(Say(page.At(u"a")), (Spoken{"World Wide Web", 0, 0}));
  EXPECT_FALSE(CNodeProxy(page.At(u"a", true)).IsRenderable());
  EXPECT_FALSE(CNodeProxy(page.Child(u"a")).IsRenderable());
  EXPECT_FALSE(CNodeProxy(page.Child(u"c")).IsRenderable());
  // A blank title speaks nothing, and the text inside stays silent too.
  EXPECT_FALSE(CNodeProxy(page.At(u"blank")).IsRenderable());
  EXPECT_FALSE(CNodeProxy(page.Child(u"blank")).IsRenderable());

  page.settings.PutBool(TXT_VIEW_ABBREV_EXPAND, 0);
  EXPECT_FALSE(CNodeProxy(page.At(u"a")).IsRenderable());
  EXPECT_TRUE(CNodeProxy(page.Child(u"a")).IsRenderable());
  EXPECT_EQ(Say(page.Child(u"a")), (Spoken{"WWW", 0, 3}));
}

TEST(RubyTest, OrdersOfBaseAndRubyText) {
  Page page("<p><ruby id=r>kanji<rp>(</rp><rt>kan</rt><rp>)</rp></ruby> <ruby id=e>base<rt> </rt></ruby></p>");
  page.SetSummary(CQuickSummary::kHasRuby, 1);
  EXPECT_FALSE(CNodeProxy(page.Child(u"r")).IsRenderable());
  EXPECT_TRUE(CNodeProxy(page.At(u"r")).IsRenderable());
  EXPECT_FALSE(CNodeProxy(page.At(u"r", true)).IsRenderable());
  const char* expected[] = {"kanji <143:kan >", "<143:kan >kanji ", "kan ", "kanji ", ""};
  for (long order = 0; order <= 4; ++order) {
    page.settings.PutInt(ANNOUNCE_RUBY_TEXT_VAL, order);
    EXPECT_EQ(Say(page.At(u"r")), (Spoken{expected[order], 0, 0})) << order;
  }
  page.settings.PutInt(ANNOUNCE_RUBY_TEXT_VAL, 0);
  EXPECT_EQ(Say(page.At(u"e")).text, "base <143:>");
}

// ---- Lists --------------------------------------------------------------------------------------------------

std::vector<std::string> Markers(Page& page, const std::vector<const char16_t*>& ids) {
  std::vector<std::string> out;
  for (const char16_t* id : ids) out.push_back(Say(page.At(id)).text);
  return out;
}

TEST(ListTest, OrderedListsNumberTheirItems) {
  Page page("<ol start=5><li id=a>a</li><li id=b>b</li><li id=c value=10>c</li><li id=d>d</li></ol>"
            "<ol type=A><li id=e>e</li><li id=f type=1>f</li><li id=g>g</li></ol>");
  EXPECT_EQ(Markers(page, {u"a", u"b", u"c", u"d"}), (std::vector<std::string>{"5. ", "6. ", "10. ", "11. "}));
  EXPECT_EQ(Markers(page, {u"e", u"f", u"g"}), (std::vector<std::string>{"A. ", "2. ", "3. "}));
}

TEST(ListTest, NumbersStopAtTheEndOfTheRange) {
  Page page("<ol start=2147483647><li id=a>a</li><li id=b>b</li></ol><ol start=-5><li id=c>c</li></ol>");
  EXPECT_EQ(Markers(page, {u"a", u"b", u"c"}), (std::vector<std::string>{"2147483647. ", "2147483647. ", ""}));
}

TEST(ListTest, LetteredItemsCarryOverAfterZ) {
  std::string html = "<ol type=a>";
  for (int i = 1; i <= 28; ++i) html += "<li id=i" + std::to_string(i) + ">x</li>";
  html += "</ol>";
  Page page(html);
  EXPECT_EQ(Markers(page, {u"i1", u"i26", u"i27", u"i28"}), (std::vector<std::string>{"A. ", "Z. ", "AA. ", "AB. "}));
}

TEST(ListTest, NestedListsNumberOnlyTheirOwnItems) {
  Page page("<ol><li id=a>a<ul><li id=in>in</li></ul></li><li id=b>b</li></ol>");
  page.settings.PutString(LIST_TEXT_BEFORE, CDaxString(u"item "));
  EXPECT_EQ(Markers(page, {u"a", u"in", u"b"}), (std::vector<std::string>{"item 1. ", "item ", "item 2. "}));
}

TEST(ListTest, UnorderedItemsAndItemEnds) {
  Page page("<ul id=ul><li id=a>a</li></ul>");
  CNodeProxy item(page.At(u"a"));
  EXPECT_FALSE(item.IsRenderable());  // no list text, no number
  page.settings.PutString(LIST_TEXT_BEFORE, CDaxString(u"bullet"));
  page.settings.PutString(LIST_TEXT_AFTER, CDaxString(u"done"));
  EXPECT_EQ(Say(page.At(u"a")).text, "bullet");
  EXPECT_EQ(Say(page.At(u"a", true)).text, "done");
  const CNodeAttributes marker = CNodeProxy(page.At(u"a")).GetAttributes();
  EXPECT_FALSE(marker.Has(CNodeAttributes::kListItem));
  EXPECT_TRUE(marker.Has(CNodeAttributes::kMetaText));
}

TEST(ListTest, ListsSpeakOnlyWhenJumpedOnto) {
  Page page("<ul id=ul><li>a</li></ul><ol id=ol><li>b</li></ol><dl id=dl><dt id=t1>1</dt><dt id=t2>2</dt>"
            "<dd>x</dd><dt id=t3>3</dt></dl>");
  CNodeProxy start(page.At(u"ul"));
  CNodeProxy end(page.At(u"ul", true));
  EXPECT_EQ(start.GetRenderableCount(DAXCTX_JUMPF), 1);
  EXPECT_EQ(start.GetRenderableCount(DAXCTX_PLAY), 0);
  EXPECT_EQ(U8(start.RenderPhrase(DAXCTX_JUMPF, 0)), "<41>");
  EXPECT_EQ(U8(end.RenderPhrase(DAXCTX_JUMPF, 0)), "<47>");
  EXPECT_EQ(U8(end.RenderPhrase(DAXCTX_JUMPB, 0)), "<44>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"ol")).RenderPhrase(DAXCTX_JUMPB, 0)), "<40>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"dl", true)).RenderPhrase(DAXCTX_JUMPF, 0)), "<48>");
  EXPECT_THROW(start.RenderPhrase(DAXCTX_JUMPF, 1), CDomException);
  EXPECT_THROW(start.RenderPhrase(DAXCTX_DEFAULT, 0), CDomException);
  EXPECT_THROW(start.GetPhraseAttributes(DAXCTX_PLAY, 0), CDomException);
  EXPECT_EQ(U8(CNodeProxy(page.At(u"t2")).WhereAmIPart(1, 1)), "<85:2,3>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"t3")).WhereAmIPart(0, 1)), "<86:3,3>");
  EXPECT_EQ(U8(CNodeProxy(page.At(u"dl")).WhereAmIPart(0, 1)), "<113>");
}

}  // namespace
