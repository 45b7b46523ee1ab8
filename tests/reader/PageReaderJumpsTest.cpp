// The page reader's jumps, frames, forms and summaries over a component of scripted frames: the navigation-error
// messages of both variants, errors spoken once, the key-repeat throttle, frames read as one page (BOOL 9),
// form controls, access keys and the page summary.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/reader/LineCursor.h"
#include "browser/reader/PageReader.h"
#include "testsupport/ReaderDoubles.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/settings/Settings.h"
#include "speech_services/speech/SpeechManager.h"
#include "testsupport/FakeVekpch.h"
#include "win/time.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeDaxNode;
using zelora::test::FrameBrowser;
using zelora::test::RecordingFrame;
using zelora::test::RecordingGraphicsView;
using zelora::test::RecordingOutput;
using zelora::test::RecordingTextView;

class Jumps : public ::testing::Test {
 protected:
  // A reader over `frames` frames; frame i is titled "Frame<i>".
  void SetUp() override {
    text_.settings = &settings_;
    cursor_.SetTextView(&text_);
    cursor_.AddObserver(&lines_);
    announcer_.AddStatusOutput(&status_);
    announcer_.AddShowOutput(&shown_);
  }
  void Open(size_t frames, bool framesAsOnePage) {
    TearDown();
    browser_ = zelora::com::Make<FrameBrowser>(frames);
    for (size_t i = 0; i < frames; ++i) browser_->frames[i].title = u"Frame" + std::u16string(1, u'0' + static_cast<char16_t>(i));
    settings_.SetBool(BoolSetting::kFramesAsOnePage, framesAsOnePage ? 1 : 0);
    settings_.SetInt(IntSetting::kReadingMode, 0);
    text_.browser = browser_.Get();
    status_.calls.clear();
    shown_.calls.clear();
    reader_ = std::make_unique<CPageReader>(&frame_, &view_, &text_, &announcer_, &settings_, &cursor_, browser_.Get());
    browser_->raiseError = [this](int error) { reader_->OnFireError(error); };
    reader_->OnNewDocuments("http://page.example/");  // takes the page summary (the frame count)
    browser_->calls.clear();
  }
  void TearDown() override {
    if (browser_) browser_->raiseError = nullptr;
    reader_.reset();
  }
  // What the announcer said: status lines and shown lines, in order.
  static std::string Texts(const RecordingOutput& out, const char* prefix) {
    std::string s;
    for (const std::string& c : out.calls)
      if (c.rfind(prefix, 0) == 0) s += c.substr(6, c.size() - 7) + "\n";
    return s;
  }
  std::string Status() const { return Texts(status_, "set 3:"); }
  std::string Shown() const { return Texts(shown_, "set 2:"); }
  std::string Lines() const { return lines_.calls.empty() ? "" : lines_.calls.back(); }

  CSettings settings_;
  CAnnouncer announcer_;
  RecordingOutput status_, shown_, lines_;
  CLineCursor cursor_;
  RecordingFrame frame_;
  RecordingGraphicsView view_;
  RecordingTextView text_;
  ComPtr<FrameBrowser> browser_;
  std::unique_ptr<CPageReader> reader_;
};

