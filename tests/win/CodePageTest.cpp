// Code pages: conversions with 1252, 932, 949 and UTF-8, the platform's buffer conventions, invalid input,
// DBCS navigation and case mapping. This program runs with the Japanese code page as its ANSI code page.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "win/text.h"

using zelora::win::AnsiToWide;
using zelora::win::WideToAnsi;

namespace {

// The ANSI code page is fixed at first use; choose it before anything converts.
const bool kAcpChosen = [] {
  setenv("ZELORA_ACP", "932", 1);
  return true;
}();

std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  }
  return out;
}

std::string ToBytes(UINT cp, const std::u16string& text) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr), n);
  }
  return out;
}

}  // namespace

TEST(CodePage, ChosenFromTheLocaleAndOverridable) {
  EXPECT_TRUE(kAcpChosen);
  EXPECT_EQ(GetACP(), 932u);
  struct Case {
    const char* locale;
    UINT acp, oem;
  } cases[] = {
      {"C", 1252, 437},          {"POSIX", 1252, 437},      {"en_US.UTF-8", 1252, 437}, {"de_DE.UTF-8", 1252, 850},
      {"fr_CA", 1252, 850},      {"pl_PL.UTF-8", 1250, 852}, {"cs_CZ", 1250, 852},      {"sr_RS@latin", 1250, 852},
      {"sr_RS", 1251, 866},      {"ru_RU.KOI8-R", 1251, 866}, {"uk_UA.UTF-8", 1251, 866}, {"el_GR", 1253, 737},
      {"tr_TR.UTF-8", 1254, 857}, {"he_IL", 1255, 862},      {"ar_EG", 1256, 720},      {"lt_LT", 1257, 775},
      {"vi_VN", 1258, 1258},     {"ja_JP.UTF-8", 932, 932}, {"ko_KR.EUC-KR", 949, 949}, {"zh_CN.UTF-8", 936, 936},
      {"zh_TW.UTF-8", 950, 950}, {"zh_HK", 950, 950},       {"th_TH", 874, 874},       {"", 1252, 437},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelora::win::AnsiCodePageForLocale(c.locale), c.acp) << c.locale;
    EXPECT_EQ(zelora::win::OemCodePageForLocale(c.locale), c.oem) << c.locale;
  }
  for (UINT cp : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 932u, 936u, 949u, 950u, 65001u}) {
    EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  }
  EXPECT_FALSE(IsValidCodePage(12345));
}

TEST(CodePage, Windows1252) {
  EXPECT_EQ(ToWide(1252, "\x80\x81\x9f caf\xe9"), u"\u20AC\u0081\u0178 caf\u00E9");
  // Every byte survives the round trip, including the five the page leaves undefined.
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string wide = ToWide(1252, all);
  ASSERT_EQ(wide.size(), all.size());
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(wide[b - 1], b);
  EXPECT_EQ(ToBytes(1252, wide), all);
  // Unmappable characters: '?' or the caller's default, and the flag says so.
  char out[16] = {};
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u20AC\u4E2D\U0001F600", -1, out, sizeof out, nullptr, &used), 5);
  EXPECT_STREQ(out, "a\x80??");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u4E2Dx", -1, out, sizeof out, "*", &used), 3);
  EXPECT_STREQ(out, "*x");
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, out, sizeof out, "*", &used), 4);
  EXPECT_FALSE(used);
}

TEST(CodePage, Windows932) {
  const std::string nihongo = "\x93\xfa\x96\x7b\x8c\xea";
  EXPECT_EQ(ToWide(932, nihongo), u"日本語");
  EXPECT_EQ(ToBytes(932, u"日本語"), nihongo);
  // Half-width katakana are single bytes; "ソ" and "表" have a backslash as their trail byte.
  EXPECT_EQ(ToWide(932, "\xb1\xb2\xb3"), u"ｱｲｳ");
  EXPECT_EQ(ToBytes(932, u"ｱｲｳ"), "\xb1\xb2\xb3");
  EXPECT_EQ(ToWide(932, "C:\\\x83\x5c\x95\x5c\\x"), u"C:\\ソ表\\x");
  EXPECT_EQ(ToBytes(932, u"C:\\ソ表\\x"), "C:\\\x83\x5c\x95\x5c\\x");
  EXPECT_EQ(ToBytes(932, u"\uAC00"), "?");  // Korean is not in the Japanese page
  // Characters with several encodings take the page's preferred one: small roman numeral one is both
  // EE EF and FA 40, and "because" is 81 E6, 87 9A and FA 5B.
  EXPECT_EQ(ToWide(932, "\xee\xef\xfa\x40\x87\x9a"), u"\u2170\u2170\u2235");
  EXPECT_EQ(ToBytes(932, u"\u2170\u2235"), "\xfa\x40\x81\xe6");
  // The same table serves the process code page and its conversions.
  EXPECT_EQ(AnsiToWide(nihongo), u"日本語");
  EXPECT_EQ(WideToAnsi(u"ｱ日"), "\xb1\x93\xfa");
  EXPECT_EQ(zelora::win::AnsiToUtf8(nihongo), "日本語");
}

