// A program that chooses UTF-8 as its ANSI code page: its ANSI text holds every character, the other programs'
// code page stays the locale's, and the code page's byte rules never cut or change a UTF-8 sequence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win/text.h"

ZELORA_PROGRAM_CODE_PAGE_UTF8;

namespace {

// Before the first conversion of this process: the locale names another code page, which the others use.
const bool kLocaleSet = setenv("LC_ALL", "ru_RU.UTF-8", 1) == 0;

TEST(ProgramCodePage, AnsiIsUtf8AndTheOthersKeepTheLocalesPage) {
  ASSERT_TRUE(kLocaleSet);
  EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(zelora::win::SystemAnsiCodePage(), 1251u);

  const std::u16string wide = u"a\u20AC\u65E5\U0001F600";
  const std::string ansi = zelora::win::WideToAnsi(wide);
  EXPECT_EQ(ansi, "a\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(zelora::win::AnsiToWide(ansi), wide);

  // Characters are whole sequences; case mapping changes ASCII letters only.
  for (unsigned char byte : ansi) EXPECT_FALSE(IsDBCSLeadByte(byte)) << static_cast<int>(byte);
  EXPECT_EQ(CharNextA(ansi.c_str() + 4), ansi.c_str() + 7);
  std::string mixed = "x\xE6\x97\xA5y";  // x, U+65E5, y: the lead byte is a small letter in Latin-1
  CharUpperA(mixed.data());
  EXPECT_EQ(mixed, "X\xE6\x97\xA5Y");
}

}  // namespace