TEST_F(Jumps, NavigationErrorsSpeakTheUnitsMessageInBothVariants) {
  const struct {
    size_t frames;
    LONG current;
    int unit, error;
    const char* said;
  } cases[] = {
      {1, 0, DAXUNIT_LINK, DAXERR_NAV_NoNext, "There is no next link."},
      {1, 0, DAXUNIT_ITEM, DAXERR_NAV_NoPrev, "There is no previous item."},
      {1, 0, DAXUNIT_WORD, DAXERR_NAV_NoPrev, "There is no previous item."},
      {1, 0, DAXUNIT_HEADING, DAXERR_NAV_NoneExist, "There are no headings on this page."},
      {1, 0, DAXUNIT_TABLE, DAXERR_NAV_NoCurrent, "There is no current table."},
      {1, 0, DAXUNIT_BLOCK, DAXERR_NAV_NoCurrentFormControl, "There is no form control here."},
      {1, 0, DAXUNIT_FORMCONTROL, DAXERR_NAV_EndOfPage, "End of page."},
      {1, 0, DAXUNIT_STRUCTURE, DAXERR_NAV_NoNext, "This cannot be done here."},
      {3, 1, DAXUNIT_LINK, DAXERR_NAV_NoNext, "There is no next link in frame 2 of 3."},
      {3, 2, DAXUNIT_FORMCONTROL, DAXERR_NAV_NoneExist, "There are no form controls in frame 3 of 3."},
      {3, 0, DAXUNIT_BLOCK, DAXERR_NAV_EndOfPage, "End of frame 1 of 3."},
      {3, 1, DAXUNIT_ITEM, DAXERR_NAV_TopOfPage, "Top of frame 2 of 3."},
      {3, 1, DAXUNIT_HEADING, DAXERR_NAV_NoCurrentTable, "There is no table here."},
      {3, 1, DAXUNIT_HEADING, DAXERR_NAV_NoCurrent, "There is no current heading."},
  };
  for (const auto& c : cases) {
    Open(c.frames, false);
    browser_->current = c.current;
    reader_->SpeakNavigationError(c.error, c.unit);
    EXPECT_EQ(Status(), std::string(c.said) + "\n") << c.unit << " " << c.error << " " << c.frames;
    status_.calls.clear();
  }
  // Without a summary nothing is said.
  browser_->noSummary = true;
  reader_->SpeakNavigationError(DAXERR_NAV_NoNext, DAXUNIT_LINK);
  EXPECT_EQ(Status(), "");
}

TEST_F(Jumps, AJumpGivesItsLinesToTheCursorAndSpeaksEachErrorOnce) {
  Open(1, false);
  browser_->frames[0].units[DAXUNIT_LINK] = {u"one", u"two"};
  EXPECT_EQ(reader_->Jump(DAXNAV_FIRST, DAXUNIT_LINK), 0);
  EXPECT_EQ(Lines(), "set 1:one|");
  EXPECT_EQ(reader_->Jump(DAXNAV_NEXT, DAXUNIT_LINK), 0);
  EXPECT_EQ(Lines(), "set 1:two|");
  // No next link: spoken once, by the jump, with the link's own message.
  EXPECT_EQ(reader_->Jump(DAXNAV_NEXT, DAXUNIT_LINK), DAXERR_NAV_NoNext);
  EXPECT_EQ(Status(), "There is no next link.\n");
  // An error of the component's table is spoken by the Error event and not again by the jump.
  status_.calls.clear();
  browser_->failNext = DAXERR_Internal_Fail;
  EXPECT_EQ(reader_->Jump(DAXNAV_PREVIOUS, DAXUNIT_LINK), DAXERR_Internal_Fail);
  EXPECT_EQ(Status(), "This cannot be done here.\n");
  // The component's position follows the cursor before each jump.
  EXPECT_NE(std::find(browser_->calls.begin(), browser_->calls.end(), "setpor 0"), browser_->calls.end());
}

TEST_F(Jumps, LineMovesShowWithoutSpeakingAndAChangedChoiceIsShown) {
  Open(1, false);
  browser_->frames[0].units[DAXUNIT_ITEM] = {u"first", u"second"};
  EXPECT_EQ(reader_->JumpByUnit(DAXNAV_FIRST), 0);
  ASSERT_NE(cursor_.GetLines(), nullptr);
  EXPECT_EQ(cursor_.GetLines()->GetAt(0)->length, 0);
  EXPECT_EQ(Lines(), "set 1:|");
  // A navigation error of a structure jump has no message of its own.
  EXPECT_EQ(reader_->JumpAndShow(DAXNAV_CURRENT, DAXUNIT_STRUCTURE), DAXERR_NAV_NoneExist);
  EXPECT_EQ(Status(), "This cannot be done here.\n");
  // A select box changed its choice: the option is shown, the box's children shown for it meanwhile.
  ComPtr<FakeDaxNode> select = zelora::com::Make<FakeDaxNode>();
  select->allowChildren = 0;
  ComPtr<FakeDaxNode> option = zelora::com::Make<FakeDaxNode>();
  option->attributes->cls = ELTCLASS_OPTION;
  browser_->porNode = static_cast<IDispatch*>(option.Get());
  EXPECT_EQ(reader_->OnOptionChanged(select.Get(), DAXUNIT_ITEM), 0);
  EXPECT_EQ(select->calls, (Calls{"show children 1", "show children 0"}));
  EXPECT_EQ(Lines(), "set 1:first|");
}