TEST(CodePage, Windows949) {
  const std::string hangul = "\xc7\xd1\xb1\xb9\xbe\xee";
  EXPECT_EQ(ToWide(949, hangul), u"한국어");
  EXPECT_EQ(ToBytes(949, u"한국어"), hangul);
  // A syllable of the extended (UHC) area, outside EUC-KR.
  EXPECT_EQ(ToWide(949, "\x8c\x63"), u"똠");
  EXPECT_EQ(ToBytes(949, u"똠"), "\x8c\x63");
  // A long mixed text round-trips exactly.
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"가각 abc 한국어. ";
  EXPECT_EQ(ToWide(949, ToBytes(949, text)), text);
}

TEST(CodePage, InvalidAndTruncatedDoubleByteInput) {
  struct Case {
    UINT cp;
    std::string in;
    std::u16string out;
  } cases[] = {
      {932, "a\x82", u"a\uFFFD"},              // lead byte at the end
      {932, "\x81 x", u"\uFFFD x"},            // a space is no trail byte: it is kept
      {932, "\x81\x7f", u"\uFFFD\x7f"},        // nor is 0x7F
      {932, "\x85\x40z", u"\uFFFDz"},          // a valid trail byte of an empty row: one character
      {932, "\xa0\x80\xfd", u"\uFFFD\uFFFD\uFFFD"},  // single bytes the page leaves undefined
      {949, "\xb0\"", u"\uFFFD\""},            // a quote after a broken lead byte survives
      {949, "\xb0\xa1\xb0", u"가\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(c.cp, c.in), c.out) << c.cp << " " << c.in;
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.in.data(), static_cast<int>(c.in.size()), nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
  // A broken lead byte never swallows the terminating NUL.
  WCHAR buf[8];
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82", -1, buf, 8), 2);
  EXPECT_EQ(buf[0], u'\uFFFD');
  EXPECT_EQ(buf[1], u'\0');
}

TEST(CodePage, BufferConventions) {
  const char* nihongo = "\x93\xfa\x96\x7b\x8c\xea";
  WCHAR w[8];
  // -1: NUL-terminated, the count includes the NUL; output size 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(932, 0, nihongo, -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(932, 0, nihongo, -1, w, 4), 4);
  EXPECT_EQ(std::u16string(w), u"日本語");
  EXPECT_EQ(MultiByteToWideChar(932, 0, nihongo, 4, w, 8), 2);  // an explicit count adds no NUL
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, nihongo, -1, w, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  char a[8];
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本語", -1, nullptr, 0, nullptr, nullptr), 7);
  memset(a, 'Z', sizeof a);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本語", 3, a, 5, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(a[4], 'Z');  // never half of a double-byte character
  EXPECT_EQ(a[5], 'Z');

  struct Bad {
    int cb;
    const char* src;
    WCHAR* dst;
    int cch;
  } bad[] = {{0, nihongo, w, 8}, {-2, nihongo, w, 8}, {-1, nullptr, w, 8}, {-1, nihongo, nullptr, 8}, {-1, nihongo, w, -1}};
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, b.src, b.cb, b.dst, b.cch), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "x", -1, w, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  alignas(8) char overlap[16] = "abc";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, overlap, -1, reinterpret_cast<WCHAR*>(overlap + 2), 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CodePage, AsciiConvertsAsThePageTableDoes) {
  // Plain ASCII skips the page table both ways; it must come out as the table would have made it, and text with
  // one character beyond ASCII still goes through the table.
  std::string bytes;
  std::u16string wide;
  for (int c = 1; c < 0x80; ++c) bytes.push_back(static_cast<char>(c)), wide.push_back(static_cast<char16_t>(c));
  const struct {
    std::string ansi;
    std::u16string text;
  } cases[] = {
      {bytes, wide},
      {"C:\\tts\\voices\\en-us-1 ~", u"C:\\tts\\voices\\en-us-1 ~"},
      {"\x83\x5c", u"ソ"},
      {"a\xb1", u"aｱ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToAnsi(c.text), ToBytes(932, c.text));
    EXPECT_EQ(WideToAnsi(c.text), c.ansi);
    EXPECT_EQ(AnsiToWide(c.ansi), ToWide(932, c.ansi));
    EXPECT_EQ(AnsiToWide(c.ansi), c.text);
  }
  // Latin-1 is beyond ASCII: the Japanese page has no "é".
  EXPECT_EQ(WideToAnsi(u"caf\u00e9"), ToBytes(932, u"caf\u00e9"));
  EXPECT_EQ(WideToAnsi(u"caf\u00e9"), "caf?");
}

TEST(CodePage, Utf8) {
  const std::u16string text = u"a\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(ToBytes(CP_UTF8, text), "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(ToWide(CP_UTF8, "a\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"), text);
  EXPECT_EQ(ToWide(CP_UTF8, "a\xc0\xaf\xed\xa0\x80z"), u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz");  // overlong, surrogate
  EXPECT_EQ(ToBytes(CP_UTF8, u"x\xD800y"), "x\xef\xbf\xbdy");  // a lone surrogate
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"x\xD800y", 3, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  BOOL used;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 1, nullptr, 0, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char four[4];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"ab\U0001F600", 4, four, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, TablesAreBuiltOnceAcrossThreads) {
  // Several threads race to build and use the same new table.
  std::vector<std::thread> threads;
  std::vector<std::u16string> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = ToWide(936, "\xd6\xd0\xce\xc4"); });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, u"中文");
}

