#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "MediaTestUtil.h"
#include "media/sound.h"
#include "testsupport/Support.h"
#include "win/text.h"

namespace {

using zelora::test::Recorded;

class PlaySoundTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = zelora::test::TempDir("sounds");
    record_ = dir_ + "/record.wav";
    setenv("ZELORA_AUDIO_FILE", record_.c_str(), 1);
    setenv("ZELORA_AUDIO_FAST", "1", 1);
  }
  void TearDown() override {
    PlaySoundA(nullptr, nullptr, 0);
    unsetenv("ZELORA_AUDIO_FILE");
    unsetenv("ZELORA_AUDIO_FAST");
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  std::string dir_;
  std::string record_;
};

// A synchronous sound has been heard whole when the call returns; the name goes through the layer's path
// mapping, as the hook library's "<folder>\..\zelerror.wav" does.
TEST_F(PlaySoundTest, SynchronousSoundPlaysWholeThroughTheLayersPaths) {
  zelora::test::WriteTone(dir_ + "/tone.wav", 22050, 3307, 8000);
  mkdir((dir_ + "/sub").c_str(), 0700);
  const std::string name = dir_ + "\\sub\\..\\tone.wav";
  ASSERT_TRUE(PlaySoundA(name.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT));
  const auto rec = Recorded(record_);
  EXPECT_EQ(rec.frames, 3307u);
  EXPECT_EQ(rec.sound.format.sampleRate, 22050u);
  EXPECT_EQ(rec.peak, 8000);
}

// Asynchronous: the call returns long before the sound ends; a second sound stops the first (it takes over
// the recording instead of going to "-2.wav"), and PlaySound(NULL) stops it.
TEST_F(PlaySoundTest, AsynchronousSoundsReplaceEachOtherAndNullStops) {
  unsetenv("ZELORA_AUDIO_FAST");  // real time: two seconds of sound
  zelora::test::WriteTone(dir_ + "/long.wav", 22050, 44100, 8000);
  const std::u16string name = zelora::win::Utf8ToWide(dir_ + "/long.wav");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(PlaySoundW(name.c_str(), nullptr, SND_ASYNC | SND_FILENAME));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_TRUE(PlaySound(name.c_str(), nullptr, SND_ASYNC));
  EXPECT_FALSE(Exists(dir_ + "/record-2.wav"));
  EXPECT_TRUE(PlaySound(nullptr, nullptr, 0));
  EXPECT_LT(Recorded(record_).frames, 44100u);
}

// A missing or unplayable file answers FALSE and plays the in-memory beep, unless SND_NODEFAULT.
TEST_F(PlaySoundTest, BadFilesBeepUnlessNoDefault) {
  zelora::test::WriteTone(dir_ + "/tone.wav", 22050, 100, 8000);
  std::vector<uint8_t> broken = zelora::test::ReadBytes(dir_ + "/tone.wav");
  broken[22] = 7;  // seven channels
  std::ofstream(dir_ + "/broken.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(broken.data()), static_cast<std::streamsize>(broken.size()));
  for (const char* file : {"/missing.wav", "/broken.wav"}) {
    const std::string name = dir_ + file;
    EXPECT_FALSE(PlaySoundA(name.c_str(), nullptr, SND_FILENAME | SND_NODEFAULT)) << file;
    EXPECT_FALSE(Exists(record_)) << file;
    EXPECT_FALSE(PlaySoundA(name.c_str(), nullptr, SND_FILENAME)) << file;
    const auto beep = Recorded(record_);
    EXPECT_EQ(beep.frames, 22050u * 120 / 1000) << file;
    EXPECT_GT(beep.peak, 4000) << file;
    unlink(record_.c_str());
  }
  const std::string tone = dir_ + "/tone.wav";
  EXPECT_FALSE(PlaySoundA(tone.c_str(), nullptr, SND_MEMORY | SND_NODEFAULT));
  EXPECT_FALSE(PlaySoundA(tone.c_str(), nullptr, SND_LOOP | SND_ASYNC | SND_NODEFAULT));
}

}  // namespace
