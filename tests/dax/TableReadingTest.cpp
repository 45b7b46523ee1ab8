// Table reading: the grid (spans, filler slots, the size bound), the moves and their edges, the reading steps,
// the header search, the table and row nodes with where-am-I, and the packets of one move on the document.
#include "PacketListing.h"
#include "dax/document/PlayIterator.h"
#include "dax/document/TableSummary.h"
#include "dax/model/ZelTableJumper.h"

namespace zelora::test::dax {
namespace {

// Messages with arguments show them: "<70:2>", "<130:4,3>".
void NumberedMessages(Page& page) {
  for (long m : {62L, 65L, 68L, 69L, 70L, 71L, 128L, 129L})
    page.settings.PutMessage(m, CDaxString(Page::Tag(m, u":%d")));
  page.settings.PutMessage(131, CDaxString(Page::Tag(131, u":%s")));
  for (long m : {130L, 132L, 133L, 134L}) page.settings.PutMessage(m, CDaxString(Page::Tag(m, u":%1,%2")));
}

long CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CDomException& e) {
    return e.GetKind() == CDomException::kCode ? e.GetCode() : -1;
  }
  return 0;
}

// The id of the element the position stands on (or of its nearest element with an id), with '>' at an end.
std::string IdAt(const CNodeSelector& at) {
  CZelTreeWalker w(at);
  for (;;) {
    ComPtr<IHTMLElement> e;
    w.GetElement(e.Out());
    ComBstr id;
    if (e) e->get_id(id.Out());
    if (id.Length()) return CDaxString(id.View()).ToUtf8() + (at.IsAtEnd() && w.IsEqual(at) ? ">" : "");
    if (!w.MoveParent(false)) return "?";
  }
}

const char kSpanGrid[] =
    "<table id=t><tr id=r0><td id=a rowspan=2>A</td><td id=b>B</td><td id=c>C</td></tr>"
    "<tr id=r1><td id=d>D</td><td id=e>E</td></tr>"
    "<tr id=r2><td id=f>F</td><td id=g>G</td><td id=h>H</td></tr>"
    "<tr id=r3><td id=i colspan=2>I</td></tr>"
    "<tr id=r4><td id=j rowspan=9>J</td></tr></table>";

TEST(TableGrid, SpansFillersAndCuts) {
  Page page(kSpanGrid);
  CZelTableJumper j(page.At(u"t"));
  EXPECT_EQ(j.RowCount(), 5);
  EXPECT_EQ(j.ColumnCount(), 3);
  // Built outside a row: on the first slot.
  EXPECT_EQ(IdAt(j), "a");
  j.MoveTo(1, 0);
  EXPECT_EQ(IdAt(j), "a");
  EXPECT_EQ(j.RowOffset(1, 0), 2);
  j.MoveTo(1, 1);
  EXPECT_EQ(IdAt(j), "d");
  j.MoveTo(1, 2);
  EXPECT_EQ(IdAt(j), "e");
  // The spanning cell of row 3 and the filler after it: the end of the row.
  EXPECT_EQ(j.ColumnOffset(3, 1), 2);
  EXPECT_FALSE(j.IsRealCell(3, 2));
  j.MoveTo(3, 2);
  EXPECT_EQ(IdAt(j), "r3>");
  // A row span beyond the last row is cut there.
  EXPECT_TRUE(j.IsRealCell(4, 0));
  EXPECT_FALSE(j.IsRealCell(4, 1));
}

