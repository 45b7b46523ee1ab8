// Resource bundles: loading by module name, strings in both forms, other resources, and malformed bundles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "res/resources.h"
#include "win/keys.h"
#include "testsupport/Support.h"
#include "win/station.h"
#include "win/text.h"
#include "zelres/StringIds.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

const std::string kBuilt = std::string(ZELORA_TEST_BUNDLES) + "/zeltestres";

std::u16string LoadW(HMODULE m, UINT id, int size = 256) {
  std::vector<char16_t> buf(static_cast<size_t>(size) + 1, u'#');
  int n = LoadStringW(m, id, buf.data(), size);
  EXPECT_EQ(buf[static_cast<size_t>(n)], 0) << "not terminated";
  return std::u16string(buf.data(), static_cast<size_t>(n));
}

class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA((kBuilt + ".dll").c_str());
    ASSERT_TRUE(module_) << zelora::res::LastBundleError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(Resources, WideStringsByNumber) {
  EXPECT_EQ(LoadW(module_, 1), u"Hello");
  EXPECT_EQ(LoadW(module_, 2), u"Two lines:\nfirst\tand second \\ done");
  EXPECT_EQ(LoadW(module_, 3), u"Grüße, Zelora");
  EXPECT_EQ(LoadW(module_, 100), u"Привет");
  EXPECT_EQ(LoadW(module_, 65535), u"last id");
  // A name column is not text; a second field that is no name is text, with its tab.
  EXPECT_EQ(LoadW(module_, 104), u"Good day");
  EXPECT_EQ(LoadW(module_, 105), u"two words\tthen a tab");
  // A missing number gives 0 and an empty buffer; so does an empty text.
  EXPECT_EQ(LoadW(module_, 4), u"");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadW(module_, 103), u"");
  // Cut to the buffer: cchBufferMax - 1 characters and the terminator.
  EXPECT_EQ(LoadW(module_, 3, 5), u"Grüß");
  EXPECT_EQ(LoadW(module_, 3, 1), u"");
  // cchBufferMax 0: a read-only pointer to the text itself.
  const char16_t* direct = nullptr;
  ASSERT_EQ(LoadStringW(module_, 57344, reinterpret_cast<LPWSTR>(&direct), 0), 11);
  EXPECT_EQ(std::u16string(direct, 11), u"Zelora 3.04");
  EXPECT_EQ(LoadStringW(module_, 1, nullptr, 10), 0);
}

TEST_F(Resources, AnsiStringsInTheProcessCodePage) {
  ASSERT_EQ(GetACP(), 1252u);
  char buf[500];
  EXPECT_EQ(LoadStringA(module_, 3, buf, sizeof buf), 13);
  EXPECT_EQ(std::string(buf), "Gr\xFC\xDF" "e, Zelora");
  // A 600-byte text in a 500-byte buffer comes back as its first 499 bytes.
  EXPECT_EQ(LoadStringA(module_, 102, buf, sizeof buf), 499);
  EXPECT_EQ(std::string(buf), std::string(499, 'x'));
  buf[0] = 'q';
  EXPECT_EQ(LoadStringA(module_, 9999, buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], 0);
  // Unsuffixed forms pick by the buffer's type.
  char16_t wide[8];
  EXPECT_EQ(LoadString(module_, 1, wide, 8), 5);
  EXPECT_EQ(LoadString(module_, 1, buf, 8), 5);
}

// The A form in other code pages: a child run with ZELORA_ACP set.
ZELORA_CHILD(ansi) {
  HMODULE m = LoadLibraryA((kBuilt + ".dll").c_str());
  if (!m) return 2;
  char buf[64];
  if (args.at(0) == "1251") {
    if (LoadStringA(m, 100, buf, sizeof buf) != 6 || std::string(buf) != "\xCF\xF0\xE8\xE2\xE5\xF2") return 3;
  } else {
    // 932: seven characters of two bytes each; a cut never keeps half a character.
    if (LoadStringA(m, 101, buf, sizeof buf) != 14) return 4;
    std::string whole(buf);
    if (LoadStringA(m, 101, buf, 6) != 4 || std::string(buf) != whole.substr(0, 4)) return 5;
    if (LoadStringA(m, 101, buf, 2) != 0) return 6;
  }
  FreeLibrary(m);
  return 0;
}

