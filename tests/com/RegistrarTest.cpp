// Registration scripts, component categories and type-library registration in the registry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "com/categories.h"
#include "com/ptr.h"
#include "com/registrar.h"
#include "com/typelibreg.h"
#include "win/registry.h"

using namespace zelora::com;

namespace {

std::u16string Read(const std::u16string& key, const std::u16string& name = u"") {
  std::u16string text;
  if (zelora::win::RegistryReadString(HKEY_CLASSES_ROOT, key, name, &text) != ERROR_SUCCESS) return u"<missing>";
  return text;
}

bool Exists(HKEY root, const std::u16string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

const char kScript[] = R"(# a class with two ProgIDs
key   HKCR\Test.Thing.1 = "Thing Class"
key   HKCR\Test.Thing.1\CLSID = "%CLSID%"
keep  HKCR\CLSID
fresh HKCR\CLSID\%CLSID% = "Thing Class"
key   HKCR\CLSID\%CLSID%\InprocServer32 = "%MODULE%"
value HKCR\CLSID\%CLSID%\InprocServer32 [ThreadingModel] = "Apartment"
fresh HKCR\CLSID\%CLSID%\Programmable
keep  HKCU\Software\Zelora Test\Shared Settings
value HKCU\Software\Zelora Test\Shared Settings [Thing Count] = dword:0x10
value HKCU\Software\Zelora Test\Shared Settings [Quote] = "say \"hi\" \\ 100%% = done"
)";

const Substitutions kSubs = {{"CLSID", "{11111111-2222-3333-4444-555555555555}"},
                             {"MODULE", "/opt/zel \"quoted\"/thing.so"}};
const std::u16string kClass = u"CLSID\\{11111111-2222-3333-4444-555555555555}";

TEST(Registrar, RegistersAndUnregistersTheScriptsKeys) {
  // A stale key below the class that "fresh" must remove.
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, kClass + u"\\Stale", u"", u"x"), ERROR_SUCCESS);
  ASSERT_EQ(zelora::win::RegistryWriteString(HKEY_CLASSES_ROOT, u"CLSID\\{OTHER}", u"", u"other class"), ERROR_SUCCESS);
  std::string error;
  ASSERT_EQ(RunRegistrationScript(kScript, true, kSubs, &error), S_OK) << error;
  EXPECT_EQ(Read(u"Test.Thing.1"), u"Thing Class");
  EXPECT_EQ(Read(u"Test.Thing.1\\CLSID"), u"{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(Read(kClass), u"Thing Class");
  // A substituted text keeps its quotes and blanks: substitution comes after the line is split.
  EXPECT_EQ(Read(kClass + u"\\InprocServer32"), u"/opt/zel \"quoted\"/thing.so");
  EXPECT_EQ(Read(kClass + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");
  EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, kClass + u"\\Programmable"));
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, kClass + u"\\Stale"));
  DWORD count = 0;
  EXPECT_EQ(zelora::win::RegistryReadDword(HKEY_CURRENT_USER, u"Software\\Zelora Test\\Shared Settings", u"Thing Count", &count),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 16u);
  std::u16string quote;
  zelora::win::RegistryReadString(HKEY_CURRENT_USER, u"Software\\Zelora Test\\Shared Settings", u"Quote", &quote);
  EXPECT_EQ(quote, u"say \"hi\" \\ 100% = done");

  // Registering twice changes nothing.
  ASSERT_EQ(RunRegistrationScript(kScript, true, kSubs), S_OK);
  EXPECT_EQ(Read(kClass + u"\\InprocServer32", u"ThreadingModel"), u"Apartment");

  ASSERT_EQ(RunRegistrationScript(kScript, false, kSubs, &error), S_OK) << error;
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"Test.Thing.1"));
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, kClass));
  // Never-removed keys stay, with what others put there; their named values of the script go.
  EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, u"CLSID"));
  EXPECT_EQ(Read(u"CLSID\\{OTHER}"), u"other class");
  EXPECT_TRUE(Exists(HKEY_CURRENT_USER, u"Software\\Zelora Test\\Shared Settings"));
  EXPECT_NE(zelora::win::RegistryReadDword(HKEY_CURRENT_USER, u"Software\\Zelora Test\\Shared Settings", u"Thing Count", &count),
            ERROR_SUCCESS);
  // Unregistering what is already gone is no error.
  EXPECT_EQ(RunRegistrationScript(kScript, false, kSubs), S_OK);
}

TEST(Registrar, MalformedScriptsFailBeforeWritingAnything) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"key HKCR\\A.B = \"x\"\nwrite HKCR\\A.C", "line 2: unknown statement"},
      {"key HKCR\\A.B = \"x\"\nkey HKCR\\A.C = \"%NOPE%\"", "unknown substitution %NOPE%"},
      {"key HKCR\\A.B = \"x\"\nkey Software\\A", "does not start with a hive"},
      {"key HKCR\\A.B = \"x\"\nkey HKCR\\A\\\\B", "empty key name"},
      {"key HKCR\\A.B = \"x\"\nvalue HKCR\\A.B = \"no name\"", "needs [name]"},
      {"key HKCR\\A.B = \"x\"\nkey HKCR\\A.C = dword:12z", "bad dword"},
      {"key HKCR\\A.B = \"x\"\nkey HKCR\\A.C = \"unterminated", "a value is"},
      {"key HKCR\\A.B = \"x\"\nkey HKCR = \"hive\"", "hive itself"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(RunRegistrationScript(c.script, true, {}, &error), E_INVALIDARG) << c.script;
    EXPECT_THAT(error, ::testing::HasSubstr(c.message)) << c.script;
    EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, u"A.B")) << c.script;
  }
}

TEST(Registrar, ComponentCategoriesOfAClass) {
  ComPtr<ICatRegister> cats;
  ASSERT_EQ(CreateCategoryManager(IID_ICatRegister, cats.OutVoid()), S_OK);
  const CLSID clsid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
  CATID ids[] = {CATID_SafeForScripting, CATID_SafeForInitializing};
  ASSERT_EQ(cats->RegisterClassImplCategories(clsid, 2, ids), S_OK);
  EXPECT_TRUE(Exists(HKEY_CLASSES_ROOT, kClass + u"\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}"));
  auto listed = ImplementedCategories(clsid);
  EXPECT_THAT(listed, ::testing::UnorderedElementsAre(CATID_SafeForScripting, CATID_SafeForInitializing));
  CATEGORYINFO info{CATID_SafeForScripting, 0x409, {}};
  std::char_traits<char16_t>::copy(info.szDescription, u"Controls safely scriptable", 27);
  ASSERT_EQ(cats->RegisterCategories(1, &info), S_OK);
  EXPECT_EQ(Read(u"Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", u"409"), u"Controls safely scriptable");

  ASSERT_EQ(cats->UnRegisterClassImplCategories(clsid, 1, ids), S_OK);
  EXPECT_EQ(ImplementedCategories(clsid).size(), 1u);
  ASSERT_EQ(cats->UnRegisterClassImplCategories(clsid, 1, ids + 1), S_OK);
  EXPECT_FALSE(Exists(HKEY_CLASSES_ROOT, kClass + u"\\Implemented Categories"));  // the empty key goes too
}

}  // namespace
