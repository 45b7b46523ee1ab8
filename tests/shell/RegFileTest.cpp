// Settings files: export and import of the product's key, the files refused whole, the forms read, and the
// change stamp that makes every settings store reload.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/shell/system/RegFile.h"
#include "speech_services/settings/Settings.h"
#include "testsupport/Support.h"
#include "win/registry.h"
#include "win/text.h"

namespace {

using zelora::win::RegistryReadDword;
using zelora::win::RegistryReadString;
using zelora::win::RegistryWriteDword;
using zelora::win::RegistryWriteString;

const std::u16string kProduct = u"Software\\Orv\\Zelora 3.04";

void PutBytes(const std::u16string& key, const char16_t* name, DWORD type, const std::string& data) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

std::string Units(std::u16string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The product key as the export gives it, in UTF-8 for comparisons.
std::string Rendered() {
  std::string bytes;
  EXPECT_TRUE(CRegFile::Render(&bytes));
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return zelora::win::WideToUtf8(text);
}

std::u16string Text(const std::u16string& key, const char16_t* name) {
  std::u16string text = u"<absent>";
  RegistryReadString(HKEY_CURRENT_USER, key, name, &text);
  return text;
}

class RegFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kProduct.c_str());
    dir_ = zelora::test::TempDir("regfile");
  }
  std::string dir_;
};

// Every kind of value survives export and import unchanged (strings with quotes, backslashes, other scripts and
// line breaks, DWORDs, binary, multi-strings, default values, empty keys, long hex lists over several lines);
// the "temp" key stays out of the file; the stamp goes up by one.
TEST_F(RegFileTest, ExportThenImportGivesBackEveryValue) {
  const std::u16string settings = kProduct + u"\\Settings";
  ASSERT_EQ(RegistryWriteString(HKEY_CURRENT_USER, settings, u"Version", u"3.0420041114"), ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteString(HKEY_CURRENT_USER, settings + u"\\STRING", u"14", u"say \"C:\\x\" — Grüße 日本"),
            ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteDword(HKEY_CURRENT_USER, settings + u"\\INT", u"77", 1041), ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteDword(HKEY_CURRENT_USER, settings + u"\\INT", u"116", 5), ERROR_SUCCESS);
  PutBytes(settings + u"\\STRING", u"two lines", REG_SZ, Units(std::u16string(u"a\r\nb\0", 5)));
  PutBytes(settings + u"\\BOOL", u"bin", REG_BINARY, std::string(100, '\x5a'));
  PutBytes(settings + u"\\BOOL", u"multi", REG_MULTI_SZ, Units(std::u16string(u"one\0two\0\0", 9)));
  PutBytes(settings + u"\\BOOL", u"odd", REG_DWORD, "\x01\x02");
  ASSERT_EQ(RegistryWriteString(HKEY_CURRENT_USER, kProduct + u"\\Engines", u"", u"13"), ERROR_SUCCESS);
  HKEY empty = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, (kProduct + u"\\Engines\\Empty key").c_str(), &empty), ERROR_SUCCESS);
  RegCloseKey(empty);
  ASSERT_EQ(RegistryWriteString(HKEY_CURRENT_USER, kProduct + u"\\temp", u"x", u"leftover"), ERROR_SUCCESS);

  const std::string file = dir_ + "/with blanks in the name.reg";
  ASSERT_EQ(CRegFile::Export(file), CRegFile::Result::kDone);
  const std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const std::string before = Rendered();
  EXPECT_EQ(before.rfind("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04]", 0),
            0u);
  EXPECT_EQ(before.find("temp"), std::string::npos);
  EXPECT_NE(before.find("\\\r\n  "), std::string::npos) << "the long binary value is continued";

  // Everything changed or removed is back after the import; what the file does not name is left alone.
  ASSERT_EQ(RegistryWriteString(HKEY_CURRENT_USER, settings + u"\\STRING", u"14", u"changed"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, (kProduct + u"\\Engines").c_str()), ERROR_SUCCESS);
  ASSERT_EQ(RegistryWriteDword(HKEY_CURRENT_USER, settings + u"\\INT", u"116", 9), ERROR_SUCCESS);
  ASSERT_EQ(CRegFile::Import(file), CRegFile::Result::kDone);
  std::string expected = before;
  expected.replace(expected.find("\"116\"=dword:00000005"), 20, "\"116\"=dword:0000000a");
  EXPECT_EQ(Rendered(), expected);
  EXPECT_EQ(Text(kProduct + u"\\temp", u"x"), u"leftover");
}

