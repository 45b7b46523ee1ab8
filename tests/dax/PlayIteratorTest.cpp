// Continuous reading: batch sizes and pacing from the play rate, the flags of the deliveries, the end of the
// page, where reading begins, a SELECT read as its selected option, and the words between inline elements and
// the lines of code.
#include "PacketListing.h"
#include "dax/document/PlayIterator.h"

namespace zelora::test::dax {
namespace {

// Twelve paragraphs of 20 characters each.
std::string Paragraphs() {
  std::string html = "<body>";
  for (int i = 0; i < 12; ++i) html += "<p id=p" + std::to_string(i) + ">paragraph number " + std::to_string(10 + i) + ".</p>";
  return html + "</body>";
}

struct Delivery {
  long flags;
  std::vector<PacketRecord> packets;
  long Total() const {
    long n = 0;
    for (const auto& p : packets) n += p.length;
    return n;
  }
};

std::vector<Delivery> Play(Page& page, long fromWhere) {
  page.core.QueueWorkItem(new CPlayIterator(page.dom.get(), 7, &page.core, fromWhere, page.dom->GetPOR(),
                                            page.dom->GetPOROffset()));
  page.core.RunQueuedWork();
  std::vector<Delivery> out;
  for (const auto* e : page.core.EventsOf(DAXEVENT_PacketsReady)) {
    EXPECT_EQ(e->args[0], 7);
    out.push_back({e->args[1], Records(e->collection)});
  }
  return out;
}

TEST(PlayPacing, LimitAndSpeakingTime) {
  EXPECT_EQ(CPlayIterator::LimitFor(2700), 45);
  EXPECT_EQ(CPlayIterator::LimitFor(3000), 50);
  EXPECT_EQ(CPlayIterator::LimitFor(0), 45);   // a rate below 1 reads as the default
  EXPECT_EQ(CPlayIterator::LimitFor(-5), 45);
  EXPECT_EQ(CPlayIterator::SpeakingTime(90, 2700), 2000);
  EXPECT_EQ(CPlayIterator::SpeakingTime(90, 0), 2000);
  EXPECT_EQ(CPlayIterator::SpeakingTime(0x7FFFFFFF, 1), 0x7FFFFFFF);  // capped, never negative
}

TEST(PlayBatches, WholeItemsOfAtLeastTheLimitUntilTheEnd) {
  for (long rate : {2700L, 0L}) {
    Page page(Paragraphs());
    page.settings.PutInt(PLAY_RATE, rate);
    page.dom->SetPOR(page.Child(u"p0"));
    const std::vector<Delivery> deliveries = Play(page, PLAY_FROM_CURSOR);
    ASSERT_GE(deliveries.size(), 3u);
    std::string all;
    for (size_t i = 0; i < deliveries.size(); ++i) {
      EXPECT_EQ(deliveries[i].flags, i == 0 ? 2 : 0);
      if (i + 1 < deliveries.size()) {
        EXPECT_GE(deliveries[i].Total(), 45);
      }
      ASSERT_FALSE(deliveries[i].packets.empty());
      EXPECT_EQ(deliveries[i].packets.front().item, 1);
      for (const auto& p : deliveries[i].packets) all += p.text;
    }
    // Every paragraph once, in order.
    std::string expected;
    for (int i = 0; i < 12; ++i) expected += "paragraph number " + std::to_string(10 + i) + ".";
    EXPECT_EQ(all, expected);
    // The first two batches come back to back; later ones wait for their speaking time; the end is Error 6.
    ASSERT_GE(page.core.delays.size(), 2u);
    EXPECT_EQ(page.core.delays[0], 0);
    EXPECT_EQ(page.core.delays[1], CPlayIterator::SpeakingTime(deliveries[1].Total(), 2700));
    auto errors = page.core.EventsOf(DAXEVENT_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->args[0], DAXERR_NAV_EndOfPage);
    EXPECT_FALSE(page.core.HasWork());
  }
}

// The page's script writes anew the text the reading stands at between two batches (a clock): the reading goes
// on with what took its place and the rest of the page, to its end.
TEST(PlayBatches, GoOnWhenThePageWritesAnewTheTextReadLast) {
  Page page(Paragraphs());
  page.dom->SetPOR(page.Child(u"p0"));
  CPlayIterator play(page.dom.get(), 7, &page.core, PLAY_FROM_CURSOR, page.dom->GetPOR(), page.dom->GetPOROffset());
  ASSERT_EQ(play.Step(), CPlayIterator::kReading);
  const auto first = page.core.EventsOf(DAXEVENT_PacketsReady);
  ASSERT_EQ(first.size(), 1u);
  const std::string last = Records(first[0]->collection).back().text;
  ASSERT_EQ(last.rfind("paragraph number ", 0), 0u);
  const std::u16string id = u"p" + Page::ToU16(std::to_string(std::stoi(last.substr(17)) - 10));
  ASSERT_EQ(page.Element(id.c_str())->put_innerHTML(ComBstr(u"written anew.")), S_OK);
  std::string rest;
  for (int steps = 0; steps < 20 && play.Step() == CPlayIterator::kReading; ++steps)
    for (const auto& p : Records(page.core.EventsOf(DAXEVENT_PacketsReady).back()->collection)) rest += p.text;
  EXPECT_EQ(rest.rfind("written anew.", 0), 0u) << rest;
  EXPECT_NE(rest.find("paragraph number 21."), std::string::npos) << rest;
  auto errors = page.core.EventsOf(DAXEVENT_Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->args[0], DAXERR_NAV_EndOfPage);
}

TEST(PlayStart, FromThePointOfRegardClipsAtItsOffset) {
  Page page(Paragraphs());
  page.dom->SetPOR(page.Child(u"p3"));
  page.dom->SetPOROffset(10);
  const auto deliveries = Play(page, PLAY_FROM_POR);
  ASSERT_FALSE(deliveries.empty());
  const PacketRecord& first = deliveries[0].packets.front();
  EXPECT_EQ(first.text, "paragraph number 13.");
  EXPECT_EQ(first.start, 10);
  EXPECT_EQ(first.length, 10);
  // Playing leaves the point of regard where it was.
  EXPECT_EQ(page.dom->GetPOROffset(), 10);

  Page next(Paragraphs());
  next.dom->SetPOR(next.Child(u"p3"));
  const auto fromNext = Play(next, PLAY_FROM_NEXTITEM);
  ASSERT_FALSE(fromNext.empty());
  EXPECT_EQ(fromNext[0].packets.front().text, "paragraph number 14.");

  // An offset past the node's text gives an empty remainder, never a negative length.
  Page past(Paragraphs());
  past.dom->SetPOR(past.Child(u"p3"));
  past.dom->SetPOROffset(500);
  const auto fromPast = Play(past, PLAY_FROM_POR);
  ASSERT_FALSE(fromPast.empty());
  for (const auto& p : fromPast[0].packets) EXPECT_GE(p.length, 0);
  std::string firstRead;
  for (const auto& p : fromPast[0].packets)
    if (firstRead.empty()) firstRead = p.Read();
  EXPECT_EQ(firstRead, "paragraph number 14.");
}

TEST(PlayStart, EmptyPageAndTheDocumentStart) {
  Page empty("<body><div></div></body>");
  empty.core.QueueWorkItem(new CPlayIterator(empty.dom.get(), 1, &empty.core, PLAY_FROM_CURSOR,
                                             empty.dom->RootPosition(), 0));
  empty.core.RunQueuedWork();
  auto errors = empty.core.EventsOf(DAXEVENT_Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]->args[0], DAXERR_EmptyPage);
}

// The SELECT's own phrase (with its selected options) comes with the selection list classes; here the
// reading passes its other options and the text between them.
TEST(PlaySelect, ReadAsItsSelectedOption) {
  Page page(
      "<body><p id=p>Choose</p><select id=s><option>Red</option><option selected>Green</option>"
      "<option>Blue</option></select><p>After</p></body>");
  page.dom->SetPOR(page.Child(u"p"));
  std::string all;
  for (const auto& d : Play(page, PLAY_FROM_CURSOR))
    for (const auto& p : d.packets) all += "[" + p.text + "]";
  for (const auto* e : page.core.EventsOf(DAXEVENT_Error)) all += "error " + std::to_string(e->args[0]);
  EXPECT_EQ(all.find("Red"), std::string::npos) << all;
  EXPECT_EQ(all.find("Blue"), std::string::npos) << all;
  EXPECT_NE(all.find("After"), std::string::npos) << all;
}

// Words between inline elements and lines of code. A text node of blanks alone gives no packet; the packet after
// it says that it follows one, so that "<b>def</b> <i>foo</i>" is not spoken "deffoo", and packet texts stay as
// they are. Each line of preformatted text is an item, also where a highlighter wraps every token of the line
// in an element. Both hold in continuous reading and in every walk over a range. Packets are listed as their
// texts, "|" apart, with "/" before one that begins an item and "+" before one that follows a blank.
TEST(PlayWords, BlanksBetweenElementsAndLinesOfCode) {
  struct Case {
    const char* body;
    const char* packets;
  } cases[] = {
      {"<p id=top><b>def</b> <i>foo</i></p>", "/def|+foo"},
      {"<p id=top><b>Plant</b>ing and <b>sow</b>ing</p>", "/Plant|ing and |sow|ing"},
      {"<p id=top>one<b>two</b>&nbsp;<i>three</i>\n  <u>four</u>\t<s>five</s></p>", "/one|two|+three|+four|+five"},
      {"<p id=top><b>a</b><span style='display:none'> </span><i>b</i></p>", "/a|b"},
      {"<pre id=top><span>x</span> <span>=</span> <span>f</span>(<span>1</span>)\n"
       "    <span>print</span>(<span>x</span>)\n<span>done</span></pre>",
       "/x|+=|+f|(|1|)|/print|(|x|)|/done"},
      {"<pre id=top>plain line one\n<b>bold</b> line two</pre>", "/plain line one|/bold| line two"},
  };
  auto listed = [](const std::vector<PacketRecord>& records) {
    std::string out;
    for (const PacketRecord& r : records) {
      if (!out.empty()) out += "|";
      out += std::string(r.item ? "/" : "") + (r.blankBefore ? "+" : "") + r.text;
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Page page(std::string("<body>") + c.body + "</body>");
    EXPECT_EQ(listed(AllPackets(*page.dom)), c.packets);
    page.dom->SetPOR(page.At(u"top"));
    std::vector<PacketRecord> played;
    for (const Delivery& d : Play(page, PLAY_FROM_CURSOR))
      played.insert(played.end(), d.packets.begin(), d.packets.end());
    EXPECT_EQ(listed(played), c.packets);
  }
}

}  // namespace
}  // namespace zelora::test::dax
