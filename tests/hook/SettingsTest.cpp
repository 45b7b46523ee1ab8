// CZELRegistry: the numbered settings with their defaults, the debug switches and the excluded applications.
#include <gtest/gtest.h>

#include <string>

#include "ZELRegistry.h"
#include "win/registry.h"

namespace {

std::u16string Root(const char16_t* sub) { return std::u16string(CZELRegistry::kRoot) + u"\\" + sub; }

HKEY Create(const std::u16string& path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

void SetDword(const char16_t* section, const char16_t* name, DWORD value) {
  HKEY key = Create(Root(section));
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void DeleteTree(const std::u16string& path) { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteTree(CZELRegistry::kRoot);
    CZELRegistry::ClearCache();
  }
};

TEST_F(SettingsTest, DefaultsWithoutAnyKey) {
  EXPECT_FALSE(CZELRegistry::GetBool1());
  EXPECT_TRUE(CZELRegistry::GetBool18());
  EXPECT_TRUE(CZELRegistry::GetBool19());
  EXPECT_FALSE(CZELRegistry::GetBool20());
  EXPECT_EQ(CZELRegistry::GetInt6(), 1);
  EXPECT_EQ(CZELRegistry::GetInt3(), 0);
  EXPECT_EQ(CZELRegistry::GetInt114(), 0);
  EXPECT_TRUE(CZELRegistry::GetString(u"0").IsEmpty());
  EXPECT_FALSE(IsDebugSwitchSet(u"DebugNoWinMsgHook"));
  EXPECT_FALSE(IsDebugSwitchSet(u"DebugNoKeyboardHook"));
  EXPECT_FALSE(CZELRegistry::SetBool86(true));  // no key to write into
}

TEST_F(SettingsTest, ValuesAreReadAfreshAndWritten) {
  SetDword(u"Settings\\INT", u"6", 2);
  SetDword(u"Settings\\BOOL", u"18", 0);
  SetDword(u"Settings\\INT", u"3", 1);
  EXPECT_EQ(CZELRegistry::GetInt6(), 2);
  EXPECT_FALSE(CZELRegistry::GetBool18());
  SetDword(u"Settings\\INT", u"6", 1);
  EXPECT_EQ(CZELRegistry::GetInt6(), 1);
  EXPECT_TRUE(CZELRegistry::SaveInt114());
  EXPECT_EQ(CZELRegistry::GetInt114(), 1);
  EXPECT_TRUE(CZELRegistry::SetBool87(true));
  EXPECT_TRUE(CZELRegistry::GetBool(u"87", false));
  // A settings key deleted, and made again, is read afresh.
  DeleteTree(Root(u"Settings\\INT"));
  EXPECT_EQ(CZELRegistry::GetInt6(), 1);
  SetDword(u"Settings\\INT", u"6", 2);
  EXPECT_EQ(CZELRegistry::GetInt6(), 2);

  HKEY strings = Create(Root(u"Settings\\STRING"));
  std::u16string delimiters = u".,;";
  RegSetValueExW(strings, u"0", 0, REG_SZ, reinterpret_cast<const BYTE*>(delimiters.c_str()),
                 static_cast<DWORD>((delimiters.size() + 1) * 2));
  std::u16string tooLong(200, u'x');  // more than the 256-byte buffer
  RegSetValueExW(strings, u"1", 0, REG_SZ, reinterpret_cast<const BYTE*>(tooLong.c_str()),
                 static_cast<DWORD>((tooLong.size() + 1) * 2));
  RegCloseKey(strings);
  EXPECT_EQ(CZELRegistry::GetString(u"0"), u".,;");
  EXPECT_TRUE(CZELRegistry::GetString(u"1").IsEmpty());
  EXPECT_TRUE(CZELRegistry::GetString0().IsEmpty());  // kept from the last load only
  CZELRegistry::LoadCache();
  EXPECT_EQ(CZELRegistry::GetString0(), u".,;");
}

TEST_F(SettingsTest, DebugSwitches) {
  HKEY empty = Create(Root(u"DebugNoWinMsgHook"));
  const char16_t nul = 0;  // an empty wide string: two bytes
  RegSetValueExW(empty, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(&nul), 2);
  RegCloseKey(empty);
  RegCloseKey(Create(Root(u"DebugNoKeyboardHook")));  // no default value
  EXPECT_TRUE(IsDebugSwitchSet(u"DebugNoWinMsgHook"));
  EXPECT_FALSE(IsDebugSwitchSet(u"DebugNoKeyboardHook"));
}

TEST_F(SettingsTest, ExcludedApplications) {
  RegCloseKey(Create(Root(u"ExcludedApps\\Notepad")));
  EXPECT_FALSE(CZELRegistry::IsExcludedApp(CWideString(u"notepad")));  // compared with case
  EXPECT_TRUE(CZELRegistry::IsExcludedApp(CWideString(u"Notepad")));

  // Added: a new subkey whose default value holds the title; found at once.
  EXPECT_TRUE(CZELRegistry::AddExcludedApp(CWideString(u"calc")));
  EXPECT_TRUE(CZELRegistry::IsExcludedApp(CWideString(u"calc")));
  EXPECT_FALSE(CZELRegistry::AddExcludedApp(CWideString(u"calc")));
  HKEY calc = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Root(u"ExcludedApps\\calc").c_str(), 0, KEY_READ, &calc), 0);
  char16_t value[16] = {};
  DWORD size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(calc, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), 0);
  EXPECT_EQ(std::u16string(value), u"calc");
  RegCloseKey(calc);

  // A subkey made by hand without the cache knowing it: adding keeps its value absent and reloads the list.
  RegCloseKey(Create(Root(u"ExcludedApps\\editor")));
  EXPECT_TRUE(CZELRegistry::AddExcludedApp(CWideString(u"editor")));
  HKEY editor = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Root(u"ExcludedApps\\editor").c_str(), 0, KEY_READ, &editor), 0);
  DWORD bytes = 0;
  EXPECT_NE(RegQueryValueExW(editor, nullptr, nullptr, nullptr, nullptr, &bytes), 0);
  RegCloseKey(editor);
  EXPECT_TRUE(CZELRegistry::IsExcludedApp(CWideString(u"editor")));

  EXPECT_TRUE(CZELRegistry::RemoveExcludedApp(CWideString(u"calc")));
  EXPECT_FALSE(CZELRegistry::IsExcludedApp(CWideString(u"calc")));
  EXPECT_FALSE(CZELRegistry::RemoveExcludedApp(CWideString(u"calc")));
  // A title is one subkey, never a path of keys.
  EXPECT_FALSE(CZELRegistry::AddExcludedApp(CWideString(u"..\\Settings")));
  EXPECT_FALSE(CZELRegistry::RemoveExcludedApp(CWideString(u"ExcludedApps\\editor")));
}

TEST_F(SettingsTest, OnlyTheFirstHundredExcludedApplicationsAreKept) {
  for (int i = 0; i < 105; ++i) {
    char16_t name[16];
    std::u16string n = u"app" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                       std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    std::char_traits<char16_t>::copy(name, n.c_str(), n.size() + 1);
    RegCloseKey(Create(Root(u"ExcludedApps\\") + name));
  }
  int found = 0;
  for (int i = 0; i < 105; ++i) {
    std::u16string n = u"app" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                       std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    found += CZELRegistry::IsExcludedApp(CWideString(n)) ? 1 : 0;
  }
  EXPECT_EQ(found, 100);
  { CZELRegistry accessor; }  // destroying an accessor empties the cache: the next look-up reads again
  RegDeleteTreeW(HKEY_CURRENT_USER, Root(u"ExcludedApps").c_str());
  EXPECT_FALSE(CZELRegistry::IsExcludedApp(CWideString(u"appAa")));
}

}  // namespace
