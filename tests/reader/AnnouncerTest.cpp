// The announcer's channels, the MIDI cue player on its hidden MCI window, and the page summary.
#include <string>

#include <gtest/gtest.h>

#include "browser/reader/Announcer.h"
#include "browser/reader/MidiPlayer.h"
#include "browser/reader/PageSummary.h"
#include "testsupport/ReaderDoubles.h"

namespace {

using zelora::com::ComPtr;
using zelora::test::Calls;
using zelora::test::FakeSummary;
using zelora::test::RecordingOutput;

TEST(Announcer, ChannelsReachTheirOutputsInOrderWithTheirKinds) {
  CAnnouncer a;
  RecordingOutput speech, status;
  a.AddSpeakOutput(&speech);
  a.AddStatusOutput(&speech);
  a.AddStatusOutput(&status);
  a.AddShowOutput(&speech);
  a.AddShowOutput(nullptr);  // ignored
  a.Speak("one", false);
  a.SpeakStatus("two", true);
  a.SpeakAndShow("three", false);
  EXPECT_EQ(speech.calls, (Calls{"set 5:one|", "stop", "set 3:two|", "set 2:three|"}));
  EXPECT_EQ(status.calls, (Calls{"stop", "set 3:two|"}));
}

TEST(Announcer, EachAnnouncementReplacesTheChannelsLine) {
  CAnnouncer a;
  RecordingOutput out;
  a.AddSpeakOutput(&out);
  a.Speak("first", false);
  CLineList* list = out.last;
  a.Speak("second", false);
  EXPECT_EQ(out.last, list);  // the channel's own list, holding only the new line
  EXPECT_EQ(out.calls, (Calls{"set 5:first|", "set 5:second|"}));
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetAt(0)->start, 0);
  EXPECT_EQ(list->GetAt(0)->length, 6);
}

TEST(Announcer, ChannelWithoutOutputsKeepsItsLine) {
  CAnnouncer a;
  RecordingOutput out;
  a.SpeakStatus("nobody hears this", true);  // no output yet: nothing happens
  a.AddStatusOutput(&out);
  EXPECT_TRUE(out.calls.empty());
  a.Speak("speak channel has no output", true);
  EXPECT_TRUE(out.calls.empty());
}

TEST(MidiPlayer, OpensPlaysAndStops) {
  CMidiPlayer p;
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(p.Stop(), -1);  // idle
  EXPECT_EQ(p.Open(""), 0);
  EXPECT_EQ(p.Path(), "");
  EXPECT_NE(p.Open(ZELORA_BUILD_PROGRAM_DIR "/no-such-cue.mid"), 0);
  EXPECT_EQ(p.Path(), "");
  const std::string cue = ZELORA_SOURCE_DIR "/resources/sounds/Tic-toc.mid";
  ASSERT_EQ(p.Open(cue), 0);
  EXPECT_EQ(p.Path(), cue);
  ASSERT_EQ(p.Play(), 0);
  EXPECT_TRUE(p.IsPlaying());
  EXPECT_EQ(p.Stop(), 0);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(p.Stop(), -1);
  // Opening another file while one plays stops it; an empty path forgets the file.
  ASSERT_EQ(p.Play(), 0);
  EXPECT_EQ(p.Open(""), 0);
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_EQ(p.Path(), "");
  EXPECT_NE(p.Play(), 0);  // nothing open
}

TEST(PageSummary, ReadsAndAddsUp) {
  CPageSummary empty;
  EXPECT_EQ(empty.Title, "");
  EXPECT_EQ(empty.ParentFrame, -1);
  EXPECT_EQ(empty.Links, 0);
  CPageSummary none(nullptr);
  EXPECT_EQ(none.ParentFrame, -1);
  ComPtr<zelora::test::Node> foreign = zelora::com::Make<zelora::test::Node>();
  EXPECT_EQ(CPageSummary(foreign.Get()).Frames, 0);  // not a summary

  ComPtr<FakeSummary> s = zelora::com::Make<FakeSummary>();
  s->title = u"Caf\u00e9";
  s->links = 4, s->frames = 2, s->parentFrame = 0, s->items = 1, s->forms = 1, s->controls = 3, s->tables = 2,
  s->headers = 5;
  CPageSummary a(s.Get());
  EXPECT_EQ(a.Title, "Caf\xe9");
  EXPECT_EQ(a.ParentFrame, 0);
  ComPtr<FakeSummary> t = zelora::com::Make<FakeSummary>();
  t->title = u"Other";
  t->links = 3, t->frames = 1, t->parentFrame = 1, t->items = 2, t->forms = 0, t->controls = 1, t->tables = 1,
  t->headers = 1;
  a.Add(CPageSummary(t.Get()));
  EXPECT_EQ(a.Title, "Caf\xe9");
  EXPECT_EQ(a.ParentFrame, 0);
  EXPECT_EQ(a.Links, 7);
  EXPECT_EQ(a.Frames, 3);
  EXPECT_EQ(a.Items, 3);
  EXPECT_EQ(a.Forms, 1);
  EXPECT_EQ(a.Controls, 4);
  EXPECT_EQ(a.Tables, 3);
  EXPECT_EQ(a.Headers, 6);
}

}  // namespace
