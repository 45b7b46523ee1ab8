// INI profiles: edits that keep the rest of the file, lookups, the platform's buffer rules, atomic replacement
// and concurrent writers in several processes.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ProgramFolder.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/station.h"
#include "win/text.h"

using namespace zelora;
using zelora::test::ReadText;
using zelora::test::WriteText;

namespace {

const char kSample[] =
    "; settings of the reader\r\n"
    "version=1\r\n"
    "\r\n"
    "[Speech]\r\n"
    "Rate = 5\r\n"
    "; the voice to use\r\n"
    "Voice=\"Anna Maria\"\r\n"
    "garbage line\r\n"
    "\r\n"
    "[Colors]\r\n"
    "fore=000000\r\n"
    "back=ffffff\r\n";

std::string Sample() {
  std::string path = test::TempDir("ini") + "/reader.ini";
  WriteText(path, kSample);
  return path;
}

// A NUL-separated list as a vector.
std::vector<std::string> Items(const char* buf, DWORD length) {
  std::vector<std::string> out;
  for (DWORD i = 0; i < length;) {
    std::string s(buf + i);
    out.push_back(s);
    i += static_cast<DWORD>(s.size()) + 1;
  }
  return out;
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  return out;
}

}  // namespace

TEST(Ini, EditsKeepCommentsOrderAndUnknownLines) {
  const std::string path = Sample();
  const char* f = path.c_str();
  EXPECT_TRUE(WritePrivateProfileStringA("SPEECH", "rate", "7", f));
  EXPECT_TRUE(WritePrivateProfileStringA("speech", "Pitch", "50", f));
  EXPECT_TRUE(WritePrivateProfileStringA("Colors", "back", nullptr, f));
  EXPECT_TRUE(WritePrivateProfileStringA("New", "k", "v", f));
  EXPECT_TRUE(WritePrivateProfileStringA("Colors", nullptr, nullptr, f));
  EXPECT_TRUE(WritePrivateProfileStringA("Missing", "x", nullptr, f));  // deleting nothing is no error
  EXPECT_EQ(ReadText(path),
            "; settings of the reader\r\n"
            "version=1\r\n"
            "\r\n"
            "[Speech]\r\n"
            "Rate=7\r\n"
            "; the voice to use\r\n"
            "Voice=\"Anna Maria\"\r\n"
            "garbage line\r\n"
            "Pitch=50\r\n"
            "\r\n"
            "[New]\r\n"
            "k=v\r\n");

  // A file with LF line ends keeps them.
  const std::string lf = test::TempDir("ini") + "/lf.ini";
  WriteText(lf, "[a]\nx=1\n");
  EXPECT_TRUE(WritePrivateProfileStringA("a", "y", "2", lf.c_str()));
  EXPECT_EQ(ReadText(lf), "[a]\nx=1\ny=2\n");
  // A new file is written as the platform writes it.
  const std::string fresh = test::TempDir("ini") + "/new.ini";
  EXPECT_TRUE(WritePrivateProfileStringA("one", "a", "1", fresh.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringA("two", "b", "2", fresh.c_str()));
  EXPECT_EQ(ReadText(fresh), "[one]\r\na=1\r\n\r\n[two]\r\nb=2\r\n");
}

TEST(Ini, LookupsAreCaseInsensitiveAndListsLeaveOutComments) {
  const std::string path = Sample();
  const char* f = path.c_str();
  char buf[256];
  EXPECT_EQ(GetPrivateProfileStringA("sPEECH", "VOICE", "none", buf, sizeof buf, f), 10u);
  EXPECT_STREQ(buf, "Anna Maria");
  EXPECT_EQ(GetPrivateProfileStringA("Speech", "rate", "", buf, sizeof buf, f), 1u);
  EXPECT_STREQ(buf, "5");
  EXPECT_EQ(GetPrivateProfileStringA("Speech", "garbage line", "dflt  ", buf, sizeof buf, f), 4u);
  EXPECT_STREQ(buf, "dflt");  // the default without its trailing blanks
  EXPECT_EQ(GetPrivateProfileStringA("Speech", "version", nullptr, buf, sizeof buf, f), 0u);
  EXPECT_STREQ(buf, "");

  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, f);
  EXPECT_EQ(Items(buf, n), (std::vector<std::string>{"Speech", "Colors"}));
  EXPECT_EQ(buf[n], '\0');
  n = GetPrivateProfileSectionNamesA(buf, sizeof buf, f);
  EXPECT_EQ(Items(buf, n), (std::vector<std::string>{"Speech", "Colors"}));
  n = GetPrivateProfileStringA("speech", nullptr, "", buf, sizeof buf, f);
  EXPECT_EQ(Items(buf, n), (std::vector<std::string>{"Rate", "Voice"}));
  n = GetPrivateProfileSectionA("SPEECH", buf, sizeof buf, f);
  EXPECT_EQ(Items(buf, n), (std::vector<std::string>{"Rate=5", "Voice=\"Anna Maria\""}));
  n = GetPrivateProfileStringA("nothing", nullptr, "", buf, sizeof buf, f);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], '\0');

  const std::string missing = test::TempDir("ini") + "/none.ini";
  EXPECT_EQ(GetPrivateProfileStringA("a", "b", "fallback", buf, sizeof buf, missing.c_str()), 8u);
  EXPECT_STREQ(buf, "fallback");
}

