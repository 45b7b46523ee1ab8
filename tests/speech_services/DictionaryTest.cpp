// The user pronunciation dictionary: file names, the file format, lookups, saves that keep what was read, and
// reloading across processes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "speech_services/dictionary/UserDictionary.h"
#include "speech_services/dictionary/WordMap.h"
#include "testsupport/Support.h"
#include "win/files.h"

namespace {

using zelora::test::ReadAll;

std::string Folder() {
  static const std::string folder = zelora::test::StationDir() + "/dictdata/";
  mkdir(folder.c_str(), 0700);
  return folder;
}

void WriteAll(const std::string& path, const std::string& content) {
  size_t slash = path.find_last_of('/');
  mkdir(path.substr(0, slash).c_str(), 0700);
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
}

TEST(DictionaryTest, FileNames) {
  char user[256];
  DWORD size = sizeof user;
  ASSERT_TRUE(GetUserNameA(user, &size));
  struct Case {
    LANGID language;
    int row;
    const char* file;
  } cases[] = {{0x409, 1, "spchdict_en_us.tbl"}, {0x80A, 4, "spchdict_es_es.tbl"}, {0, 0, "spchdict_dft.tbl"},
               {0x0C07, 15, "spchdict_0c07.tbl"}};
  for (const Case& c : cases) {
    CUserDictionary d(c.language, Folder());
    EXPECT_EQ(d.Row(), c.row);
    EXPECT_EQ(d.Path(), Folder() + user + "/" + c.file);
  }
  // A folder that reaches 126 characters with the user name holds the file itself.
  std::string longFolder = std::string(125 - strlen(user), 'f') + "/";
  CUserDictionary nameless(0x409, longFolder);
  EXPECT_EQ(nameless.Path(), longFolder + "spchdict_en_us.tbl");
  CUserDictionary none(0x409, std::string(240, 'f') + "/");
  EXPECT_EQ(none.Load(), -1);
  EXPECT_EQ(none.Save(), -1);
}

TEST(DictionaryTest, FileFormatAndLookups) {
  CUserDictionary d(0x410, Folder());
  EXPECT_EQ(d.Load(), -1);
  WriteAll(d.Path(),
           "web,uebb\r\nalone\r\n\r\nhello,ciao\r\nweb,second\r\nmany,a,b,c\r\nHTML,acca\r\ntail,");
  EXPECT_EQ(d.Load(), 5);
  std::string reading;
  EXPECT_EQ(d.Lookup("web", &reading), 1);
  EXPECT_EQ(reading, "uebb");
  EXPECT_EQ(d.Lookup("alone", &reading), 1);
  EXPECT_EQ(reading, "");
  EXPECT_EQ(d.Lookup("many", &reading), 1);
  EXPECT_EQ(reading, "a,b,c");
  EXPECT_EQ(d.Lookup("tail", &reading), 0);
  EXPECT_EQ(d.Lookup("", &reading), 0);

  CWordMap map(Folder());
  struct Case {
    const char* word;
    int found;
    const char* reading;
  } cases[] = {{"hello", 1, "ciao"}, {"Hello,", 1, "ciao"}, {"hello!", 1, "ciao"}, {"hTML", 1, "acca"},
               {"Web", 1, "uebb"},   {"hello,,", 0, ""},     {"", 0, ""},            {"x", 0, ""}};
  for (const Case& c : cases) {
    reading = "";
    EXPECT_EQ(map.Lookup(0x410, c.word, &reading), c.found) << c.word;
    EXPECT_EQ(reading, c.reading) << c.word;
  }
  EXPECT_EQ(map.Insert(0x410, "zebra", "zeta"), 1);
  EXPECT_EQ(map.Remove(0x410, "alone"), 1);
  EXPECT_EQ(map.SaveAll(), 1);
  // The second line of "web" did not count, and is kept after the entries.
  EXPECT_EQ(ReadAll(d.Path()),
            "HTML,acca\r\nhello,ciao\r\nmany,a,b,c\r\nweb,uebb\r\nzebra,zeta\r\nweb,second\r\n");
  // The other instance saw the stamp move and reads the new file.
  EXPECT_EQ(d.Lookup("zebra", &reading), 1);
  // A word the user removes goes with all its lines (the later one does not come back in its place).
  EXPECT_EQ(d.Remove("web"), 1);
  EXPECT_EQ(d.Save(), 4);
  EXPECT_EQ(ReadAll(d.Path()), "HTML,acca\r\nhello,ciao\r\nmany,a,b,c\r\nzebra,zeta\r\n");
}

TEST(DictionaryTest, AFailedSaveKeepsTheOldFile) {
  CUserDictionary d(0x406, Folder());
  WriteAll(d.Path(), "old,word\r\n");
  d.Load();
  d.Insert("new", "word");
  // The temporary cannot be created: a folder has its name.
  std::string temporary = d.Path() + "." + std::to_string(getpid()) + ".tmp";
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  int saved = d.Save();
  rmdir(temporary.c_str());
  EXPECT_EQ(saved, -1);
  EXPECT_EQ(ReadAll(d.Path()), "old,word\r\n");
}

// A dictionary file goes back to disk as it was read: a reading of any length is one entry, a NUL or a lone
// carriage return in a line is kept, a second line of a word too, and a save leaves nothing beside the file
// (what a save killed part way left there is swept away; the temporary of a save under way in a live process
// stays).
TEST(DictionaryTest, ASaveWritesBackWhatWasReadAndSweepsWhatDeadSavesLeft) {
  const std::string longReading(5000, 'r');
  const std::string withNul("wo\0rd,re\0ad\r\n", 13);
  const struct {
    const char* what;
    std::string file;
    int entries;
  } files[] = {{"a reading over 1023 bytes", "long," + longReading + "\r\nshort,s\r\n", 2},
               {"a word over 1023 bytes", std::string(3000, 'w') + ",x\r\n", 1},
               {"a carriage return inside a line", "wo\rrd,re\rad\r\n", 1},
               {"a second line of the same word", "same,first\r\nsame,second\r\n", 1},
               {"a NUL in a line", withNul, 1}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    CUserDictionary d(0x40B, Folder());
    WriteAll(d.Path(), f.file);
    const std::string dead = d.Path() + ".999999999.tmp", live = d.Path() + "." + std::to_string(getppid()) + ".tmp";
    WriteAll(dead, "half a save");
    WriteAll(live, "a save under way");
    EXPECT_EQ(d.Load(), f.entries);
    EXPECT_EQ(d.Save(), f.entries);
    EXPECT_EQ(ReadAll(d.Path()), f.file);
    EXPECT_NE(access(dead.c_str(), F_OK), 0);
    EXPECT_EQ(ReadAll(live), "a save under way");
    unlink(live.c_str());
  }
  CUserDictionary d(0x40B, Folder());
  d.Load();
  std::string reading;
  EXPECT_EQ(d.Lookup(std::string("wo\0rd", 5), &reading), 1);
  EXPECT_EQ(reading, std::string("re\0ad", 5));
}

ZELORA_CHILD(SaveWord) {
  CWordMap map(args.at(0));
  map.Insert(static_cast<LANGID>(std::stoi(args.at(1), nullptr, 16)), args.at(2), args.at(3));
  return map.SaveAll() == 1 ? 0 : 1;
}

TEST(DictionaryTest, AnotherProcessSaveIsReadBeforeTheNextLookup) {
  CWordMap map(Folder());
  std::string reading;
  map.Insert(0x40A, "hola", "ola");
  EXPECT_EQ(map.Lookup(0x40A, "hola", &reading), 1);
  ASSERT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("SaveWord", {Folder(), "80a", "gato", "cat"})), 0);
  EXPECT_EQ(map.Lookup(0x40A, "gato", &reading), 1) << "both languages share the file and its stamp";
  EXPECT_EQ(reading, "cat");
  EXPECT_EQ(map.Lookup(0x40A, "hola", &reading), 0) << "unsaved changes give way to the saved file";
  // A dictionary that was empty when loaded still sees what another process saves.
  EXPECT_EQ(map.Lookup(0x407, "Haus", &reading), 0);
  ASSERT_EQ(zelora::test::WaitChild(zelora::test::SpawnChild("SaveWord", {Folder(), "407", "Haus", "house"})), 0);
  EXPECT_EQ(map.Lookup(0x407, "Haus", &reading), 1);
}

}  // namespace
