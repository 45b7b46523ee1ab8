// Files and folders: the path mapping and the virtual program folder, CreateFile and file handles, attributes,
// times, moves and copies, listings with wildcards, the current directory, the C-library helper, the
// environment, the user and the special folders.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProgramFolder.h"
#include "testsupport/Support.h"
#include "win/files.h"
#include "win/station.h"
#include "win/text.h"

using namespace zelora;
using zelora::test::FileExists;
using zelora::test::ReadText;
using zelora::test::WriteText;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override { data_ = station::DataDir(); }
  std::string Data(const std::string& rel) const { return data_ + "/" + rel; }
  test::TempProgramFolder prog_;
  std::string data_;
};

// Everything in a folder: relative path -> contents ("<dir>" for folders), with each file's modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = e.path().string().substr(root.size());
    if (e.is_directory()) {
      out[rel] = "<dir>";
    } else {
      struct stat st;
      stat(e.path().c_str(), &st);
      out[rel] = ReadText(e.path()) + "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                 "/" + std::to_string(st.st_mode);
    }
  }
  return out;
}

std::vector<std::string> List(const std::string& pattern, bool withDots = false) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string n = fd.cFileName;
    if (withDots || (n != "." && n != "..")) names.push_back(n);
  } while (FindNextFileA(h, &fd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(h));
  return names;
}

}  // namespace

// ---- The mapping ----

TEST_F(Files, FullPathFoldsSeparatorsDotsAndTheCurrentDirectory) {
  const std::string p = prog_.dir();
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"a\\b\\..\\c.txt", p + "/a/c.txt"},
      {"./x//y/.", p + "/x/y"},
      {"/abs\\olute/../path/", "/abs/path"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc", "/etc"},
      {"", p},
  };
  for (const auto& c : cases) EXPECT_EQ(win::FullPath(c.in), c.out) << c.in;
}

TEST(PathNames, ModuleAndProgramNamesAreMapped) {
  const struct {
    const char* in;
    const char* module;
    const char* program;
  } cases[] = {
      {"zelres.dll", "zelres.so", "zelres.dll"},
      {"tov\\tov.exe", "tov/tov", "tov/tov"},
      {"Speech.DLL", "Speech.so", "Speech.DLL"},
      {"Tool.Exe", "Tool", "Tool"},
      {"plain", "plain.so", "plain"},
      {"noext.", "noext", "noext"},
      {"lib.so", "lib.so", "lib.so"},
      {"dir.v2\\name", "dir.v2/name.so", "dir.v2/name"},
      {"script.sh", "script.sh", "script.sh"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win::MapModuleName(c.in), c.module) << c.in;
    EXPECT_EQ(win::MapProgramName(c.in), c.program) << c.in;
  }
}

TEST_F(Files, ProgramFolderIsVirtualisedToTheDataFolder) {
  WriteText(prog_ / "shipped.txt", "prog");
  WriteText(prog_ / "both.txt", "prog");
  WriteText(Data("both.txt"), "data");
  WriteText(prog_ / "sub/deep.txt", "prog");
  const std::string outside = test::TempDir("outside") + "/file.txt";
  const struct {
    std::string name;
    win::PathUse use;
    std::string expected;  // "" = refused
  } cases[] = {
      {"shipped.txt", win::PathUse::kRead, prog_ / "shipped.txt"},
      {"both.txt", win::PathUse::kRead, Data("both.txt")},
      {"SHIPPED.TXT", win::PathUse::kRead, prog_ / "shipped.txt"},
      {"Both.Txt", win::PathUse::kCreate, Data("both.txt")},
      {"shipped.txt", win::PathUse::kCreate, Data("shipped.txt")},
      {"sub\\new.txt", win::PathUse::kCreate, Data("sub/new.txt")},
      {"SUB\\other.txt", win::PathUse::kCreate, Data("sub/other.txt")},
      {"both.txt", win::PathUse::kRemove, Data("both.txt")},
      {"sub/deep.txt", win::PathUse::kRemove, ""},
      {outside, win::PathUse::kCreate, outside},
      {outside, win::PathUse::kRemove, outside},
      {"sub/deep.txt", win::PathUse::kModify, Data("sub/deep.txt")},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    std::string got = win::MapPath(c.name, c.use);
    EXPECT_EQ(got, c.expected) << c.name << " use " << static_cast<int>(c.use);
    if (c.expected.empty()) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.name;
    }
  }
  // Creating made the data folder's mirror of "sub"; changing copied the file first.
  EXPECT_TRUE(std::filesystem::is_directory(Data("sub")));
  EXPECT_EQ(ReadText(Data("sub/deep.txt")), "prog");
  // A folder that exists nowhere is not made up.
  win::MapPath("nowhere\\x.txt", win::PathUse::kCreate);
  EXPECT_FALSE(FileExists(Data("nowhere")));
}