TEST(Ini, BufferRulesOfThePlatform) {
  const std::string path = test::TempDir("ini") + "/buffers.ini";
  WriteText(path, "[alpha]\r\nvalue=abcdef\r\n[beta]\r\n[gamma]\r\n");
  const char* f = path.c_str();
  const struct {
    const char* section;
    const char* key;
    DWORD size;
    DWORD result;
    std::string contents;  // including every NUL written
  } cases[] = {
      {"alpha", "value", 7, 6, std::string("abcdef\0", 7)},
      {"alpha", "value", 4, 3, std::string("abc\0", 4)},
      {"alpha", "value", 1, 0, std::string("\0", 1)},
      {"alpha", "none", 3, 2, std::string("de\0", 3)},  // the default "def" cut to fit
      {nullptr, nullptr, 20, 17, std::string("alpha\0beta\0gamma\0\0", 18)},
      {nullptr, nullptr, 10, 8, std::string("alpha\0be\0\0", 10)},
      {nullptr, nullptr, 2, 0, std::string("\0\0", 2)},
      {"alpha", nullptr, 4, 2, std::string("va\0\0", 4)},
  };
  for (const auto& c : cases) {
    char buf[32];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(GetPrivateProfileStringA(c.section, c.key, "def", buf, c.size, f), c.result)
        << (c.section ? c.section : "(null)") << " " << c.size;
    EXPECT_EQ(std::string(buf, c.contents.size()), c.contents) << (c.section ? c.section : "(null)") << " " << c.size;
    EXPECT_EQ(buf[c.size], 'X') << "wrote past the buffer";
  }
  EXPECT_EQ(GetPrivateProfileStringA("alpha", "value", "def", nullptr, 0, f), 0u);
}

