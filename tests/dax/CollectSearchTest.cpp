// The collecting work items (ranges, links, access keys) and the search iterator, stepped as the browser
// core's Run steps them, with the events they raise.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "PacketListing.h"
#include "dax/com/CoDaxPacket.h"
#include "dax/com/CoDaxPacketCollection.h"
#include "dax/document/CollectAccesskeysIterator.h"
#include "dax/document/CollectLinksIterator.h"
#include "dax/document/CollectRangeIterator.h"
#include "dax/document/LongRunBreaker.h"
#include "dax/document/SearchIterator.h"

using namespace zelora::test::dax;

namespace {

struct Sent {
  std::vector<std::string> texts;  // null collection: empty
  bool none = false;
  long flags = 0;
};

std::vector<Sent> PacketsSent(const CFakeCollector& core) {
  std::vector<Sent> sent;
  for (const auto* e : core.EventsOf(DAXEVENT_PacketsReady)) {
    Sent s;
    s.flags = e->args[1];
    s.none = !e->collection;
    if (e->collection) {
      CoDaxPacketCollection* packets = CoDaxPacketCollection::From(e->collection);
      for (long i = 0; i < packets->Size(); ++i) s.texts.push_back(U8(packets->PacketAt(i)->TextValue()));
    }
    sent.push_back(s);
  }
  return sent;
}

std::string Joined(const std::vector<Sent>& sent) {
  std::string all;
  for (const Sent& s : sent)
    for (const std::string& t : s.texts) all += t + "|";
  return all;
}

TEST(CollectRangeTest, AllOfThePageInChunksWithFirstAndLastFlags) {
  std::string html;
  for (int i = 0; i < 30; ++i) html += "<p>para" + std::to_string(i) + "</p>";
  Page page(html);
  CNodeSelector end = page.dom->BodyPosition();
  end.SetAtEnd(true);
  page.core.QueueWorkItem(new CCollectRangeIterator(page.dom.get(), 7, &page.core, page.dom->BodyPosition(), 0, end, -1));
  const int steps = page.core.RunQueuedWork();
  const std::vector<Sent> sent = PacketsSent(page.core);
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(static_cast<int>(sent.size()), steps);
  EXPECT_EQ(sent.front().flags, 2);
  for (size_t i = 1; i + 1 < sent.size(); ++i) EXPECT_EQ(sent[i].flags, 0);
  EXPECT_EQ(sent.back().flags, 1);
  std::string expected;
  for (int i = 0; i < 30; ++i) expected += "para" + std::to_string(i) + "|";
  EXPECT_EQ(Joined(sent), expected);
}

TEST(CollectRangeTest, AChunkLongerThanOneWalkIsDeliveredWhole) {
  // 120 positions without a block boundary, as a selection that the page was not broken up for.
  std::string html = "<p id=p>";
  for (int i = 0; i < 60; ++i) html += "<b>w" + std::to_string(i) + "</b> ";
  html += "</p>";
  Page page(html);
  page.core.QueueWorkItem(new CCollectRangeIterator(page.dom.get(), 1, &page.core, page.At(u"p"), 0,
                                                    page.At(u"p", true), -1));
  page.core.RunQueuedWork();
  const std::string all = Joined(PacketsSent(page.core));
  for (int i = 0; i < 60; ++i) EXPECT_NE(all.find("w" + std::to_string(i) + "|"), std::string::npos) << i;
}

TEST(CollectRangeTest, OffsetsCutTheFirstAndLastPackets) {
  struct Case {
    long cookie;
    long startOffset, endOffset;
    std::string text;
    long start, length;
  };
  const Case cases[] = {
      {1, 2, 4, "cde", 0, 3},
      {CCollectRangeIterator::kKeepFirstText | 1, 2, 4, "abcde", 2, 3},
      {1, 0, -1, "abcdefg", 0, 7},
  };
  for (const Case& c : cases) {
    Page page("<p id=p>abcdefg</p>");
    const CNodeSelector text = page.Child(u"p");
    page.core.QueueWorkItem(
        new CCollectRangeIterator(page.dom.get(), c.cookie, &page.core, text, c.startOffset, text, c.endOffset));
    page.core.RunQueuedWork();
    const auto events = page.core.EventsOf(DAXEVENT_PacketsReady);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->args[1], 3);
    CoDaxPacketCollection* packets = CoDaxPacketCollection::From(events[0]->collection);
    ASSERT_EQ(packets->Size(), 1);
    CoDaxPacket* packet = packets->PacketAt(0);
    LONG start = -1, length = -1;
    packet->get_Start(&start);
    packet->get_Length(&length);
    EXPECT_EQ(U8(packet->TextValue()), c.text);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
  }
}

