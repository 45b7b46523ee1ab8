// The runtime's utility services as the engine uses them: log levels, the file reader, the INI writer, the
// lock, pitch and speed conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "win/files.h"

using namespace zelora;
using zelora::engine::test::LogCapture;

TEST(RuntimeServices, LogWritesOnlyLevelsUpToTheCurrentOne) {
  LogCapture log(2);
  tts::Log::Write(1, "vandesk", "A::b", "/x/File.cpp", 7, 1, "error %d", 1);
  tts::Log::Write(2, "vandesk", "A::b", "File.cpp", 8, 1, "warning %s", "two");
  tts::Log::Write(3, "vandesk", "A::b", "File.cpp", 9, 1, "trace");
  tts::Log::Write(1, "vandesk", "A::c", "File.cpp", 10, 1, "%s", "100% as it stands");
  EXPECT_EQ(log.Text(),
            "vandesk E A::b (File.cpp:7): error 1\n"
            "vandesk W A::b (File.cpp:8): warning two\n"
            "vandesk E A::c (File.cpp:10): 100% as it stands\n");
}

TEST(RuntimeServices, FileReaderGivesLinesAndCipherKeepsBuffers) {
  std::string path = zelora::test::TempDir() + "/lines.txt";
  std::ofstream(path) << "one\r\ntwo\n";
  tts::CipherFile reader(31);
  FILE* f = reader.Open(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(reader.ReadLine(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  ASSERT_NE(reader.ReadLine(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "two\n");
  EXPECT_EQ(reader.ReadLine(line, sizeof line, f), nullptr);
  EXPECT_NE(reader.Eof(f), 0);
  reader.Rewind(f);
  EXPECT_NE(reader.ReadLine(line, sizeof line, f), nullptr);
  reader.Close(f);
  EXPECT_EQ(reader.Open((path + ".missing").c_str(), "r"), nullptr);

  char buffer[] = "secret?";
  tts::Cipher(31).Encipher(buffer, 7);
  tts::Cipher(31).Decipher(buffer, 7);
  EXPECT_STREQ(buffer, "secret?");
}

TEST(RuntimeServices, IniWriterDeletesOneKey) {
  std::string ini = zelora::test::TempDir() + "/test.ini";
  tts::IniWriter w(ini.c_str());
  ASSERT_TRUE(w.WriteString("LanguageIndependent", "Path_Cat31", "/a/vandesk31.so"));
  ASSERT_TRUE(w.WriteString("LanguageIndependent", "Path_Cat7", "/b/other.so"));
  ASSERT_TRUE(w.DeleteKey("LanguageIndependent", "Path_Cat31"));
  char value[64];
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat31", "none", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "none");
  GetPrivateProfileStringA("LanguageIndependent", "Path_Cat7", "none", value, sizeof value, ini.c_str());
  EXPECT_STREQ(value, "/b/other.so");
}

TEST(RuntimeServices, LockIsRecursiveAndTimesOutForOthers) {
  ASSERT_EQ(tts::ProcessLock::Wait(-1), 1);
  ASSERT_EQ(tts::ProcessLock::Wait(0), 1);
  int other = -1;
  std::thread([&] { other = tts::ProcessLock::Wait(10); }).join();
  EXPECT_EQ(other, 0);
  tts::ProcessLock::Release();
  tts::ProcessLock::Release();
  std::thread([&] {
    other = tts::ProcessLock::Wait(1000);
    if (other) tts::ProcessLock::Release();
  }).join();
  EXPECT_EQ(other, 1);
}

TEST(RuntimeServices, PitchConversions) {
  EXPECT_EQ(tts::HzToSemitones(440), static_cast<int>(std::lround(1200 * std::log2(440.0))));
  EXPECT_EQ(tts::HzToSemitones(0), 0);
  // Twelve semitones an octave.
  EXPECT_EQ(tts::HzToSemitones(200) - tts::HzToSemitones(100), 1200);
  EXPECT_EQ(tts::SemitonesToHz(0), 100);
  EXPECT_EQ(tts::SemitonesToHz(12), 200);
  EXPECT_EQ(tts::SemitonesToHz(-12), 50);
}

TEST(RuntimeServices, WordsPerMinuteBecomeTheSpeedWhoseRateIsNearest) {
  for (int x : {0, 1, 50, 120, 250}) {
    const int wpm = static_cast<int>(std::lround(tts::SpeedRate(x)));
    EXPECT_EQ(tts::RealWorldToEngine(1, 6, wpm, 0, 250), x) << wpm;
  }
  EXPECT_EQ(tts::RealWorldToEngine(1, 6, 10, 0, 250), 0);
  EXPECT_EQ(tts::RealWorldToEngine(1, 6, 5000, 0, 250), 250);
  EXPECT_EQ(tts::RealWorldToEngine(1, 2, 300, 0, 250), 250);
}
