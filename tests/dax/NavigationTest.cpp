// Unit navigation on the document: every (unit, direction) pair from a few starting points lands where
// expected or throws its code with the point of regard unchanged; the jump history; the start position
// (a "#" target, a restored position); the remembered positions; access keys and the tab order.
#include "PacketListing.h"
#include "dax/model/ZelTreeJumper.h"

namespace zelora::test::dax {
namespace {

// Where the point of regard stands: the position and, for text, its words.
std::string Where(CZelDom& dom) {
  CNodeSelector por = dom.GetPOR();
  std::string d = Describe(por);
  if (por.GetTagEnum() == DAX_TEXT) {
    CNodeProxy proxy(por);
    d += " '" + U8(proxy.GetText()) + "'";
  } else {
    ComBstr id;
    ComPtr<IHTMLElement> e;
    por.GetElement(e.Out());
    if (e) e->get_id(id.Out());
    if (id.Length()) d += "#" + CDaxString(id.View()).ToUtf8();
  }
  return d;
}

// The outcome of one jump: where the point of regard landed, or "error N" with it unchanged.
std::string Jump(Page& page, const CNodeSelector& from, long unit, long direction) {
  page.dom->SetPOR(from);
  const std::string before = Where(*page.dom);
  try {
    ComPtr<IDispatch> packets = Adopt(page.dom->RenderJump(direction, unit));
    return Where(*page.dom);
  } catch (const CDomException& e) {
    const std::string after = Where(*page.dom);
    if (after != before) return "moved on error to " + after;
    return "error " + std::to_string(e.GetKind() == CDomException::kCode ? e.GetCode() : -1);
  }
}

struct JumpCase {
  const char* from;  // the id whose first child the jump starts from
  long unit;
  long direction;
  const char* expected;
};

class UnitJumps : public ::testing::Test {
 protected:
  Page page{ReadFixture("nav/units.html")};
  void History();
  CNodeSelector From(const char* id) {
    std::u16string wide(id, id + std::char_traits<char>::length(id));
    return page.Child(wide.c_str());
  }
};

TEST_F(UnitJumps, EveryPairLandsOrRefuses) {
  const JumpCase cases[] = {
#include "NavigationCases.inc"
  };
  std::string report;
  for (const JumpCase& c : cases) {
    const std::string got = Jump(page, From(c.from), c.unit, c.direction);
    if (got != c.expected)
      report += std::string("{\"") + c.from + "\", " + std::to_string(c.unit) + ", " + std::to_string(c.direction) +
                ", \"" + got + "\"},  // expected " + c.expected + "\n";
  }
  EXPECT_EQ(report, "");
}

// A jump to the next link lands on each kind of control in turn and reads it; a button whose plain text is
// read before its announcement speaks nothing at its own start, and is read all the same.
TEST(LinkJumps, EveryKindOfControlIsReadFromItsStart) {
  Page page(
      "<p id=top>Top line</p><p><button id=plain>Press me</button></p><p><input type=submit value=Send></p>"
      "<p><a href=x.html>A link</a></p><p><button><p>Long</p><p>button</p></button></p>");
  page.dom->SetPOR(page.Child(u"top"));
  std::string read;
  for (int i = 0; i < 5; ++i) {
    try {
      ComPtr<IDispatch> packets = Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK));
      for (const PacketRecord& r : Records(packets.Get())) read += r.Read() + "|";
    } catch (const CDomException& e) {
      read += "error " + std::to_string(e.GetKind() == CDomException::kCode ? e.GetCode() : -1) + "|";
    }
    read += "\n";
  }
  EXPECT_EQ(read, "Press me|<38>|\n<29> |\nA link|\n<8>|Long|button|<11>|\nerror 8|\n");
}

TEST_F(UnitJumps, HistoryKeepsTwentyAndUndoes) {
  try {
    History();
  } catch (const CDomException& e) {
    FAIL() << "exception " << e.GetCode() << " at " << U8(e.GetSourceFile()) << ":" << e.GetLine();
  }
}

void UnitJumps::History() {
  const CNodeSelector first = From("h1");
  page.dom->SetPOR(first);
  EXPECT_EQ(page.dom->UndoJump(), DAXERR_EmptyJumpHistory);
  for (int i = 0; i < 21; ++i) {
    page.dom->SetPOR(i == 0 ? first : From(i % 2 ? "p2" : "h2"));
    EXPECT_EQ(page.dom->PushJumpHistory(), 0);
  }
  EXPECT_EQ(page.dom->JumpHistorySize(), 20u);  // the first push was dropped
  page.dom->SetPOR(From("li1"));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(page.dom->UndoJump(), 0);
    EXPECT_FALSE(page.dom->GetPOR().IsEqual(first));
  }
  EXPECT_EQ(page.dom->UndoJump(), DAXERR_EmptyJumpHistory);
  // Jumps by character or word, and CURRENT jumps, make no history entry.
  page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_WORD)->Release();
  page.dom->RenderJump(DAXNAV_CURRENT, DAXUNIT_ITEM)->Release();
  EXPECT_EQ(page.dom->JumpHistorySize(), 0u);
  page.dom->RenderJump(DAXNAV_PREVIOUS, DAXUNIT_ITEM)->Release();
  EXPECT_EQ(page.dom->JumpHistorySize(), 1u);
  // A refused pair moves nothing.
  EXPECT_THROW(page.dom->RenderJump(DAXNAV_NEXT10, DAXUNIT_HEADING), CDomException);
  EXPECT_EQ(page.dom->JumpHistorySize(), 1u);
}

struct TableReadingDom : CZelDom {
  using CZelDom::CZelDom;
  void SetTableReading(bool on) { tableJumper_ = on ? reinterpret_cast<CZelTableJumper*>(this) : nullptr; }
};

