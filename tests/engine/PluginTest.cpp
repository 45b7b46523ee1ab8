// The runtime loading plug-in engines, end to end: the set-up registers vandesk31, tsisay speaks through a
// registered plug-in voice, and a voice that fails to start leaves its language with espeak-ng.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tts/Speech.h"
#include "EngineTestSupport.h"
#include "SprScanner.h"
#include "win/files.h"

extern char** environ;

using zelora::engine::test::ReadAll;

namespace {

// Runs a program of the runtime's folder with stdout and stderr in files; its exit code.
int RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& out,
            const std::string& err) {
  const std::string path = zelora::test::ProgramDir() + "/tts/" + program;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WriteVoice(const std::string& name, const std::string& config) {
  const std::string folder = zelora::test::ProgramDir() + "/tts/voices";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA((folder + "/" + name).c_str(), nullptr);
  FILE* f = zelora::win::OpenFile((folder + "/" + name + "/synthInfo").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(config.c_str(), f);
  fclose(f);
}

}  // namespace

TEST(Plugin, SetUpRegistersAndTheRuntimeSpeaksThroughPlugins) {
  const std::string dir = zelora::test::TempDir("say");
  const std::string out = dir + "/out.txt", err = dir + "/err.txt", wav = dir + "/say.wav", spr = dir + "/spr.txt";
  setenv("ZELORA_AUDIO_FILE", wav.c_str(), 1);
  setenv("ZELORA_AUDIO_FAST", "1", 1);
  setenv("TONE_PLUGIN_LOG", spr.c_str(), 1);

  ASSERT_EQ(RunTool("tsisetup", {}, out, err), 0) << ReadAll(err);
  const std::string ini = zelora::test::ProgramDir() + "/tts/orvtsi.ini";
  char value[1024];
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "", value, sizeof value, ini.c_str());
  EXPECT_EQ(std::string(value), zelora::test::ProgramDir() + "/tts/vandesk31.so");

  // A vandesk31 voice that cannot start: espeak-ng speaks, and the log says why.
  WriteVoice("kal", "SYNTH\n  synthesis_mode = 1\n  language = 0x10000\n  sample_rate = 22050\n");
  ASSERT_EQ(RunTool("tsisay", {"Hello", "world,", "again."}, out, err), 0) << ReadAll(err);
  EXPECT_EQ(ReadAll(out).rfind("espeak-ng ", 0), 0u) << ReadAll(out);
  EXPECT_NE(ReadAll(err).find("Problem in base initialisation"), std::string::npos) << ReadAll(err);
  EXPECT_NE(ReadAll(err).find("the voice kal failed to start in vandesk31"), std::string::npos);

  // The tone plug-in takes its voice: the audio is as long as the SPR says, the marks fall at the word ends.
  zelora::tts::IniWriter(ini.c_str()).WriteString("LanguageIndependent", "Path_Cat7", ZELORA_TONE_PLUGIN);
  WriteVoice("tone", "SYNTH\n  language = 0x10000\n  sample_rate = 22050\n  integer_f0_value = 120\n");
  ASSERT_EQ(RunTool("tsisay", {"Hello", "world,", "again."}, out, err), 0) << ReadAll(err);
  std::istringstream lines(ReadAll(out));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "plug-in toneplugin tone");

  const std::string text = ReadAll(spr);
  ASSERT_FALSE(text.empty());
  zelora::engine::druSprPhrase phrase;
  ASSERT_EQ(zelora::engine::SprScanner::Scan(text.c_str(), text.size(), &phrase), 0) << text;
  EXPECT_EQ(phrase.normalisedText.value_or(""), "Hello world, again.");
  long ms = 0;
  std::vector<long> wordEnds(4, -1);
  for (const auto& w : phrase.words) {
    for (const auto& y : w.syllables) {
      for (const auto& p : y.phones) ms += p.p + p.b + p.t;
    }
    if (w.length > 0 && w.length < 4) wordEnds[w.length] = std::lround(ms * 22.05);
  }
  zelora::test::Wav audio = zelora::test::ReadWav(wav);
  EXPECT_EQ(audio.rate, 22050u);
  EXPECT_NEAR(static_cast<double>(audio.samples.size()), ms * 22.05, 2);

  int expected = 1;
  while (std::getline(lines, line)) {
    int k = 0;
    long frame = 0;
    ASSERT_EQ(sscanf(line.c_str(), "mark %d frame %ld", &k, &frame), 2) << line;
    EXPECT_EQ(k, expected++);
    ASSERT_GE(wordEnds[k], 0) << text;
    EXPECT_NEAR(frame, wordEnds[k], 220) << line;  // within 10 ms
  }
  EXPECT_EQ(expected, 4);

  // Unregistering removes only vandesk31's key.
  ASSERT_EQ(RunTool("tsisetup", {"/u"}, out, err), 0) << ReadAll(err);
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "none", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "none");
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat7", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, ZELORA_TONE_PLUGIN);
}
