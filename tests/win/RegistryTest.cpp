// The registry functions as the system's code uses them, in one process: names, types and text forms, buffer
// conventions, enumeration, deletion, rights and handles.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "testsupport/Support.h"
#include "win/handles.h"
#include "win/registry.h"
#include "win/registrybatch.h"
#include "win/text.h"

using namespace zelora;

namespace {

// The A-form cases below are written for code page 1252, whatever the locale of the machine running them.
const bool kCodePagePinned = setenv("ZELORA_ACP", "1252", 1) == 0;

std::string Bytes(std::u16string_view s) { return {reinterpret_cast<const char*>(s.data()), s.size() * 2}; }
std::string Bytes(DWORD v) { return {reinterpret_cast<const char*>(&v), sizeof v}; }
const BYTE* Data(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

// Every test works below its own key, HKEY_CURRENT_USER\Software\RegistryTest\<test name>.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = "Software\\RegistryTest\\" + name;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override { RegCloseKey(key_); }

  HKEY Create(HKEY parent, const char* sub, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(parent, sub, 0, nullptr, 0, sam, nullptr, &k, disposition), ERROR_SUCCESS) << sub;
    return k;
  }
  // The value's bytes as the W (or A) function returns them, or the error code as text.
  std::string ReadW(HKEY k, const char16_t* name, DWORD* type = nullptr) {
    DWORD size = 0;
    LONG e = RegQueryValueExW(k, name, nullptr, type, nullptr, &size);
    if (e != ERROR_SUCCESS) return "error " + std::to_string(e);
    std::string out(size, '\0');
    e = RegQueryValueExW(k, name, nullptr, type, reinterpret_cast<BYTE*>(out.data()), &size);
    return e == ERROR_SUCCESS ? out.substr(0, size) : "error " + std::to_string(e);
  }
  std::string ReadA(HKEY k, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    LONG e = RegQueryValueExA(k, name, nullptr, type, nullptr, &size);
    if (e != ERROR_SUCCESS) return "error " + std::to_string(e);
    std::string out(size, '\0');
    e = RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(out.data()), &size);
    return e == ERROR_SUCCESS ? out.substr(0, size) : "error " + std::to_string(e);
  }
  std::vector<std::u16string> SubKeys(HKEY k) {
    std::vector<std::u16string> names;
    char16_t buf[300];
    for (DWORD i = 0;; ++i) {
      DWORD size = 300;
      LONG e = RegEnumKeyExW(k, i, buf, &size, nullptr, nullptr, nullptr, nullptr);
      if (e == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(e, ERROR_SUCCESS);
      if (e != ERROR_SUCCESS) break;
      EXPECT_EQ(std::char_traits<char16_t>::length(buf), size);
      names.emplace_back(buf, size);
    }
    return names;
  }
  std::vector<std::u16string> ValueNames(HKEY k) {
    std::vector<std::u16string> names;
    char16_t buf[300];
    for (DWORD i = 0;; ++i) {
      DWORD size = 300;
      LONG e = RegEnumValueW(k, i, buf, &size, nullptr, nullptr, nullptr, nullptr);
      if (e == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(e, ERROR_SUCCESS);
      if (e != ERROR_SUCCESS) break;
      names.emplace_back(buf, size);
    }
    return names;
  }

  std::string path_;
  HKEY key_ = nullptr;
};

const std::string kNotFound = "error " + std::to_string(ERROR_FILE_NOT_FOUND);
const std::string kDeleted = "error " + std::to_string(ERROR_KEY_DELETED);

// --- Names -------------------------------------------------------------------------------------------------

TEST_F(RegistryTest, NamesAreCaseInsensitiveAcrossTheBasicPlaneAndKeepTheirFirstSpelling) {
  struct Case {
    const char16_t* written;
    const char16_t* other;
    bool same;
  } cases[] = {
      {u"Zelora", u"zELORA", true},
      {u"Ärger_é", u"äRGER_É", true},
      {u"Σίσυφος", u"ΣΊΣΥΦΟΣ", true},  // final sigma and accented iota
      {u"Привет", u"пРИВЕТ", true},
      {u"ǆemal", u"ǄEMAL", true},
      {u"STRASSE", u"straße", false},  // no expansion: ß is its own name
      {u"resume", u"résumé", false},
      {u"a", u"a\u0301", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(win::WideToUtf8(c.written) + " / " + win::WideToUtf8(c.other));
    HKEY k = nullptr, k2 = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, c.written, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(key_, c.other, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k2, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(c.same ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY));

    std::string one = Bytes(DWORD{1}), two = Bytes(DWORD{2});
    ASSERT_EQ(RegSetValueExW(k, c.written, 0, REG_DWORD, Data(one), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, c.other, 0, REG_DWORD, Data(two), 4), ERROR_SUCCESS);
    EXPECT_EQ(ReadW(k2, c.written), c.same ? two : kNotFound);
    std::vector<std::u16string> expected = {c.written};
    if (!c.same) expected.push_back(c.other);
    EXPECT_EQ(ValueNames(k), expected);
    EXPECT_EQ(SubKeys(key_), expected);

    RegCloseKey(k);
    RegCloseKey(k2);
    ASSERT_EQ(RegDeleteTreeW(key_, nullptr), ERROR_SUCCESS);
  }
}

TEST_F(RegistryTest, KeyPaths) {
  DWORD disposition = 0;
  HKEY deep = Create(key_, "a\\b\\c", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(deep);
  deep = Create(key_, "A\\B\\C\\", KEY_ALL_ACCESS, &disposition);  // one trailing separator is ignored
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(deep);
  HKEY mid = nullptr;
  EXPECT_EQ(RegOpenKeyExA(key_, "a\\b", 0, KEY_READ, &mid), ERROR_SUCCESS);
  RegCloseKey(mid);

  const std::string longest(255, 'n');
  struct Case {
    std::string path;
    LONG open, create;
  } cases[] = {
      {"\\a", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"a\\\\b", ERROR_BAD_PATHNAME, ERROR_BAD_PATHNAME},
      {"missing\\b", ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
      {longest, ERROR_FILE_NOT_FOUND, ERROR_SUCCESS},
      {longest + "n", ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 20));
    HKEY k = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(key_, c.path.c_str(), 0, KEY_READ, &k), c.open);
    if (c.open != ERROR_SUCCESS) {
      EXPECT_EQ(k, nullptr);
    }
    EXPECT_EQ(RegCreateKeyExA(key_, c.path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr), c.create);
    if (c.create == ERROR_SUCCESS) RegCloseKey(k);
  }
}

// --- Types and text forms -------------------------------------------------------------------------------

TEST_F(RegistryTest, EveryTypeRoundTripsInBothFormsAndStringsConvertBetweenThem) {
  // W data, and the same data as the A functions see it (the process code page).
  const std::u16string euro = u"x€Ωy";
  struct Case {
    const char* name;
    DWORD type;
    std::string wide;
    std::string ansi;
    bool lossless = true;  // the code page has every character
  } cases[] = {
      {"sz", REG_SZ, Bytes(std::u16string_view(u"hello", 6)), std::string("hello", 6)},
      {"cp", REG_SZ, Bytes(std::u16string_view(u"café", 5)), std::string("caf\xE9", 5)},
      {"cp2", REG_SZ, Bytes(euro + u'\0'), win::WideToAnsi(euro) + '\0', false},
      {"noNul", REG_SZ, Bytes(u"abc"), "abc"},
      {"empty", REG_SZ, "", ""},
      {"expand", REG_EXPAND_SZ, Bytes(std::u16string_view(u"%HOME%\\x", 9)), std::string("%HOME%\\x", 9)},
      {"multi", REG_MULTI_SZ, Bytes(std::u16string_view(u"one\0café\0\0", 10)),
       std::string("one\0caf\xE9\0\0", 10)},
      {"dword", REG_DWORD, Bytes(DWORD{0xDEADBEEF}), Bytes(DWORD{0xDEADBEEF})},
      {"binary", REG_BINARY, std::string("\0\x01\xFF\0z", 5), std::string("\0\x01\xFF\0z", 5)},
      {"none", REG_NONE, std::string("\x7F", 1), std::string("\x7F", 1)},
      {"qword", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
       std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string wname = win::Utf8ToWide(c.name);
    const std::string aname = std::string(c.name) + "A";
    const std::u16string wnameA = win::Utf8ToWide(aname);
    ASSERT_EQ(RegSetValueExW(key_, wname.c_str(), 0, c.type, Data(c.wide), static_cast<DWORD>(c.wide.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key_, aname.c_str(), 0, c.type, Data(c.ansi), static_cast<DWORD>(c.ansi.size())),
              ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(ReadW(key_, wname.c_str(), &type), c.wide);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(ReadA(key_, c.name, &type), c.ansi);
    EXPECT_EQ(type, c.type);
    // Written by A, read by either.
    if (c.lossless) {
      EXPECT_EQ(ReadW(key_, wnameA.c_str()), c.wide);
    }
    EXPECT_EQ(ReadA(key_, aname.c_str()), c.ansi);
  }
  // Data was kept as written, also across a new connection.
  win::CloseRegistryConnection();
  EXPECT_EQ(ReadW(key_, u"multi"), cases[6].wide);
}

TEST_F(RegistryTest, NamesInTheCodePage) {
  const std::string name = "caf\xE9";
  const std::string data = "1";
  ASSERT_EQ(RegSetValueExA(key_, name.c_str(), 0, REG_BINARY, Data(data), 1), ERROR_SUCCESS);
  HKEY sub = Create(key_, name.c_str());
  RegCloseKey(sub);
  EXPECT_EQ(ValueNames(key_), std::vector<std::u16string>{u"café"});
  EXPECT_EQ(SubKeys(key_), std::vector<std::u16string>{u"café"});
  char buf[16];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegEnumKeyExA(key_, 0, buf, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), name);
  size = sizeof buf;
  ASSERT_EQ(RegEnumValueA(key_, 0, buf, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), name);
}

// A process in code page 932 (double-byte): names and data convert as whole characters, and a trail byte that
// equals '\' does not split a key path.
ZELORA_CHILD(cp932) {
  setenv("ZELORA_ACP", "932", 1);  // before the first conversion of this process
  const char path[] = "Software\\RegistryTest\\Dbcs\\\x95\x5C\\sub";  // ...\表\sub
  const char multi[] = "\x93\xFA\x96\x7B\0\x83\x65\x83\x58\x83\x67\0";     // 日本, テスト
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != 0) return 40;
  if (RegSetValueExA(k, "\x96\xBC", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi) != 0)
    return 41;  // 名
  // Written as UTF-16 by the parent, read here in the code page.
  char text[16];
  DWORD size = sizeof text;
  if (RegQueryValueExA(k, "FromParent", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != 0) return 42;
  if (std::string(text, size) != std::string("\x95\x5C\x8E\xA6\0", 5)) return 43;  // 表示
  RegCloseKey(k);
  return 0;
}

TEST(RegistryCodePage, DoubleByteCodePage) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\RegistryTest\\Dbcs\\表\\SUB", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const std::u16string shown(u"表示", 3);
  ASSERT_EQ(RegSetValueExW(k, u"FromParent", 0, REG_SZ, reinterpret_cast<const BYTE*>(shown.data()), 6),
            ERROR_SUCCESS);
  pid_t child = test::SpawnChild("cp932");
  ASSERT_EQ(test::WaitChild(child, 120000), 0);
  const std::u16string expected(u"日本\0テスト\0\0", 8);
  char16_t data[16];
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(RegQueryValueExW(k, u"名", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(std::u16string(data, size / 2), expected);
  RegCloseKey(k);
}

TEST_F(RegistryTest, BufferConventions) {
  const std::string text = Bytes(std::u16string_view(u"café au lait", 13));  // 26 bytes; 13 in the code page
  ASSERT_EQ(RegSetValueExW(key_, u"Text", 0, REG_SZ, Data(text), 26), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 26u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegQueryValueExA(key_, "TEXT", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 13u);
  EXPECT_EQ(RegQueryValueExW(key_, u"text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);  // existence only

  BYTE small[8];
  memset(small, 0x55, sizeof small);
  size = sizeof small;
  type = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"text", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 26u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  size = 12;
  EXPECT_EQ(RegQueryValueExA(key_, "text", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 13u);
  for (BYTE b : small) EXPECT_EQ(b, 0x55);  // left alone

  BYTE exact[13];
  size = 13;
  EXPECT_EQ(RegQueryValueExA(key_, "text", nullptr, nullptr, exact, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(exact), size), std::string("caf\xE9 au lait", 13));

  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"text", nullptr, nullptr, exact, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key_, u"text", &reserved, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key_, u"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExW(key_, u"x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExW(key_, std::u16string(16384, u'v').c_str(), 0, REG_BINARY, exact, 1),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, DefaultValues) {
  EXPECT_EQ(ReadA(key_, nullptr), kNotFound);
  const std::string value("dflt", 5);
  ASSERT_EQ(RegSetValueExA(key_, nullptr, 0, REG_SZ, Data(value), 5), ERROR_SUCCESS);
  EXPECT_EQ(ReadA(key_, ""), value);
  EXPECT_EQ(ValueNames(key_), std::vector<std::u16string>{u""});

  // RegSetValue / RegQueryValue: the default value of a sub-key, created on demand.
  ASSERT_EQ(RegSetValueA(key_, "Sub\\Deeper", REG_SZ, "caf\xE9", 0), ERROR_SUCCESS);
  char buf[32];
  LONG size = sizeof buf;
  ASSERT_EQ(RegQueryValueA(key_, "sub\\deeper", buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf, size), std::string("caf\xE9", 5));
  char16_t wbuf[8];
  size = 4;
  EXPECT_EQ(RegQueryValueW(key_, u"SUB\\DEEPER", wbuf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10);
  size = sizeof wbuf;
  ASSERT_EQ(RegQueryValueW(key_, u"SUB\\DEEPER", wbuf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(wbuf), u"café");
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueA(key_, "Sub", buf, &size), ERROR_SUCCESS);  // no default value: an empty string
  EXPECT_EQ(size, 1);
  EXPECT_EQ(buf[0], '\0');
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueA(key_, "None", buf, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueA(key_, "Sub", REG_DWORD, "x", 0), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegSetValueExA(key_, nullptr, 0, REG_BINARY, Data(value), 2), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueA(key_, nullptr, buf, &size), ERROR_INVALID_DATA);
}

TEST_F(RegistryTest, UnsuffixedNamesPickTheFormByTextType) {
  const std::string data = Bytes(std::u16string_view(u"é", 2));
  ASSERT_EQ(RegSetValueEx(key_, u"v", 0, REG_SZ, Data(data), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(key_, NULL, 0, REG_SZ, reinterpret_cast<const BYTE*>("\xE9"), 2), ERROR_SUCCESS);
  BYTE buf[8];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueEx(key_, "v", NULL, NULL, buf, &size), ERROR_SUCCESS);  // A: code page
  EXPECT_EQ(size, 2u);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueEx(key_, u"", NULL, NULL, buf, &size), ERROR_SUCCESS);  // W: UTF-16
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), data);
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(key_, u"w", 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &k, NULL),
            ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyEx(key_, "W", 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
}

// --- Enumeration and information --------------------------------------------------------------------------

TEST_F(RegistryTest, SubKeysEnumerateInCaseInsensitiveOrder) {
  for (const char* name : {"b", "_x", "A", "c", "a1", "B2"}) RegCloseKey(Create(key_, name));
  // Compared as upper case, unit by unit: '_' (0x5F) comes after the letters.
  EXPECT_EQ(SubKeys(key_), (std::vector<std::u16string>{u"A", u"a1", u"b", u"B2", u"c", u"_x"}));

  char buf[4];
  DWORD size = 2;
  EXPECT_EQ(RegEnumKeyExA(key_, 1, buf, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(size, 2u);
  size = 3;
  FILETIME written{};
  char cls[4] = "zz";
  DWORD clsSize = sizeof cls;
  ASSERT_EQ(RegEnumKeyExA(key_, 1, buf, &size, nullptr, cls, &clsSize, &written), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf), "a1");
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(clsSize, 0u);
  EXPECT_EQ(cls[0], '\0');
  EXPECT_NE(written.dwHighDateTime, 0u);
  EXPECT_EQ(RegEnumKeyA(key_, 5, buf, sizeof buf), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf), "_x");
  EXPECT_EQ(RegEnumKeyA(key_, 6, buf, sizeof buf), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegEnumKeyA(key_, 0, buf, 1), ERROR_MORE_DATA);

  // The usual loop that deletes while enumerating from index 0.
  while (RegEnumKeyA(key_, 0, buf, sizeof buf) == ERROR_SUCCESS) ASSERT_EQ(RegDeleteKeyA(key_, buf), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(key_).empty());
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrder) {
  const std::string d = Bytes(DWORD{7});
  for (const char* name : {"z", "y", "x"}) ASSERT_EQ(RegSetValueExA(key_, name, 0, REG_DWORD, Data(d), 4), 0);
  ASSERT_EQ(RegSetValueExA(key_, "Y", 0, REG_BINARY, Data(d), 2), ERROR_SUCCESS);  // rewriting keeps the place
  EXPECT_EQ(ValueNames(key_), (std::vector<std::u16string>{u"z", u"y", u"x"}));
  ASSERT_EQ(RegDeleteValueA(key_, "Z"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key_, "Z", 0, REG_DWORD, Data(d), 4), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key_), (std::vector<std::u16string>{u"y", u"x", u"Z"}));

  char name[4];
  BYTE data[4];
  DWORD nameSize = 1, dataSize = sizeof data, type = 0;
  EXPECT_EQ(RegEnumValueA(key_, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(nameSize, 1u);  // name too small: nothing written
  nameSize = sizeof name;
  dataSize = 1;
  EXPECT_EQ(RegEnumValueA(key_, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 2u);  // data too small: its size, with name and type
  EXPECT_EQ(std::string(name), "y");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  nameSize = sizeof name;
  dataSize = 0;
  EXPECT_EQ(RegEnumValueA(key_, 2, name, &nameSize, nullptr, &type, nullptr, &dataSize), ERROR_SUCCESS);
  EXPECT_EQ(dataSize, 4u);
  nameSize = sizeof name;
  EXPECT_EQ(RegEnumValueA(key_, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryTest, QueryInfoKeyCountsAndLongestInTheCallersForm) {
  RegCloseKey(Create(key_, "short"));
  RegCloseKey(Create(key_, "a_longer_name"));
  const std::string text = Bytes(std::u16string_view(u"été", 4));  // 8 bytes; 4 in the code page
  ASSERT_EQ(RegSetValueExW(key_, u"名前", 0, REG_SZ, Data(text), 8), ERROR_SUCCESS);
  const std::string bin(5, 'b');
  ASSERT_EQ(RegSetValueExW(key_, u"v", 0, REG_BINARY, Data(bin), 5), ERROR_SUCCESS);

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0, maxClass = 9;
  FILETIME written{};
  ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, &maxSub, &maxClass, &values, &maxName,
                             &maxData, nullptr, &written),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 2u);
  EXPECT_EQ(maxSub, 13u);
  EXPECT_EQ(maxClass, 0u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxName, 2u);
  EXPECT_EQ(maxData, 8u);
  EXPECT_NE(written.dwHighDateTime, 0u);
  ASSERT_EQ(RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(maxName, win::WideToAnsi(u"名前").size());
  EXPECT_EQ(maxData, 5u);  // the binary value is now the longest
}

// --- Deleting -----------------------------------------------------------------------------------------------

TEST_F(RegistryTest, DeleteRules) {
  RegCloseKey(Create(key_, "tree\\a\\b"));
  RegCloseKey(Create(key_, "tree\\c"));
  const std::string d = Bytes(DWORD{1});
  HKEY tree = Create(key_, "tree");
  ASSERT_EQ(RegSetValueExA(tree, "v", 0, REG_DWORD, Data(d), 4), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteKeyA(key_, "tree"), ERROR_ACCESS_DENIED);  // has sub-keys
  EXPECT_EQ(SubKeys(tree).size(), 2u);
  EXPECT_EQ(RegDeleteKeyA(key_, "tree\\missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(key_, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyA(key_, "TREE\\C"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(tree, "missing"), ERROR_FILE_NOT_FOUND);

  // RegDeleteTree without a sub-key empties the key and keeps it.
  ASSERT_EQ(RegDeleteTreeA(tree, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(tree).empty());
  EXPECT_TRUE(ValueNames(tree).empty());
  EXPECT_EQ(RegSetValueExA(tree, "again", 0, REG_DWORD, Data(d), 4), ERROR_SUCCESS);
  RegCloseKey(Create(tree, "x\\y"));

  EXPECT_EQ(SHDeleteKeyA(key_, "Tree"), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(key_).empty());
  EXPECT_EQ(ReadA(tree, "again"), kDeleted);
  EXPECT_EQ(SHDeleteKeyA(key_, "Tree"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeA(key_, "Tree"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(tree);

  // A key can delete itself (empty sub-key name); a hive cannot be deleted.
  HKEY self = Create(key_, "self");
  EXPECT_EQ(RegDeleteKeyA(self, ""), ERROR_SUCCESS);
  RegCloseKey(self);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(win::RegistryDeleteTree(u"HKLM"), ERROR_ACCESS_DENIED);
}

// --- Handles -------------------------------------------------------------------------------------------------

namespace {
struct NotAKey : win::KernelObject {
  const char* Kind() const override { return "not a key"; }
};
}  // namespace

TEST_F(RegistryTest, InvalidHandlesAreRefusedByEveryFunction) {
  HKEY closed = Create(key_, "closed");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  HANDLE other = win::InsertHandle(std::make_shared<NotAKey>());
  const HKEY handles[] = {nullptr, reinterpret_cast<HKEY>(0x12345), closed, reinterpret_cast<HKEY>(other),
                          reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000004u)),
                          reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x180000001ull))};
  char name[16];
  char16_t wname[16];
  DWORD size = sizeof name;
  BYTE data[4] = {};
  LONG lsize = sizeof name;
  const std::vector<std::pair<const char*, std::function<LONG(HKEY)>>> calls = {
      {"open", [&](HKEY h) { HKEY r; return RegOpenKeyExA(h, "x", 0, KEY_READ, &r); }},
      {"openOld", [&](HKEY h) { HKEY r; return RegOpenKeyA(h, nullptr, &r); }},
      {"create", [&](HKEY h) { HKEY r; return RegCreateKeyExA(h, "x", 0, nullptr, 0, KEY_READ, nullptr, &r, nullptr); }},
      {"createOld", [&](HKEY h) { HKEY r; return RegCreateKeyA(h, "", &r); }},
      {"query", [&](HKEY h) { return RegQueryValueExA(h, "x", nullptr, nullptr, nullptr, &size); }},
      {"set", [&](HKEY h) { return RegSetValueExA(h, "x", 0, REG_BINARY, data, 1); }},
      {"queryOld", [&](HKEY h) { return RegQueryValueA(h, nullptr, name, &lsize); }},
      {"setOld", [&](HKEY h) { return RegSetValueA(h, "x", REG_SZ, "x", 0); }},
      {"deleteValue", [&](HKEY h) { return RegDeleteValueA(h, "x"); }},
      {"deleteKey", [&](HKEY h) { return RegDeleteKeyA(h, "x"); }},
      {"deleteTree", [&](HKEY h) { return RegDeleteTreeA(h, "x"); }},
      {"shDelete", [&](HKEY h) { return SHDeleteKeyA(h, "x"); }},
      {"enumKey", [&](HKEY h) { return RegEnumKeyExW(h, 0, wname, &size, nullptr, nullptr, nullptr, nullptr); }},
      {"enumValue", [&](HKEY h) { return RegEnumValueA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr); }},
      {"info", [&](HKEY h) { return RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"flush", [&](HKEY h) { return RegFlushKey(h); }},
      {"close", [&](HKEY h) { return RegCloseKey(h); }},
  };
  for (HKEY h : handles) {
    for (const auto& [what, call] : calls) {
      size = 8;
      EXPECT_EQ(call(h), ERROR_INVALID_HANDLE) << what << " with " << h;
    }
  }
  EXPECT_TRUE(CloseHandle(other));
}

TEST_F(RegistryTest, PredefinedKeysAsPlatformAndThirtyTwoBitValues) {
  const HKEY zeroExtended = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), static_cast<uintptr_t>(-0x7FFFFFFFll));
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(zeroExtended, path_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);  // closing a predefined key does nothing
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path_.c_str(), 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);

  // RegOpenKey / RegCreateKey without a sub-key give back the handle itself; RegOpenKeyEx gives a new one.
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKeyA(key_, "", &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key_);
  EXPECT_EQ(RegCreateKeyA(key_, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, key_);
  ASSERT_EQ(RegOpenKeyExA(key_, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS);
  EXPECT_NE(same, key_);
  EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(same), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, KeysDeletedThroughAnotherHandle) {
  HKEY victim = Create(key_, "victim\\child");
  RegCloseKey(victim);
  victim = Create(key_, "victim");
  HKEY child = Create(victim, "child");
  ASSERT_EQ(RegDeleteTreeA(key_, "victim"), ERROR_SUCCESS);
  RegCloseKey(Create(key_, "victim"));  // a new key of the same name is another key

  char name[8];
  DWORD size = sizeof name;
  BYTE data[4] = {1, 2, 3, 4};
  HKEY r = nullptr;
  for (HKEY h : {victim, child}) {
    size = sizeof name;
    EXPECT_EQ(ReadA(h, "x"), kDeleted);
    EXPECT_EQ(RegSetValueExA(h, "x", 0, REG_BINARY, data, 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueA(h, "x"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExA(h, "new", 0, nullptr, 0, KEY_READ, nullptr, &r, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(h, "new", 0, KEY_READ, &r), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExA(h, nullptr, 0, KEY_READ, &r), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(h, ""), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteTreeA(h, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(h), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  }
  EXPECT_EQ(SubKeys(key_), std::vector<std::u16string>{u"victim"});
}

TEST_F(RegistryTest, RightsOfTheHandleAreEnforced) {
  const std::string d = Bytes(DWORD{5});
  ASSERT_EQ(RegSetValueExA(key_, "v", 0, REG_DWORD, Data(d), 4), ERROR_SUCCESS);
  RegCloseKey(Create(key_, "existing"));
  const std::string other = Bytes(DWORD{6});
  BYTE buf[4];
  DWORD size = sizeof buf;
  char name[16];
  HKEY r = nullptr;

  HKEY ro = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &ro), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(ro, "v", 0, REG_DWORD, Data(other), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(ro, "new", 0, REG_DWORD, Data(other), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(ro, "v"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueA(ro, "", REG_SZ, "x", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueA(ro, "brand new", REG_SZ, "x", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(ro, "brand new", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &r, nullptr),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeA(ro, nullptr), ERROR_ACCESS_DENIED);
  // Reading works, and an existing sub-key opens with the rights asked for.
  EXPECT_EQ(ReadA(ro, "v"), d);
  ASSERT_EQ(RegCreateKeyExA(ro, "existing", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &r, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(r, "w", 0, REG_DWORD, Data(other), 4), ERROR_SUCCESS);
  RegCloseKey(r);
  RegCloseKey(ro);

  HKEY wo = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_WRITE, &wo), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(wo, "v", nullptr, nullptr, buf, &size), ERROR_ACCESS_DENIED);
  size = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(wo, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegEnumValueA(wo, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(wo, "v", 0, REG_DWORD, Data(other), 4), ERROR_SUCCESS);
  RegCloseKey(wo);

  HKEY setOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE, &setOnly), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyExA(setOnly, "brand new", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &r, nullptr),
            ERROR_ACCESS_DENIED);
  RegCloseKey(setOnly);
  HKEY generic = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, GENERIC_READ, &generic), ERROR_SUCCESS);
  EXPECT_EQ(ReadA(generic, "v"), other);
  EXPECT_EQ(RegDeleteValueA(generic, "v"), ERROR_ACCESS_DENIED);
  RegCloseKey(generic);
  EXPECT_EQ(SubKeys(key_), std::vector<std::u16string>{u"existing"});
}

// --- Helpers ----------------------------------------------------------------------------------------------

TEST(RegistryHelpers, FullPathsAndTypedValues) {
  struct Case {
    const char16_t* path;
    bool ok;
    HKEY root;
    const char16_t* sub;
  } cases[] = {
      {u"HKEY_CURRENT_USER\\Software\\Z", true, HKEY_CURRENT_USER, u"Software\\Z"},
      {u"hklm\\A", true, HKEY_LOCAL_MACHINE, u"A"},
      {u"HKCR", true, HKEY_CLASSES_ROOT, u""},
      {u"HKEY_USERS\\", true, HKEY_USERS, u""},
      {u"HKEY_CURRENT_USERS\\A", false, nullptr, u""},
      {u"Software\\Z", false, nullptr, u""},
  };
  for (const Case& c : cases) {
    HKEY root = nullptr;
    std::u16string sub;
    EXPECT_EQ(win::SplitRegistryPath(c.path, &root, &sub), c.ok) << win::WideToUtf8(c.path);
    if (c.ok) {
      EXPECT_EQ(root, c.root);
      EXPECT_EQ(sub, c.sub);
    }
  }

  ASSERT_EQ(win::RegistryWriteString(u"HKCU\\Software\\Helpers\\Deep", u"Name", u"välue"), ERROR_SUCCESS);
  ASSERT_EQ(win::RegistryWriteDword(HKEY_CURRENT_USER, u"Software\\Helpers", u"Count", 42), ERROR_SUCCESS);
  std::u16string text;
  DWORD number = 0;
  EXPECT_EQ(win::RegistryReadString(u"HKEY_CURRENT_USER\\software\\helpers\\deep", u"NAME", &text), ERROR_SUCCESS);
  EXPECT_EQ(text, u"välue");
  EXPECT_EQ(win::RegistryReadDword(u"HKCU\\Software\\Helpers", u"count", &number), ERROR_SUCCESS);
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(win::RegistryReadDword(u"HKCU\\Software\\Helpers\\Deep", u"Name", &number), ERROR_INVALID_DATA);
  EXPECT_EQ(win::RegistryReadString(u"HKCU\\Software\\Helpers", u"Count", &text), ERROR_INVALID_DATA);
  EXPECT_EQ(win::RegistryReadString(u"HKCU\\Software\\Nothing", u"x", &text), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(win::RegistryReadString(u"Software\\Helpers", u"x", &text), ERROR_BAD_PATHNAME);
  EXPECT_EQ(win::RegistryWriteString(u"HKCU\\Software\\Helpers", u"x", u"y", REG_DWORD), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(win::RegistryDeleteTree(u"HKCU\\Software\\Helpers"), ERROR_SUCCESS);
  EXPECT_EQ(win::RegistryReadDword(u"HKCU\\Software\\Helpers", u"count", &number), ERROR_FILE_NOT_FOUND);
}

// A batch is one transaction: a write that fails (here a path with an empty name) undoes the writes before it.
TEST(RegistryHelpers, BatchWritesAllOrNothing) {
  auto dword = [](DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  std::vector<win::RegistryBatchWrite> writes = {
      {u"Software\\Batch\\Empty", false, u"", REG_NONE, ""},
      {u"Software\\Batch", true, u"One", REG_DWORD, dword(1)},
      {u"Software\\Batch\\\\Bad", true, u"Two", REG_DWORD, dword(2)},
  };
  EXPECT_EQ(win::RegistryWriteBatch(HKEY_CURRENT_USER, writes), ERROR_BAD_PATHNAME);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Batch", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  writes.pop_back();
  ASSERT_EQ(win::RegistryWriteBatch(HKEY_CURRENT_USER, writes), ERROR_SUCCESS);
  DWORD number = 0;
  EXPECT_EQ(win::RegistryReadDword(u"HKCU\\Software\\Batch", u"one", &number), ERROR_SUCCESS);
  EXPECT_EQ(number, 1u);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Batch\\Empty", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(win::RegistryWriteBatch(reinterpret_cast<HKEY>(0x1234), writes), ERROR_INVALID_HANDLE);
}

}  // namespace
