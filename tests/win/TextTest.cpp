// Text helpers in the Western European code page: wide-string functions, lstr*, case mapping and formatting.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>

#include "win/text.h"

using zelora::win::WideToUtf8;

namespace {

const bool kAcpChosen = [] {
  setenv("ZELORA_ACP", "1252", 1);
  return true;
}();

std::string W(const char16_t* fmt, ...) {
  char16_t buf[512];
  va_list ap;
  va_start(ap, fmt);
  int n = u16vsnprintf(buf, 512, fmt, ap);
  va_end(ap);
  return n < 0 ? "<cut>" : WideToUtf8(buf);
}

std::string A(const char* fmt, ...) {
  char buf[ZELORA_WSPRINTF_MAX];
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintfA(buf, fmt, ap);
  va_end(ap);
  EXPECT_EQ(n, static_cast<int>(strlen(buf)));
  return zelora::win::AnsiToUtf8(buf);
}

}  // namespace

TEST(WideString, CLibraryFunctions) {
  EXPECT_TRUE(kAcpChosen);
  char16_t buf[32];
  EXPECT_EQ(u16len(u""), 0u);
  EXPECT_EQ(u16len(u"h\u00E9llo"), 5u);
  EXPECT_EQ(u16nlen(u"hello", 3), 3u);
  EXPECT_EQ(std::u16string(u16cat(u16cpy(buf, u"ab"), u"cd")), u"abcd");
  EXPECT_EQ(std::u16string(u16ncat(buf, u"efgh", 2)), u"abcdef");
  // u16ncpy as wcsncpy: pads a short source with NULs, leaves a long one unterminated.
  char16_t pad[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  u16ncpy(pad, u"ab", 5);
  EXPECT_EQ(std::u16string(pad, 6), std::u16string(u"ab\0\0\0x", 6));
  u16ncpy(pad, u"abcdefgh", 3);
  EXPECT_EQ(pad[2], u'c');
  EXPECT_EQ(pad[3], u'\0');

  EXPECT_LT(u16cmp(u"abc", u"abd"), 0);
  EXPECT_GT(u16cmp(u"abc", u"ab"), 0);
  EXPECT_GT(u16cmp(u"\uFF41", u"a"), 0);  // compares code units as unsigned
  EXPECT_EQ(u16ncmp(u"abcX", u"abcY", 3), 0);
  EXPECT_EQ(u16icmp(u"\u00C4RGER", u"\u00E4rger"), 0);
  EXPECT_LT(u16icmp(u"apple", u"BANANA"), 0);
  EXPECT_EQ(u16nicmp(u"HelloX", u"hELLOy", 5), 0);
  EXPECT_NE(u16nicmp(u"Hello", u"Help", 4), 0);

  const char16_t* path = u"C:\\dir\\file.txt";
  EXPECT_EQ(u16chr(path, u'\\'), path + 2);
  EXPECT_EQ(u16rchr(path, u'\\'), path + 6);
  EXPECT_EQ(u16chr(path, u'\0'), path + u16len(path));
  EXPECT_EQ(u16chr(path, u'#'), nullptr);
  EXPECT_EQ(u16str(path, u"file"), path + 7);
  EXPECT_EQ(u16str(path, u""), path);
  EXPECT_EQ(u16str(path, u"filex"), nullptr);

  u16cpy(buf, u"Stra\u00DFe \u01C6 \u03B1\u03C3");
  EXPECT_EQ(std::u16string(u16upr(buf)), u"STRA\u00DFE \u01C4 \u0391\u03A3");  // simple mapping: ß stays
  EXPECT_EQ(std::u16string(u16lwr(buf)), u"stra\u00DFe \u01C6 \u03B1\u03C3");
}

TEST(WideString, IntegerParsing) {
  struct Case {
    const char16_t* text;
    int base;
    long value;
    int consumed;
  } cases[] = {
      {u"  42abc", 10, 42, 4}, {u"-17", 10, -17, 3},        {u"+8", 10, 8, 2},       {u"0x1F", 0, 31, 4},
      {u"0x1F", 16, 31, 4},    {u"017", 0, 15, 3},          {u"z", 36, 35, 1},       {u"abc", 10, 0, 0},
      {u"0x", 16, 0, 1},       {u"2147483647", 10, 2147483647L, 10},                   {u"-2147483648", 10, -2147483647L - 1, 11},
  };
  for (const Case& c : cases) {
    char16_t* end = nullptr;
    errno = 0;
    EXPECT_EQ(u16tol(c.text, &end, c.base), c.value) << WideToUtf8(c.text);
    EXPECT_EQ(end - c.text, c.consumed) << WideToUtf8(c.text);
    EXPECT_EQ(errno, 0);
  }
  errno = 0;
  EXPECT_EQ(u16tol(u"2147483648", nullptr, 10), LONG(INT32_MAX));
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(u16toul(u"4294967295", nullptr, 10), 4294967295u);
  EXPECT_EQ(u16toul(u"-1", nullptr, 10), 4294967295u);
  EXPECT_EQ(u16toi(u" -123xyz"), -123);
  EXPECT_EQ(u16toi(u"99999999999"), INT_MAX);
  EXPECT_EQ(u16toi(u"x"), 0);
  EXPECT_EQ(u16toi64(u"9000000000"), 9000000000LL);
}

TEST(LStr, CopyConcatenateCompare) {
  char a[16];
  WCHAR w[16];
  EXPECT_EQ(lstrlen("hello"), 5);
  EXPECT_EQ(lstrlen(u"h\u00E9"), 2);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_STREQ(lstrcat(lstrcpy(a, "ab"), "cd"), "abcd");
  EXPECT_EQ(std::u16string(lstrcat(lstrcpy(w, u"ab"), u"cd")), u"abcd");
  EXPECT_STREQ(lstrcpyn(a, "abcdef", 4), "abc");
  EXPECT_EQ(std::u16string(lstrcpyn(w, u"abcdef", 1)), u"");
  EXPECT_EQ(lstrcpyA(nullptr, "x"), nullptr);

  struct Case {
    const char16_t *a, *b;
    int cmp, cmpi;
  } cases[] = {
      {u"abc", u"abc", 0, 0},      {u"abc", u"ABC", -1, 0},     {u"ABC", u"abc", 1, 0},
      {u"Aa", u"ab", -1, -1},      {u"b", u"A", 1, 1},          {u"ab", u"abc", -1, -1},
      {u"_x", u"ax", -1, -1},      {u"\u00E9t\u00E9", u"\u00C9T\u00C9", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp) << WideToUtf8(c.a) << " " << WideToUtf8(c.b);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi) << WideToUtf8(c.a) << " " << WideToUtf8(c.b);
    std::string na = zelora::win::WideToAnsi(c.a), nb = zelora::win::WideToAnsi(c.b);
    EXPECT_EQ(lstrcmpA(na.c_str(), nb.c_str()), c.cmp) << na << " " << nb;
    EXPECT_EQ(lstrcmpiA(na.c_str(), nb.c_str()), c.cmpi) << na << " " << nb;
  }
  EXPECT_EQ(lstrcmp(static_cast<LPCSTR>(nullptr), nullptr), 0);
  EXPECT_LT(lstrcmp(static_cast<LPCSTR>(nullptr), ""), 0);
}

