// Text: code pages, conversions between "ANSI" (a code page) and UTF-16, DBCS navigation, case mapping,
// the lstr* functions, wide-string helpers for char16_t and printf-style formatting.
//
// Where Linux differs, this layer decides:
// - The process code page (GetACP) is chosen once, at first use, from the locale as the platform chose it
//   from the user's language: the first non-empty of LC_ALL, LC_CTYPE and LANG names the locale, and its
//   language (and for Chinese its territory) picks the page. The character set of the Linux locale
//   (".UTF-8" ...) plays no part: "ANSI" text stays in a Windows code page, as the system's code expects.
//     1252  default, C/POSIX, Western European languages and every language not listed below
//     1250  pl cs sk hu sl hr ro sq bs, and sr@latin
//     1251  ru uk be bg mk sr kk ky tt mn tg ba
//     1253  el         1254  tr az uz      1255  he (iw)     1256  ar fa ur
//     1257  lt lv et   1258  vi            874   th
//     932   ja         949   ko            936   zh (zh_CN, zh_SG)    950  zh_TW, zh_HK, zh_MO
//   The OEM code page (GetOEMCP) follows the same language: 437 for C/POSIX and English (US), 850 for
//   the other 1252 languages, 852, 866, 737, 857, 862, 720, 775 for the pages above, and the page itself
//   for 1258, 874, 932, 936, 949 and 950.
//   ZELORA_ACP=<number> overrides the ANSI code page (tests, and users who want another one); it is taken
//   when a conversion table can be built for it, and otherwise ignored.
//   A program may choose UTF-8 as its own ANSI code page, as a program's manifest could on the platform: it
//   writes ZELORA_PROGRAM_CODE_PAGE_UTF8; once, at file scope of its main source, and GetACP answers CP_UTF8
//   in it whatever the locale or ZELORA_ACP say, so that its "ANSI" text holds every character. What other
//   programs write in their ANSI code page stays in SystemAnsiCodePage(), which such a program converts from
//   and to where it meets it. In a UTF-8 process IsDBCSLeadByte is false for every byte (CharNext and
//   CharPrev step over whole sequences), and ANSI case mapping changes ASCII letters only.
//
// - Conversion tables are built once per code page, lazily, from iconv (iconv is used for nothing else):
//   single-byte pages get a 256-entry table, double-byte pages (932, 936, 949, 950) a lead/trail table; both
//   get a reverse table from UTF-16. Tables are immutable once published, so conversions are lock-free and
//   thread-safe.
//     * Single-byte pages: a byte the page leaves undefined maps to the code point of the same value, as
//       the platform does for 1252 (0x81 <-> U+0081), so any byte string round-trips.
//     * Double-byte pages: the lead-byte ranges are the platform's (932: 81-9F and E0-FC; 936, 949 and
//       950: 81-FE). A lead byte followed by a byte that can be a trail byte of the page but whose pair is
//       undefined becomes one U+FFFD for both bytes; a lead byte followed by a byte that can never be a trail
//       byte (NUL, most ASCII) or by the end of the input becomes U+FFFD and the following byte is decoded
//       on its own, so a broken lead byte never swallows a delimiter or the terminating NUL. A single byte
//       the page leaves undefined (932: 80, A0, FD-FF) becomes U+FFFD.
//     * UTF-16 to a code page: there is no "best fit" (no look-alike replacements); a character the page
//       cannot represent becomes the default character ('?' unless lpDefaultChar gives another), one per
//       code point (a surrogate pair gives one default character).
//   CP_UTF8 is converted directly (lone surrogates become U+FFFD, invalid UTF-8 becomes U+FFFD per byte).
//
// - Case mapping of wide text is the simple (one to one) Unicode mapping of the whole BMP, from the
//   C.UTF-8 locale of the C library; it does not depend on the process locale. ANSI case mapping goes
//   through the code page: single bytes through per-page 256-entry tables, double-byte characters by
//   mapping the UTF-16 character and keeping the result only when it is again a double-byte character.
//   A trail byte is never changed on its own.
//
// - lstrcmp/lstrcmpi compare in a simplified form of the platform's user-locale order: first by the text
//   folded to lower case (code unit order), then, for lstrcmp only, lower case before upper case at the
//   first difference. They return -1, 0 or 1; a null pointer sorts before every string and equals another
//   null. ANSI strings are compared by their UTF-16 form in the process code page.
//
// - lstrcpynA never leaves a lone lead byte before the terminating NUL when the copy is cut short (the
//   platform cut double-byte characters in half).
//
// - Formatting (wsprintf, wvsprintf, u16snprintf): see the comment before wsprintfA.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

