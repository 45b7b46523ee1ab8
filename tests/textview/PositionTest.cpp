// Following the reading position: per reading mode (caret, word, one or two characters), with highlighting
// off, through the node search (resumed where it stopped, wrapping once), and for nodes that are not shown.
#include "TextViewFixture.h"

#include <QTextEdit>

namespace zelora::test {
namespace {

class PositionTest : public TextViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TextViewTest::SetUp());
    settings.SetString(StringSetting::kWordDelimiters, "\t\n ,.");
  }
  // Shows the page: "Sunny and warm, today." then the item "Go home" and, when asked, a line of the given
  // text (a short line sets a width flag in reading mode 3).
  void Show(const char16_t* extra = nullptr) {
    page = std::make_unique<ViewLines>();
    page->Add(u"Sunny and warm, today.");
    page->Add(u"Go home")->item = 1;
    if (extra) page->Add(extra);
    view->SetLines(&page->list);
    Edit().SetSel(0, 0);
  }
  void Move(int line, int offset) { view->SetPosition(CNodePosition(page->NodeOf(line), offset, 0, 0)); }
  int Caret() { return static_cast<QTextEdit*>(view->GetWidget())->textCursor().position(); }
  std::string Selected() {
    const CHARRANGE r = Selection();
    return std::to_string(r.cpMin) + "-" + std::to_string(r.cpMax) + " '" + SelectedText() + "'";
  }

  std::unique_ptr<ViewLines> page;
};

TEST_F(PositionTest, EachReadingModeSelectsItsUnitWithTheCaretAtThePosition) {
  const struct {
    int mode;
    const char16_t* extra;
    int line, offset;
    const char* want;
  } cases[] = {
      {0, nullptr, 0, 6, "6-10 'and '"},            // the word and the delimiters after it
      {2, nullptr, 0, 10, "10-16 'warm, '"},        // a run of delimiters
      {0, nullptr, 0, 16, "16-23 'today.\r\n'"},    // the item's break is a delimiter too
      {0, nullptr, 1, 3, "26-30 'home'"},           // the second node starts after its break
      {1, nullptr, 0, 6, "6-6 ''"},                 // caret mode: the caret alone
      {3, u"x", 0, 6, "6-7 'a'"},                   // a line of one character: one character
      {3, u"xy", 0, 6, "6-8 'an'"},                 // a line of two: two characters
      {3, nullptr, 0, 6, "6-10 'and '"},            // no short line: the word
      {0, u"x", 0, 6, "6-10 'and '"},               // short lines count only in mode 3
  };
  for (const auto& c : cases) {
    settings.SetInt(IntSetting::kReadingMode, c.mode);
    Show(c.extra);
    Move(c.line, c.offset);
    EXPECT_EQ(Selected(), c.want) << "mode " << c.mode << " offset " << c.offset;
    const int start = view->GetNodeStart(c.line) + c.offset;
    EXPECT_EQ(Caret(), start) << "mode " << c.mode;
  }
}

TEST_F(PositionTest, HighlightingOffMovesNothing) {
  Show();
  Move(0, 6);
  ASSERT_EQ(Selected(), "6-10 'and '");
  settings.SetBool(BoolSetting::kHighlighting, 0);
  Move(1, 3);
  EXPECT_EQ(Selected(), "6-10 'and '");
}

TEST_F(PositionTest, TheNodeSearchResumesWrapsAndIgnoresNodesNotShown) {
  ViewLines lines;
  for (const char16_t* t : {u"one", u"two", u"three", u"four"}) lines.Add(t)->item = 1;
  view->SetLines(&lines.list);
  const auto at = [&](int line) {
    view->SetPosition(CNodePosition(lines.NodeOf(line), 0, 0, 0));
    return SelectedText();
  };
  EXPECT_EQ(at(2), "three\r\n");
  EXPECT_EQ(at(3), "four");
  EXPECT_EQ(at(1), "two\r\n");  // before the last node found: the search wraps
  EXPECT_EQ(at(0), "one\r\n");

  // A node the view does not show selects nothing; the next position is found again.
  ViewLines other;
  other.Add(u"elsewhere");
  Edit().SetSel(0, 0);
  view->SetPosition(CNodePosition(other.NodeOf(0), 0, 0, 0));
  EXPECT_EQ(Selected(), "0-0 ''");
  EXPECT_EQ(at(3), "four");
  // An offset beyond the shown text selects nothing either.
  Edit().SetSel(0, 0);
  view->SetPosition(CNodePosition(lines.NodeOf(3), 40, 0, 0));
  EXPECT_EQ(Selected(), "0-0 ''");
  // After Clear nothing is found, and appended lines are followed from their own starts.
  view->Clear();
  ViewLines appended;
  appended.Add(u"alpha beta");
  view->AppendLines(&appended.list);
  view->SetPosition(CNodePosition(lines.NodeOf(0), 0, 0, 0));
  EXPECT_EQ(SelectedText(), "");
  view->SetPosition(CNodePosition(appended.NodeOf(0), 6, 0, 0));
  EXPECT_EQ(SelectedText(), "beta");
}

// The blank between two inline elements that no line holds ("<b>nets</b> <i>early</i>") is shown in front of the
// second line; a move by character that stops on it (offset -1 of that line, the line narrowed to start -1) puts
// the caret there, both when the narrowed list is shown and when the position follows; a line with no blank
// shown before it has no such place.
TEST_F(PositionTest, TheBlankBeforeALineIsTheOneShownInFrontOfIt) {
  settings.SetInt(IntSetting::kReadingMode, 1);
  ViewLines lines;
  lines.Add(u"nets");
  lines.Add(u"early")->blank = 1;
  lines.Add(u"ing");
  for (int i : {0, 2}) lines.list.GetAt(i)->length = 0;
  lines.list.GetAt(1)->start = CNodePosition::kBlankBefore;
  lines.list.GetAt(1)->length = 1;
  view->SetLines(&lines.list);
  ASSERT_EQ(view->GetNodeStart(1), 5);  // "nets early" + "ing"
  EXPECT_EQ(Selected(), "4-4 ''");
  Edit().SetSel(0, 0);
  view->SetPosition(CNodePosition(lines.NodeOf(1), CNodePosition::kBlankBefore, 0, 0));
  EXPECT_EQ(Caret(), 4);
  Edit().SetSel(0, 0);
  view->SetPosition(CNodePosition(lines.NodeOf(2), CNodePosition::kBlankBefore, 0, 0));
  EXPECT_EQ(Caret(), 0);
}

}  // namespace
}  // namespace zelora::test
