// Moving through text character by character: IsDBCSLeadByte, CharNext, CharPrev.
#include "CodePageTable.h"
#include "win/text.h"

namespace {

using zelora::win::detail::CodePageTable;

bool IsUtf8Continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The length of the character at p in a page (1 or 2), looking no further than `limit` bytes.
size_t CharLength(const CodePageTable* t, UINT cp, const char* p, size_t limit) {
  if (limit < 2) return 1;
  if (cp == CP_UTF8) {
    size_t n = 1;
    while (n < limit && n < 4 && IsUtf8Continuation(p[n])) ++n;
    return n;
  }
  return t && t->IsLead(static_cast<uint8_t>(*p)) && p[1] != '\0' ? 2 : 1;
}

LPSTR Next(UINT codePage, LPCSTR current) {
  if (!current || !*current) return const_cast<LPSTR>(current);
  UINT cp = zelora::win::detail::ResolveCodePage(codePage);
  const CodePageTable* t = cp == CP_UTF8 ? nullptr : zelora::win::detail::TableFor(cp);
  // A NUL is never a trail byte or continuation byte, so stopping at it keeps CharNext inside the string.
  return const_cast<LPSTR>(current + CharLength(t, cp, current, current[1] ? 4 : 1));
}

LPSTR Prev(UINT codePage, LPCSTR start, LPCSTR current) {
  if (!start || !current || current <= start) return const_cast<LPSTR>(start);
  UINT cp = zelora::win::detail::ResolveCodePage(codePage);
  const CodePageTable* t = cp == CP_UTF8 ? nullptr : zelora::win::detail::TableFor(cp);
  const char* p = start;
  for (;;) {
    const char* next = p + CharLength(t, cp, p, static_cast<size_t>(current - p));
    if (next >= current) return const_cast<LPSTR>(p);
    p = next;
  }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsCombining(char16_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

}  // namespace

BOOL IsDBCSLeadByte(BYTE testChar) { return zelora::win::detail::AnsiTable().IsLead(testChar) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
  const CodePageTable* t = zelora::win::detail::TableFor(codePage);
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return t->IsLead(testChar) ? TRUE : FALSE;
}

LPSTR CharNextA(LPCSTR current) { return Next(CP_ACP, current); }
LPSTR CharPrevA(LPCSTR start, LPCSTR current) { return Prev(CP_ACP, start, current); }
LPSTR CharNextExA(WORD codePage, LPCSTR current, DWORD) { return Next(codePage, current); }
LPSTR CharPrevExA(WORD codePage, LPCSTR start, LPCSTR current, DWORD) { return Prev(codePage, start, current); }

LPWSTR CharNextW(LPCWSTR current) {
  if (!current || !*current) return const_cast<LPWSTR>(current);
  const WCHAR* p = current + 1;
  if (IsHigh(*current) && IsLow(*p)) ++p;
  while (*p && IsCombining(*p)) ++p;
  return const_cast<LPWSTR>(p);
}

LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current) {
  if (!start || !current || current <= start) return const_cast<LPWSTR>(start);
  const WCHAR* p = current - 1;
  while (p > start && IsCombining(*p)) --p;
  if (p > start && IsLow(*p) && IsHigh(p[-1])) --p;
  return const_cast<LPWSTR>(p);
}