TEST(TableGrid, MovesAndEdges) {
  Page page(kSpanGrid);
  CZelTableJumper j(page.At(u"t"));
  struct Step {
    long direction;
    const char* expected;  // the id landed on, or "error N"
  };
  const Step steps[] = {
      {DAXNAV_ATR_LEFT, "error 12"},     {DAXNAV_ATR_UP, "error 13"},        {DAXNAV_ATR_SPANDOWN, "f"},
      {DAXNAV_ATR_RIGHT, "g"},           {DAXNAV_ATR_EDGERIGHT, "h"},        {DAXNAV_ATR_RIGHT, "error 11"},
      {DAXNAV_ATR_UP, "e"},              {DAXNAV_ATR_EDGELEFT, "a"},         {DAXNAV_ATR_EDGEDOWN, "j"},
      {DAXNAV_ATR_DOWN, "error 14"},     {DAXNAV_ATR_UP, "i"},               {DAXNAV_ATR_SPANRIGHT, "r3>"},
      {DAXNAV_ATR_SPANRIGHT, "error 11"}, {DAXNAV_ATR_LAST, "r4>"},          {DAXNAV_ATR_FIRST, "a"},
      {DAXNAV_ATR_CURRENT, "a"},
  };
  std::string report;
  for (const Step& s : steps) {
    std::string got;
    const long code = CodeOf([&] { (j.*CZelTableJumper::MoveFor(s.direction))(); });
    got = code ? "error " + std::to_string(code) : IdAt(j);
    if (got != s.expected) report += std::to_string(s.direction) + ": " + got + " (expected " + s.expected + ")\n";
  }
  EXPECT_EQ(report, "");
  EXPECT_EQ(CZelTableJumper::MoveFor(0), nullptr);
  EXPECT_EQ(CZelTableJumper::MoveFor(18), nullptr);
}

TEST(TableGrid, ReadingStepsStayInTheCells) {
  Page page(
      "<p id=before>x</p><table id=t><caption id=cap>Cap</caption><tr><td id=a>A1 <b>A2</b></td><td id=b></td>"
      "<td id=c>C</td></tr></table><p>after</p>");
  CZelTableJumper j(page.At(u"cap"));  // a caption is in no row: the first slot
  EXPECT_EQ(IdAt(j), "a");
  EXPECT_EQ(CodeOf([&] { j.GoPrevious(); }), DAXERR_NAV_NoPrev);
  EXPECT_EQ(IdAt(j), "a");
  auto text = [&] { return CNodeProxy(j).GetText().ToUtf8(); };
  j.GoNext();
  EXPECT_EQ(text(), "A1 ");
  j.GoNext();
  EXPECT_EQ(text(), "A2");
  j.GoNext();  // the empty cell is passed
  EXPECT_EQ(text(), "C");
  EXPECT_EQ(j.CurrentColumn(), 2);
  EXPECT_EQ(CodeOf([&] { j.GoNext(); }), DAXERR_NAV_NoNext);
  EXPECT_EQ(text(), "C");
  EXPECT_EQ(j.CurrentColumn(), 2);
  j.GoPrevious();
  EXPECT_EQ(text(), "A2");
  EXPECT_EQ(j.CurrentColumn(), 0);
  j.GoPrevious();
  EXPECT_EQ(text(), "A1 ");
  EXPECT_EQ(CodeOf([&] { j.GoPrevious(); }), DAXERR_NAV_NoPrev);
  // Outside every table.
  EXPECT_EQ(CodeOf([&] { CZelTableJumper outside(page.At(u"before")); }), DAXERR_NAV_NoCurrentTable);
}

// A row put in before the others comes first in the table although the page made it last; a cell of a nested
// table is found as the outer cell that holds it, a cell of another table as none.
TEST(TableGrid, CellsFoundInRowsOutOfPageOrder) {
  Page page(
      "<table id=t><tbody id=body><tr id=b0><td id=a>A</td><td id=b>B<table><tr><td id=inner>I</td></tr></table>"
      "</td></tr><tr id=b1><td id=c>C</td></tr></tbody></table><table><tr><td id=other>O</td></tr></table>");
  ASSERT_EQ(As<IHTMLElement>(page.Node(u"body").Get())
                ->insertAdjacentHTML(ComBstr(u"afterBegin"), ComBstr(u"<tr id=n><td id=na>N</td></tr>")),
            S_OK);
  CZelTableJumper j(page.At(u"t"));
  ASSERT_EQ(j.RowCount(), 3);
  ASSERT_EQ(j.ColumnCount(), 2);
  const struct {
    const char16_t* id;
    long row, column;  // -1 for none
  } cells[] = {{u"na", 0, 0}, {u"a", 1, 0}, {u"b", 1, 1}, {u"inner", 1, 1}, {u"c", 2, 0}, {u"other", -1, -1}};
  for (const auto& cell : cells) {
    long row = 0, column = 0;
    EXPECT_EQ(j.FindCellPosition(page.At(cell.id), row, column), cell.row >= 0) << CDaxString(cell.id).ToUtf8();
    EXPECT_EQ(row, cell.row) << CDaxString(cell.id).ToUtf8();
    EXPECT_EQ(column, cell.column) << CDaxString(cell.id).ToUtf8();
  }
  // Each row stands in its own filler slots.
  const std::pair<long, const char*> fillers[] = {{0, "n>"}, {2, "b1>"}};
  for (const auto& [row, id] : fillers) {
    j.MoveTo(row, 1);
    EXPECT_EQ(IdAt(j), id);
  }
  j.MoveToCellOf(page.At(u"inner"));
  EXPECT_EQ(IdAt(j), "b");
}

