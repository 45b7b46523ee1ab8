// Case mapping and character classes: the Unicode tables of the C library's C.UTF-8 locale for UTF-16, and
// the code page for ANSI text (CharUpper, CharLower, IsCharAlpha ...).
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "CodePageTable.h"
#include "win/text.h"

namespace zelora::win::detail {

namespace {

locale_t CaseUnicodeLocale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;  // null: only ASCII is mapped
  }();
  return loc;
}

bool Surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

char16_t ToUpper16(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  locale_t l = CaseUnicodeLocale();
  if (!l || Surrogate(c)) return c;
  wint_t u = towupper_l(c, l);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t ToLower16(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  locale_t l = CaseUnicodeLocale();
  if (!l || Surrogate(c)) return c;
  wint_t u = towlower_l(c, l);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

bool IsAlpha16(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  locale_t l = CaseUnicodeLocale();
  return l && !Surrogate(c) && iswalpha_l(c, l);
}

bool IsAlnum16(char16_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || IsAlpha16(c);
  locale_t l = CaseUnicodeLocale();
  return l && !Surrogate(c) && iswalnum_l(c, l);
}

bool IsUpper16(char16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  locale_t l = CaseUnicodeLocale();
  return l && !Surrogate(c) && iswupper_l(c, l);
}

bool IsLower16(char16_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  locale_t l = CaseUnicodeLocale();
  return l && !Surrogate(c) && iswlower_l(c, l);
}

bool IsSpace16(char16_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  locale_t l = CaseUnicodeLocale();
  return l && !Surrogate(c) && iswspace_l(c, l);
}

}  // namespace zelora::win::detail

namespace {

using zelora::win::detail::AnsiTable;
using zelora::win::detail::CodePageTable;

bool IsSingleCharacter(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

// Maps `length` bytes of ANSI text in place (length SIZE_MAX: up to the NUL). Double-byte characters are
// mapped as a whole or left alone; a trail byte is never touched on its own.
void MapAnsi(char* text, size_t length, bool upper) {
  const CodePageTable& t = AnsiTable();
  auto* p = reinterpret_cast<uint8_t*>(text);
  const bool toNul = length == SIZE_MAX;
  for (size_t i = 0; toNul ? p[i] != 0 : i < length;) {
    uint8_t b = p[i];
    if (!t.IsLead(b)) {
      p[i] = upper ? t.Upper(b) : t.Lower(b);
      ++i;
      continue;
    }
    bool havePair = toNul ? p[i + 1] != 0 : i + 1 < length;
    if (!havePair) break;  // a lone lead byte at the end stays as it is
    const uint8_t* q = p + i;
    bool bad = false;
    char16_t w = t.Decode(q, p + i + 2, bad);
    if (!bad && q == p + i + 2) {
      char16_t m = upper ? zelora::win::detail::ToUpper16(w) : zelora::win::detail::ToLower16(w);
      uint16_t code = m != w ? t.Encode(m) : 0;
      if (code > 0xFF) {
        p[i] = static_cast<uint8_t>(code >> 8);
        p[i + 1] = static_cast<uint8_t>(code & 0xFF);
      }
    }
    i += 2;
  }
}

void MapWide(char16_t* text, size_t length, bool upper) {
  const bool toNul = length == SIZE_MAX;
  for (size_t i = 0; toNul ? text[i] != 0 : i < length; ++i) {
    text[i] = upper ? zelora::win::detail::ToUpper16(text[i]) : zelora::win::detail::ToLower16(text[i]);
  }
}

LPSTR MapAnsiArg(LPSTR text, bool upper) {
  if (IsSingleCharacter(text)) {
    const CodePageTable& t = AnsiTable();
    auto b = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(text) & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(upper ? t.Upper(b) : t.Lower(b)));
  }
  MapAnsi(text, SIZE_MAX, upper);
  return text;
}

LPWSTR MapWideArg(LPWSTR text, bool upper) {
  if (IsSingleCharacter(text)) {
    auto c = static_cast<char16_t>(reinterpret_cast<uintptr_t>(text) & 0xFFFF);
    c = upper ? zelora::win::detail::ToUpper16(c) : zelora::win::detail::ToLower16(c);
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c));
  }
  MapWide(text, SIZE_MAX, upper);
  return text;
}

// The UTF-16 form of a single ANSI byte; 0 for a lead byte or an undefined byte.
char16_t AnsiChar(CHAR ch) {
  const CodePageTable& t = AnsiTable();
  auto b = static_cast<uint8_t>(ch);
  if (t.kind(b) != CodePageTable::kSingle) return 0;
  const uint8_t* p = &b;
  bool bad = false;
  return t.Decode(p, &b + 1, bad);
}

}  // namespace

LPSTR CharUpperA(LPSTR text) { return MapAnsiArg(text, true); }
LPWSTR CharUpperW(LPWSTR text) { return MapWideArg(text, true); }
LPSTR CharLowerA(LPSTR text) { return MapAnsiArg(text, false); }
LPWSTR CharLowerW(LPWSTR text) { return MapWideArg(text, false); }

DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  if (text && length) MapAnsi(text, length, true);
  return text ? length : 0;
}
DWORD CharUpperBuffW(LPWSTR text, DWORD length) {
  if (text && length) MapWide(text, length, true);
  return text ? length : 0;
}
DWORD CharLowerBuffA(LPSTR text, DWORD length) {
  if (text && length) MapAnsi(text, length, false);
  return text ? length : 0;
}
DWORD CharLowerBuffW(LPWSTR text, DWORD length) {
  if (text && length) MapWide(text, length, false);
  return text ? length : 0;
}

BOOL IsCharAlphaA(CHAR ch) { return zelora::win::detail::IsAlpha16(AnsiChar(ch)) ? TRUE : FALSE; }
BOOL IsCharAlphaW(WCHAR ch) { return zelora::win::detail::IsAlpha16(ch) ? TRUE : FALSE; }
BOOL IsCharAlphaNumericA(CHAR ch) { return zelora::win::detail::IsAlnum16(AnsiChar(ch)) ? TRUE : FALSE; }
BOOL IsCharAlphaNumericW(WCHAR ch) { return zelora::win::detail::IsAlnum16(ch) ? TRUE : FALSE; }
BOOL IsCharUpperA(CHAR ch) { return zelora::win::detail::IsUpper16(AnsiChar(ch)) ? TRUE : FALSE; }
BOOL IsCharUpperW(WCHAR ch) { return zelora::win::detail::IsUpper16(ch) ? TRUE : FALSE; }
BOOL IsCharLowerA(CHAR ch) { return zelora::win::detail::IsLower16(AnsiChar(ch)) ? TRUE : FALSE; }
BOOL IsCharLowerW(WCHAR ch) { return zelora::win::detail::IsLower16(ch) ? TRUE : FALSE; }
