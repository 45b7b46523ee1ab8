// The runtime loading plug-in engines, end to end: the set-up registers vandesk31, tsisay speaks through a
// registered plug-in voice, and a voice that fails to start leaves its language with espeak-ng.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/Speech.h"
#include "EngineTestSupport.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "win/station.h"
#include "win/files.h"

extern char** environ;

using zelora::engine::test::ReadAll;

namespace {

// The phrase record the runtime wrote for the sentence in the first test; the second test reads it.
std::string gSentenceRecord;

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

// The marks tsisay printed after its first line: (word number, frame).
std::vector<std::pair<int, long>> Marks(std::istringstream& lines) {
  std::vector<std::pair<int, long>> marks;
  std::string line;
  while (std::getline(lines, line)) {
    int k = 0;
    long frame = 0;
    if (sscanf(line.c_str(), "mark %d frame %ld", &k, &frame) == 2) marks.emplace_back(k, frame);
  }
  return marks;
}

using zelora::test::Db;
using zelora::test::MedianPitch;
using zelora::test::PitchOf;

std::vector<std::string>* g_events = nullptr;
long g_samples = 0;

const std::vector<std::string> kWords = {"Hello", "world.", "The", "quick", "brown", "fox", "jumps", "over", "the",
                                         "lazy", "dog."};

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

  // The built voice speaks: vandesk31 takes US English.
  const std::string voices = zelora::test::ProgramDir() + "/tts/voices";
  const std::string builtVoice = voices + "/en-us-1", hidden = voices + "/.en-us-1-hidden";
  const bool haveVoice = std::filesystem::exists(builtVoice + "/OFFLImage");
  zelora::test::Wav spoken;
  std::vector<std::pair<int, long>> spokenMarks;
  if (haveVoice) {
    ASSERT_EQ(RunTool("tsisay", kWords, out, err), 0) << ReadAll(err);
    std::istringstream said(ReadAll(out));
    std::string first;
    std::getline(said, first);
    EXPECT_EQ(first, "plug-in vandesk31 en-us-1") << ReadAll(err);
    spokenMarks = Marks(said);
    spoken = zelora::test::ReadWav(wav);
    // Faster and higher, as the user asks with inline commands: the engine itself times and pitches the voice.
    std::vector<std::string> brisk = kWords;
    brisk[0] = "`vs120`vb80" + brisk[0];
    ASSERT_EQ(RunTool("tsisay", brisk, out, err), 0) << ReadAll(err);
    const zelora::test::Wav high = zelora::test::ReadWav(wav);
    EXPECT_NEAR(static_cast<double>(high.samples.size()) / static_cast<double>(spoken.samples.size()),
                zelora::tts::SpeedRate(50) / zelora::tts::SpeedRate(120), 0.08);
    EXPECT_NEAR(MedianPitch(high.samples) / MedianPitch(spoken.samples), std::exp2(0.3), 0.08);
    // The one recorded speaker speaks the preset voices apart by pitch: the female ones (2 and 7) and the child (3)
    // at least a fourth (five semitones) above the adult male (1, the voice as recorded).
    for (const char* preset : {"`v2", "`v3", "`v7"}) {
      std::vector<std::string> words = kWords;
      words[0] = preset + words[0];
      ASSERT_EQ(RunTool("tsisay", words, out, err), 0) << ReadAll(err);
      EXPECT_GE(MedianPitch(zelora::test::ReadWav(wav).samples) / MedianPitch(spoken.samples), std::exp2(5.0 / 12))
          << preset;
    }
    // The other voices below need the language free: the built voice steps aside until the end.
    ASSERT_EQ(rename(builtVoice.c_str(), hidden.c_str()), 0);
    // A voice installed as its one-file image alone (the way to install a custom voice) speaks as the built one.
    std::filesystem::create_directories(voices + "/custom");
    std::filesystem::copy_file(hidden + "/OFFLImage", voices + "/custom/OFFLImage");
    const int rc = RunTool("tsisay", kWords, out, err);
    std::filesystem::remove_all(voices + "/custom");
    ASSERT_EQ(rc, 0) << ReadAll(err);
    EXPECT_EQ(ReadAll(out).substr(0, ReadAll(out).find('\n')), "plug-in vandesk31 custom") << ReadAll(err);
    EXPECT_EQ(zelora::test::ReadWav(wav).samples, spoken.samples);
  }
  // At the end the program folder is as it was: the built voice back, the test's voices and engine gone.
  struct Restore {
    bool on;
    std::string from, to, voices, ini;
    ~Restore() {
      if (on) rename(from.c_str(), to.c_str());
      std::error_code ec;
      for (const char* v : {"/kal", "/tone"}) std::filesystem::remove_all(voices + v, ec);
      WritePrivateProfileStringA("LanguageIndependent", "Path_Cat7", nullptr, ini.c_str());
    }
  } restore{haveVoice, hidden, builtVoice, voices, ini};