// A collection of the whole page that breaks its long runs as it goes takes its positions, block boundaries
// and renderability from the breaker's walk just ahead of it: chunk by chunk, packet by packet (positions,
// texts, attributes), it says what a plain collection of the same page says once the page is broken up whole.
TEST(CollectRangeTest, FollowingTheLineBreakerSaysWhatAPlainWalkOfTheBrokenPageSays) {
  std::string html = "<h1>Title</h1><h2 style='display:none'>gone</h2><ul><li>one</li><li></li>"
                     "<li style='visibility:hidden'>hidden</li><li><b>bold</b> item</li></ul>"
                     "<ol><li>first</li><li>second</li></ol><dl><dt>term</dt><dd>meaning</dd><dt></dt></dl>"
                     "<p>Name <input type=text name=q> <input type=hidden name=h> <input type=submit value=Go></p>"
                     "<pre>line one\n  line two\n\nline four</pre>";
  // Highlighted code, whose lines begin where the text before ends one, after a BR, or at the block's start.
  const std::string code = "<pre><span>x</span> <span>=</span> 1\n<b>y</b><br><i>z</i> <!--c--><u>w</u>\n"
                           "<span><i>v</i></span>\n</pre><xmp>a <b>\nb</xmp>";
  for (int part = 0; part < 6; ++part) {
    html += "<div>";
    for (int i = 0; i < 60 + part * 11; ++i) {
      html += (i % 7 == 3) ? "<span><i>x</i> y</span> " : (i % 13 == 5) ? "<li>inline item</li>" : "<b>w</b> ";
      if (part % 2 == 1 && i == 30) html += "<orvzelbr></orvzelbr>";
    }
    html += part % 3 ? "</div><h3>after</h3>" : "<em>end</em></div><p> </p>";
    html += code;
  }
  // A break element just after the run's last position.
  html += "<div>";
  for (int i = 0; i < 12; ++i) html += "<b>w</b> ";
  html += "<img alt=i><orvzelbr></orvzelbr>more</div>";
  // The chunks, each as its packets' listing, and the page's breaks.
  auto collect = [](Page& page, bool following) {
    CNodeSelector end = page.dom->BodyPosition();
    end.SetAtEnd(true);
    std::unique_ptr<CLongRunBreaker> breaker;
    if (following) {
      breaker = std::make_unique<CLongRunBreaker>(page.dom.get());
      breaker->Advance(20);  // the rest is broken up just ahead of the collection
    } else {
      CLongRunBreaker(page.dom.get()).Advance(-1);
    }
    page.core.QueueWorkItem(new CCollectRangeIterator(page.dom.get(), 5, &page.core, page.dom->BodyPosition(), 0,
                                                      end, -1, std::move(breaker)));
    page.core.RunQueuedWork();
    std::vector<std::string> chunks;
    for (const auto* e : page.core.EventsOf(DAXEVENT_PacketsReady))
      chunks.push_back(std::to_string(e->args[1]) + "\n" + (e->collection ? Listing(Records(e->collection)) : ""));
    ComPtr<IHTMLElement> body;
    ComBstr inner;
    page.doc->get_body(body.Out());
    body->get_innerHTML(inner.Out());
    chunks.push_back(U8(CDaxString(inner.View())));
    return chunks;
  };
  Page following(html), plain(html);
  const std::vector<std::string> expected = collect(plain, false);
  ASSERT_GT(expected.size(), 10u);
  EXPECT_NE(expected.back().find("ORVZELBR"), std::string::npos);
  const std::vector<std::string> got = collect(following, true);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "chunk " << i;
}

