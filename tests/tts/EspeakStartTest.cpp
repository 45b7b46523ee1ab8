// How the runtime starts espeak-ng: without the sound-server client (the runtime plays the samples itself), and
// with the voice of each language chosen once and read back on later starts, from a table that a damaged or
// outdated copy can never mislead, nor a named pipe in its place hold up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/Speech.h"
#include "testsupport/Support.h"
#include "tts/Synthesizer.h"
#include "tts/runtime.h"

extern char** environ;

namespace {

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct SayRun {
  int rc = -1;
  std::string firstLine;  // who spoke
  std::vector<int16_t> samples;
};

// tsisay as a person starts it: from another folder, in the given home, with no variable of ours but the
// audio file.
SayRun Say(const std::string& home, const std::string& words) {
  const std::string program = zelora::test::ProgramDir() + "/tts/tsisay";
  const std::string out = home + "/out.txt", wav = home + "/say.wav";
  std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                  "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
                                  "ZELORA_AUDIO_FILE=" + wav};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("PATH=", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("ASAN_", 0) == 0 ||
        v.rfind("UBSAN_", 0) == 0 || v.rfind("LSAN_", 0) == 0) {
      env.push_back(v);
    }
  }
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str()), const_cast<char*>(words.c_str()), nullptr};
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, "/");
  SayRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    // One that has not spoken within a minute never will: it is ended, and fails.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 600 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i) usleep(100000);
    if (done == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    } else if (done == pid && WIFEXITED(status)) {
      run.rc = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  const std::string said = zelora::test::ReadAll(out);
  run.firstLine = said.substr(0, said.find('\n'));
  run.samples = zelora::test::ReadWav(wav).samples;
  return run;
}

}  // namespace

TEST(EspeakStart, EspeakNgStartsWithoutTheSoundServerClient) {
  ASSERT_NE(zelora::tts::BuiltInSynthesizer(), nullptr);
  const std::string maps = zelora::test::ReadAll("/proc/self/maps");
  EXPECT_NE(maps.find("libespeak-ng"), std::string::npos);
  EXPECT_NE(maps.find("libzelsilentaudio"), std::string::npos);
  for (const char* absent : {"libpcaudio", "libpulse", "libsndfile", "libX11"}) {
    EXPECT_EQ(maps.find(absent), std::string::npos) << absent;
  }
}

TEST(EspeakStart, TheVoiceTableIsWrittenOnceAndADamagedOneIsChosenAgain) {
  const std::string home = zelora::test::TempDir("home");
  const zelora::test::StationForgottenAtEnd station{home + "/.config/zelora"};
  const std::string table = home + "/.local/share/zelora/espeak-voices";
  const SayRun first = Say(home, "Hello there.");
  ASSERT_EQ(first.rc, 0);
  ASSERT_FALSE(first.samples.empty());
  const std::string written = zelora::test::ReadAll(table);
  const std::string english = "\n" + std::to_string(TSI_LANG_ENGLISH_US) + " ";
  const size_t at = written.find(english);
  ASSERT_NE(at, std::string::npos) << written;
  const size_t idEnd = written.find('\n', at + english.size());

  struct Case {
    const char* what;
    std::string table;
  };
  std::string outdated = written;
  outdated.insert(outdated.find("phondata ") + 9, "1");
  std::string foreign = written;
  foreign.replace(at + english.size(), idEnd - at - english.size(), "../../../../etc/passwd");
  const Case cases[] = {
      {"as written", written},
      {"cut short", written.substr(0, idEnd - 2)},
      {"a voice outside espeak-ng's folders", foreign},
      {"espeak-ng's data changed since", outdated},
      {"not a table", "\x01\x02garbage"},
      {"a named pipe in its place, with nobody at its other end", "<a named pipe>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(table.c_str());
    if (c.table == "<a named pipe>") ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
    else WriteText(table, c.table);
    const SayRun again = Say(home, "Hello there.");
    EXPECT_EQ(again.rc, 0);
    EXPECT_EQ(again.firstLine, first.firstLine);
    EXPECT_EQ(again.samples, first.samples);
    EXPECT_EQ(zelora::test::ReadAll(table), written);
  }
}
