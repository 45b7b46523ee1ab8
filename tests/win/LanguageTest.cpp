// Default languages from the locale and the multibyte character classes of the process code page (1252).
#include <gtest/gtest.h>

#include "win/language.h"
#include "win/text.h"

namespace {

TEST(LanguageTest, LangIdForLocale) {
  struct Case {
    const char* locale;
    LANGID id;
  } cases[] = {{"en_US.UTF-8", 0x409}, {"en_GB.UTF-8", 0x809}, {"fr_CA", 0xC0C}, {"fr_FR@euro", 0x40C},
               {"zh_TW.Big5", 0x404}, {"zh_CN", 0x804},        {"ja_JP", 0x411}, {"pt_BR", 0x416},
               {"C", 0x409},          {"POSIX", 0x409},        {"xx_YY", 0x409}, {"", 0x409}};
  for (const Case& c : cases) EXPECT_EQ(zelora::win::LangIdForLocale(c.locale), c.id) << c.locale;
  EXPECT_EQ(PRIMARYLANGID(0x0C04), 0x04);
  EXPECT_EQ(SUBLANGID(0x0C04), 3);
  EXPECT_EQ(GetSystemDefaultLangID(), GetUserDefaultLangID());
}

TEST(LanguageTest, MultibyteClassesInASingleBytePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252";
  EXPECT_TRUE(_ismbcdigit('7'));
  EXPECT_FALSE(_ismbcdigit(0xB2));  // superscript two
  EXPECT_TRUE(_ismbcpunct('.'));
  EXPECT_TRUE(_ismbcpunct(0xAB));   // left guillemet
  EXPECT_FALSE(_ismbcpunct('a'));
  EXPECT_FALSE(_ismbcpunct(0xE9));
  EXPECT_TRUE(_ismbcspace(' '));
  EXPECT_TRUE(_ismbcspace('\t'));
  EXPECT_FALSE(_ismbcspace(0xA0));
  EXPECT_TRUE(_ismbcupper('Q'));
  EXPECT_TRUE(_ismbcupper(0xC9));   // E acute
  EXPECT_FALSE(_ismbcupper(0xE9));
  const unsigned char text[] = "ab\xE9";
  EXPECT_EQ(_mbsinc(text), text + 1);
  EXPECT_EQ(_mbsdec(text, text + 3), text + 2);
  EXPECT_EQ(_mbsdec(text, text), nullptr);
  EXPECT_EQ(_mbschr(text, 0xE9), text + 2);
  EXPECT_EQ(_mbschr(text, 'z'), nullptr);
  EXPECT_EQ(_mbschr(text, 0), text + 3);
}

}  // namespace
