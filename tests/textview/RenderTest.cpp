// Rendering: each line in the format of its display class, read back from the control; the system format
// and background; special characters with their display texts and the expansion map; the unknown-language
// notice; node entries, line ends, item breaks and collected ranges.
#include <algorithm>
#include <fstream>

#include "TextViewFixture.h"
#include "speech_services/dictionary/EntityTable.h"
#include "speech_services/settings/ResourceStrings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/FakeVekpch.h"
#include "testsupport/Support.h"
#include "win/display.h"
#include "zelres/StringIds.h"

namespace zelora::test {
namespace {

// Gives every display class its own face, size, colour and effects.
void DistinctClasses(CSettings& s) {
  struct Class {
    StringSetting face;
    IntSetting size, red;
    BoolSetting bold;
  };
  const Class classes[] = {
      {StringSetting::kSearchResultFont, IntSetting::kSearchResultSize, IntSetting::kSearchResultRed,
       BoolSetting::kSearchResultBold},
      {StringSetting::kVisitedLinkFont, IntSetting::kVisitedLinkSize, IntSetting::kVisitedLinkRed,
       BoolSetting::kVisitedLinkBold},
      {StringSetting::kLinkFont, IntSetting::kLinkSize, IntSetting::kLinkRed, BoolSetting::kLinkBold},
      {StringSetting::kListItemFont, IntSetting::kListItemSize, IntSetting::kListItemRed, BoolSetting::kListItemBold},
      {StringSetting::kHeadingFont, IntSetting::kHeadingSize, IntSetting::kHeadingRed, BoolSetting::kHeadingBold},
      {StringSetting::kMetaTextFont, IntSetting::kMetaTextSize, IntSetting::kMetaTextRed, BoolSetting::kMetaTextBold},
      {StringSetting::kNormalFont, IntSetting::kNormalSize, IntSetting::kNormalRed, BoolSetting::kNormalBold}};
  int n = 0;
  for (const Class& c : classes) {
    s.SetString(c.face, "Face" + std::to_string(Number(c.face)));
    s.SetInt(c.size, 10 + n);
    s.SetInt(c.red, 10 * n + 1), s.SetInt(c.red + 1, 20 * n + 2), s.SetInt(c.red + 2, 30 * n + 3);
    for (int e = 0; e < 4; ++e) s.SetBool(c.bold + e, (n >> e & 1) != (e == 3 && n == 0));
    ++n;
  }
  for (BoolSetting asNormal :
       {BoolSetting::kSearchResultLikeNormal, BoolSetting::kVisitedLinkLikeNormal, BoolSetting::kLinkLikeNormal,
        BoolSetting::kListItemLikeNormal, BoolSetting::kHeadingLikeNormal, BoolSetting::kMetaTextLikeNormal})
    s.SetBool(asNormal, 0);
}

void ExpectFormat(const CHARFORMAT2& got, const CHARFORMAT2& want, const std::string& what) {
  EXPECT_STREQ(got.szFaceName, want.szFaceName) << what;
  EXPECT_EQ(got.yHeight, want.yHeight) << what;
  EXPECT_EQ(got.crTextColor, want.crTextColor) << what;
  const DWORD effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT;
  EXPECT_EQ(got.dwEffects & effects, want.dwEffects & effects) << what;
}

TEST_F(TextViewTest, EveryDisplayClassReadsBackAsItsLinesFormat) {
  DistinctClasses(settings);
  settings.SetBool(BoolSetting::kLinkLikeNormal, 1);  // links drawn as normal text
  struct Case {
    const char16_t* text;
    LONG search, visited, link, listItem, header, meta;
    DisplayClass want;
  } cases[] = {
      {u"found", 1, 1, 1, 0, 0, 0, DisplayClass::kSearchResult},  // the first class that applies wins
      {u"visited", 0, 1, 1, 0, 1, 0, DisplayClass::kVisitedLink},
      {u"link as normal", 0, 0, 1, 0, 0, 0, DisplayClass::kNormalText},
      {u"link in a heading", 0, 0, 1, 0, 1, 0, DisplayClass::kHeading},
      {u"list item", 0, 0, 0, 1, 0, 1, DisplayClass::kListItem},
      {u"heading", 0, 0, 0, 0, 1, 0, DisplayClass::kHeading},
      {u"meta", 0, 0, 0, 0, 0, 1, DisplayClass::kMetaText},
      {u"plain", 0, 0, 0, 0, 0, 0, DisplayClass::kNormalText},
  };
  ViewLines page;
  for (const Case& c : cases) {
    Attributes* a = page.Add(c.text);
    a->search = c.search, a->visited = c.visited, a->link = c.link, a->listItem = c.listItem, a->header = c.header;
    a->meta = c.meta;
  }
  view->SetLines(&page.list);
  ASSERT_EQ(ControlText(), "foundvisitedlink as normallink in a headinglist itemheadingmetaplain");
  const std::vector<int>& ends = view->GetLineEnds();
  ASSERT_EQ(ends.size(), std::size(cases));
  int from = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    CHARFORMAT2 want{};
    ClassCharFormat(&settings, cases[i].want, &want);
    ExpectFormat(FormatAt(from), want, "line " + std::to_string(i));
    ExpectFormat(FormatAt(ends[i] - 1), want, "end of line " + std::to_string(i));
    from = ends[i];
  }