TEST(Ini, IntegersAndSections) {
  const std::string path = test::TempDir("ini") + "/numbers.ini";
  WriteText(path, "[n]\nplain=42\nneg=-3\nlead= 17abc\nword=abc\nempty=\nquoted=\"12\"\n");
  const char* f = path.c_str();
  const struct {
    const char* key;
    UINT value;
  } cases[] = {
      {"plain", 42}, {"neg", static_cast<UINT>(-3)}, {"lead", 17}, {"word", 0},
      {"empty", 99}, {"quoted", 12},                 {"missing", 99},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntA("N", c.key, 99, f), c.value) << c.key;

  EXPECT_TRUE(WritePrivateProfileSectionA("n", "a=1\0b = 2\0; kept comment\0", f));
  char buf[64];
  DWORD n = GetPrivateProfileSectionA("n", buf, sizeof buf, f);
  EXPECT_EQ(Items(buf, n), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(ReadText(path), "[n]\na=1\nb = 2\n; kept comment\n");
  EXPECT_TRUE(WritePrivateProfileSectionA("n", nullptr, f));
  EXPECT_EQ(ReadText(path), "");
}

TEST(Ini, WideFormsConvertThroughTheCodePage) {
  const std::u16string value = u"Gr\u00fc\u00dfe \u20ac";
  EXPECT_TRUE(WritePrivateProfileStringW(u"Wide", u"Name", value.c_str(), u"zeltest-wide.ini"));
  // A bare name lives in the Windows folder, the data folder.
  const std::string path = station::DataDir() + "/zeltest-wide.ini";
  EXPECT_EQ(ReadText(path), "[Wide]\r\nName=" + win::WideToAnsi(value) + "\r\n");
  char16_t buf[64];
  EXPECT_EQ(GetPrivateProfileStringW(u"WIDE", u"name", u"", buf, 64, u"zeltest-wide.ini"), value.size());
  EXPECT_EQ(std::u16string(buf), win::AnsiToWide(win::WideToAnsi(value)));
  DWORD n = GetPrivateProfileSectionNamesW(buf, 64, u"zeltest-wide.ini");
  EXPECT_EQ(std::u16string(buf, n), std::u16string(u"Wide\0", 5));
  EXPECT_EQ(GetPrivateProfileIntW(u"Wide", u"Name", 5, u"zeltest-wide.ini"), 0u);
  char abuf[64];
  GetPrivateProfileStringA("wide", "NAME", "", abuf, sizeof abuf, "zeltest-wide.ini");
  EXPECT_EQ(std::string(abuf), win::WideToAnsi(value));
}

TEST(Ini, WritesThatWouldChangeOtherKeysAreRefused) {
  const std::string path = Sample();
  const char* f = path.c_str();
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Speech", "Rate", "1\r\n[Colors]\r\nfore=ff0000"},
      {"Speech", "a\nb", "1"},
      {"Spe]ech", "Rate", "1"},
      {"Speech", "x=y", "1"},
      {"Speech", "[Colors]", "1"},
      {"Speech", ";x", "1"},
      {"Speech", "  ", "1"},
      {nullptr, "Rate", "1"},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, f)) << c.key;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.key;
  }
  EXPECT_FALSE(WritePrivateProfileSectionA("Speech", "ok=1\0[Colors]\0", f));
  EXPECT_EQ(ReadText(path), kSample);
}