TEST(CaseMapping, WesternPageAndWideText) {
  char text[] = "\xE0la \xFF\xB5";  // à la ÿ µ
  CharUpperA(text);
  EXPECT_STREQ(text, "\xC0LA \x9F\xB5");  // Ÿ is 0x9F in 1252; the upper µ (Greek Mu) is not in the page
  CharLowerBuffA(text, 2);
  EXPECT_STREQ(text, "\xE0lA \x9F\xB5");
  EXPECT_TRUE(IsCharAlphaA(static_cast<CHAR>(0xE9)));
  EXPECT_TRUE(IsCharLowerA(static_cast<CHAR>(0xE9)));
  EXPECT_FALSE(IsCharAlphaA(static_cast<CHAR>(0xD7)));  // multiplication sign

  WCHAR wide[] = u"\u0105\u0434\u00FF\u1E9E";
  EXPECT_EQ(std::u16string(CharUpperW(wide)), u"\u0104\u0414\u0178\u1E9E");
  EXPECT_EQ(CharLowerBuffW(wide, 2), 2u);
  EXPECT_EQ(std::u16string(wide), u"\u0105\u0434\u0178\u1E9E");
  auto single = [](WCHAR c) { return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)); };
  EXPECT_EQ(CharLowerW(single(u'\u0130')), single(u'i'));
  EXPECT_EQ(CharUpperW(single(u'\u00E9')), single(u'\u00C9'));
  EXPECT_TRUE(IsCharAlphaW(u'\u4E2D'));
  EXPECT_TRUE(IsCharAlphaNumericW(u'7'));
  EXPECT_FALSE(IsCharAlphaW(u'7'));
  EXPECT_TRUE(IsCharUpperW(u'\u0416'));
  EXPECT_FALSE(IsCharUpperW(u'\u0436'));
}