// What the breaker learned ahead of one chunk serves the next only as far as it still holds after the host's
// turn between them: whether a position renders is asked again (the host turned item announcements on), and
// nothing is kept of a page the host changed (it put a word at the start of each item).
TEST(CollectRangeTest, FollowingTheLineBreakerAcrossTheHostsTurns) {
  std::string html = "<ul>";
  for (int i = 0; i < 60; ++i) html += "<li>item</li>";
  html += "</ul>";
  for (bool changePage : {false, true}) {
    SCOPED_TRACE(changePage ? "page changed" : "setting changed");
    Page page(html);
    page.settings.PutString(LIST_TEXT_BEFORE, CDaxString(u""));
    CNodeSelector end = page.dom->BodyPosition();
    end.SetAtEnd(true);
    auto breaker = std::make_unique<CLongRunBreaker>(page.dom.get());
    breaker->Advance(5);
    CCollectRangeIterator collection(page.dom.get(), 5, &page.core, page.dom->BodyPosition(), 0, end, -1,
                                     std::move(breaker));
    ASSERT_EQ(collection.Step(), CCollectRangeIterator::kSending);
    page.settings.PutString(LIST_TEXT_BEFORE, CDaxString(u"bullet"));
    if (changePage) {
      ComPtr<IHTMLDocument3> doc3;
      ComPtr<IHTMLElementCollection> items;
      ASSERT_EQ(page.doc->QueryInterface(doc3.Out()), S_OK);
      ASSERT_EQ(doc3->getElementsByTagName(ComBstr(u"li"), items.Out()), S_OK);
      std::vector<ComPtr<IHTMLElement>> listed;
      LONG count = 0;
      items->get_length(&count);
      for (LONG i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        items->item(ComVariant(i), ComVariant(static_cast<LONG>(0)), item.Out());
        listed.push_back(As<IHTMLElement>(item));
      }
      for (const auto& item : listed)
        ASSERT_EQ(item->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(u"<b>new</b>")), S_OK);
    }
    for (int step = 0; step < 100 && collection.Step() != CCollectRangeIterator::kDone; ++step) {
    }
    // The items after the first chunk, each with its announcement (and the new word).
    std::vector<Sent> sent = PacketsSent(page.core);
    ASSERT_GT(sent.size(), 3u);
    std::string after;
    for (size_t i = 1; i < sent.size(); ++i)
      for (const std::string& text : sent[i].texts) after += text + " ";
    std::string expected;
    while (expected.size() < after.size())
      expected += changePage ? "bullet new item " : "bullet item ";
    EXPECT_EQ(after, expected);
  }
}

TEST(CollectLinksTest, FiftyLinksAStepAndTheEndAlone) {
  std::string html;
  for (int i = 0; i < 120; ++i) html += "<a href=l" + std::to_string(i) + ".htm>link" + std::to_string(i) + "</a> ";
  Page page(html);
  page.core.QueueWorkItem(new CCollectLinksIterator(page.dom.get(), 3, &page.core));
  EXPECT_EQ(page.core.RunQueuedWork(), 3);
  const std::vector<Sent> sent = PacketsSent(page.core);
  ASSERT_EQ(sent.size(), 121u);
  EXPECT_EQ(sent[0].flags, 2);
  for (size_t i = 1; i < 120; ++i) EXPECT_EQ(sent[i].flags, 0) << i;
  EXPECT_EQ(sent[119].texts, (std::vector<std::string>{"link119"}));
  EXPECT_TRUE(sent[120].none);
  EXPECT_EQ(sent[120].flags, 1);

  Page none("<p>no links</p>");
  none.core.QueueWorkItem(new CCollectLinksIterator(none.dom.get(), 3, &none.core));
  none.core.RunQueuedWork();
  const std::vector<Sent> alone = PacketsSent(none.core);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_TRUE(alone[0].none);
  EXPECT_EQ(alone[0].flags, 3);

  {
    CCollectLinksIterator dropped(page.dom.get(), 4, &page.core);
    page.core.events.clear();
    EXPECT_EQ(dropped.Step(), CCollectLinksIterator::kSending);
  }
  const std::vector<Sent> abandoned = PacketsSent(page.core);
  ASSERT_EQ(abandoned.size(), 51u);
  EXPECT_TRUE(abandoned.back().none);
  EXPECT_EQ(abandoned.back().flags, 5);
}