  // A vandesk31 voice that cannot start: espeak-ng speaks, and the log says why.
  WriteVoice("kal", "SYNTH\n  synthesis_mode = 1\n  language = 0x10000\n  sample_rate = 22050\n");
  ASSERT_EQ(RunTool("tsisay", {"Hello", "world,", "again."}, out, err), 0) << ReadAll(err);
  EXPECT_EQ(ReadAll(out).rfind("espeak-ng ", 0), 0u) << ReadAll(out);
  EXPECT_NE(ReadAll(err).find("Problem in base initialisation"), std::string::npos) << ReadAll(err);
  EXPECT_NE(ReadAll(err).find("the voice kal failed to start in vandesk31"), std::string::npos);

  // The tone plug-in takes its voice: the audio is as long as the SPR says, the marks fall at the word ends.
  zelora::tts::IniWriter(ini.c_str()).WriteString("LanguageIndependent", "Path_Cat7", ZELORA_TONE_PLUGIN);
  WriteVoice("tone", "SYNTH\n  language = 0x10000\n  sample_rate = 22050\n  integer_f0_value = 120\n");
  ASSERT_EQ(RunTool("tsisay", kWords, out, err), 0) << ReadAll(err);
  std::istringstream lines(ReadAll(out));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "plug-in toneplugin tone");

  const std::string text = ReadAll(spr);
  ASSERT_FALSE(text.empty());
  gSentenceRecord = text;
  zelora::engine::druSprPhrase phrase;
  ASSERT_EQ(zelora::engine::SprScanner::Scan(text.c_str(), text.size(), &phrase), 0) << text;
  EXPECT_EQ(phrase.normalisedText.value_or(""), "Hello world. The quick brown fox jumps over the lazy dog.");
  long ms = 0;
  std::vector<long> wordEnds(kWords.size() + 1, -1);
  std::vector<std::pair<long, long>> pauses;  // spans of "SIL" words
  for (const auto& w : phrase.words) {
    const long before = ms;
    for (const auto& y : w.syllables) {
      for (const auto& p : y.phones) ms += p.p + p.b + p.t;
    }
    if (w.label == "SIL" && ms - before >= 60) pauses.emplace_back(std::lround(before * 22.05), std::lround(ms * 22.05));
    if (w.length > 0 && static_cast<size_t>(w.length) <= kWords.size()) wordEnds[static_cast<size_t>(w.length)] = std::lround(ms * 22.05);
  }
  zelora::test::Wav audio = zelora::test::ReadWav(wav);
  EXPECT_EQ(audio.rate, 22050u);
  EXPECT_NEAR(static_cast<double>(audio.samples.size()), ms * 22.05, 2);

  // Each word's mark within 10 ms of its end, in order.
  auto checkMarks = [&](const std::vector<std::pair<int, long>>& marks, const char* who) {
    int expected = 1;
    for (const auto& [k, frame] : marks) {
      EXPECT_EQ(k, expected++) << who;
      // A mark the phrase record lost (one before a sentence end) is reported by the runtime with the next one.
      if (wordEnds[static_cast<size_t>(k)] < 0) continue;
      EXPECT_NEAR(frame, wordEnds[static_cast<size_t>(k)], 220) << who << " mark " << k;
    }
    EXPECT_EQ(expected, static_cast<int>(kWords.size()) + 1) << who;
  };
  checkMarks(Marks(lines), "tone");

  // The built voice: as long as the phrase record asks (3 %), loud vowels over quiet pauses, a speaking pitch,
  // no clipping.
  if (haveVoice) {
    checkMarks(spokenMarks, "vandesk31");
    const std::vector<int16_t>& x = spoken.samples;
    EXPECT_NEAR(static_cast<double>(x.size()), ms * 22.05, ms * 22.05 * 0.03);
    ASSERT_FALSE(pauses.empty());
    double pause = -1e9, loud = -1e9;
    for (const auto& [a, b] : pauses) pause = std::max(pause, Db(x, static_cast<size_t>(a + 220), static_cast<size_t>(b - a - 440)));
    int voiced = 0, inRange = 0;
    for (size_t i = 0; i + 882 < x.size(); i += 441) {
      const double level = Db(x, i, 882);
      loud = std::max(loud, level);
      double r = 0;
      const double f0 = PitchOf(x, i, &r);
      if (level > 55 && r >= 0.5) ++voiced, inRange += f0 >= 60 && f0 <= 160 ? 1 : 0;
    }
    EXPECT_GE(loud - pause, 20.0);
    EXPECT_GT(voiced, 20);
    EXPECT_GE(inRange, voiced * 9 / 10) << voiced;
    for (size_t i = 1; i < x.size(); ++i) {
      ASSERT_FALSE(std::abs(x[i]) >= 32767 && std::abs(x[i - 1]) >= 32767) << "clipped run at " << i;
    }
  }

  // Unregistering removes only vandesk31's key.
  ASSERT_EQ(RunTool("tsisetup", {"/u"}, out, err), 0) << ReadAll(err);
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "none", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "none");
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat7", "", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, ZELORA_TONE_PLUGIN);
}

