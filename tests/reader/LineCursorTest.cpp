// The reading cursor: taking and appending lists, positions and the lock, and the character and word moves
// on the lines' multibyte text (code page 1252; LineCursorDbcsTest runs under 932).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/reader/LineCursor.h"
#include "speech_services/lines/LineListHold.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/ReaderDoubles.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeBrowser;
using zelora::test::PageLines;
using zelora::test::RecordingOutput;
using zelora::test::RecordingTextView;

struct MoveCase;

class LineCursorTest : public ::testing::Test {
 protected:
  // Puts the position at the case's line and offset of the lines shown and makes its move; false when the case
  // expects the move refused, which is checked to have changed nothing.
  bool MoveAsCase(const MoveCase& c, const PageLines& lines);
  // The one line the move narrowed the lines to, as "<index>:<visible text>"; the position is checked to be its
  // start on that line's node.
  std::string Piece(const PageLines& lines);

  void SetUp() override {
    settings_.SetString(StringSetting::kWordDelimiters, " ");
    view_.settings = &settings_;
    view_.browser = browser_.Get();
    cursor_.SetTextView(&view_);
    cursor_.AddObserver(&first_);
    cursor_.AddObserver(&second_);
  }
  IDispatch* Node(int i) { return lines_.nodes[static_cast<size_t>(i)].Get(); }
  IDispatch* CurrentNode() {
    IDispatch* n = cursor_.GetPosition().GetNode();
    if (n) n->Release();
    return n;
  }
  void Put(int line, int offset) { cursor_.SetPosition(CNodePosition(Node(line), offset, 0, 0)); }

  CSettings settings_;
  ComPtr<FakeBrowser> browser_ = zelora::com::Make<FakeBrowser>();
  RecordingTextView view_;
  RecordingOutput first_, second_;
  PageLines lines_;
  CLineCursor cursor_;
};

TEST_F(LineCursorTest, SetLinesPositionsOnTheFirstLineWithTextAndHandsTheListOn) {
  CLineList* list = lines_.Make({u"", u"one", u"two"});
  cursor_.SetLines(list);
  EXPECT_EQ(cursor_.GetLines(), list);
  EXPECT_EQ(CurrentNode(), Node(1));
  EXPECT_EQ(first_.calls, (Calls{"set 1:|1:one|1:two|"}));  // no position move is told
  EXPECT_EQ(second_.calls, first_.calls);

  // A list of empty lines: the last line's node. A list without lines: no position, still handed on.
  cursor_.SetLines(lines_.Make({u"", u""}));
  EXPECT_EQ(CurrentNode(), Node(4));
  CLineList* none = new CLineList;
  cursor_.SetLines(none);
  EXPECT_EQ(CurrentNode(), nullptr);
  EXPECT_EQ(cursor_.GetLines(), none);
  EXPECT_EQ(first_.calls.back(), "set ");
  cursor_.SetLines(nullptr);  // ignored
  EXPECT_EQ(cursor_.GetLines(), none);
}

TEST_F(LineCursorTest, AppendLinesBeforeAnyListTakesIt) {
  CLineList* list = lines_.Make({u"one"});
  cursor_.AppendLines(list);
  EXPECT_EQ(cursor_.GetLines(), list);
  EXPECT_EQ(CurrentNode(), Node(0));
  cursor_.AppendLines(lines_.Make({u"two", u"three"}));
  EXPECT_EQ(cursor_.GetLines(), list);
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(first_.calls, (Calls{"set 1:one|", "append 1:two|1:three|"}));
  EXPECT_EQ(CurrentNode(), Node(0));
}

TEST_F(LineCursorTest, MovesOutsideTheListAreDroppedAndTheLockHoldsThePosition) {
  cursor_.SetLines(lines_.Make({u"one", u"two"}));
  first_.calls.clear();
  ComPtr<IDispatch> stranger = zelora::com::Make<zelora::test::Node>();
  cursor_.SetPosition(CNodePosition(stranger.Get(), 0, 0, 0));
  EXPECT_TRUE(first_.calls.empty());
  Put(1, 2);
  EXPECT_EQ(first_.calls, (Calls{"pos 2"}));
  EXPECT_EQ(CurrentNode(), Node(1));

  // A search hit: the position given stays while speech progress moves only the outputs.
  CLineList* hit = lines_.Make({u"found it"});
  cursor_.SetDocumentPosition(hit, CNodePosition(Node(2), 6, 0, 0));
  EXPECT_TRUE(cursor_.IsLocked());
  first_.calls.clear();
  Put(2, 0);
  EXPECT_EQ(first_.calls, (Calls{"pos 0"}));
  EXPECT_EQ(cursor_.GetPosition().GetOffset(), 6);
  // A move of the cursor's own ends the lock.
  ASSERT_TRUE(cursor_.Move(DAXNAV_CURRENT, DAXUNIT_CHARACTER));
  EXPECT_FALSE(cursor_.IsLocked());
}