TEST_F(Jumps, TheSameJumpWithinTheRepeatWindowThrottlesSpeech) {
  zelora::win::ManualClock clock(5000);
  zelora::win::SetClockForTesting(&clock);
  Open(1, false);
  browser_->frames[0].units[DAXUNIT_ITEM] = {u"a", u"b", u"c", u"d", u"e"};
  DWORD now = 1000;
  SpeechManagerServices services;
  services.tick = [&now] { return now; };
  zelora::test::Vek().Reset();
  CSpeechManager speech(&settings_, &cursor_, std::move(services));
  reader_->SetSpeechManager(&speech);
  zelora::test::Vek().speaking = 1;
  speech.Stop();  // the throttle counts from the last stop
  zelora::test::Vek().speaking = 0;
  CLineList list;
  list.Add(new CLineRecord(LINE_MESSAGE, "spoken?", 0x409));
  auto throttled = [&] {
    zelora::test::Vek().Take();
    speech.Speak(&list);
    const bool silent = zelora::test::Vek().Take().empty();
    speech.SetThrottle(false);  // as the text view does on key release
    return silent;
  };

  reader_->Jump(DAXNAV_NEXT, DAXUNIT_ITEM);
  clock.Advance(99);
  reader_->Jump(DAXNAV_NEXT, DAXUNIT_ITEM);  // held key
  EXPECT_TRUE(throttled());
  clock.Advance(100);
  reader_->Jump(DAXNAV_NEXT, DAXUNIT_ITEM);  // outside the window
  EXPECT_FALSE(throttled());
  clock.Advance(10);
  reader_->Jump(DAXNAV_NEXT, DAXUNIT_LINK);  // another unit
  EXPECT_FALSE(throttled());
  reader_->ResetRepeat();  // key released
  reader_->Jump(DAXNAV_NEXT, DAXUNIT_LINK);
  EXPECT_FALSE(throttled());
  zelora::win::SetClockForTesting(nullptr);
}

TEST_F(Jumps, FramesAsOnePageCrossToTheNextFrameAndAnnounceIt) {
  Open(3, true);
  browser_->frames[0].units[DAXUNIT_ITEM] = {u"zero"};
  browser_->frames[1].units[DAXUNIT_ITEM] = {u"one a", u"one b"};
  browser_->frames[2].units[DAXUNIT_ITEM] = {u"two a", u"two b"};
  browser_->current = 1;
  browser_->frames[1].pos[DAXUNIT_ITEM] = 1;
  EXPECT_EQ(reader_->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), 0);
  EXPECT_EQ(browser_->current, 2);
  EXPECT_EQ(Lines(), "set 1:two a|");
  EXPECT_EQ(Shown(), "Leaving frame 2.\nFrame 3: Frame2\n");
  EXPECT_EQ(Status(), "");

  // At the end of the last frame the frameset message is spoken, once.
  browser_->frames[2].pos[DAXUNIT_ITEM] = 1;
  EXPECT_EQ(reader_->Jump(DAXNAV_NEXT, DAXUNIT_ITEM), DAXERR_NAV_EndOfPage);
  EXPECT_EQ(Status(), "End of frame 3 of 3.\n");
  EXPECT_EQ(browser_->current, 2);
}