TEST(CollectAccesskeysTest, OnePacketPerKeyThenTheEnd) {
  Page page("<a id=a href=x accesskey=k>Home page</a><label accesskey=l for=nothing>Name</label>"
            "<button accesskey=b>Go</button>");
  page.dom->AssociateLabels();
  page.core.QueueWorkItem(new CCollectAccesskeysIterator(page.dom.get(), 9, &page.core));
  EXPECT_EQ(page.core.RunQueuedWork(), 1);
  const std::vector<Sent> sent = PacketsSent(page.core);
  ASSERT_EQ(sent.size(), 4u);
  // Keys in key order: the button with its end phrase; a LABEL naming no element gives no packet.
  EXPECT_EQ(sent[0].texts, (std::vector<std::string>{"B <38><155:b>"}));
  EXPECT_EQ(sent[0].flags, 2);
  EXPECT_EQ(sent[1].texts, (std::vector<std::string>{"K Home page"}));
  EXPECT_EQ(sent[1].flags, 0);
  EXPECT_TRUE(sent[2].none);
  EXPECT_EQ(sent[3].flags, 1);
  EXPECT_TRUE(sent[3].none);

  Page none("<p>x</p>");
  none.core.QueueWorkItem(new CCollectAccesskeysIterator(none.dom.get(), 9, &none.core));
  none.core.RunQueuedWork();
  const std::vector<Sent> alone = PacketsSent(none.core);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].flags, 1);
}

// ---- Search -------------------------------------------------------------------------------------------------

struct Found {
  std::string por;  // "id@offset" of the point of regard
  long flags = 0;
  std::vector<std::string> texts;
};

std::string IdOf(const CNodeSelector& at) {
  CZelTreeWalker w(at);
  if (w.GetTagEnum() == DAX_TEXT) w.MoveParent(false);
  ComPtr<IHTMLElement> e;
  w.GetElement(e.Out());
  ComBstr id;
  if (e) e->get_id(id.Out());
  return Page::ToUtf8(id.View());
}

Found Search(Page& page, const CNodeSelector& from, long offset, const char16_t* text, long direction,
             bool matchCase = true, bool first = true) {
  page.core.events.clear();
  page.dom->SetPOR(from);
  page.dom->SetPOROffset(offset);
  page.core.QueueWorkItem(new CSearchIterator(1, page.dom.get(), &page.core, page.dom->GetPOR(),
                                              page.dom->GetPOROffset(), CDaxString(text), direction, matchCase,
                                              first));
  page.core.RunQueuedWork();
  Found f;
  const std::vector<Sent> sent = PacketsSent(page.core);
  EXPECT_EQ(sent.size(), 1u);
  if (sent.empty()) return f;
  f.flags = sent[0].flags;
  f.texts = sent[0].texts;
  f.por = IdOf(page.dom->GetPOR()) + "@" + std::to_string(page.dom->GetPOROffset());
  return f;
}