// A file is refused whole: nothing it holds is written, not even the sections before the line refused.
TEST_F(RegFileTest, RefusedFilesWriteNothing) {
  const std::string head =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\Settings]\r\n\"Marker\"=\"written\"\r\n\r\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"another product's key", head + "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=\"b\"\r\n"},
      {"a name that only starts like the product's", head + "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.045]\r\n"},
      {"the product key's parent", head + "[HKEY_CURRENT_USER\\Software\\Orv]\r\n"},
      {"another hive", head + "[HKEY_LOCAL_MACHINE\\Software\\Orv\\Zelora 3.04]\r\n"},
      {"the temp key", head + "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\temp]\r\n\"a\"=\"b\"\r\n"},
      {"below the temp key in capitals", head + "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\TEMP\\x]\r\n"},
      {"an empty key name", head + "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\\\x]\r\n"},
      {"a key deletion", head + "[-HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\Settings]\r\n"},
      {"a value deletion", head + "\"Marker\"=-\r\n"},
      {"a line of nothing known", head + "rm -rf /\r\n"},
      {"a dword of nine digits", head + "\"a\"=dword:123456789\r\n"},
      {"a bad hex byte", head + "\"a\"=hex:01,xyz\r\n"},
      {"a string not closed", head + "\"a\"=\"open\r\n"},
      {"a key line not closed", head + "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\r\n"},
      {"no header", "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04]\r\n\"Marker\"=\"written\"\r\n"},
      {"a value before any key", "REGEDIT4\r\n\"Marker\"=\"written\"\r\n"},
      {"a NUL inside", head + std::string("\"a\"=\"b\0c\"\r\n", 11)},
  };
  const std::string file = dir_ + "/refused.reg";
  for (const auto& c : cases) {
    WriteFile(file, c.text);
    EXPECT_EQ(CRegFile::Import(file), CRegFile::Result::kRefused) << c.what;
    EXPECT_EQ(Text(kProduct + u"\\Settings", u"Marker"), u"<absent>") << c.what;
    DWORD stamp = 0;
    EXPECT_EQ(RegistryReadDword(HKEY_CURRENT_USER, kProduct + u"\\Settings\\INT", u"116", &stamp),
              ERROR_FILE_NOT_FOUND)
        << c.what;
  }
  EXPECT_EQ(CRegFile::Import(dir_ + "/no such file.reg"), CRegFile::Result::kUnreadable);
  EXPECT_EQ(CRegFile::Import(dir_), CRegFile::Result::kUnreadable) << "a folder";
}

// The forms other editors write: the older header in the code page, UTF-8, comments, hex lists continued over
// lines, hex of other types, upper-case hex digits, blanks around '='.
TEST_F(RegFileTest, ReadsTheFormsOtherEditorsWrite) {
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\Settings\\INT]\r\n";
  const struct {
    const char* what;
    std::string text;
    const char16_t* name;
    DWORD type;
    std::string data;
  } cases[] = {
      {"REGEDIT4", "REGEDIT4\r\n\r\n" + key + "\"a\"=\"caf\xE9\"\r\n", u"a", REG_SZ, Units(std::u16string(u"café\0", 5))},
      {"UTF-8 with its mark", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n" + key + "\"b\"=\"\xC3\xA9\"\n", u"b",
       REG_SZ, Units(std::u16string(u"é\0", 2))},
      {"comments and blanks", "Windows Registry Editor Version 5.00\r\n; a note\r\n" + key + "  \"c\" = dword:0000ABCD  \r\n",
       u"c", REG_DWORD, std::string("\xCD\xAB\0\0", 4)},
      {"continued hex", "Windows Registry Editor Version 5.00\r\n" + key + "\"d\"=hex(7):41,00,\\\r\n  00,00,\\\r\n    00,00\r\n",
       u"d", REG_MULTI_SZ, std::string("A\0\0\0\0\0", 6)},
      {"empty binary", "Windows Registry Editor Version 5.00\r\n" + key + "@=hex:\r\n", u"", REG_BINARY, ""},
  };
  const std::string file = dir_ + "/forms.reg";
  for (const auto& c : cases) {
    WriteFile(file, c.text);
    ASSERT_EQ(CRegFile::Import(file), CRegFile::Result::kDone) << c.what;
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (kProduct + u"\\Settings\\INT").c_str(), 0, KEY_READ, &k),
              ERROR_SUCCESS);
    DWORD type = 0, size = 64;
    BYTE data[64];
    EXPECT_EQ(RegQueryValueExW(k, c.name, nullptr, &type, data, &size), ERROR_SUCCESS) << c.what;
    RegCloseKey(k);
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.data) << c.what;
  }
}

// A settings store made before the import reads the imported values at its next get: the stamp went up.
TEST_F(RegFileTest, ImportMakesEveryStoreReload) {
  CSettings store;
  store.SetInt(IntSetting::kInstallLanguage, 1033);
  ASSERT_EQ(store.Save(), ERROR_SUCCESS);
  ASSERT_EQ(store.GetInt(IntSetting::kInstallLanguage), 1033);
  const std::string file = dir_ + "/language.reg";
  WriteFile(file,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Orv\\Zelora 3.04\\Settings\\INT]\r\n\"77\"=dword:00000411\r\n"
            "\"116\"=dword:00000000\r\n");
  ASSERT_EQ(CRegFile::Import(file), CRegFile::Result::kDone);
  EXPECT_EQ(store.GetInt(IntSetting::kInstallLanguage), 1041);
  CSettings later;
  EXPECT_EQ(later.GetInt(IntSetting::kInstallLanguage), 1041);
}

}  // namespace