TEST(TableGrid, HostileSpansAreRefused) {
  std::string html = "<table id=t>";
  for (int r = 0; r < 1001; ++r) html += "<tr><td colspan=1000>x</td></tr>";
  html += "</table>";
  Page page(html);
  EXPECT_EQ(CodeOf([&] { CZelTableJumper j(page.At(u"t")); }), DAXERR_NAV_NoCurrentTable);
  page.dom->SetPOR(page.At(u"t"));
  EXPECT_EQ(CodeOf([&] { page.dom->SetATRMode(true); }), DAXERR_NAV_NoCurrentTable);
  EXPECT_FALSE(page.dom->IsTableReading());
  // Just inside the bound: a thousand rows of a thousand columns.
  std::string fits = "<table id=t>";
  for (int r = 0; r < 1000; ++r) fits += "<tr><td colspan=1000>x</td></tr>";
  fits += "</table>";
  Page fitting(fits);
  CZelTableJumper j(fitting.At(u"t"));
  EXPECT_EQ(j.RowCount() * j.ColumnCount(), CZelTableJumper::kMaxSlots);
}

// ---- Header search ----

CDaxString HeadersAt(Page& page, const char16_t* cellId, long direction, bool newCell, long columns = 0,
                     long rows = 0) {
  CZelTableJumper j(page.Child(cellId));
  return j.GetHeaderText(direction, newCell, columns, rows);
}

TEST(TableHeaders, RunsOfTH) {
  Page page(
      "<table><tr><th id=c0></th><th id=c1>Mon</th><th id=c2>Tue</th></tr>"
      "<tr><th id=r1>Bob</th><td id=x>1</td><td id=y>2</td></tr>"
      "<tr><th id=r2 abbr='Al'>Alice Long</th><td id=z>3</td><td id=w colspan=1>4</td></tr></table>");
  struct Case {
    const char16_t* cell;
    long direction;
    bool newCell;
    long columns, rows;
    const char* expected;
  };
  const Case cases[] = {
      {u"x", DAXNAV_ATR_RIGHT, true, 0, 0, "Mon"},
      {u"y", DAXNAV_ATR_DOWN, true, 0, 0, "Bob"},
      {u"z", DAXNAV_ATR_DOWN, true, 0, 0, "Al"},   // abbr
      {u"z", DAXNAV_ATR_CURRENT, false, 0, 0, "Al Mon"},
      {u"z", DAXNAV_ATR_CURRENT, false, -1, 0, "Al"},
      {u"z", DAXNAV_ATR_CURRENT, false, 4, 3, "Al"},  // three columns: below the column threshold
      {u"z", DAXNAV_ATR_CURRENT, false, 3, 4, "Mon"},
      {u"r1", DAXNAV_ATR_CURRENT, false, 0, 0, ""},   // a TH gets no row or column headers
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeadersAt(page, c.cell, c.direction, c.newCell, c.columns, c.rows).ToUtf8(), c.expected)
        << Page::ToUtf8(c.cell) << " " << c.direction;
}