TEST(DbcsNavigation, CharNextAndCharPrevOverMixedText) {
  // a, ソ (83 5C), b, ｱ (B1), 日 (93 FA)
  const char* s = "a\x83\x5c" "b\xb1\x93\xfa";
  EXPECT_TRUE(IsDBCSLeadByte(0x83));
  EXPECT_FALSE(IsDBCSLeadByte(0x5c));
  EXPECT_FALSE(IsDBCSLeadByte(0xb1));
  EXPECT_TRUE(IsDBCSLeadByteEx(949, 0xb0));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x83));

  std::vector<long> forward, backward;
  for (const char* p = s; *p; p = CharNext(p)) forward.push_back(p - s);
  EXPECT_EQ(forward, (std::vector<long>{0, 1, 3, 4, 5}));
  const char* end = s + strlen(s);
  EXPECT_EQ(CharNextA(end), end);  // never past the NUL
  for (const char* p = end; p != s;) backward.push_back((p = CharPrev(s, p)) - s);
  EXPECT_EQ(backward, (std::vector<long>{5, 4, 3, 1, 0}));
  EXPECT_EQ(CharPrevA(s, s + 3), s + 1);  // 0x5C at s+2 is a trail byte, not a character
  EXPECT_EQ(CharPrevA(s, s), s);
  const char* dangling = "x\x83";
  EXPECT_EQ(CharNextA(dangling + 1), dangling + 2);

  const char* korean = "A\xc7\xd1" "B";
  EXPECT_EQ(CharNextExA(949, korean + 1, 0), korean + 3);
  EXPECT_EQ(CharPrevExA(949, korean, korean + 3, 0), korean + 1);
  EXPECT_EQ(CharNextExA(1252, korean + 1, 0), korean + 2);
}

TEST(DbcsNavigation, WideCharactersWithSurrogatesAndCombiningMarks) {
  const char16_t* s = u"e\u0301x\U0001F600y";
  std::vector<long> forward, backward;
  for (const char16_t* p = s; *p; p = CharNext(p)) forward.push_back(p - s);
  EXPECT_EQ(forward, (std::vector<long>{0, 2, 3, 5}));
  for (const char16_t* p = s + 6; p != s;) backward.push_back((p = CharPrevW(s, p)) - s);
  EXPECT_EQ(backward, (std::vector<long>{5, 3, 2, 0}));
}

TEST(CaseMapping, AnsiTextKeepsTrailBytes) {
  // ヂ is 83 61 and ア is 83 41: their trail bytes are 'a' and 'A' and must never change.
  char text[] = "x\x83\x61y\x83\x41z";
  EXPECT_EQ(CharUpperA(text), text);
  EXPECT_STREQ(text, "X\x83\x61Y\x83\x41Z");
  EXPECT_STREQ(CharLowerA(text), "x\x83\x61y\x83\x41z");
  // Double-byte letters map as a whole: full-width a, Greek alpha.
  char wide[] = "\x82\x81\x83\xbf";
  CharUpperA(wide);
  EXPECT_STREQ(wide, "\x82\x60\x83\x9f");
  // The Buff form with a length that ends on a lead byte leaves it alone.
  char buff[] = "ab\x83\x61";
  EXPECT_EQ(CharUpperBuffA(buff, 3), 3u);
  EXPECT_STREQ(buff, "AB\x83\x61");
  // The single-character form.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q')))),
            static_cast<uintptr_t>('Q'));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(0x83)))), 0x83u);
  EXPECT_TRUE(IsCharAlphaA('k'));
  EXPECT_TRUE(IsCharUpperA('K'));
  EXPECT_FALSE(IsCharAlphaA(static_cast<CHAR>(0x83)));  // a lead byte is no character
  EXPECT_TRUE(IsCharAlphaA(static_cast<CHAR>(0xb1)));   // half-width katakana
  EXPECT_FALSE(IsCharAlphaNumericA('-'));
}

TEST(CaseMapping, LstrFunctionsInTheJapanesePage) {
  char buf[8];
  // A copy cut short drops a lead byte rather than keep half a character.
  EXPECT_STREQ(lstrcpynA(buf, "ab\x93\xfa\x96\x7b", 4), "ab");
  EXPECT_STREQ(lstrcpynA(buf, "ab\x93\xfa\x96\x7b", 5), "ab\x93\xfa");
  EXPECT_EQ(lstrcmpiA("\x82\x81" "bc", "\x82\x60" "BC"), 0);  // full-width a vs A
  EXPECT_LT(lstrcmpA("\x82\x81", "\x82\x60"), 0);              // lower case first
}