TEST_F(LineCursorTest, StopAbortsTheComponentThenStopsTheOutputs) {
  cursor_.Stop();
  EXPECT_EQ(browser_->calls, (Calls{"abort"}));
  EXPECT_EQ(first_.calls, (Calls{"stop"}));
  EXPECT_EQ(second_.calls, (Calls{"stop"}));
}

TEST_F(LineCursorTest, ReleaseDocumentForgetsTheListAndTellsTheTextView) {
  cursor_.SetLines(lines_.Make({u"one"}));
  cursor_.ReleaseDocument();
  EXPECT_EQ(cursor_.GetLines(), nullptr);
  EXPECT_EQ(view_.calls, (Calls{"drop lines"}));
  EXPECT_FALSE(cursor_.Move(DAXNAV_NEXT, DAXUNIT_CHARACTER));
  first_.calls.clear();
  cursor_.NotifyObservers();  // nothing to show
  EXPECT_TRUE(first_.calls.empty());
}

// An output that keeps the list it is given (holding it) and looks each position up in it, as the text view does;
// appended batches reach it through the default AppendLines.
class HoldingOutput : public ILineListOutput {
 public:
  void SetLines(CLineList* lines) override { held.Set(lines); }
  void Stop() override {}
  void ReleaseLines(CLineList* lines) override { held.Release(lines); }
  void SetPosition(CNodePosition p) override {
    IDispatch* node = p.GetNode();
    found.push_back(held.Get() && node ? held.Get()->FindPacket(node, 0) : -1);
    if (node) node->Release();
  }
  CLineListHold held;
  std::vector<int> found;
};

// Marks of a page still arrive while the next one replaces it: every list the cursor lets go of (replaced,
// appended, released) is let go of by its outputs first, and a late mark never reaches a list that has gone.
TEST_F(LineCursorTest, MarksOfAReplacedPageNeverReachAListThatWent) {
  HoldingOutput holder;
  cursor_.AddObserver(&holder);
  cursor_.SetLines(lines_.Make({u"one", u"two"}));       // page 1, first batch: nodes 0 and 1
  cursor_.AppendLines(lines_.Make({u"three"}));          // its next batch (node 2), gone after the call
  EXPECT_EQ(holder.held.Get(), nullptr);                 // the batch was held through the default and let go
  cursor_.NotifyObservers();
  EXPECT_EQ(holder.held.Get(), cursor_.GetLines());
  Put(2, 0);                                             // a mark of the appended line: found in the whole list
  CLineList* page2 = lines_.Make({u"four"});              // node 3
  cursor_.SetLines(page2);                               // page 1's list goes
  EXPECT_EQ(holder.held.Get(), page2);
  Put(0, 0);                                             // a late mark of page 1: not in the list, dropped
  Put(3, 0);
  EXPECT_EQ(holder.found, (std::vector<int>{2, 0}));
  cursor_.RemoveObserver(&holder);                       // an observer that goes is let go of the list first
  EXPECT_EQ(holder.held.Get(), nullptr);
  EXPECT_EQ(page2->GetHolds(), 0);
}

TEST(LineListHoldTest, AListThatGoesWhileHeldStopsTheProcess) {
  EXPECT_DEATH(
      {
        auto* lines = new CLineList;
        CLineListHold hold;
        hold.Set(lines);
        delete lines;
      },
      "check failed");
}

struct MoveCase {
  int line, offset;
  DAXNAVDIRECTION direction;
  DAXUNIT unit;
  const char* shown;  // what the outputs are set, or null when the move is refused
};