TEST(TableHeaders, SpannedCellReadsBothHeaders) {
  Page page(
      "<table><tr><th>North</th><th>South</th></tr><tr><td id=s colspan=2>both</td></tr>"
      "<tr><td>1</td><td>2</td></tr></table>");
  EXPECT_EQ(HeadersAt(page, u"s", DAXNAV_ATR_RIGHT, true).ToUtf8(), "North South");
  // A step inside the spanning cell reads the current column's header only.
  CZelTableJumper j(page.Child(u"s"));
  j.GoRight();
  EXPECT_EQ(j.GetHeaderText(DAXNAV_ATR_RIGHT, false, 0, 0).ToUtf8(), "South");
  EXPECT_EQ(j.CurrentColumn(), 1);  // the search puts the slot back
}

TEST(TableHeaders, ExplicitListsAndScope) {
  Page page(
      "<table><tr><td></td><th id='col-1' scope=col>Price</th><th id=other>Notes</th></tr>"
      "<tr><th scope=row id=row.a>Apples</th>"
      "<td id=p headers='col-1 other missing'>3</td><td id=q headers='#other'>-</td></tr></table>");
  // Hyphenated and dotted ids are found; an id naming nothing is skipped; nothing is read twice.
  EXPECT_EQ(HeadersAt(page, u"p", DAXNAV_ATR_CURRENT, false).ToUtf8(), "Notes Apples Price");
  EXPECT_EQ(HeadersAt(page, u"q", DAXNAV_ATR_CURRENT, false).ToUtf8(), "Apples Notes");
  EXPECT_EQ(page.dom->GetHeaderCellById(CDaxString(u"col1")).GetTagName(), u"TH");
  EXPECT_EQ(CodeOf([&] { page.dom->GetHeaderCellById(CDaxString(u"none")); }), DAXERR_HTMLIDNotFound);
}

// ---- Table and row nodes ----

const char kFourByThree[] =
    "<table id=t1><tr><td>x</td></tr></table>"
    "<table id=t2 summary='Sales' onclick='f()'><tr id=row1><th>Q</th><th>North</th><th>South</th></tr>"
    "<tr id=row2><th>Q1</th><td>1</td><td id=cell>2</td></tr>"
    "<tr><th>Q2</th><td>3</td><td>4</td></tr><tr><th>Q3</th><td>5</td><td>6</td></tr></table>";

TEST(TableNodes, JumpPhrasesAndWhereAmI) {
  Page page(kFourByThree);
  NumberedMessages(page);
  {
    CNodeProxy table(page.At(u"t2"));
    page.settings.PutBool(ANNOUNCE_TABLE_SUMMARY, 0);
    EXPECT_EQ(table.GetRenderableCount(DAXCTX_DEFAULT), 0);
    EXPECT_EQ(table.RenderPhrase(DAXCTX_JUMPTABLE, 0).ToUtf8(), "<62:2>");
    page.settings.PutBool(ANNOUNCE_TABLE_SUMMARY, 1);
    EXPECT_TRUE(table.IsRenderable());
    EXPECT_EQ(table.RenderPhrase(DAXCTX_JUMPTABLE, 0).ToUtf8(), "<62:2>\n<131:Sales>");
    CNodeProxy end(page.At(u"t2", true));
    EXPECT_EQ(end.RenderPhrase(DAXCTX_JUMPTABLE, 0).ToUtf8(), "");
    CNodeProxy row(page.At(u"row2"));
    EXPECT_EQ(row.RenderPhrase(DAXCTX_JUMPF, 0).ToUtf8(), "<65:2>");
    EXPECT_EQ(CodeOf([&] { row.RenderPhrase(DAXCTX_DEFAULT, 0); }), -1);
  }
  page.dom->SetPOR(page.Child(u"cell"));
  CNodeProxy table(page.At(u"t2"));
  EXPECT_EQ(table.WhereAmIPart(0, 1).ToUtf8(), "Q1 South\n<132:2,3>\n<134:2,2>\n<130:4,3>\n<131:Sales>\n<149>");
  EXPECT_EQ(table.WhereAmIPart(1, 1).ToUtf8(), "Q1 South\n<132:2,3>\n<133:2,2>\n<131:Sales>\n<149>");
  CNodeProxy single(page.At(u"t1"));
  EXPECT_EQ(single.WhereAmIPart(0, 1).ToUtf8(), "<134:1,2>");
  // The point of regard in no table: the table's own first cell.
  page.dom->SetPOR(page.At(u"t1"));
  page.dom->SetPOR(CNodeSelector(page.dom.get(), page.dom->GetBodyNode().GetNode()));
  EXPECT_EQ(table.WhereAmIPart(1, 1).ToUtf8(), "<132:1,1>\n<133:2,2>\n<131:Sales>\n<149>");
}

