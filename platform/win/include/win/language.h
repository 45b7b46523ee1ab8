// Language identifiers and the multibyte character classes of the C run-time library.
//
// Decisions where Linux differs:
// - The user's and the system's default language (GetUserDefaultLangID, GetSystemDefaultLangID) come from the
//   same locale that chooses the process code page (LC_ALL, LC_CTYPE, LANG; see text.h): its language and
//   territory pick the platform's LANGID (en_GB 0x809, fr_CA 0xC0C, zh_TW 0x404 ...); C, POSIX and languages
//   without an entry give 0x409. ZELORA_LANGID=<number> (decimal, or hex with 0x) overrides both.
// - The _ismbc* classes follow the process code page (GetACP): a single byte is classed by the character it
//   stands for in that page (digits and blanks only in ASCII), a double-byte character of 932, 936, 949 or 950
//   by its Unicode character (full-width digits, the ideographic space, CJK and full-width punctuation).
#pragma once

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#ifndef ZELORA_LANGID_DEFINED
#define ZELORA_LANGID_DEFINED
typedef WORD LANGID;
#endif
#ifndef MAKELANGID
#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#endif
#ifndef PRIMARYLANGID
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#endif
#ifndef SUBLANGID
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#endif

LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();

// A character: a single byte, or lead byte * 256 + trail byte.
int _ismbcdigit(unsigned int c);
int _ismbcpunct(unsigned int c);
int _ismbcspace(unsigned int c);
int _ismbcupper(unsigned int c);
// Moves over one character (never past a terminating NUL that follows a lone lead byte).
unsigned char* _mbsinc(const unsigned char* current);
// The start of the character before `current`, or null when `current` is at `start`.
unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current);
// The first character equal to `c` in a NUL-terminated text, or null (c 0 finds the terminator).
unsigned char* _mbschr(const unsigned char* text, unsigned int c);

namespace zelora::win {
// The languages the programs name in code: those of an installation, of speech and of a page.
inline constexpr LANGID kLangEnglishUs = 0x0409;           // 1033
inline constexpr LANGID kLangEnglishUk = 0x0809;           // 2057
inline constexpr LANGID kLangSpanish = 0x040A;             // 1034
inline constexpr LANGID kLangFrench = 0x040C;              // 1036
inline constexpr LANGID kLangGerman = 0x0407;              // 1031
inline constexpr LANGID kLangItalian = 0x0410;             // 1040
inline constexpr LANGID kLangPortugueseBrazil = 0x0416;    // 1046
inline constexpr LANGID kLangFinnish = 0x040B;             // 1035
inline constexpr LANGID kLangJapanese = 0x0411;            // 1041
inline constexpr LANGID kLangKorean = 0x0412;              // 1042
inline constexpr LANGID kLangChineseTraditional = 0x0404;  // 1028
inline constexpr LANGID kLangChineseSimplified = 0x0804;   // 2052

// The LANGID of a locale name ("fr_CA.UTF-8"); 0x409 for C, POSIX and languages without an entry.
LANGID LangIdForLocale(const char* locale);
}  // namespace zelora::win

ZELORA_API_END