  // A settings change applied to what is shown: links are a class again, the background is INT 50-52.
  settings.SetBool(BoolSetting::kLinkLikeNormal, 0);
  settings.SetInt(IntSetting::kBackgroundRed, 0x12), settings.SetInt(IntSetting::kBackgroundGreen, 0x34),
      settings.SetInt(IntSetting::kBackgroundBlue, 0x56);
  view->ApplyColors();
  CHARFORMAT2 link{};
  ClassCharFormat(&settings, DisplayClass::kLink, &link);
  ExpectFormat(FormatAt(ends[1]), link, "link after the change");
  EXPECT_EQ(Edit().SetBackgroundColor(FALSE, 0), RGB(0x12, 0x34, 0x56));
}

TEST_F(TextViewTest, SystemColoursGiveEveryLineTheSystemFormatAndBackground) {
  DistinctClasses(settings);
  settings.SetBool(BoolSetting::kSystemColours, 1);
  ViewLines page;
  page.Add(u"Heading")->header = 1;
  page.Add(u"link")->link = 1;
  page.Add(u"text");
  view->SetLines(&page.list);
  CHARFORMAT2 system{};
  ASSERT_TRUE(SystemCharFormat(&system));
  for (int at : {0, 7, 11}) ExpectFormat(FormatAt(at), system, "at " + std::to_string(at));
  view->ApplyColors();
  EXPECT_EQ(Edit().SetBackgroundColor(FALSE, 0), GetSysColor(COLOR_WINDOW));
  for (int at : {0, 7, 11}) ExpectFormat(FormatAt(at), system, "applied at " + std::to_string(at));
}

TEST(SystemCharFormat, SizeIsRoundedToWholePointsKeepingHalves) {
  const struct {
    double points;
    LONG twips;
  } cases[] = {{9.0, 180}, {9.33, 180}, {9.49, 180}, {9.5, 190}, {9.52, 200}, {9.75, 200}, {12.0, 240}};
  for (const auto& c : cases) EXPECT_EQ(PointsToTwips(c.points), c.twips) << c.points;
}

class SpecialCharacters : public TextViewTest {
 protected:
  void SetUp() override {
    const std::string folder = TempDir("entities") + "/";
    std::ofstream(folder + "specent.tbl") << "# test table\n169,copyright,(c)\n8212,dash\n";
    CEntityTable::Shared().SetFolder(folder);
    CEntityTable::Shared().Load();
    ASSERT_NO_FATAL_FAILURE(TextViewTest::SetUp());
  }
};

TEST_F(SpecialCharacters, DisplayTextsAndTheirMap) {
  ViewLines page;
  // caf\xE9 has no entity: its own byte; \x20AC none either: its ANSI form; \xA9 shows its second text;
  // \x2014 only a first text.
  page.Add(u"caf\u00E9 \u20AC5 \u00A9 Orv \u2014 end");
  view->SetLines(&page.list);
  EXPECT_EQ(view->GetShownText().Str(), "caf\xE9 \x80" "5 (c) Orv dash end");
  EXPECT_EQ(view->GetExpansionCount(), 4u);
  int width = 0;
  const struct {
    int offset, extra, width;
  } cases[] = {{0, 0, 0}, {3, 0, 1}, {8, 0, 3}, {9, 2, 0}, {14, 2, 4}, {16, 5, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->ExpansionBefore(CNodePosition(page.NodeOf(0), c.offset, 0, 0), &width), c.extra) << c.offset;
    EXPECT_EQ(width, c.width) << c.offset;
  }
  // The word after the entities is selected where it is shown.
  view->SetPosition(CNodePosition(page.NodeOf(0), 16, 0, 0));
  EXPECT_EQ(SelectedText(), "end");

  // Showing the page again, or a second line of the same node, counts nothing twice; Stop empties the map.
  page.Add(u"caf\u00E9 \u20AC5 \u00A9 Orv \u2014 end", page.NodeOf(0));
  view->SetLines(&page.list);
  EXPECT_EQ(view->GetExpansionCount(), 4u);
  EXPECT_EQ(view->ExpansionBefore(CNodePosition(page.NodeOf(0), 16, 0, 0), &width), 5);
  view->Stop();
  EXPECT_EQ(view->GetExpansionCount(), 0u);
  EXPECT_EQ(view->ExpansionBefore(CNodePosition(page.NodeOf(0), 16, 0, 0), &width), 0);
  view->SetLines(&page.list);
  view->Clear();
  EXPECT_EQ(view->GetExpansionCount(), 0u);
}

TEST_F(TextViewTest, UnknownLanguageShowsTheNoticeInItsLinesFormat) {
  DistinctClasses(settings);
  ViewLines page;
  page.Add(u"Hello");
  page.Add(u"Link text", nullptr, 127)->link = 1;
  view->SetLines(&page.list);
  EXPECT_EQ(ControlText(), "HelloLink text");  // the notice is off
  settings.SetBool(BoolSetting::kSkipUnspeakableLines, 1);
  view->SetLines(&page.list);
  const std::string notice = "[ " + LoadResString(StringId::kLanguageCannotBeSpoken) + " ]";
  ASSERT_GT(notice.size(), 4u);
  EXPECT_EQ(ControlText(), "Hello" + notice);
  CHARFORMAT2 link{};
  ClassCharFormat(&settings, DisplayClass::kLink, &link);
  ExpectFormat(FormatAt(5), link, "notice");
  // A language override that every line takes.
  settings.SetInt(IntSetting::kCurrentLanguage, 127);
  view->SetLines(&page.list);
  EXPECT_EQ(ControlText(), notice + notice);
  // A language the speech engine has no voice for (the recording library offers English, French, German).
  settings.SetInt(IntSetting::kCurrentLanguage, 0);
  Vek().Reset();
  CSpeechManager speech(&settings, nullptr);
  frame.parts.speechManager = &speech;
  view->ApplyColors();  // takes the parts it lacks
  ViewLines voices;
  voices.Add(u"Guten Tag", nullptr, 0x0407);
  voices.Add(u"Konnichiwa", nullptr, 0x0411);
  view->SetLines(&voices.list);
  EXPECT_EQ(ControlText(), "Guten Tag" + notice);
}

TEST_F(TextViewTest, NodesLineEndsItemBreaksAndCollectedRanges) {
  ViewLines page;
  page.Add(u"First item")->item = 1;  // no break before the first line
  IDispatch* shared = page.Add(u"more")->item == 0 ? page.NodeOf(1) : nullptr;
  page.Add(u" of it", shared);  // the same node: no second entry
  page.Add(u"Second")->item = 1;
  view->SetLines(&page.list);
  EXPECT_EQ(ControlText(), "First itemmore of it\nSecond");
  EXPECT_EQ(Edit().GetTextLength(), static_cast<long>(view->GetShownText().GetLength()));
  ASSERT_EQ(view->GetNodeCount(), 3);
  EXPECT_EQ(view->GetNodeStart(0), 0);
  EXPECT_EQ(view->GetNodeStart(1), 10);
  EXPECT_EQ(view->GetNodeStart(2), 21);
  EXPECT_EQ(view->GetLineEnds(), (std::vector<int>{10, 14, 20, 27}));
  // An offset's entry and its line: the lines that share a node are told apart by their ends.
  const struct {
    int offset, entry, line;
  } cases[] = {{0, 0, 0}, {10, 1, 0}, {12, 1, 1}, {16, 1, 2}, {20, 1, 2}, {21, 2, 3}, {27, 2, 3}, {40, 2, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(view->EntryOf(c.offset), c.entry) << c.offset;
    EXPECT_EQ(view->LineOf(c.offset), c.line) << c.offset;
  }
  EXPECT_EQ(Selection().cpMin, 0);  // the first line with text, from its start

  // Appended lines: an item gets its break even first; a collected range shows only its part of each line. A
  // packet that follows a blank of the page ("<b>Third</b> <i>and</i>") shows it, once.
  ViewLines more;
  more.Add(u"Third")->item = 1;
  more.Add(u"and")->blank = 1;
  more.Add(u" so")->blank = 1;
  view->AppendLines(&more.list);
  EXPECT_EQ(ControlText(), "First itemmore of it\nSecond\nThird and so");
  EXPECT_EQ(view->GetLineEnds(), (std::vector<int>{10, 14, 20, 27, 33, 37, 40}));
  EXPECT_EQ(view->GetNodeStart(4), 34);
  view->Clear();
  EXPECT_EQ(ControlText(), "");
  EXPECT_EQ(view->GetNodeCount(), 0);
  EXPECT_FALSE(view->IsReadingContinuously());
  ViewLines range;
  range.Add(u"Not this but that")->item = 1;
  range.list.GetAt(0)->start = 9, range.list.GetAt(0)->length = 8;
  range.Add(u"Then this")->item = 1;
  range.Add(u"too")->blank = 1;
  view->RenderDocument(&range.list);
  EXPECT_EQ(ControlText(), "but that\nThen this too");
  EXPECT_TRUE(view->IsReadingContinuously());
  EXPECT_TRUE(view->GetLineEnds().empty());

  // An empty list: an empty view with the caret at 0.
  CLineList empty;
  view->SetLines(&empty);
  EXPECT_EQ(ControlText(), "");
  EXPECT_EQ(Selection().cpMin, 0);
  EXPECT_EQ(Selection().cpMax, 0);
  EXPECT_EQ(view->SendMessage(WM_GETTEXTLENGTH), 0);
  view->ReleaseLines(&empty);
}

}  // namespace
}  // namespace zelora::test