// ---- Table reading on the document ----

std::vector<std::string> Texts(IDispatch* collection) {
  std::vector<std::string> out;
  for (const PacketRecord& r : Records(collection)) out.push_back(r.text + ((r.flags & 0x10) ? " [header]" : ""));
  return out;
}

TEST(TableReading, PacketsOfAMove) {
  Page page(
      "<table id=t><tr><th>Name</th><th>Size</th><th>Kind</th></tr>"
      "<tr><th>a</th><td id=wide colspan=2 rowspan=2>big</td></tr><tr><th>b</th></tr>"
      "<tr><th>c</th><td></td><td>z</td></tr></table>");
  NumberedMessages(page);
  page.settings.PutMessage(72, CDaxString(u"<72>"));
  page.settings.PutMessage(67, CDaxString(u"<67>"));
  CTableSummary summary;
  EXPECT_EQ(page.dom->GetTableSummary(summary), DAXERR_NotInATRMode);
  EXPECT_EQ(summary.rowCount + summary.columnCount + summary.currentRow + summary.currentColumn, 0);
  EXPECT_EQ(CodeOf([&] { page.dom->RenderATRJump(DAXNAV_ATR_RIGHT); }), -1);

  page.dom->SetPOR(page.Child(u"wide"));
  page.dom->SetATRMode(true);
  ASSERT_TRUE(page.dom->IsTableReading());
  EXPECT_EQ(page.dom->GetTableSummary(summary), 0);
  EXPECT_EQ(std::vector<long>({summary.rowCount, summary.columnCount, summary.currentRow, summary.currentColumn}),
            std::vector<long>({4, 3, 2, 2}));

  page.settings.PutBool(CELL_INFO_AFTER, 0);
  auto jump = [&](long direction) { return Texts(Adopt(page.dom->RenderATRJump(direction))); };
  EXPECT_EQ(jump(DAXNAV_ATR_CURRENT),
            std::vector<std::string>({" <71:1>", " <70:1>", " <69:2>", " <68:2>", "a b Size Kind [header]", "big"}));
  page.settings.PutBool(CELL_INFO_AFTER, 1);
  EXPECT_EQ(jump(DAXNAV_ATR_CURRENT),
            std::vector<std::string>({"big", "a b Size Kind [header]", " <69:2>", " <68:2>", " <71:1>", " <70:1>"}));
  // A step inside the spanning cell: no content and no spans, only the place and the header of the column.
  EXPECT_EQ(jump(DAXNAV_ATR_RIGHT), std::vector<std::string>({"Kind [header]", " <71:2>", " <70:1>"}));
  // Roaming: back on the remembered cell the roam packet comes first.
  page.dom->SetATRRoam(true);
  EXPECT_TRUE(page.dom->GetATRRoam());
  jump(DAXNAV_ATR_SPANDOWN);
  // An empty cell; a horizontal move reads the column's header.
  EXPECT_EQ(jump(DAXNAV_ATR_LEFT), std::vector<std::string>({" <72>", "Size [header]"}));
  jump(DAXNAV_ATR_RIGHT);
  jump(DAXNAV_ATR_UP);
  EXPECT_EQ(jump(DAXNAV_ATR_UP), std::vector<std::string>({"<67>", "a [header]", " <71:2>", " <70:1>"}));
  jump(DAXNAV_ATR_FIRST);
  page.dom->SetATRRoam(false);
  EXPECT_FALSE(page.dom->GetATRRoam());
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentRow(), 1);
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentColumn(), 2);
  // Edges pass through and leave the cell as it was.
  EXPECT_EQ(CodeOf([&] { page.dom->RenderATRJump(DAXNAV_ATR_RIGHT); }), DAXERR_ATR_EdgeRight);
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentColumn(), 2);
  // The jump history is frozen while table reading is on.
  EXPECT_EQ(page.dom->PushJumpHistory(), DAXERR_InATRMode);
  page.dom->SetATRMode(false);
  EXPECT_FALSE(page.dom->IsTableReading());
  EXPECT_FALSE(page.dom->GetATRRoam());
  EXPECT_EQ(CodeOf([&] { page.dom->SetATRRoam(true); }), -1);
}

