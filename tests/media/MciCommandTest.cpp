#include <gtest/gtest.h>

#include <string>

#include "media/MciCommand.h"
#include "media/mci.h"
#include "win/text.h"

namespace {

using zelora::media::MciCommand;
using Verb = MciCommand::Verb;

TEST(MciCommandTest, ParsesTheCommandsTheProgramSends) {
  struct Case {
    const char16_t* text;
    Verb verb;
    const char16_t* device;
    const char16_t* element;
    bool wait;
    bool fromStart;
  };
  const Case cases[] = {
      {u"open /opt/zel/close.mid type sequencer alias MidiClose", Verb::kOpen, u"MidiClose", u"/opt/zel/close.mid",
       false, false},
      // A folder with blanks, and even with a keyword in its name: the element runs to the closing keywords.
      {u"open /home/a b/my type files/close.mid type sequencer alias MidiClose", Verb::kOpen, u"MidiClose",
       u"/home/a b/my type files/close.mid", false, false},
      {u"OPEN \"C:\\a b\\x.mid\" ALIAS m TYPE Sequencer wait", Verb::kOpen, u"m", u"C:\\a b\\x.mid", true, false},
      {u"open x.mid", Verb::kOpen, u"x.mid", u"x.mid", false, false},
      {u"play MidiClose from 0 wait", Verb::kPlay, u"MidiClose", u"", true, true},
      {u"  play m  ", Verb::kPlay, u"m", u"", false, false},
      {u"stop m", Verb::kStop, u"m", u"", false, false},
      {u"status m mode", Verb::kStatus, u"m", u"", false, false},
      {u"close MidiClose", Verb::kClose, u"MidiClose", u"", false, false},
  };
  for (const Case& c : cases) {
    MciCommand cmd;
    ASSERT_EQ(MciCommand::Parse(c.text, &cmd), 0u) << zelora::win::WideToUtf8(c.text);
    EXPECT_EQ(cmd.verb, c.verb);
    EXPECT_EQ(cmd.device, c.device);
    EXPECT_EQ(cmd.element, c.element);
    EXPECT_EQ(cmd.wait, c.wait);
    EXPECT_EQ(cmd.fromStart, c.fromStart);
  }
}

TEST(MciCommandTest, RefusesWhatItDoesNotKnow) {
  struct Case {
    const char16_t* text;
    uint32_t error;
  };
  const Case cases[] = {
      {u"", MCIERR_MISSING_COMMAND_STRING},
      {u"record m", MCIERR_UNRECOGNIZED_COMMAND},
      {u"play", MCIERR_MISSING_DEVICE_NAME},
      {u"open", MCIERR_MISSING_DEVICE_NAME},
      {u"open x.mid type waveaudio alias w", MCIERR_INVALID_DEVICE_NAME},
      {u"open \"x.mid alias m", MCIERR_NO_CLOSING_QUOTE},
      {u"open \"x.mid\"alias m", MCIERR_EXTRA_CHARACTERS},
      {u"open \"x.mid\" notify", MCIERR_UNRECOGNIZED_KEYWORD},
      {u"play m from 100", MCIERR_OUTOFRANGE},
      {u"play m from x", MCIERR_BAD_INTEGER},
      {u"play m from", MCIERR_MISSING_PARAMETER},
      {u"play m notify", MCIERR_UNRECOGNIZED_KEYWORD},
      {u"status m", MCIERR_MISSING_PARAMETER},
      {u"status m length", MCIERR_UNRECOGNIZED_KEYWORD},
  };
  for (const Case& c : cases) {
    MciCommand cmd;
    EXPECT_EQ(MciCommand::Parse(c.text, &cmd), c.error) << zelora::win::WideToUtf8(c.text);
  }
  MciCommand cmd;
  EXPECT_EQ(MciCommand::Parse(std::u16string(MciCommand::kMaxLength + 1, u'x'), &cmd),
            static_cast<uint32_t>(MCIERR_PARAM_OVERFLOW));
}

}  // namespace