TEST(ResourcesCodePages, AnsiFormFollowsTheCodePage) {
  for (const char* page : {"1251", "932"}) {
    setenv("ZELORA_ACP", page, 1);
    pid_t pid = zelora::test::SpawnChild("ansi", {page});
    unsetenv("ZELORA_ACP");
    EXPECT_EQ(zelora::test::WaitChild(pid, 120000), 0) << page;
  }
}

TEST_F(Resources, OtherResourcesByTypeAndName) {
  HRSRC bitmap = FindResourceA(module_, MAKEINTRESOURCE(101), RT_BITMAP);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(FindResourceA(module_, "#101", RT_BITMAP), bitmap);
  EXPECT_EQ(FindResourceW(module_, u"#101", MAKEINTRESOURCEW(2)), bitmap);
  EXPECT_EQ(SizeofResource(module_, bitmap), 42u);
  HGLOBAL data = LoadResource(module_, bitmap);
  ASSERT_TRUE(data);
  const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[41], 39);

  HRSRC script = FindResourceA(module_, "script", "REGISTRY");
  ASSERT_TRUE(script);
  EXPECT_EQ(FindResourceExW(module_, u"Registry", u"SCRIPT", 0), script);
  std::string text(static_cast<const char*>(LockResource(LoadResource(module_, script))), SizeofResource(module_, script));
  EXPECT_EQ(text, "key HKCR\\Test.Res = \"x\"\n");
  EXPECT_TRUE(FindResourceA(module_, MAKEINTRESOURCE(128), RT_MENU));

  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCE(102), RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceA(module_, MAKEINTRESOURCE(101), RT_DIALOG), nullptr);
  // A resource handle is checked against the module it is used with.
  EXPECT_EQ(LoadResource(nullptr, bitmap), nullptr);
  EXPECT_EQ(SizeofResource(module_, reinterpret_cast<HRSRC>(&text)), 0u);
}

TEST(ResourcesByName, BareNameLoadsFromTheProgramFolderAndGoesWithItsLastReference) {
  // A program folder of this test's own, holding a copy of the bundle.
  const std::string programDir = zelora::test::TempDir("program");
  fs::copy(kBuilt, programDir + "/zeltestres", fs::copy_options::recursive);
  const std::string saved = zelora::station::ProgramDir();
  setenv("ZELORA_PROGRAM_DIR", programDir.c_str(), 1);
  zelora::station::ResetForTesting();

  HMODULE a = LoadLibraryA("zeltestres.dll");
  ASSERT_TRUE(a) << zelora::res::LastBundleError();
  HMODULE b = LoadLibraryA("ZELTESTRES.DLL");  // the same module, whatever the case
  EXPECT_EQ(a, b);
  EXPECT_EQ(LoadW(b, 1), u"Hello");
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(LoadW(a, 1), u"Hello");
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(LoadW(a, 1), u"");  // the handle is gone with its last reference
  EXPECT_EQ(LoadLibraryA("nosuchres.dll"), nullptr);

  setenv("ZELORA_PROGRAM_DIR", saved.c_str(), 1);
  zelora::station::ResetForTesting();
}