TEST_F(Jumps, FirstAndLastJumpsOverFramesFindTheUnitInAnotherFrame) {
  Open(3, true);
  browser_->frames[2].units[DAXUNIT_LINK] = {u"late link", u"later link"};
  browser_->frames[0].units[DAXUNIT_HEADING] = {u"early heading"};
  settings_.SetInt(IntSetting::kReadingMode, 4);
  EXPECT_EQ(reader_->Jump(DAXNAV_FIRST, DAXUNIT_LINK), 0);
  EXPECT_EQ(browser_->current, 2);
  EXPECT_EQ(Lines(), "set 1:late link|");
  // A last heading starts in the last frame and walks backwards.
  EXPECT_EQ(reader_->Jump(DAXNAV_LAST, DAXUNIT_HEADING), 0);
  EXPECT_EQ(browser_->current, 0);
  EXPECT_EQ(Lines(), "set 1:early heading|");
  EXPECT_EQ(Status(), "");
  // No frame has the unit: the walk ends and the error is spoken once.
  EXPECT_EQ(reader_->Jump(DAXNAV_FIRST, DAXUNIT_TABLE), DAXERR_NAV_NoneExist);
  EXPECT_EQ(Status(), "There are no tables in frame 3 of 3.\n");
}

TEST_F(Jumps, FormControlsAreEditedActivatedAndReadAgain) {
  Open(1, false);
  browser_->frames[0].units[DAXUNIT_ITEM] = {u"field"};
  browser_->frames[0].pos[DAXUNIT_ITEM] = 0;
  ComPtr<FakeDaxNode> field = zelora::com::Make<FakeDaxNode>();
  field->attributes->cls = ELTCLASS_INPUT_Text;
  field->readOnly = 1;
  EXPECT_EQ(reader_->EditFormField(field.Get(), false), 0);
  EXPECT_EQ(Status(), "This field is read-only.\n");
  EXPECT_EQ(Lines(), "set 1:field|");  // read again
  field->readOnly = 0;
  reader_->EditFormField(field.Get(), false);
  EXPECT_EQ(frame_.calls, (Calls{"field dialog"}));

  // A button that its activation removed from the page: the position goes to its former place.
  ComPtr<FakeDaxNode> button = zelora::com::Make<FakeDaxNode>();
  button->attributes->cls = ELTCLASS_BUTTON;
  button->renderable = 0;
  browser_->calls.clear();
  EXPECT_EQ(reader_->EditFormField(button.Get(), true), 1);
  EXPECT_EQ(button->calls, (Calls{"ordinal"}));
  EXPECT_EQ(browser_->calls.back(), "por from ordinal");
  EXPECT_NE(std::find(browser_->calls.begin(), browser_->calls.end(), "activate 1"), browser_->calls.end());
  EXPECT_EQ(reader_->EditFormField(nullptr, false), 1);
}

TEST_F(Jumps, AccessKeysAreLookedForInEveryFrameOnce) {
  Open(3, true);
  browser_->frames[2].accessKeys = u"sk";
  browser_->current = 1;
  EXPECT_TRUE(reader_->ActivateAccessKey(u'k'));
  EXPECT_EQ(browser_->current, 2);
  EXPECT_NE(std::find(browser_->calls.begin(), browser_->calls.end(), "access key k in 2"), browser_->calls.end());
  // A key no frame has: the walk stops at the last frame instead of going round.
  EXPECT_FALSE(reader_->ActivateAccessKey(u'x'));
  settings_.SetBool(BoolSetting::kFramesAsOnePage, 0);
  browser_->current = 0;
  EXPECT_FALSE(reader_->ActivateAccessKey(u'k'));
  EXPECT_EQ(browser_->current, 0);
}

TEST_F(Jumps, PageSummaryCountsEveryFrameAndSaysOnlyWhatIsThere) {
  Open(1, false);
  browser_->frames[0].title = u"";
  EXPECT_EQ(reader_->SpeakPageSummary(), 0);
  EXPECT_EQ(Shown(), "Page summary.\n");

  Open(3, true);
  browser_->frames[0].summary->links = 2;
  browser_->frames[2].summary->links = 3;
  browser_->frames[1].summary->tables = 1;
  browser_->current = 1;
  shown_.calls.clear();
  EXPECT_EQ(reader_->SpeakPageSummary(), 0);
  EXPECT_EQ(Shown(), "Page summary. Title: Frame1. 3 frames. 5 links and controls. 1 tables.\n");
  EXPECT_EQ(browser_->current, 1);
  EXPECT_EQ(reader_->SpeakWhereAmI(), 0);
  EXPECT_EQ(shown_.calls.back(), "set 2:Where: here|");
}

}  // namespace