TEST(Format, WideCases) {
  int value = 42;
  void* ptr = reinterpret_cast<void*>(uintptr_t{0xABCDEF});
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {W(u"%d|%i|%u", -5, 7, 4294967295u), "-5|7|4294967295"},
      {W(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42), "[   42][42   ][-0042][+42][ 42]"},
      {W(u"[%.3d][%8.3d][%.0d]", 7, -7, 0), "[007][    -007][]"},
      {W(u"[%-05d][%08.3d][%#06x]", 42, 7, 255), "[42   ][     007][0x00ff]"},
      {W(u"%x %X %#x %#X %o %#o", 255, 255, 255, 0, 8, 8), "ff FF 0xff 0 10 010"},
      {W(u"%ld %lu %lx", LONG(-1), DWORD(4000000000u), DWORD(0xDEADBEEF)), "-1 4000000000 deadbeef"},
      {W(u"%I64d %lld %I64u %llx", -9000000000LL, 9000000000LL, 18000000000000000000ULL, 0x1234567890ULL),
       "-9000000000 9000000000 18000000000000000000 1234567890"},
      {W(u"%hd %hu", 70000, 70000), "4464 4464"},
      {W(u"%p", ptr), "0000000000ABCDEF"},
      {W(u"[%*d][%-*d][%.*d]", 4, 1, 3, 2, 3, 5), "[   1][2  ][005]"},
      {W(u"%s|%ls|%ws", u"wide", u"\u00E9\u4E2D", u"w"), "wide|\u00E9\u4E2D|w"},
      {W(u"%S|%hs", "narrow \xE9", "h"), "narrow \u00E9|h"},
      {W(u"[%6s][%-6s][%.2s]", u"ab", u"ab", u"abcdef"), "[    ab][ab    ][ab]"},
      {W(u"%s %S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)), "(null) (null)"},
      {W(u"%c%c%C%lc%hc", u'\u4E2D', u'x', 'y', u'z', 'q'), "\u4E2Dxyzq"},
      {W(u"%e|%f|%g|%.2f|%8.3f|%-8.1f|%G", 12345.678, 3.5, 0.0001, 2.675, 3.14159, 2.0, 1e20),
       "1.234568e+04|3.500000|0.0001|2.67|   3.142|2.0     |1E+20"},
      {W(u"100%% %d%%", value), "100% 42%"},
      {W(u"%n|%y", &value), "|y"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, NarrowCasesAndLimits) {
  struct Case {
    std::string actual;
    const char* expected;
  } cases[] = {
      {A("%s|%S|%hs|%ls", "n\xE9", u"w\u00E9", "h", u"l"), "n\u00E9|w\u00E9|h|l"},
      {A("%c%C", 'a', u'\u00E9'), "a\u00E9"},
      {A("%S", u"\u4E2D"), "?"},  // not in the code page
      {A("%05.1f|%d", 2.25, 9), "002.2|9"},
      {A("%s", static_cast<const char*>(nullptr)), "(null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);

  // wsprintf writes at most 1024 characters including the NUL.
  std::string big(3000, 'x');
  std::vector<char> out(4096, 'Z');
  EXPECT_EQ(wsprintfA(out.data(), "%s", big.c_str()), 1023);
  EXPECT_EQ(out[1023], '\0');
  EXPECT_EQ(out[1024], 'Z');
  std::vector<WCHAR> wout(4096, u'Z');
  EXPECT_EQ(wsprintf(wout.data(), u"%d-%s", 5, u"x"), 3);
  EXPECT_EQ(std::u16string(wout.data()), u"5-x");

  // u16snprintf: always terminated, -1 when cut.
  char16_t small[6];
  EXPECT_EQ(u16snprintf(small, 6, u"%s", u"hello"), 5);
  EXPECT_EQ(u16snprintf(small, 6, u"%s!", u"hello"), -1);
  EXPECT_EQ(std::u16string(small), u"hello");
  EXPECT_EQ(u16snprintf(small, 1, u"abc"), -1);
  EXPECT_EQ(small[0], u'\0');
}

TEST(Format, FloatsIgnoreTheProcessLocale) {
  // A program that set a locale with a decimal comma still formats with a point.
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8") && !setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(W(u"%.1f", 1.5), "1.5");
  setlocale(LC_NUMERIC, "C");
}

// The code point helpers the layers share: a pair is one code point and a surrogate alone is U+FFFD; a code
// point past U+10FFFF is written as U+FFFD; a cut never leaves the lead of a pair at the end.
TEST(CodePoints, PairsLoneHalvesAndCuts) {
  struct Case {
    std::u16string text;
    char32_t first;
    size_t units;
  };
  for (const Case& c : {Case{u"\U0001F600x", 0x1F600, 2}, Case{u"\xD83Dx", 0xFFFD, 1}, Case{u"\xDE00", 0xFFFD, 1},
                        Case{u"\xD83D", 0xFFFD, 1}, Case{u"e", u'e', 1}}) {
    size_t units = 0;
    EXPECT_EQ(zelora::win::CodePointAt(c.text, 0, &units), c.first) << WideToUtf8(c.text);
    EXPECT_EQ(units, c.units) << WideToUtf8(c.text);
  }
  for (char32_t cp : {char32_t{0x41}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}, char32_t{0x110000}}) {
    std::u16string w;
    zelora::win::PutUtf16(cp, std::back_inserter(w));
    std::string utf8;
    zelora::win::AppendUtf8(cp <= 0x10FFFF ? cp : 0xFFFD, &utf8);
    EXPECT_EQ(WideToUtf8(w), utf8) << static_cast<uint32_t>(cp);
  }
  EXPECT_EQ(zelora::win::WholeUnits(u"ab\U0001F600", 3), 2u);
  EXPECT_EQ(zelora::win::WholeUnits(u"ab\U0001F600", 4), 4u);
  EXPECT_EQ(zelora::win::WholeUnits(u"ab", 9), 2u);
}