TEST(SearchTest, FindsEachWayFromTheOffset) {
  Page page("<p id=a>abcabc</p><p id=b>xx Abc</p>");
  const CNodeSelector a = page.Child(u"a");
  struct Case {
    long offset;
    const char16_t* text;
    long direction;
    bool matchCase, first;
    std::string por;
  };
  const Case cases[] = {
      {3, u"abc", DAXNAV_NEXT, true, true, "a@3"},
      {3, u"abc", DAXNAV_NEXT, true, false, "a@3"},  // from 4: only "Abc" follows; not found, POR kept
      {4, u"abc", DAXNAV_NEXT, false, true, "b@3"},
      {6, u"ABC", DAXNAV_NEXT, false, true, "b@3"},
      {5, u"abc", DAXNAV_PREVIOUS, true, true, "a@3"},
      {3, u"abc", DAXNAV_PREVIOUS, true, false, "a@0"},
      {3, u"abc", DAXNAV_CURRENT, true, true, "a@3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Page::ToUtf8(c.text) + " from " + std::to_string(c.offset) + " dir " + std::to_string(c.direction));
    const Found f = Search(page, a, c.offset, c.text, c.direction, c.matchCase, c.first);
    EXPECT_EQ(f.flags, 3);
    EXPECT_EQ(f.por, c.por);
  }
  // Not found, an empty text, another direction, one character off CURRENT: one empty answer, POR kept.
  const std::pair<const char16_t*, long> misses[] = {
      {u"abc", DAXNAV_FIRST}, {u"", DAXNAV_NEXT}, {u"zz", DAXNAV_NEXT}, {u"zz", DAXNAV_PREVIOUS}};
  for (const auto& [text, direction] : misses) {
    const Found f = Search(page, a, 1, text, direction);
    EXPECT_EQ(f.flags, 3);
    EXPECT_TRUE(f.texts.empty());
    EXPECT_EQ(f.por, "a@1");
  }
  EXPECT_TRUE(Search(page, a, 4, u"abc", DAXNAV_CURRENT).texts.empty());
}

TEST(SearchTest, AMatchOverTwoPositionsIsSplitIntoResultPackets) {
  Page page("<p id=p>say hello wor<b>ld again</b></p><p id=q>next</p>");
  const Found f = Search(page, page.Child(u"p"), 0, u"world", DAXNAV_NEXT);
  EXPECT_EQ(f.por, "p@10");
  EXPECT_EQ(f.texts, (std::vector<std::string>{"say hello ", "wor", "ld", " again"}));
  const auto events = page.core.EventsOf(DAXEVENT_PacketsReady);
  CoDaxPacketCollection* packets = CoDaxPacketCollection::From(events[0]->collection);
  const long results[] = {0, 1, 1, 0};
  const long offsets[] = {0, 10, 0, 2};
  for (long i = 0; i < packets->Size(); ++i) {
    ComPtr<IDispatch> attributes, node;
    packets->PacketAt(i)->get_Attributes(attributes.Out());
    packets->PacketAt(i)->get_Node(node.Out());
    LONG result = -1, offset = -1;
    As<IDaxPacketAttributes>(attributes)->get_SearchResult(&result);
    As<IDaxNode>(node)->get_NodeOffset(&offset);
    EXPECT_EQ(result, results[i]) << i;
    EXPECT_EQ(offset, offsets[i]) << i;
  }
}

TEST(SearchTest, MatchesAcrossChunksAreFoundBothWays) {
  // 45 one-letter paragraphs; "xyz" spread over three of them, at every place in turn.
  for (int at = 0; at + 3 <= 45; at += 3) {
    std::string html;
    for (int i = 0; i < 45; ++i) {
      const char letter = i == at ? 'x' : i == at + 1 ? 'y' : i == at + 2 ? 'z' : 'a';
      html += "<p id=p" + std::to_string(i) + ">" + letter + "</p>";
    }
    Page page(html);
    const std::string expected = "p" + std::to_string(at) + "@0";
    EXPECT_EQ(Search(page, page.Child(u"p0"), 0, u"xyz", DAXNAV_NEXT).por, expected) << at;
    EXPECT_EQ(Search(page, page.Child(u"p44"), 0, u"xyz", DAXNAV_PREVIOUS).por, expected) << at;
  }
}

}  // namespace