namespace zelora::test {
namespace {

TEST_F(TextViewTest, PaneHeightIsRecordedOnceAfterLayoutAndFocusIsAnnounced) {
  settings.SetBool(BoolSetting::kTextPaneShown, 1);
  settings.SetInt(IntSetting::kTextHeight, 100);
  ReaderPaneSizing& sizing = frame.sizing;
  const LPARAM size = MAKELPARAM(600, 250);
  view->SendMessage(WM_SIZE, 0, size);  // layout pending: nothing recorded
  EXPECT_EQ(settings.GetInt(IntSetting::kTextHeight), 100);
  sizing.layoutPending = false;
  sizing.text.sizeRecorded = true;
  view->SendMessage(WM_SIZE, 0, size);
  EXPECT_EQ(settings.GetInt(IntSetting::kPreviousTextHeight), 100);
  EXPECT_EQ(settings.GetInt(IntSetting::kTextHeight), 250);
  EXPECT_TRUE(sizing.text.usePrevious);
  EXPECT_FALSE(sizing.text.sizeRecorded);
  EXPECT_EQ(sizing.text.recording, 2);
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(600, 300));  // recorded already
  EXPECT_EQ(settings.GetInt(IntSetting::kTextHeight), 250);
  // While the user sizes the frame every message keeps the state at 2; otherwise it falls back to 0 only
  // from a state other than 2.
  sizing.text.recording = 1;
  view->SendMessage(WM_NULL);
  EXPECT_EQ(sizing.text.recording, 0);
  sizing.userSizing = true;
  view->SendMessage(WM_NULL);
  EXPECT_EQ(sizing.text.recording, 2);