TEST(ResourcesNamed, TheBrowsersNamedTextsReadWithoutTheirNames) {
  HMODULE m = LoadLibraryA(ZELORA_BUILD_PROGRAM_DIR "/zelres.dll");
  ASSERT_TRUE(m) << zelora::res::LastBundleError();
  const struct {
    UINT id;
    const char16_t* text;
  } cases[] = {
      {StringId::kFavoriteDeleted, u"Favorite deleted: %s"},
      {StringId::kFrameNumberAndTitle, u"Frame %d: %s"},
      {StringId::kOn, u"on"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadW(m, c.id), c.text) << c.id;
  FreeLibrary(m);
}

TEST(ResourcesExecutable, AttachedBundleServesTheNullHandle) {
  EXPECT_EQ(LoadW(nullptr, 57344), u"");
  std::string error;
  ASSERT_TRUE(zelora::res::AttachBundle(GetModuleHandleA(nullptr), kBuilt, &error)) << error;
  EXPECT_EQ(LoadW(nullptr, 57344), u"Zelora 3.04");
  EXPECT_FALSE(zelora::res::AttachBundle(GetModuleHandleA(nullptr), kBuilt + "-missing", &error));
  EXPECT_THAT(error, HasSubstr("no such bundle folder"));
}

TEST(ResourcesMalformed, RefusedWithTheReason) {
  struct Case {
    const char* what;
    const char* manifest;
    const char* strings;  // null: no strings.txt
    const char* extraFile;
    const char* message;
  } cases[] = {
      {"no tab", "", "1\tfine\n2 no tab\n", nullptr, "strings.txt:2: expected <id><TAB><text>"},
      {"bad id", "", "x1\ttext\n", nullptr, "strings.txt:1: \"x1\" is not a string id"},
      {"id too big", "", "65536\ttext\n", nullptr, "id 65536 is above 65535"},
      {"twice", "", "# c\n7\ta\n7\tb\n", nullptr, "strings.txt:3: id 7 appears twice"},
      {"bad escape", "", "1\ta\\qb\n", nullptr, "unknown escape \"\\q\""},
      {"lone backslash", "", "1\tab\\\n", nullptr, "unknown escape"},
      {"bad utf-8", "", "1\t\xC3\x28\n", nullptr, "not valid UTF-8"},
      {"manifest key", "colour=red\n", "1\ta\n", nullptr, "unknown key \"colour\""},
      {"manifest escape", "folder=../x\n", "1\ta\n", nullptr, "inside the program folder"},
      {"stray file", "", "1\ta\n", "notes.md", "unknown file in a bundle"},
      {"bad resource name", "", "1\ta\n", "bitmap/a b.bmp", "neither a number nor a plain name"},
      {"resource id too big", "", "1\ta\n", "bitmap/70000.bmp", "above 65535"},
  };
  for (const auto& c : cases) {
    const std::string dir = zelora::test::TempDir("bad") + "/badres";
    fs::create_directories(dir);
    std::ofstream(dir + "/bundle.txt") << c.manifest;
    if (c.strings) std::ofstream(dir + "/strings.txt") << c.strings;
    if (c.extraFile) {
      fs::create_directories(fs::path(dir + "/" + c.extraFile).parent_path());
      std::ofstream(dir + "/" + c.extraFile) << "x";
    }
    EXPECT_EQ(LoadLibraryA((dir + ".dll").c_str()), nullptr) << c.what;
    EXPECT_THAT(zelora::res::LastBundleError(), HasSubstr(c.message)) << c.what;
    std::string error;
    EXPECT_EQ(zelora::res::Bundle::Load(dir, &error), nullptr) << c.what;
    EXPECT_THAT(error, HasSubstr(c.message)) << c.what;
  }
  // Carriage returns, a byte-order mark, comments and blank lines are fine.
  const std::string dir = zelora::test::TempDir("good") + "/goodres";
  fs::create_directories(dir);
  std::ofstream(dir + "/bundle.txt") << "# manifest\r\n";
  std::ofstream(dir + "/strings.txt") << "\xEF\xBB\xBF# c\r\n\r\n5\tfive\r\n";
  HMODULE m = LoadLibraryA((dir + ".dll").c_str());
  ASSERT_TRUE(m) << zelora::res::LastBundleError();
  EXPECT_EQ(LoadW(m, 5), u"five");
  FreeLibrary(m);
}

}  // namespace