TEST(TableReading, FirstCellOfThreeByFour) {
  Page page(
      "<table id=t><tr><td id=first>1</td><td>2</td><td>3</td><td>4</td></tr>"
      "<tr><td>5</td><td>6</td><td>7</td><td>8</td></tr><tr><td>9</td><td>10</td><td>11</td><td>12</td></tr></table>");
  page.dom->SetPOR(page.Child(u"first"));
  page.dom->SetATRMode(true);
  CTableSummary summary;
  EXPECT_EQ(page.dom->GetTableSummary(summary), 0);
  EXPECT_EQ(std::vector<long>({summary.rowCount, summary.columnCount, summary.currentRow, summary.currentColumn}),
            std::vector<long>({3, 4, 1, 1}));
}


TEST(TableReading, LinksGoCellByCell) {
  Page page(
      "<table id=t><tr><td id=c0><a id=one href='#1'>one</a></td><td>plain</td><td id=c2><a id=two href='#2'>two</a>"
      "</td></tr><tr><td>x</td><td>y</td><td>z</td></tr></table><p><a href='#3'>three</a></p>");
  page.dom->SetPOR(page.Child(u"c0"));
  page.dom->SetATRMode(true);
  // Table reading starts on the table: the first link is in the first cell.
  ComPtr<IDispatch> packets = Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK));
  EXPECT_EQ(Texts(packets), std::vector<std::string>({"one"}));
  packets = Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK));
  EXPECT_EQ(Texts(packets), std::vector<std::string>({"two"}));
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentColumn(), 2);
  EXPECT_EQ(IdAt(*page.dom->GetTableJumper()), "two");
  // No further cell holds a link: the link after the table is not reached.
  EXPECT_EQ(CodeOf([&] { Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK)); }), DAXERR_NAV_NoNext);
  packets = Adopt(page.dom->RenderJump(DAXNAV_PREVIOUS, DAXUNIT_LINK));
  EXPECT_EQ(Texts(packets), std::vector<std::string>({"one"}));
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentColumn(), 0);
  EXPECT_EQ(CodeOf([&] { Adopt(page.dom->RenderJump(DAXNAV_PREVIOUS, DAXUNIT_LINK)); }), DAXERR_NAV_NoPrev);
}

// From inside a link whose start speaks (a link text is set), the previous link is the link before it, not the
// start of the link the position is in.
TEST(TableReading, PreviousLinkFromInsideALinkIsTheOneBefore) {
  Page page(
      "<table id=t><tr><td id=c0><a id=one href='#1'>one</a></td><td>plain</td><td id=c2><a id=two href='#2'>two</a>"
      "</td></tr></table>");
  page.settings.PutString(LINK_TEXT_BEFORE, CDaxString(u"link"));
  page.dom->SetPOR(page.Child(u"c0"));
  page.dom->SetATRMode(true);
  ComPtr<IDispatch> packets = Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK));
  packets = Adopt(page.dom->RenderJump(DAXNAV_NEXT, DAXUNIT_LINK));
  EXPECT_EQ(IdAt(*page.dom->GetTableJumper()), "two");
  page.dom->SetPOR(page.Child(u"two"));  // the reading went on into the link's text
  packets = Adopt(page.dom->RenderJump(DAXNAV_PREVIOUS, DAXUNIT_LINK));
  EXPECT_EQ(page.dom->GetTableJumper()->CurrentColumn(), 0);
  EXPECT_EQ(IdAt(*page.dom->GetTableJumper()), "one");
}