namespace zelora::win {

// Conversions used throughout the layer. Invalid input never fails: undecodable bytes become U+FFFD and
// unmappable characters become '?'. An unknown code page converts as ISO-8859-1.
std::u16string AnsiToWide(std::string_view text, UINT codePage = CP_ACP);
std::string WideToAnsi(std::u16string_view text, UINT codePage = CP_ACP);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
// Paths and other text handed to Linux are UTF-8; "ANSI" text from the system's code is in the process code page.
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Code points and their UTF-16 and UTF-8 forms, for the layers that convert text a unit at a time. A code point
// past U+FFFF is a pair of surrogates in UTF-16: a lead (U+D800-U+DBFF) followed by a trail (U+DC00-U+DFFF).
constexpr bool IsLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsTrailSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr char32_t JoinSurrogates(char32_t lead, char32_t trail) {
  return 0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00);
}

// The code point that starts at text[i] and the number of units it takes (*units, 1 or 2): a pair is taken
// whole, and a surrogate outside a pair is U+FFFD.
constexpr char32_t CodePointAt(std::u16string_view text, size_t i, size_t* units) {
  const char32_t unit = text[i];
  *units = 1;
  if (IsLeadSurrogate(unit) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
    *units = 2;
    return JoinSurrogates(unit, text[i + 1]);
  }
  return IsSurrogate(unit) ? 0xFFFD : unit;
}

// Writes the code point's UTF-16 form through the output iterator `out` (a unit, or a pair past U+FFFF; past
// U+10FFFF, U+FFFD) and returns the iterator past it.
template <typename Out>
constexpr Out PutUtf16(char32_t cp, Out out) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else if (cp <= 0x10FFFF) {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *out++ = u'\uFFFD';
  }
  return out;
}

// Appends the UTF-8 form of a code point up to U+10FFFF (one to four bytes).
inline void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The first `units` units of text, one fewer when they would end on the lead of a pair.
constexpr size_t WholeUnits(std::u16string_view text, size_t units) {
  if (units >= text.size()) return text.size();
  return units > 0 && IsLeadSurrogate(text[units - 1]) ? units - 1 : units;
}

// The ANSI and OEM code pages the platform used for a locale name such as "ja_JP.UTF-8", "sr_RS@latin",
// "C" (see the table above). Used by GetACP/GetOEMCP; exposed so that the choice can be tested.
UINT AnsiCodePageForLocale(std::string_view locale);
UINT OemCodePageForLocale(std::string_view locale);
// The ANSI code page of the programs that choose none of their own: the locale's, or ZELORA_ACP's. It is
// GetACP but in a program that chose UTF-8.
UINT SystemAnsiCodePage();

}  // namespace zelora::win

// ---- Code pages and conversions ------------------------------------------------------------------------------

// See "A program may choose UTF-8" above. The layer looks the definition up in the program.
#define ZELORA_PROGRAM_CODE_PAGE_UTF8 \
  extern "C" __attribute__((visibility("default"), used)) const unsigned int zelora_program_code_page = CP_UTF8

UINT GetACP();
UINT GetOEMCP();
// TRUE when conversions with the code page work (a table can be built, or it is CP_UTF8).
BOOL IsValidCodePage(UINT codePage);

// The platform's conventions: cbMultiByte/cchWideChar -1 means NUL-terminated and the result then counts
// the NUL; an output size of 0 returns the size needed; a too-small buffer returns 0 with
// ERROR_INSUFFICIENT_BUFFER (the buffer may hold part of the result); an input size of 0, a null input or
// an output that overlaps the input returns 0 with ERROR_INVALID_PARAMETER; an unknown code page returns 0
// with ERROR_INVALID_PARAMETER. MB_ERR_INVALID_CHARS makes invalid input fail with
// ERROR_NO_UNICODE_TRANSLATION instead of giving U+FFFD. WC_ERR_INVALID_CHARS does the same for lone
// surrogates with CP_UTF8. With CP_UTF8, lpDefaultChar and lpUsedDefaultChar must be null.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// ---- Double-byte navigation --------------------------------------------------------------------------------

