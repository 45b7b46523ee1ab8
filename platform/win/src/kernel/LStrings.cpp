// The lstr* string functions.
#include <cstring>

#include "CodePageTable.h"
#include "win/text.h"

namespace {

using zelora::win::detail::CodePageTable;
using zelora::win::detail::ToLower16;

// Reads UTF-16 code units from a NUL-terminated wide string.
struct WideCursor {
  const char16_t* p;
  char16_t Next() { return *p ? *p++ : 0; }
};

// Reads the UTF-16 form of a NUL-terminated ANSI string, one character at a time.
struct AnsiCursor {
  const uint8_t* p;
  const CodePageTable* t;
  char16_t Next() {
    if (!*p) return 0;
    bool bad = false;
    return t->Decode(p, p + (p[1] ? 2 : 1), bad);
  }
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// First by the text folded to lower case; then (case-sensitive only) lower case before upper case at the
// first difference.
template <class Cursor>
int Compare(Cursor a, Cursor b, bool ignoreCase) {
  Cursor a2 = a, b2 = b;
  for (;;) {
    char16_t x = ToLower16(a.Next()), y = ToLower16(b.Next());
    if (x != y) return Sign(static_cast<int>(x) - static_cast<int>(y));
    if (x == 0) break;
  }
  if (ignoreCase) return 0;
  for (;;) {
    char16_t x = a2.Next(), y = b2.Next();
    if (x != y) {
      bool xLower = ToLower16(x) == x, yLower = ToLower16(y) == y;
      if (xLower != yLower) return xLower ? -1 : 1;
      return Sign(static_cast<int>(x) - static_cast<int>(y));
    }
    if (x == 0) return 0;
  }
}

int CompareNull(const void* a, const void* b) {
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

}  // namespace

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(strlen(s)) : 0; }
int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(u16len(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return strcpy(dst, src);
}
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  return u16cpy(dst, src);
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int maxLength) {
  if (!dst || !src) return nullptr;
  if (maxLength <= 0) return dst;
  const CodePageTable& t = zelora::win::detail::AnsiTable();
  size_t limit = static_cast<size_t>(maxLength) - 1, i = 0;
  while (i < limit && src[i]) {
    size_t n = t.IsLead(static_cast<uint8_t>(src[i])) && src[i + 1] ? 2 : 1;
    if (i + n > limit) break;  // never keep half of a double-byte character
    memcpy(dst + i, src + i, n);
    i += n;
  }
  dst[i] = '\0';
  return dst;
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength) {
  if (!dst || !src) return nullptr;
  if (maxLength <= 0) return dst;
  size_t limit = static_cast<size_t>(maxLength) - 1, i = 0;
  for (; i < limit && src[i]; ++i) dst[i] = src[i];
  dst[i] = u'\0';
  return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  return strcat(dst, src);
}
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst || !src) return nullptr;
  return u16cat(dst, src);
}

int lstrcmpA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return CompareNull(a, b);
  const CodePageTable* t = &zelora::win::detail::AnsiTable();
  return Compare(AnsiCursor{reinterpret_cast<const uint8_t*>(a), t}, AnsiCursor{reinterpret_cast<const uint8_t*>(b), t},
                 false);
}
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return CompareNull(a, b);
  return Compare(WideCursor{a}, WideCursor{b}, false);
}
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return CompareNull(a, b);
  const CodePageTable* t = &zelora::win::detail::AnsiTable();
  return Compare(AnsiCursor{reinterpret_cast<const uint8_t*>(a), t}, AnsiCursor{reinterpret_cast<const uint8_t*>(b), t},
                 true);
}
int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return CompareNull(a, b);
  return Compare(WideCursor{a}, WideCursor{b}, true);
}