TEST(JumpHistory, FrozenWhileTableReading) {
  Page page("<body><p>text</p></body>");
  CFrameRecord record;
  record.document = page.doc;
  TableReadingDom dom(record, 0, &page.core, &page.settings);
  dom.SetTableReading(true);
  EXPECT_EQ(dom.PushJumpHistory(), DAXERR_InATRMode);
  EXPECT_EQ(dom.UndoJump(), DAXERR_InATRMode);
  dom.SetTableReading(false);
}

TEST(StartPosition, HashTargetRestoreAndNothingRenderable) {
  const std::string html = ReadFixture("nav/units.html");
  Page target(html, u"http://example.com/nav.html#h2");
  EXPECT_EQ(Where(*target.dom), "<H2#h2");
  Page unknown(html, u"http://example.com/nav.html#nowhere");
  EXPECT_EQ(Where(*unknown.dom), "#text 'Top heading'");
  Page empty("<body><div></div></body>");
  EXPECT_TRUE(empty.dom->GetPOR().IsEqual(empty.dom->RootPosition()));
  EXPECT_TRUE(empty.dom->IsEmptyPage());
  EXPECT_FALSE(target.dom->IsEmptyPage());

  // A back move: the position saved before it is restored, with its offset, instead of the "#" target.
  Page before(html, u"http://example.com/restore.html#h1");
  before.dom->SetPOR(before.Child(u"li2"));
  SavePagePosition(before.dom->GetPOR(), 2);
  CFakeCollector core;
  core.restoringPosition = true;
  Page after(html, u"http://example.com/restore.html#h1", &core);
  EXPECT_EQ(Where(*after.dom), "#text 'Two'");
  EXPECT_EQ(after.dom->GetPOROffset(), 2);
}

TEST(PagePositions, TheHundredAndFirstAddressEvictsTheOldest) {
  Page page("<body><p id=p>text</p></body>");
  ComPtr<IHTMLElement> root;
  page.dom->GetHTMLDocument3()->get_documentElement(root.Out());
  auto setUrl = [&](int i) {
    root->setAttribute(ComBstr(u"ORVZEL_LocationURL"), ComVariant(ComBstr(u"http://x/" + Page::ToU16(std::to_string(i)))), 0);
  };
  for (int i = 0; i < 101; ++i) {
    setUrl(i);
    SavePagePosition(page.Child(u"p"), i);
  }
  setUrl(0);
  EXPECT_FALSE(page.dom->RestorePagePosition());
  setUrl(1);
  EXPECT_TRUE(page.dom->RestorePagePosition());
  EXPECT_EQ(page.dom->GetPOROffset(), 1);
  setUrl(100);
  EXPECT_TRUE(page.dom->RestorePagePosition());
}

TEST(AccessKeys, SharedKeyCyclesThroughItsElements) {
  Page page("<body><p id=a>one</p><p id=b>two</p><p id=c>three</p></body>");
  CAccesskeyIndex& index = page.dom->GetAccesskeyIndex();
  for (const char16_t* id : {u"a", u"b", u"c"})
    index.Insert(CDaxString(u"S"), std::make_unique<CNodeOrdinal>(page.Child(id)));
  index.SetFlags(CAccesskeyIndex::kWrap);
  std::vector<std::string> visited;
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(page.dom->ActivateAccesskey(CDaxString(u"S")));
    visited.push_back(Where(*page.dom));
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"#text 'one'", "#text 'two'", "#text 'three'", "#text 'one'"}));
  EXPECT_FALSE(page.dom->ActivateAccesskey(CDaxString(u"s")));
  CNodeSelector position;
  EXPECT_TRUE(page.dom->GetAccesskeyPosition(CDaxString(u"S"), position));
  EXPECT_EQ(Describe(position), "#text");
}

TEST(TabOrder, MovesThroughTheListAndItsEnds) {
  Page page("<body><a id=a href=x tabindex=2>one</a> <a id=b href=y>two</a> <a id=c href=z tabindex=1>three</a></body>");
  CNodeSelector p = page.At(u"a");
  EXPECT_FALSE(page.dom->MoveInTabList(p, DAXNAV_FIRST));  // an empty list
  page.dom->AddTabIndexEntry(1, page.At(u"c"));
  page.dom->AddTabIndexEntry(2, page.At(u"a"));
  EXPECT_TRUE(page.dom->MoveInTabList(p, DAXNAV_FIRST));
  EXPECT_TRUE(p.IsEqual(page.At(u"c")));
  EXPECT_FALSE(page.dom->MoveInTabList(p, DAXNAV_PREVIOUS));
  EXPECT_TRUE(page.dom->MoveInTabList(p, DAXNAV_NEXT));
  EXPECT_TRUE(p.IsEqual(page.At(u"a")));
  EXPECT_FALSE(page.dom->MoveInTabList(p, DAXNAV_NEXT));
  CNodeSelector outside = page.At(u"b");
  EXPECT_FALSE(page.dom->MoveInTabList(outside, DAXNAV_NEXT));
  EXPECT_FALSE(page.dom->MoveInTabList(outside, DAXNAV_NEXT10));
  // Link moves visit the tabbed links first, then the untabbed ones in document order.
  page.dom->SetPOR(page.Child(u"c"));
  std::vector<std::string> visited;
  for (int i = 0; i < 3; ++i) {
    try {
      page.dom->JumpLink(DAXNAV_NEXT)->Release();
      visited.push_back(Where(*page.dom));
    } catch (const CDomException& e) {
      visited.push_back("error " + std::to_string(e.GetCode()));
    }
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"#text 'one'", "#text 'two'", "error 8"}));
}

}  // namespace
}  // namespace zelora::test::dax