BOOL IsDBCSLeadByte(BYTE testChar);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
// CharNextA never steps over the terminating NUL (a lead byte before the NUL counts as one byte).
// CharPrevA scans from `start`, so that a trail byte is never taken for a lead byte; it returns `start`
// when `current` is at or before it. The W forms step over a surrogate pair and over following combining
// marks (U+0300-036F, 1AB0-1AFF, 1DC0-1DFF, 20D0-20FF, FE20-FE2F) as one character.
LPSTR CharNextA(LPCSTR current);
LPSTR CharPrevA(LPCSTR start, LPCSTR current);
LPSTR CharNextExA(WORD codePage, LPCSTR current, DWORD flags);
LPSTR CharPrevExA(WORD codePage, LPCSTR start, LPCSTR current, DWORD flags);
LPWSTR CharNextW(LPCWSTR current);
LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);
inline LPSTR CharNext(LPCSTR current) { return CharNextA(current); }
inline LPWSTR CharNext(LPCWSTR current) { return CharNextW(current); }
inline LPSTR CharPrev(LPCSTR start, LPCSTR current) { return CharPrevA(start, current); }
inline LPWSTR CharPrev(LPCWSTR start, LPCWSTR current) { return CharPrevW(start, current); }

// ---- lstr* ---------------------------------------------------------------------------------------------------
// Null pointers: lstrlen gives 0; lstrcpy, lstrcpyn and lstrcat return null and copy nothing. lstrcpyn copies
// at most `maxLength - 1` characters and always terminates (when maxLength > 0).

int lstrlenA(LPCSTR s);
int lstrlenW(LPCWSTR s);
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxLength);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength);
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
inline int lstrlen(LPCSTR s) { return lstrlenA(s); }
inline int lstrlen(LPCWSTR s) { return lstrlenW(s); }
inline LPSTR lstrcpy(LPSTR d, LPCSTR s) { return lstrcpyA(d, s); }
inline LPWSTR lstrcpy(LPWSTR d, LPCWSTR s) { return lstrcpyW(d, s); }
inline LPSTR lstrcpyn(LPSTR d, LPCSTR s, int n) { return lstrcpynA(d, s, n); }
inline LPWSTR lstrcpyn(LPWSTR d, LPCWSTR s, int n) { return lstrcpynW(d, s, n); }
inline LPSTR lstrcat(LPSTR d, LPCSTR s) { return lstrcatA(d, s); }
inline LPWSTR lstrcat(LPWSTR d, LPCWSTR s) { return lstrcatW(d, s); }
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
inline int lstrcmp(LPCWSTR a, LPCWSTR b) { return lstrcmpW(a, b); }
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }
inline int lstrcmpi(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a, b); }

// ---- Case mapping and character classes --------------------------------------------------------------------
// CharUpper/CharLower take a string, mapped in place and returned, or a single character in the low word of
// the pointer (the high word zero, as MAKEINTRESOURCE builds it), returned the same way. The Buff forms map
// `length` characters (bytes for the A forms, never splitting a double-byte character) and return `length`.

LPSTR CharUpperA(LPSTR text);
LPWSTR CharUpperW(LPWSTR text);
LPSTR CharLowerA(LPSTR text);
LPWSTR CharLowerW(LPWSTR text);
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
BOOL IsCharAlphaA(CHAR ch);
BOOL IsCharAlphaW(WCHAR ch);
BOOL IsCharAlphaNumericA(CHAR ch);
BOOL IsCharAlphaNumericW(WCHAR ch);
BOOL IsCharUpperA(CHAR ch);
BOOL IsCharUpperW(WCHAR ch);
BOOL IsCharLowerA(CHAR ch);
BOOL IsCharLowerW(WCHAR ch);
inline LPSTR CharUpper(LPSTR t) { return CharUpperA(t); }
inline LPWSTR CharUpper(LPWSTR t) { return CharUpperW(t); }
inline LPSTR CharLower(LPSTR t) { return CharLowerA(t); }
inline LPWSTR CharLower(LPWSTR t) { return CharLowerW(t); }
inline DWORD CharUpperBuff(LPSTR t, DWORD n) { return CharUpperBuffA(t, n); }
inline DWORD CharUpperBuff(LPWSTR t, DWORD n) { return CharUpperBuffW(t, n); }
inline DWORD CharLowerBuff(LPSTR t, DWORD n) { return CharLowerBuffA(t, n); }
inline DWORD CharLowerBuff(LPWSTR t, DWORD n) { return CharLowerBuffW(t, n); }
inline BOOL IsCharAlpha(CHAR c) { return IsCharAlphaA(c); }
inline BOOL IsCharAlpha(WCHAR c) { return IsCharAlphaW(c); }
inline BOOL IsCharAlphaNumeric(CHAR c) { return IsCharAlphaNumericA(c); }
inline BOOL IsCharAlphaNumeric(WCHAR c) { return IsCharAlphaNumericW(c); }
inline BOOL IsCharUpper(CHAR c) { return IsCharUpperA(c); }
inline BOOL IsCharUpper(WCHAR c) { return IsCharUpperW(c); }
inline BOOL IsCharLower(CHAR c) { return IsCharLowerA(c); }
inline BOOL IsCharLower(WCHAR c) { return IsCharLowerW(c); }