  frame.calls.clear();
  view->SendMessage(WM_SETFOCUS);
  EXPECT_EQ(frame.calls, (Calls{"announce pane"}));
}

// A page of one huge paragraph is shown as paragraphs of a few kilobytes: the control lays a paragraph out again at
// every insertion into it, so one of megabytes would hold the window for minutes. The words and the lines'
// places stay as they were; only blanks become line breaks.
TEST_F(TextViewTest, AHugeParagraphIsShownInParagraphsOfAFewKilobytes) {
  std::string words;
  while (words.size() < 3000) words += "words of a paragraph ";
  const struct {
    std::vector<std::string> lines;
  } cases[] = {
      {std::vector<std::string>(12, words)},                   // lines that join into one paragraph
      {{std::string(40000, 'a') + " " + words}},               // one line, its first run too long to break
      {{words + words + words + words + words + words}},        // one line of many words
  };
  for (const auto& c : cases) {
    ViewLines page;
    std::string all;
    for (const std::string& line : c.lines) {
      page.Add(std::u16string(line.begin(), line.end()));
      all += line;
    }
    view->SetLines(&page.list);
    const std::string shown = ControlText();
    std::string joined = shown;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, all);
    EXPECT_EQ(view->GetLineEnds().size(), c.lines.size());
    size_t longest = 0, start = 0;
    for (size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
      longest = std::max(longest, end - start);
    longest = std::max(longest, shown.size() - start);
    // A paragraph ends at the first blank after a few kilobytes: only a run without one is longer.
    EXPECT_LE(longest, std::max<size_t>(8192 + 64, all.find(' ')));
  }
}

}  // namespace
}  // namespace zelora::test