std::vector<std::string> PlayTexts(Page& page) {
  page.core.QueueWorkItem(new CPlayIterator(page.dom.get(), 1, &page.core, PLAY_FROM_CURSOR, page.dom->GetPOR(),
                                            page.dom->GetPOROffset()));
  page.core.RunQueuedWork();
  std::vector<std::string> out;
  for (const auto* e : page.core.EventsOf(DAXEVENT_PacketsReady))
    for (const PacketRecord& r : Records(e->collection)) out.push_back(r.text);
  return out;
}

TEST(TableReading, PlayReadsEachCellWithItsHeaders) {
  const char html[] =
      "<p id=top>Week</p><table><tr><th></th><th>Mon</th><th>Tue</th></tr><tr><th>Bob</th><td>1</td><td>2</td></tr>"
      "<tr><th>Ann</th><td>3</td><td><b>4</b> more</td></tr></table>";
  for (BYTE after : {0, 1}) {
    Page page(html);
    page.settings.PutBool(CELL_INFO_AFTER, after);
    page.dom->SetPOR(page.Child(u"top"));
    const std::vector<std::string> texts = PlayTexts(page);
    const std::vector<std::string> expected =
        after ? std::vector<std::string>({"Week", "Mon", "Tue", "Bob", "1 Bob Mon", "2 Bob Tue", "Ann", "3 Ann Mon",
                                          "4", " more Ann Tue"})
              : std::vector<std::string>({"Week", "Mon", "Tue", "Bob", "Bob Mon 1", "Bob Tue 2", "Ann", "Ann Mon 3",
                                          "Ann Tue 4", " more"});
    EXPECT_EQ(texts, expected) << int(after);
  }
}

// Headers come from markup anywhere in a table: a table is read without them only when none of its cells is a
// TH or names a scope or headers, and what one table lacks says nothing of the next.
TEST(TableReading, PlayTakesHeadersFromMarkupAnywhereInTheirTable) {
  // Three rows by three columns, as headers are read from that size on; the cells' texts are their numbers.
  const std::string plain =
      "<table><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td></tr>"
      "<tr><td>7</td><td>8</td><td>9</td></tr></table>";
  const std::vector<std::string> plainTexts = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const struct {
    std::string html;
    std::vector<std::string> texts;
  } cases[] = {
      {plain + "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr>"
               "<tr><th></th><th>Mon</th><th>Tue</th></tr></table>",
       {"a", "b", "c", "d", "e", "f", "Mon", "Tue"}},
      {plain + "<table><tr><th></th><th>Mon</th><th>Tue</th></tr><tr><th>Bob</th><td>a</td><td>b</td></tr>"
               "<tr><th>Ann</th><td>c</td><td>d</td></tr></table>",
       {"Mon", "Tue", "Bob", "Bob Mon a", "Bob Tue b", "Ann", "Ann Mon c", "Ann Tue d"}},
      {plain + "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td scope=row>R</td><td>e</td><td>f</td></tr>"
               "<tr><td>g</td><td>h</td><td>i</td></tr></table>",
       {"a", "b", "c", "R", "R e", "R f", "g", "h", "i"}},
      {plain + "<table><tr><th id=h>H</th></tr></table><table><tr><td>a</td><td>b</td><td>c</td></tr>"
               "<tr><td>d</td><td headers=h>e</td><td>f</td></tr><tr><td>g</td><td>h</td><td>i</td></tr></table>",
       {"H", "a", "b", "c", "d", "H e", "f", "g", "h", "i"}},
  };
  for (const auto& c : cases) {
    Page page("<p id=top>W</p>" + c.html);
    page.settings.PutBool(CELL_INFO_AFTER, 0);
    page.dom->SetPOR(page.Child(u"top"));
    std::vector<std::string> expected = {"W"};
    expected.insert(expected.end(), plainTexts.begin(), plainTexts.end());
    expected.insert(expected.end(), c.texts.begin(), c.texts.end());
    EXPECT_EQ(PlayTexts(page), expected) << c.html;
  }
}

}  // namespace
}  // namespace zelora::test::dax
