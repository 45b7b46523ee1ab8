#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "MediaTestUtil.h"
#include "media/Clock.h"
#include "media/MidiReader.h"
#include "media/Sequencer.h"
#include "media/mci.h"
#include "media/wave.h"
#include "testsupport/Support.h"

namespace {

using zelora::media::Sequencer;
using zelora::media::SequencerOptions;
using zelora::test::Recorded;

const std::string kSounds = std::string(ZELORA_SOURCE_DIR) + "/resources/sounds";

std::vector<std::string> Cues() {
  std::vector<std::string> names;
  if (DIR* d = opendir(kSounds.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".mid") == 0) names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

size_t CueFrames(const std::string& name) {
  const auto bytes = zelora::test::ReadBytes(kSounds + "/" + name);
  zelora::media::MidiReader::Song song;
  EXPECT_TRUE(zelora::media::MidiReader::Parse(bytes.data(), bytes.size(), &song)) << name;
  return static_cast<size_t>(song.lengthMicros * Sequencer::kSampleRate / 1000000);
}

// Polls (without a fixed sleep) until the condition holds or ten seconds pass.
template <typename F>
bool Eventually(F condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

class SequencerTest : public zelora::test::RecordingTest {
 protected:
  void TearDown() override {
    unsetenv("ZELORA_SOUNDFONT");
    RecordingTest::TearDown();
  }
  static MCIERROR Send(const std::string& command, std::string* answer = nullptr) {
    char buf[64] = "?";
    MCIERROR r = mciSendStringA(command.c_str(), buf, sizeof buf, nullptr);
    if (answer) *answer = buf;
    return r;
  }
};

// Every cue plays into the file sink and is heard whole: at least its length, at most a second of release
// more; the closing cue is over well inside the 1 800 ms the program waits for it.
TEST_F(SequencerTest, EachCuePlaysWholeIntoTheFileSink) {
  const auto cues = Cues();
  ASSERT_GE(cues.size(), 12u);
  for (const std::string& cue : cues) {
    const std::string record = dir_ + "/" + cue + ".wav";
    setenv("ZELORA_AUDIO_FILE", record.c_str(), 1);
    ASSERT_EQ(Send("open " + kSounds + "/" + cue + " type sequencer alias cue"), 0u) << cue;
    ASSERT_EQ(Send("play cue from 0 wait"), 0u) << cue;
    ASSERT_EQ(Send("close cue"), 0u) << cue;
    const auto rec = Recorded(record);
    EXPECT_EQ(rec.sound.format.sampleRate, Sequencer::kSampleRate) << cue;
    EXPECT_EQ(rec.sound.format.channels, 2) << cue;
    EXPECT_GE(rec.frames, CueFrames(cue)) << cue;
    EXPECT_LE(rec.frames, CueFrames(cue) + Sequencer::kSampleRate + Sequencer::kSampleRate / 50) << cue;
    EXPECT_GT(rec.peak, 1000) << cue;
    if (cue == "close.mid") {
      EXPECT_LT(rec.frames, Sequencer::kSampleRate * 3 / 2);
    }
  }
}

// The main frame's closing cue: its three commands, from a folder whose name holds a blank.
TEST_F(SequencerTest, ClosingCueCommandsWorkFromAFolderWithABlank) {
  const std::string folder = dir_ + "/my sounds/";
  mkdir(folder.c_str(), 0700);
  std::ofstream(folder + "close.mid", std::ios::binary) << std::ifstream(kSounds + "/close.mid", std::ios::binary).rdbuf();
  ASSERT_EQ(Send("open " + folder + "close.mid type sequencer alias MidiClose"), 0u);
  EXPECT_EQ(Send("open " + folder + "close.mid type sequencer alias midiclose"),
            static_cast<MCIERROR>(MCIERR_DUPLICATE_ALIAS));
  ASSERT_EQ(Send("play MidiClose from 0 wait"), 0u);
  std::string mode;
  EXPECT_EQ(Send("status MidiClose mode", &mode), 0u);
  EXPECT_EQ(mode, "stopped");
  EXPECT_EQ(Send("close MidiClose"), 0u);
  EXPECT_EQ(Send("status MidiClose mode"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
  EXPECT_GE(Recorded(record_).frames, CueFrames("close.mid"));

  EXPECT_EQ(Send("open " + dir_ + "/none.mid type sequencer alias x"), static_cast<MCIERROR>(MCIERR_FILE_NOT_FOUND));
  std::ofstream(dir_ + "/bad.mid") << "MThd not really";
  EXPECT_EQ(Send("open " + dir_ + "/bad.mid type sequencer alias x"), static_cast<MCIERROR>(MCIERR_INVALID_FILE));
  EXPECT_EQ(Send("status x mode"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
}

// A cue played while speech records into ZELORA_AUDIO_FILE goes to the next free "-2" file, so the
// recording keeps speech and cues apart.
TEST_F(SequencerTest, CueBesideARecordingGoesToItsOwnFile) {
  zelora::media::PcmFormat speechFormat;
  auto speech = zelora::media::PcmStream::Open(speechFormat, zelora::media::StreamOptions::FromEnvironment());
  ASSERT_TRUE(speech);
  ASSERT_EQ(Send("open " + kSounds + "/wait.mid type sequencer alias w"), 0u);
  ASSERT_EQ(Send("play w from 0 wait"), 0u);
  ASSERT_EQ(Send("close w"), 0u);
  EXPECT_EQ(Recorded(record_).frames, 0u);
  EXPECT_GE(Recorded(dir_ + "/record-2.wav").frames, CueFrames("wait.mid"));
}

// The hidden MCI window of the speech output manager and the cue player: "not ready" without a file,
// "stopped" once opened, "playing" from play until the cue has been heard, then "stopped" again.
TEST_F(SequencerTest, WindowReportsItsModes) {
  HWND hwnd = MCIWndCreate(nullptr, nullptr, MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG | MCIWNDF_NOOPEN,
                           "Sequencer");
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_HIDE);
  char text[260];
  EXPECT_EQ(MCIWndGetMode(hwnd, text, sizeof text), MCI_MODE_NOT_READY);
  EXPECT_STREQ(text, "not ready");
  EXPECT_EQ(MCIWndPlay(hwnd), static_cast<LONG>(MCIERR_DEVICE_NOT_READY));

  ASSERT_EQ(MCIWndOpen(hwnd, (kSounds + "/load.mid").c_str(), 0), 0);
  EXPECT_EQ(MCIWndGetMode(hwnd, text, sizeof text), MCI_MODE_STOP);
  EXPECT_STREQ(text, "stopped");
  ASSERT_EQ(MCIWndHome(hwnd), 0);
  ASSERT_EQ(MCIWndPlay(hwnd), 0);
  EXPECT_EQ(MCIWndGetMode(hwnd, text, sizeof text), MCI_MODE_PLAY);
  EXPECT_STREQ(text, "playing");
  EXPECT_TRUE(Eventually([&] { return MCIWndGetMode(hwnd, text, sizeof text) == MCI_MODE_STOP; }));
  EXPECT_GE(Recorded(record_).frames, CueFrames("load.mid"));

  // Played again from the start; the recording goes on.
  const size_t first = Recorded(record_).frames;
  ASSERT_EQ(MCIWndHome(hwnd), 0);
  ASSERT_EQ(MCIWndPlay(hwnd), 0);
  EXPECT_TRUE(Eventually([&] { return MCIWndGetMode(hwnd, text, sizeof text) == MCI_MODE_STOP; }));
  EXPECT_GE(Recorded(record_).frames, first + CueFrames("load.mid"));

  char16_t wide[4];
  EXPECT_EQ(MCIWndGetMode(hwnd, wide, 4), MCI_MODE_STOP);
  EXPECT_EQ(std::u16string(wide), u"sto");
  EXPECT_EQ(MCIWndClose(hwnd), 0);
  EXPECT_EQ(MCIWndGetMode(hwnd, text, sizeof text), MCI_MODE_NOT_READY);
  MCIWndDestroy(hwnd);
  EXPECT_FALSE(IsWindow(hwnd));
}

// In real time (a hand-moved clock) the sequencer renders only a little ahead of what has been heard; stop
// silences at once and nothing is written after it.
TEST_F(SequencerTest, StopSilencesAtOnceInRealTime) {
  zelora::media::ManualClock clock;
  SequencerOptions options;
  options.stream.file = record_;
  options.stream.clock = &clock;
  const auto bytes = zelora::test::ReadBytes(kSounds + "/open.mid");
  std::unique_ptr<Sequencer> seq;
  ASSERT_EQ(Sequencer::Open(bytes.data(), bytes.size(), options, &seq), 0u);
  seq->Play();
  EXPECT_EQ(seq->GetMode(), Sequencer::Mode::kPlaying);
  ASSERT_TRUE(Eventually([&] { return seq->Stream().DeliveredFrames() > Sequencer::kSampleRate / 20; }));
  EXPECT_LE(seq->Stream().WrittenFrames(), Sequencer::kSampleRate / 10 + Sequencer::kSampleRate / 50);
  clock.AdvanceMillis(50);
  ASSERT_TRUE(Eventually([&] { return seq->Stream().PlayedFrames() >= Sequencer::kSampleRate / 20; }));

  seq->Stop();
  EXPECT_EQ(seq->GetMode(), Sequencer::Mode::kStopped);
  const size_t heard = Recorded(record_).frames;
  EXPECT_GE(heard, Sequencer::kSampleRate / 20);
  clock.AdvanceMillis(1000);
  EXPECT_EQ(Recorded(record_).frames, heard);
  EXPECT_FALSE(seq->Stream().Busy());
}

// The process volume applies: half volume halves the level.
TEST_F(SequencerTest, HalfVolumeHalvesTheLevel) {
  const auto bytes = zelora::test::ReadBytes(kSounds + "/Bell-1.mid");
  double levels[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(waveOutSetVolume(nullptr, i == 0 ? 0xFFFFFFFFu : 0x7FFF7FFFu), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    SequencerOptions options;
    options.stream.file = dir_ + "/vol" + std::to_string(i) + ".wav";
    options.stream.fast = true;
    std::unique_ptr<Sequencer> seq;
    ASSERT_EQ(Sequencer::Open(bytes.data(), bytes.size(), options, &seq), 0u);
    seq->Play();
    ASSERT_TRUE(seq->Wait(10000));
    seq.reset();
    levels[i] = Recorded(options.stream.file).rms;
  }
  waveOutSetVolume(nullptr, 0xFFFFFFFFu);
  ASSERT_GT(levels[0], 100);
  EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.02);
}

// Without a sound font nothing opens, and nothing is left behind.
TEST_F(SequencerTest, WithoutASoundFontOpenFailsCleanly) {
  setenv("ZELORA_SOUNDFONT", (dir_ + "/none.sf2").c_str(), 1);
  EXPECT_EQ(Sequencer::FindSoundFont(SequencerOptions::Default()), "");
  EXPECT_EQ(Send("open " + kSounds + "/open.mid type sequencer alias o"),
            static_cast<MCIERROR>(MCIERR_CANNOT_LOAD_DRIVER));
  EXPECT_EQ(Send("status o mode"), static_cast<MCIERROR>(MCIERR_INVALID_DEVICE_NAME));
  HWND hwnd = MCIWndCreate(nullptr, nullptr, MCIWNDF_NOPLAYBAR, NULL);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(MCIWndOpen(hwnd, (kSounds + "/open.mid").c_str(), 0), static_cast<LONG>(MCIERR_CANNOT_LOAD_DRIVER));
  char text[32];
  EXPECT_EQ(MCIWndGetMode(hwnd, text, sizeof text), MCI_MODE_NOT_READY);
  MCIWndDestroy(hwnd);
  struct stat st;
  EXPECT_NE(stat(record_.c_str(), &st), 0);
}

}  // namespace