// ---- Wide-string helpers ------------------------------------------------------------------------------------
// The C library's wide-string functions for char16_t text (wchar_t is 32-bit here, so wcslen & co. cannot
// be used on WCHAR strings). Each behaves as the C library function named beside it, including its
// preconditions (non-null, terminated strings) and its pitfalls (u16ncpy does not terminate when the source
// is at least `count` long, and pads with NULs when it is shorter). Case-insensitive forms compare the
// strings folded to lower case with the Unicode simple mapping; compare results are <0, 0 or >0 by code unit.

size_t u16len(const char16_t* s);                                         // wcslen
size_t u16nlen(const char16_t* s, size_t max);                            // wcsnlen
char16_t* u16cpy(char16_t* dst, const char16_t* src);                     // wcscpy
char16_t* u16ncpy(char16_t* dst, const char16_t* src, size_t count);      // wcsncpy
char16_t* u16cat(char16_t* dst, const char16_t* src);                     // wcscat
char16_t* u16ncat(char16_t* dst, const char16_t* src, size_t count);      // wcsncat (always terminates)
int u16cmp(const char16_t* a, const char16_t* b);                         // wcscmp
int u16ncmp(const char16_t* a, const char16_t* b, size_t count);         // wcsncmp
int u16icmp(const char16_t* a, const char16_t* b);                        // _wcsicmp
int u16nicmp(const char16_t* a, const char16_t* b, size_t count);        // _wcsnicmp
char16_t* u16chr(const char16_t* s, char16_t c);                          // wcschr (finds the NUL too)
char16_t* u16rchr(const char16_t* s, char16_t c);                         // wcsrchr
char16_t* u16str(const char16_t* haystack, const char16_t* needle);       // wcsstr
char16_t* u16upr(char16_t* s);                                            // _wcsupr (in place)
char16_t* u16lwr(char16_t* s);                                            // _wcslwr (in place)
char16_t u16toupper(char16_t c);                                          // towupper
char16_t u16tolower(char16_t c);                                          // towlower
// Integer parsing: leading white space, an optional sign, then digits. u16toi/u16toi64 are _wtoi/_wtoi64
// (base 10, 0 when there is no number, clamped to the type's range on overflow). u16tol/u16toul are
// wcstol/wcstoul for the platform's 32-bit long (base 0 accepts 0x and leading-0 octal; `end` receives the
// first unparsed character, or `s` when there is no number; out-of-range values clamp and set errno to ERANGE).
int u16toi(const char16_t* s);                                            // _wtoi
int64_t u16toi64(const char16_t* s);                                      // _wtoi64
LONG u16tol(const char16_t* s, char16_t** end, int base);                 // wcstol
ULONG u16toul(const char16_t* s, char16_t** end, int base);               // wcstoul

// ---- Formatting ---------------------------------------------------------------------------------------------
// printf-style formatting for the platform's wide and narrow text.
//
// Conversions: %d %i %u %x %X %o %c %C %s %S %p %e %E %f %g %G %%, with the flags - + space # 0, a width
// and a precision (either may be `*`). Size prefixes: h (16-bit), l and w (32-bit, as the platform's long:
// pass LONG, DWORD, ULONG), ll, I64 and q (64-bit), I, z, j and t (pointer-sized), I32 (32-bit).
// Strings and characters follow the platform's rules: in a wide format %s and %c take wide arguments and %S
// and %C narrow ones; in a narrow format the other way round; %hs/%hc are always narrow and %ls/%ws/%lc/%wc
// always wide. Narrow text is converted through the process code page. A null string pointer prints
// "(null)". %p prints the pointer as 16 upper-case hex digits. %n is not supported (it prints nothing and
// writes nothing). Floating point is formatted in the C locale (a '.' decimal point, whatever the
// process locale). An unknown conversion prints the character after the '%'.
//
// wsprintf/wvsprintf write at most 1024 characters including the terminating NUL, as on the platform, and
// return the number of characters written without the NUL. u16snprintf/u16vsnprintf (the platform's
// _snwprintf, made safe) take the buffer size in characters, always terminate when it is at least 1, and
// return the length written, or -1 when the text was cut to fit.

#define ZELORA_WSPRINTF_MAX 1024

int wsprintfA(LPSTR buffer, LPCSTR format, ...);
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args);
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
int u16snprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
int u16vsnprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wsprintf(LPWSTR buffer, LPCWSTR format, ...);
inline int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) { return wvsprintfA(buffer, format, args); }
inline int wvsprintf(LPWSTR buffer, LPCWSTR format, va_list args) { return wvsprintfW(buffer, format, args); }

ZELORA_API_END