// Lines "ab cd", "" and " xy z"; the blank is the only separator.
const MoveCase kMoves[] = {
    {0, 0, DAXNAV_CURRENT, DAXUNIT_WORD, "1:ab |1:|1:|"},
    {0, 3, DAXNAV_CURRENT, DAXUNIT_WORD, "1:cd|1:|1:|"},
    {2, 0, DAXNAV_CURRENT, DAXUNIT_WORD, "1:cd|1:|1:|"},  // separators at a line start: the previous line's word
    {0, 0, DAXNAV_NEXT, DAXUNIT_WORD, "1:cd|1:|1:|"},
    {0, 3, DAXNAV_NEXT, DAXUNIT_WORD, "1:|1:|1:xy |"},
    {2, 4, DAXNAV_NEXT, DAXUNIT_WORD, nullptr},
    {2, 4, DAXNAV_PREVIOUS, DAXUNIT_WORD, "1:|1:|1:xy |"},
    {2, 1, DAXNAV_PREVIOUS, DAXUNIT_WORD, "1:cd|1:|1:|"},
    {0, 1, DAXNAV_PREVIOUS, DAXUNIT_WORD, nullptr},
    {0, 0, DAXNAV_FIRST, DAXUNIT_WORD, nullptr},
    {0, 0, DAXNAV_LAST, DAXUNIT_WORD, nullptr},
    {0, 1, DAXNAV_CURRENT, DAXUNIT_CHARACTER, "1:b|1:|1:|"},
    {0, 4, DAXNAV_NEXT, DAXUNIT_CHARACTER, "1:|1:|1: |"},  // over the empty line
    {2, 4, DAXNAV_NEXT, DAXUNIT_CHARACTER, nullptr},
    {2, 0, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, "1:d|1:|1:|"},
    {0, 0, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, nullptr},
    {0, 4, DAXNAV_FIRST, DAXUNIT_CHARACTER, "1:c|1:|1:|"},
    {0, 0, DAXNAV_LAST, DAXUNIT_CHARACTER, "1: |1:|1:|"},  // the word ends with its separator
    {2, 1, DAXNAV_LAST, DAXUNIT_CHARACTER, "1:|1:|1: |"},
    {0, 9, DAXNAV_CURRENT, DAXUNIT_CHARACTER, nullptr},  // not inside the line
    {0, 0, DAXNAV_PREV10, DAXUNIT_CHARACTER, nullptr},
    {0, 0, DAXNAV_NEXT, DAXUNIT_LINK, nullptr},
};

bool LineCursorTest::MoveAsCase(const MoveCase& c, const PageLines& lines) {
  cursor_.SetPosition(CNodePosition(lines.nodes[static_cast<size_t>(c.line)].Get(), c.offset, 0, 0));
  first_.calls.clear();
  const bool moved = cursor_.Move(c.direction, c.unit);
  if (!c.shown) {
    EXPECT_FALSE(moved);
    EXPECT_TRUE(first_.calls.empty());
    EXPECT_EQ(cursor_.GetPosition().GetOffset(), c.offset);
    return false;
  }
  EXPECT_TRUE(moved);
  return moved;
}

std::string LineCursorTest::Piece(const PageLines& lines) {
  const CLineList* list = cursor_.GetLines();
  std::string piece;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (list->GetAt(i)->length == 0) continue;
    EXPECT_TRUE(piece.empty()) << "a second piece on line " << i;
    piece = std::to_string(i) + ":" + zelora::test::Visible(list->GetAt(i));
    EXPECT_EQ(CurrentNode(), lines.nodes[static_cast<size_t>(i)].Get());
    EXPECT_EQ(cursor_.GetPosition().GetOffset(), list->GetAt(i)->start);
  }
  return piece;
}

TEST_F(LineCursorTest, CharacterAndWordMoves) {
  for (const MoveCase& c : kMoves) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " offset " << c.offset << " direction " << c.direction
                                    << " unit " << c.unit);
    PageLines lines;
    cursor_.SetLines(lines.Make({u"ab cd", u"", u" xy z"}));
    if (!MoveAsCase(c, lines)) {
      EXPECT_EQ(cursor_.GetLines()->GetAt(0)->length, 5);  // lines untouched
      continue;
    }
    EXPECT_EQ(first_.calls, (Calls{std::string("set ") + c.shown}));
    Piece(lines);
  }
}