TEST(Ini, ReplacementIsAtomicAndLeavesNothingBehind) {
  const std::string dir = test::TempDir("atomic");
  const std::string path = dir + "/prefs.ini";
  WriteText(path, "[a]\r\nx=1\r\n");
  chmod(path.c_str(), 0644);
  // A second name for the original file shows whether it was replaced or rewritten in place.
  const std::string original = test::TempDir("atomic-link") + "/original.ini";
  ASSERT_EQ(link(path.c_str(), original.c_str()), 0);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(WritePrivateProfileStringA("a", ("k" + std::to_string(i)).c_str(), "v", path.c_str()));
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"prefs.ini"});
  EXPECT_EQ(ReadText(original), "[a]\r\nx=1\r\n");
  EXPECT_NE(ReadText(path).find("k19=v"), std::string::npos);
  struct stat after;
  stat(path.c_str(), &after);
  EXPECT_EQ(after.st_mode & 0777, 0644u);  // the file keeps its permissions
  // A write that changes nothing leaves the file alone.
  EXPECT_TRUE(WritePrivateProfileStringA("a", "x", "1", path.c_str()));
  struct stat same;
  stat(path.c_str(), &same);
  EXPECT_EQ(same.st_ino, after.st_ino);
  // A folder that does not exist is reported, not created.
  EXPECT_FALSE(WritePrivateProfileStringA("a", "x", "1", (dir + "/none/p.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A read-only file is not replaced.
  chmod(path.c_str(), 0444);
  EXPECT_FALSE(WritePrivateProfileStringA("a", "x", "2", path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Ini, AFileTooBigIsNeitherReadNorReplaced) {
  const std::string path = test::TempDir("huge") + "/prefs.ini";
  WriteText(path, "[a]\r\nx=1\r\n");
  ASSERT_EQ(truncate(path.c_str(), 16 * 1024 * 1024 + 1), 0);  // sparse: no disk is spent on it
  char value[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("a", "x", "none", value, sizeof value, path.c_str()), 4u);
  EXPECT_STREQ(value, "none");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  EXPECT_FALSE(WritePrivateProfileStringA("a", "y", "2", path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16 * 1024 * 1024 + 1);
  EXPECT_EQ(ReadText(path).substr(0, 10), "[a]\r\nx=1\r\n");
}

// ---- Several processes ----

ZELORA_CHILD(IniWriter) {
  // args: file, key prefix, count
  int count = std::stoi(args.at(2));
  for (int i = 0; i < count; ++i) {
    std::string key = args.at(1) + std::to_string(i);
    if (!WritePrivateProfileStringA("shared", key.c_str(), std::to_string(i).c_str(), args.at(0).c_str())) return 1;
  }
  return 0;
}

TEST(Ini, ConcurrentWritersInTwoProcessesLoseNothing) {
  const std::string dir = test::TempDir("concurrent");
  const std::string path = dir + "/shared.ini";
  const int count = 100;
  pid_t a = test::SpawnChild("IniWriter", {path, "first", std::to_string(count)});
  pid_t b = test::SpawnChild("IniWriter", {path, "second", std::to_string(count)});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // This process writes too, meanwhile.
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(WritePrivateProfileStringA("shared", ("third" + std::to_string(i)).c_str(), "x", path.c_str()));
  EXPECT_EQ(test::WaitChild(a, 120000), 0);
  EXPECT_EQ(test::WaitChild(b, 120000), 0);
  std::vector<char> buf(65536);
  DWORD n = GetPrivateProfileStringA("shared", nullptr, "", buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
  auto keys = Items(buf.data(), n);
  EXPECT_EQ(keys.size(), static_cast<size_t>(3 * count));
  for (const char* prefix : {"first", "second", "third"})
    for (int i = 0; i < count; ++i) {
      std::string key = prefix + std::to_string(i);
      EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"shared.ini"});
}

ZELORA_CHILD(IniChurn) {
  // args: file, rounds. Rewrites a value of changing length in the section before the sentinel.
  int rounds = std::stoi(args.at(1));
  for (int i = 0; i < rounds; ++i) {
    std::string value(static_cast<size_t>((i * 7919) % 20000), 'x');
    if (!WritePrivateProfileStringA("data", "blob", value.c_str(), args.at(0).c_str())) return 1;
  }
  return 0;
}

TEST(Ini, ReadersNeverSeeAHalfWrittenFile) {
  const std::string path = test::TempDir("churn") + "/big.ini";
  WriteText(path, "[data]\r\nblob=\r\n[end]\r\nsentinel=yes\r\n");
  pid_t writer = test::SpawnChild("IniChurn", {path, "200"});
  ASSERT_GT(writer, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int status = 0, reads = 0, torn = 0;
  std::vector<char> buf(32768);
  while (waitpid(writer, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(writer, SIGKILL);
      waitpid(writer, &status, 0);
      FAIL() << "the writer did not finish";
    }
    char sentinel[8];
    GetPrivateProfileStringA("end", "sentinel", "", sentinel, sizeof sentinel, path.c_str());
    DWORD n = GetPrivateProfileStringA("data", "blob", "", buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
    if (std::string(sentinel) != "yes" || std::string(buf.data(), n).find_first_not_of('x') != std::string::npos) ++torn;
    ++reads;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
}