TEST_F(Resources, MenusAndAcceleratorsFromTheirFiles) {
  HMENU bar = LoadMenuA(module_, MAKEINTRESOURCE(128));
  ASSERT_TRUE(bar);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  HMENU file = GetSubMenu(bar, 0);
  char text[64];
  GetMenuStringA(file, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Open...\tCtrl+O");
  EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuDefaultItem(file, FALSE, 0), 944u);
  EXPECT_TRUE(GetMenuState(bar, 852, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(bar, 853, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, 855, MF_BYCOMMAND) & MFT_RADIOCHECK);
  GetMenuStringA(bar, 900, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Paste \"plain\" \\ text");
  DestroyMenu(bar);
  EXPECT_EQ(LoadMenuA(module_, MAKEINTRESOURCE(129)), nullptr);

  HACCEL table = LoadAcceleratorsA(module_, MAKEINTRESOURCE(128));
  ASSERT_TRUE(table);
  ACCEL entries[8];
  ASSERT_EQ(CopyAcceleratorTableA(table, entries, 8), 5);
  const ACCEL want[] = {{FVIRTKEY | FCONTROL, 'O', 57601}, {FVIRTKEY, VK_F5, 836},
                        {FVIRTKEY | FCONTROL | FSHIFT, 'L', 855}, {FVIRTKEY | FALT, VK_NUMPAD7, 1},
                        {FVIRTKEY | FSHIFT, VK_NEXT, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].fVirt, want[i].fVirt) << i;
    EXPECT_EQ(entries[i].key, want[i].key) << i;
    EXPECT_EQ(entries[i].cmd, want[i].cmd) << i;
  }
  DestroyAcceleratorTable(table);
}

TEST(ResourcesMalformed, MenuAcceleratorAndDialogFilesAreCheckedAtLoad) {
  const struct {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"menu/1.txt", "popup \"A\"\nitem 5 \"x\"\n", "menu/1.txt: a popup without its end"},
      {"menu/1.txt", "end\n", "menu/1.txt:1: end without its popup"},
      {"menu/1.txt", "item 70000 \"x\"\n", "menu/1.txt:1: expected item"},
      {"menu/1.txt", "item 5 \"x\" bold\n", "menu/1.txt:1: unknown item flag \"bold\""},
      {"menu/1.txt", "item 5 \"x\n", "menu/1.txt:1: a text without its closing quote"},
      {"menu/1.txt", "# ok\n\nitem 5 \"a\\qb\"\n", "menu/1.txt:3: unknown escape"},
      {"menu/1.txt", "button 5 \"x\"\n", "unknown word \"button\""},
      {"accelerator/1.txt", "Ctrl+Q\n", "accelerator/1.txt:1: expected <keys> <command>"},
      {"accelerator/1.txt", "Hyper+Q 5\n", "unknown modifier \"Hyper\""},
      {"accelerator/1.txt", "Ctrl+F25 5\n", "unknown key \"F25\""},
      {"accelerator/1.txt", "Ctrl+Ctrl+A 5\n", "given twice"},
      {"accelerator/1.txt", "A 99999\n", "not a command id"},
      {"dialog/5.txt", "edit 1\n", "dialog/5.txt:1: expected dialog \"<caption>\" first"},
      {"dialog/5.txt", "dialog \"D\"\nslider 3\n", "dialog/5.txt:2: unknown control kind \"slider\""},
      {"dialog/5.txt", "dialog \"D\"\nedit 3 bold\n", "dialog/5.txt:2: unknown option \"bold\""},
      {"dialog/5.txt", "dialog \"D\"\nedit 3\n# two\ncheck 3 \"x\"\n", "dialog/5.txt:4: id 3 appears twice"},
      {"dialog/5.txt", "dialog \"D\"\nrow\nedit 3\n", "dialog/5.txt: a column, row or grid without its end"},
      {"dialog/5.txt", "dialog \"D\"\nend\n", "dialog/5.txt:2: end without its column"},
      {"dialog/5.txt", "dialog \"D\" style\n", "unknown dialog style \"style\""},
      {"dialog/5.txt", "dialog \"D\"\nedit 3 at 1 2 3\n", "expected at <x> <y> <w> <h>"},
  };
  for (const auto& c : cases) {
    const std::string dir = zelora::test::TempDir("badmenu") + "/badres";
    fs::create_directories(fs::path(dir + "/" + c.file).parent_path());
    std::ofstream(dir + "/bundle.txt") << "";
    std::ofstream(dir + "/" + c.file) << c.text;
    std::string error;
    EXPECT_EQ(zelora::res::Bundle::Load(dir, &error), nullptr) << c.text;
    EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
  }
}
