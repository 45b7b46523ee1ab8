#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "MediaTestUtil.h"
#include "testsupport/Support.h"

extern char** environ;

namespace {

std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The generator makes the committed cue files again, byte for byte.
TEST(SoundCuesTest, GeneratorReproducesTheCommittedFiles) {
  const std::string out = zelora::test::TempDir("cues");
  std::vector<char*> argv = {const_cast<char*>(ZELORA_SOUNDGEN), const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, ZELORA_SOUNDGEN, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  const std::string committed = std::string(ZELORA_SOURCE_DIR) + "/resources/sounds";
  const auto names = List(out);
  EXPECT_EQ(List(committed), names);
  for (const std::string& n : names) {
    EXPECT_EQ(zelora::test::ReadBytes(out + "/" + n), zelora::test::ReadBytes(committed + "/" + n)) << n;
  }
  // The error sound: 22 050 Hz, 16-bit mono, about 150 ms.
  const auto error = zelora::test::Recorded(committed + "/zelerror.wav");
  EXPECT_EQ(error.sound.format.sampleRate, 22050u);
  EXPECT_EQ(error.sound.format.channels, 1);
  EXPECT_EQ(error.frames, 22050u * 150 / 1000);
}

}  // namespace