// The blank a page has between two inline elements without a line of its own ("<b>nets</b> <i>early</i>": the
// packet of "early" is marked BlankBefore) is a stop for a character move, but only where the text view shows it.
// Lines: 0 "nets" (marked, but the list's first), 1 "early" (marked), 2 "Plant", 3 "ing" (runs on), 4 "Ferry"
// (marked, begins an item), 5 "", 6 "x" (marked), 7 " y" (marked, starts with a blank), 8 "z ", 9 "w" (marked,
// after a blank).
const MoveCase kBlankMoves[] = {
    {0, 3, DAXNAV_NEXT, DAXUNIT_CHARACTER, "1:+"},
    {1, -1, DAXNAV_NEXT, DAXUNIT_CHARACTER, "1:e"},
    {1, 0, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, "1:+"},
    {1, -1, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, "0:s"},
    {1, -1, DAXNAV_CURRENT, DAXUNIT_CHARACTER, "1:+"},
    {1, -1, DAXNAV_FIRST, DAXUNIT_CHARACTER, "0:n"},  // the blank ends the word before it
    {1, -1, DAXNAV_LAST, DAXUNIT_CHARACTER, "0:s"},
    {1, -1, DAXNAV_NEXT, DAXUNIT_WORD, "1:early"},
    {1, -1, DAXNAV_PREVIOUS, DAXUNIT_WORD, "0:nets"},
    {1, -1, DAXNAV_CURRENT, DAXUNIT_WORD, "0:nets"},
    {0, 3, DAXNAV_NEXT, DAXUNIT_WORD, "1:early"},  // word moves pass it as before
    {1, 0, DAXNAV_PREVIOUS, DAXUNIT_WORD, "0:nets"},
    {2, 4, DAXNAV_NEXT, DAXUNIT_CHARACTER, "3:i"},  // no blank between the lines
    {3, 2, DAXNAV_NEXT, DAXUNIT_CHARACTER, "4:F"},  // an item begins a line of its own
    {4, 4, DAXNAV_NEXT, DAXUNIT_CHARACTER, "6:+"},  // over the empty line
    {6, 0, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, "6:+"},
    {6, -1, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, "4:y"},
    {6, 0, DAXNAV_NEXT, DAXUNIT_CHARACTER, "7: "},  // the line's own blank is the one
    {8, 1, DAXNAV_NEXT, DAXUNIT_CHARACTER, "9:w"},  // the blank ending the line before is the one
    {0, 0, DAXNAV_PREVIOUS, DAXUNIT_CHARACTER, nullptr},  // nothing before the first line
    {0, -1, DAXNAV_CURRENT, DAXUNIT_CHARACTER, nullptr},
    {3, -1, DAXNAV_CURRENT, DAXUNIT_CHARACTER, nullptr},  // a line with no blank before it
};

TEST_F(LineCursorTest, CharacterMovesStopOnTheBlankBetweenTwoLines) {
  for (const MoveCase& c : kBlankMoves) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << " offset " << c.offset << " direction " << c.direction
                                    << " unit " << c.unit);
    PageLines lines;
    cursor_.SetLines(lines.Make({u"nets", u"early", u"Plant", u"ing", u"Ferry", u"", u"x", u" y", u"z ", u"w"}));
    for (int marked : {0, 1, 4, 6, 7, 9}) lines.attributes[static_cast<size_t>(marked)]->blank = 1;
    lines.attributes[4]->item = 1;
    if (!MoveAsCase(c, lines)) continue;
    EXPECT_EQ(Piece(lines), c.shown);
    EXPECT_EQ(first_.calls, (Calls{"set " + RecordingOutput::Describe(cursor_.GetLines())}));
  }
}

// A character the text could not hold is a separator when its own code is one: here the em dash of STRING 0.
TEST_F(LineCursorTest, ChainCharactersAreSeparatorsByTheirOwnCode) {
  settings_.SetString(StringSetting::kWordDelimiters, " \x97");
  cursor_.SetTextView(&view_);
  cursor_.SetLines(lines_.Make({u"a\u2014b"}));
  ASSERT_TRUE(cursor_.Move(DAXNAV_CURRENT, DAXUNIT_WORD));
  EXPECT_EQ(first_.calls.back(), "set 1:a?|");
}

}  // namespace