TEST_F(Files, WritesNeverTouchTheProgramFolderAndReadsSeeTheDataCopyFirst) {
  WriteText(prog_ / "settings.ini", "[main]\r\nvolume=5\r\n");
  WriteText(prog_ / "history.txt", "old");
  WriteText(prog_ / "tables/symbol.tbl", "table");
  const auto before = Snapshot(prog_.dir());

  // Every kind of write the layer offers, aimed at the program folder by relative and absolute names.
  EXPECT_TRUE(WritePrivateProfileStringA("main", "volume", "9", (prog_ / "settings.ini").c_str()));
  HANDLE h = CreateFileA("history.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  SetFilePointer(h, 0, nullptr, FILE_END);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "+new", 4, &written, nullptr));
  CloseHandle(h);
  EXPECT_TRUE(CreateDirectoryA("exports", nullptr));
  EXPECT_TRUE(CopyFileA("tables\\symbol.tbl", "exports\\copy.tbl", TRUE));
  FILE* f = win::OpenFile("exports\\fav.html", "w");
  ASSERT_NE(f, nullptr);
  fputs("<html>", f);
  fclose(f);
  EXPECT_TRUE(SetFileAttributesA("tables\\symbol.tbl", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFileA("tables\\symbol.tbl"));  // its data copy is read-only now
  EXPECT_TRUE(MoveFileA("exports\\copy.tbl", "exports\\moved.tbl"));

  EXPECT_EQ(Snapshot(prog_.dir()), before);

  // Reads see the changed copies.
  char buf[64];
  GetPrivateProfileStringA("main", "volume", "", buf, sizeof buf, (prog_ / "settings.ini").c_str());
  EXPECT_STREQ(buf, "9");
  EXPECT_EQ(ReadText(Data("history.txt")), "old+new");
  EXPECT_NE(GetFileAttributesA("exports\\moved.tbl"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadText(Data("exports/fav.html")), "<html>");
  EXPECT_EQ(List(prog_ / "exports\\*"), (std::vector<std::string>{"fav.html", "moved.tbl"}));
}

TEST_F(Files, DeletingOnlyRemovesTheDataCopy) {
  WriteText(prog_ / "words.dic", "shipped");
  EXPECT_FALSE(DeleteFileA("words.dic"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(FileExists(prog_ / "words.dic"));

  FILE* f = win::OpenFile("words.dic", "a");
  ASSERT_NE(f, nullptr);
  fputs("+user", f);
  fclose(f);
  EXPECT_EQ(ReadText(prog_ / "words.dic"), "shipped");
  EXPECT_EQ(ReadText(Data("words.dic")), "shipped+user");
  // Deleting the user's copy brings the shipped file back into view.
  EXPECT_TRUE(DeleteFileA("words.dic"));
  f = win::OpenFile("words.dic", "rb");
  ASSERT_NE(f, nullptr);
  char buf[32] = {};
  EXPECT_EQ(fread(buf, 1, sizeof buf - 1, f), 7u);
  fclose(f);
  EXPECT_STREQ(buf, "shipped");
}

TEST_F(Files, ListingsMergeBothFoldersWithTheDataCopyWinning) {
  WriteText(prog_ / "pages/a.html", "prog-a");
  WriteText(prog_ / "pages/b.html", "prog-b");
  WriteText(Data("pages/B.HTML"), "data-b-longer");
  WriteText(Data("pages/c.html"), "data-c");
  WIN32_FIND_DATAA fd;
  std::map<std::string, DWORD> sizes;
  HANDLE h = FindFirstFileA("pages\\*.html", &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do sizes[fd.cFileName] = fd.nFileSizeLow;
  while (FindNextFileA(h, &fd));
  FindClose(h);
  EXPECT_EQ(sizes, (std::map<std::string, DWORD>{{"a.html", 6}, {"B.HTML", 13}, {"c.html", 6}}));
}

// ---- CreateFile and handles ----

TEST_F(Files, CreateFileDispositions) {
  const std::string dir = test::TempDir("dispositions");
  const struct {
    DWORD disposition;
    bool exists;
    bool ok;
    DWORD error;
    long size;  // afterwards; -1: no file
  } cases[] = {
      {CREATE_NEW, false, true, 0, 0},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 5},
      {CREATE_ALWAYS, false, true, 0, 0},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
      {OPEN_EXISTING, true, true, 0, 5},
      {OPEN_ALWAYS, false, true, 0, 0},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 5},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, -1},
      {TRUNCATE_EXISTING, true, true, 0, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = dir + "/f" + std::to_string(n++);
    if (c.exists) WriteText(path, "12345");
    SetLastError(1234);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.disposition << " " << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.exists;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    std::error_code ec;
    long size = FileExists(path) ? static_cast<long>(std::filesystem::file_size(path, ec)) : -1;
    EXPECT_EQ(size, c.size) << c.disposition << " " << c.exists;
  }
  HANDLE h = CreateFileA((dir + "/missing/x").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ReadWriteSeekAndSize) {
  const std::string path = test::TempDir("rw") + "/data.bin";
  HANDLE h = CreateFileW(win::Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(h, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, 10, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_TRUE(ReadFile(h, buf, 10, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  EXPECT_TRUE(SetEndOfFile(h));
  EXPECT_TRUE(FlushFileBuffers(h));
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 6u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(SetFilePointer(h, -7, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  // 64-bit positions through the high part.
  LONG hi = 1;
  EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  OVERLAPPED at{};
  at.Offset = 2;
  EXPECT_TRUE(ReadFile(h, buf, 3, &done, &at));
  EXPECT_EQ(std::string(buf, 3), "llo");
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(ReadFile(h, buf, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, ReadOnlyAttributeHoldsForEveryone) {
  const std::string path = test::TempDir("ro") + "/locked.txt";
  WriteText(path, "keep");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(win::OpenFile(path.c_str(), "a"), nullptr);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(ReadText(path), "keep");
  EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(FileExists(path));
}

TEST_F(Files, AttributesOfFoldersHiddenAndMissingFiles) {
  const std::string dir = test::TempDir("attrs");
  WriteText(dir + "/.profile", "x");
  WriteText(dir + "/plain", "x");
  EXPECT_EQ(GetFileAttributesA(dir.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((dir + "/.profile").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(win::Utf8ToWide(dir + "\\PLAIN").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA((dir + "/none").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesA((dir + "/none/deeper").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(PathFileExistsA((dir + "\\plain").c_str()));
  EXPECT_FALSE(PathFileExistsA((dir + "\\none").c_str()));
}

TEST_F(Files, FileTimesAreHundredsOfNanosecondsSince1601) {
  const std::string path = test::TempDir("times") + "/t.txt";
  WriteText(path, "12345");
  // 2001-02-03 04:05:06.7 UTC
  struct timespec times[2] = {{981173106, 700000000}, {981173106, 700000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const uint64_t expected = 126256467067000000ULL;
  WIN32_FILE_ATTRIBUTE_DATA info;
  ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime,
            expected);
  EXPECT_EQ(info.nFileSizeLow, 5u);
  EXPECT_EQ(info.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));

  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
  EXPECT_EQ((static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime, expected);
  FILETIME later{static_cast<DWORD>((expected + 10000000) & 0xFFFFFFFF), static_cast<DWORD>((expected + 10000000) >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &later));
  CloseHandle(h);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 981173107);
  EXPECT_EQ(st.st_mtim.tv_nsec, 700000000);
}

TEST_F(Files, MoveCopyAndFolders) {
  const std::string d = test::TempDir("ops");
  WriteText(d + "/a.txt", "A");
  WriteText(d + "/b.txt", "B");
  EXPECT_FALSE(MoveFileA((d + "/a.txt").c_str(), (d + "/b.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(MoveFileExA((d + "/a.txt").c_str(), (d + "/b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadText(d + "/b.txt"), "A");
  EXPECT_FALSE(FileExists(d + "/a.txt"));
  EXPECT_TRUE(MoveFileA((d + "/b.txt").c_str(), (d + "/B.TXT").c_str()));  // a change of case only
  EXPECT_EQ(List(d + "/*"), std::vector<std::string>{"B.TXT"});

  EXPECT_FALSE(CopyFileA((d + "/B.TXT").c_str(), (d + "/B.TXT").c_str(), FALSE));
  EXPECT_TRUE(CopyFileA((d + "/B.TXT").c_str(), (d + "/c.txt").c_str(), TRUE));
  EXPECT_FALSE(CopyFileA((d + "/B.TXT").c_str(), (d + "/c.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadText(d + "/c.txt"), "A");
  EXPECT_FALSE(CopyFileA((d + "/none").c_str(), (d + "/x").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(CreateDirectoryA((d + "\\sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA((d + "\\sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA((d + "\\no\\sub").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  WriteText(d + "/sub/x", "x");
  EXPECT_FALSE(RemoveDirectoryA((d + "\\sub").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(DeleteFileA((d + "\\sub\\x").c_str()));
  EXPECT_TRUE(RemoveDirectoryA((d + "\\sub").c_str()));
  EXPECT_FALSE(RemoveDirectoryA((d + "\\c.txt").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// ---- Listings ----

TEST_F(Files, FindFirstFileWildcards) {
  const std::string d = test::TempDir("find");
  for (const char* n : {"a.txt", "B.TXT", "c.doc", "readme", "data.tar.gz", ".hidden"}) WriteText(d + "/" + n, "x");
  std::filesystem::create_directory(d + "/sub");
  const std::vector<std::string> all{".hidden", "a.txt", "B.TXT", "c.doc", "data.tar.gz", "readme", "sub"};
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*", all},
      {"*.*", all},
      {"*.txt", {"a.txt", "B.TXT"}},
      {"?.TXT", {"a.txt", "B.TXT"}},
      {"readme.*", {"readme"}},
      {"*.gz", {"data.tar.gz"}},
      {"d*.t?r.*", {"data.tar.gz"}},
      {"*e", {"readme"}},
      {"SUB", {"sub"}},
      {"c.doc", {"c.doc"}},
      {"x*", {}},
      {"??", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(List(d + "\\" + c.pattern), c.names) << c.pattern;

  EXPECT_EQ(List(d + "/*", true).size(), all.size() + 2);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(win::Utf8ToWide(d + "/s*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(fd.cFileName), u"sub");
  EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_FALSE(FindNextFileW(h, &fd));
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));

  EXPECT_EQ(FindFirstFileA((d + "/x*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  WIN32_FIND_DATAA fa;
  EXPECT_EQ(FindFirstFileA((d + "/x*").c_str(), &fa), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA((d + "/none/*").c_str(), &fa), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, FindFirstFileListsASymbolicLinkAsItself) {
  const std::string d = test::TempDir("links");
  std::filesystem::create_directory(d + "/real");
  WriteText(d + "/real/inside.txt", "x");
  WriteText(d + "/file.txt", "x");
  std::filesystem::create_directory_symlink(d + "/real", d + "/linked");
  std::filesystem::create_symlink(d + "/file.txt", d + "/filelink");
  std::filesystem::create_symlink(d + "/gone", d + "/dangling");
  std::map<std::string, DWORD> attributes;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((d + "\\*.*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do attributes[fd.cFileName] = fd.dwFileAttributes;
  while (FindNextFileA(h, &fd));
  FindClose(h);
  EXPECT_EQ(attributes["real"], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(attributes["."], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  for (const char* link : {"linked", "filelink", "dangling"})
    EXPECT_EQ(attributes[link], static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT)) << link;
  // The link goes as a link; what it points at stays.
  EXPECT_FALSE(RemoveDirectoryA((d + "/linked").c_str()));
  EXPECT_TRUE(DeleteFileA((d + "/linked").c_str()));
  EXPECT_TRUE(FileExists(d + "/real/inside.txt"));
}

// ---- Current directory, full paths, temporary files ----

TEST_F(Files, CurrentDirectoryStartsAtTheProgramFolder) {
  char buf[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), prog_.dir().size());
  EXPECT_EQ(buf, prog_.dir());
  EXPECT_EQ(GetCurrentDirectoryA(3, buf), prog_.dir().size() + 1);

  const std::string d = test::TempDir("cwd");
  std::filesystem::create_directory(d + "/Sub");
  EXPECT_TRUE(SetCurrentDirectoryA(d.c_str()));
  EXPECT_TRUE(SetCurrentDirectoryA("sub"));  // case-insensitive
  HANDLE h = CreateFileA("here.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(FileExists(d + "/Sub/here.txt"));
  EXPECT_FALSE(SetCurrentDirectoryA("here.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  LPSTR part = nullptr;
  DWORD n = GetFullPathNameA("x\\..\\y.txt", sizeof buf, buf, &part);
  EXPECT_EQ(std::string(buf), d + "/sub/y.txt");
  EXPECT_EQ(n, strlen(buf));
  ASSERT_NE(part, nullptr);
  EXPECT_STREQ(part, "y.txt");
  EXPECT_EQ(GetFullPathNameA("x", 4, buf, &part), d.size() + 7);
  char16_t wbuf[MAX_PATH];
  LPWSTR wpart = nullptr;
  GetFullPathNameW(u"folder\\", MAX_PATH, wbuf, &wpart);
  EXPECT_EQ(std::u16string(wbuf), win::Utf8ToWide(d + "/sub/folder/"));
  EXPECT_EQ(wpart, nullptr);
}

TEST_F(Files, TempPathAndTempFileNames) {
  char path[MAX_PATH];
  DWORD n = GetTempPathA(sizeof path, path);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(path[n - 1], '/');
  const std::string d = test::TempDir("temp");
  char a[MAX_PATH], b[MAX_PATH];
  UINT ua = GetTempFileNameA(d.c_str(), "zelora", 0, a);
  UINT ub = GetTempFileNameA(d.c_str(), "zelora", 0, b);
  ASSERT_NE(ua, 0u);
  ASSERT_NE(ub, 0u);
  EXPECT_NE(ua, ub);
  EXPECT_TRUE(FileExists(a));
  EXPECT_TRUE(FileExists(b));
  EXPECT_EQ(std::string(a).rfind(d + "/zel", 0), 0u);
  EXPECT_EQ(GetTempFileNameA(d.c_str(), "x", 0x1A2B, a), 0x1A2Bu);
  EXPECT_EQ(std::string(a), d + "/x1A2B.TMP");
  EXPECT_FALSE(FileExists(a));  // a given number creates nothing
}

// ---- The C library helper ----

TEST_F(Files, OpenFileTextAndBinaryModes) {
  const std::string p = test::TempDir("crt") + "/lines.txt";
  WriteText(p, "one\r\ntwo\r\nbare\rend");
  FILE* f = win::OpenFile(p.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[32];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "two\n");
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "bare\rend");
  rewind(f);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  fclose(f);

  f = win::OpenFile(win::Utf8ToWide(p).c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\r\n");
  fclose(f);

  errno = 0;
  EXPECT_EQ(win::OpenFile((p + ".none").c_str(), "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  f = win::OpenFile((p + ".new").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fclose(f);
  struct stat st;
  ASSERT_EQ(stat((p + ".new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Whether a stream was opened; it is closed again.
static bool Closed(FILE* f) { return f && fclose(f) == 0; }

// A named pipe, a folder or a device put in a file's place in the user's folders is never opened as the file:
// every reader and writer fails at once instead of waiting for ever for the pipe's other end, or reading a device
// without end. (A hang is ended by the alarm, and fails the test.)
TEST_F(Files, OnlyRegularFilesAreOpenedAndNeverWithAWait) {
  std::filesystem::create_directories(data_);
  ASSERT_EQ(mkfifo(Data("pipe.ini").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Data("folder.ini").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", Data("device.ini").c_str()), 0);
  const std::pair<const char*, std::function<bool(const std::string&)>> readers[] = {
      {"CreateFile to read",
       [](const std::string& p) {
         HANDLE h = CreateFileA(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"CreateFile to replace",
       [](const std::string& p) {
         HANDLE h = CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
         return h != INVALID_HANDLE_VALUE && CloseHandle(h);
       }},
      {"OpenFile", [](const std::string& p) { return Closed(win::OpenFile(p.c_str(), "r")); }},
      {"OpenFile binary", [](const std::string& p) { return Closed(win::OpenFile(p.c_str(), "rb")); }},
      {"OpenFile to append", [](const std::string& p) { return Closed(win::OpenFile(p.c_str(), "ab")); }},
      {"GetPrivateProfileString",
       [](const std::string& p) {
         char value[8] = {};
         return GetPrivateProfileStringA("s", "k", "", value, sizeof value, p.c_str()) > 0;
       }},
      {"CopyFile", [](const std::string& p) { return CopyFileA(p.c_str(), (p + ".copy").c_str(), FALSE) != 0; }},
      {"OpenRegularStream", [](const std::string& p) { return Closed(win::OpenRegularStream(p, "w")); }},
  };
  alarm(60);
  for (const auto& [what, opens] : readers) {
    for (const char* name : {"pipe.ini", "folder.ini", "device.ini"}) {
      SCOPED_TRACE(std::string(what) + " " + name);
      EXPECT_FALSE(opens(Data(name)));
    }
    WriteText(Data("plain.ini"), "[s]\r\nk=v\r\n");
    EXPECT_TRUE(opens(Data("plain.ini"))) << what;
  }
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat(Data("pipe.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was
}

// ---- Environment and user ----

TEST(Environment, VariablesAreCaseInsensitiveWithThePlatformBufferRules) {
  EXPECT_TRUE(SetEnvironmentVariableA("ZelTest_Value", "abc"));
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariableA("ZELTEST_VALUE", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(GetEnvironmentVariableA("zeltest_value", buf, 3), 4u);  // too small: the size needed
  EXPECT_TRUE(SetEnvironmentVariableA("ZELTEST_VALUE", "xyz"));   // the same variable
  EXPECT_STREQ(getenv("ZelTest_Value"), "xyz");
  EXPECT_EQ(getenv("ZELTEST_VALUE"), nullptr);
  char16_t wbuf[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"ZelTest_Value", wbuf, 16), 3u);
  EXPECT_EQ(std::u16string(wbuf), u"xyz");
  EXPECT_TRUE(SetEnvironmentVariableA("zeltest_value", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("ZelTest_Value", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));

  unsetenv("APPDATA");
  char path[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableA("AppData", path, sizeof path), 0u);
  EXPECT_EQ(path, station::DataDir());
}

TEST(Environment, ExpandKeepsUnknownNamesAsWritten) {
  setenv("ZT_A", "a", 1);
  setenv("ZT_B", "bee", 1);
  unsetenv("ZT_UNKNOWN");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%ZT_A%\\x", "a\\x"},   {"%zt_b%%ZT_A%", "beea"}, {"%ZT_UNKNOWN%", "%ZT_UNKNOWN%"},
      {"100%", "100%"},        {"%%", "%%"},              {"%ZT_UNKNOWN%ZT_A%", "%ZT_UNKNOWNa"},
      {"no vars", "no vars"},  {"", ""},
  };
  for (const auto& c : cases) {
    char buf[64];
    DWORD n = ExpandEnvironmentStringsA(c.in, buf, sizeof buf);
    EXPECT_STREQ(buf, c.out) << c.in;
    EXPECT_EQ(n, strlen(c.out) + 1) << c.in;
  }
  char small[2];
  EXPECT_EQ(ExpandEnvironmentStringsA("%ZT_B%", small, sizeof small), 4u);
  char16_t wbuf[32];
  EXPECT_EQ(ExpandEnvironmentStringsW(u"[%ZT_B%]", wbuf, 32), 6u);
  EXPECT_EQ(std::u16string(wbuf), u"[bee]");
}

TEST(Environment, UserAndComputerNames) {
  passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  char buf[256];
  DWORD size = sizeof buf;
  ASSERT_TRUE(GetUserNameA(buf, &size));
  EXPECT_STREQ(buf, pw->pw_name);
  EXPECT_EQ(size, strlen(pw->pw_name) + 1);
  size = 1;
  EXPECT_FALSE(GetUserNameA(buf, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, strlen(pw->pw_name) + 1);

  size = sizeof buf;
  ASSERT_TRUE(GetComputerNameA(buf, &size));
  EXPECT_EQ(size, strlen(buf));
  std::string name(buf);
  EXPECT_EQ(name.find('.'), std::string::npos);
  EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

TEST(SpecialFolders, UserFoldersFollowXdgAndCreateOnRequest) {
  const std::string home = test::TempDir("home");
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  const char* oldConfig = getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  unsetenv("XDG_DESKTOP_DIR");
  WriteText(home + "/.config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");

  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), 1);  // S_FALSE: missing
  EXPECT_EQ(std::string(path), home + "/Papers");
  char16_t wpath[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, wpath), static_cast<HRESULT>(0x80004005u));
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), 0);
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Papers"));
  EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_EQ(std::string(path), home + "/Desktop");
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROFILE, FALSE));
  EXPECT_EQ(std::string(path), home);
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_FAVORITES, TRUE));
  EXPECT_EQ(std::string(path), station::DataDir() + "/Favorites");
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, wpath, CSIDL_APPDATA, TRUE));
  EXPECT_EQ(std::u16string(wpath), win::Utf8ToWide(station::DataDir()));
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PROGRAM_FILES, FALSE));
  EXPECT_EQ(std::string(path), station::ProgramDir());
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0039, nullptr, 0, path), static_cast<HRESULT>(0x80070057u));
  char windows[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(windows, sizeof windows), station::DataDir().size());
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_WINDOWS, FALSE));
  EXPECT_STREQ(path, windows);

  setenv("HOME", oldHome.c_str(), 1);
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}