// The engine in this process, on the phrase record the runtime wrote for the sentence: phoneme marks in
// order, the end code after the last audio, and (console mode) every phone as long as the record asks.
TEST(Plugin, EngineCallbacksAndPhoneDurations) {
  const std::string voice = zelora::test::ProgramDir() + "/tts/voices/en-us-1";
  std::string text = gSentenceRecord;
  if (!std::filesystem::exists(voice + "/OFFLImage") || text.empty()) GTEST_SKIP() << "no built voice or phrase record";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  zelora::engine::druSprPhrase phrase;
  ASSERT_EQ(zelora::engine::SprScanner::Scan(text.c_str(), text.size() + 1, &phrase), 0);
  std::vector<std::string> events;
  g_events = &events;
  g_samples = 0;
  zelora::engine::CVandrelInst inst;
  ASSERT_EQ(inst.tts_init(voice.c_str(), nullptr), 0);
  inst.audioCallback.fn = [](int count, const int32_t*, uint32_t) {
    g_events->push_back("audio"), g_samples += count;
    return 0;
  };
  inst.phonemeCallback.fn = [](uint32_t code, uint32_t) { g_events->push_back("phone " + std::to_string(code)); };
  inst.sixthCallback.fn = [](int code, uint32_t) { g_events->push_back("end " + std::to_string(code)); };
  inst.SetConsoleMode(true);
  inst.base.outputMode = 0x20;
  std::string buffer(1, '\0');
  buffer += text;
  buffer.append(2, '\0');
  ASSERT_TRUE(inst.synthesise(buffer.data(), buffer.size()));
  // Phoneme marks: the record's phones in order.
  std::vector<std::string> phones, heard;
  std::vector<int> sprMs;
  for (const auto& w : phrase.words) {
    for (const auto& y : w.syllables) {
      for (const auto& p : y.phones) {
        if (!w.label.empty()) phones.push_back("phone " + std::to_string(zelora::engine::PhoneCode(p.name)));
        sprMs.push_back(p.p + p.b + p.t);
      }
    }
  }
  for (const std::string& e : events) {
    if (e.rfind("phone ", 0) == 0) heard.push_back(e);
  }
  EXPECT_EQ(heard, phones);
  // The end code comes once, after the last audio and the last mark.
  size_t end = events.size(), lastAudio = 0, ends = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].rfind("end ", 0) == 0) end = i, ++ends;
    if (events[i] == "audio") lastAudio = i;
  }
  ASSERT_LT(end, events.size());
  EXPECT_GT(end, lastAudio);
  EXPECT_EQ(ends, 1u);
  EXPECT_EQ(end, events.size() - 1) << events[events.size() - 1];
  // The phone-duration file: the phones that last, each within 1 ms of the record's phone.
  std::string phnd = ReadAll(zelora::station::DataDir() + "/console/temp0.phnd");
  zelora::tts::Cipher(31).Decipher(phnd.data(), phnd.size());
  std::istringstream lines(phnd);
  std::string name;
  double seconds = 0;
  std::vector<double> engineMs;
  while (lines >> name >> seconds) {
    if (seconds > 0) engineMs.push_back(seconds * 1000);
  }
  std::vector<double> wanted;
  for (int ms : sprMs) {
    if (ms > 0) wanted.push_back(ms);
  }
  ASSERT_EQ(engineMs.size(), wanted.size()) << phnd;
  for (size_t i = 0; i < wanted.size(); ++i) EXPECT_NEAR(engineMs[i], wanted[i], 1.0) << i;
  g_events = nullptr;
}
