// The C library's wide-string functions for char16_t text (u16len, u16cpy, u16cmp, u16toi ...).
#include <cerrno>
#include <climits>
#include <limits>

#include "CodePageTable.h"
#include "win/text.h"

using zelora::win::detail::ToLower16;
using zelora::win::detail::ToUpper16;

size_t u16len(const char16_t* s) {
  const char16_t* p = s;
  while (*p) ++p;
  return static_cast<size_t>(p - s);
}

size_t u16nlen(const char16_t* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

char16_t* u16cpy(char16_t* dst, const char16_t* src) {
  char16_t* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

char16_t* u16ncpy(char16_t* dst, const char16_t* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i]; ++i) dst[i] = src[i];
  for (; i < count; ++i) dst[i] = 0;
  return dst;
}

char16_t* u16cat(char16_t* dst, const char16_t* src) {
  u16cpy(dst + u16len(dst), src);
  return dst;
}

char16_t* u16ncat(char16_t* dst, const char16_t* src, size_t count) {
  char16_t* d = dst + u16len(dst);
  size_t i = 0;
  for (; i < count && src[i]; ++i) d[i] = src[i];
  d[i] = 0;
  return dst;
}

int u16cmp(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int u16ncmp(const char16_t* a, const char16_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i] || !a[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
  }
  return 0;
}

int u16icmp(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = ToLower16(*a), y = ToLower16(*b);
    if (x != y || !x) return static_cast<int>(x) - static_cast<int>(y);
  }
}

int u16nicmp(const char16_t* a, const char16_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char16_t x = ToLower16(a[i]), y = ToLower16(b[i]);
    if (x != y || !x) return static_cast<int>(x) - static_cast<int>(y);
  }
  return 0;
}

char16_t* u16chr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    if (*s == c) return const_cast<char16_t*>(s);
    if (!*s) return nullptr;
  }
}

char16_t* u16rchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return const_cast<char16_t*>(found);
  }
}

char16_t* u16str(const char16_t* haystack, const char16_t* needle) {
  if (!*needle) return const_cast<char16_t*>(haystack);
  for (; *haystack; ++haystack) {
    size_t i = 0;
    while (needle[i] && haystack[i] == needle[i]) ++i;
    if (!needle[i]) return const_cast<char16_t*>(haystack);
  }
  return nullptr;
}

char16_t* u16upr(char16_t* s) {
  for (char16_t* p = s; *p; ++p) *p = ToUpper16(*p);
  return s;
}

char16_t* u16lwr(char16_t* s) {
  for (char16_t* p = s; *p; ++p) *p = ToLower16(*p);
  return s;
}

char16_t u16toupper(char16_t c) { return ToUpper16(c); }
char16_t u16tolower(char16_t c) { return ToLower16(c); }

namespace {

int DigitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Parses [space][sign][prefix]digits. `magnitude` saturates at `limit` (overflow set). `end` is the first
// unparsed character, or `s` when there are no digits.
struct Parsed {
  unsigned long long magnitude = 0;
  bool negative = false;
  bool overflow = false;
  const char16_t* end = nullptr;
};

Parsed Parse(const char16_t* s, int base, unsigned long long limit) {
  Parsed r;
  r.end = s;
  if (base < 0 || base == 1 || base > 36) return r;
  const char16_t* p = s;
  while (zelora::win::detail::IsSpace16(*p)) ++p;
  if (*p == '+' || *p == '-') r.negative = *p++ == '-';
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const char16_t* digits = p;
  for (int d; (d = DigitValue(*p)) < base; ++p) {
    if (r.magnitude > (limit - static_cast<unsigned>(d)) / static_cast<unsigned>(base)) {
      r.overflow = true;
      r.magnitude = limit;
    } else if (!r.overflow) {
      r.magnitude = r.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
  }
  if (p != digits) r.end = p;
  return r;
}

template <class T>
T Signed(const Parsed& r, bool setErrno) {
  using U = unsigned long long;
  const U maxPos = static_cast<U>(std::numeric_limits<T>::max());
  const U maxNeg = maxPos + 1;
  if (r.negative) {
    if (r.overflow || r.magnitude > maxNeg) {
      if (setErrno) errno = ERANGE;
      return std::numeric_limits<T>::min();
    }
    return r.magnitude == maxNeg ? std::numeric_limits<T>::min() : -static_cast<T>(r.magnitude);
  }
  if (r.overflow || r.magnitude > maxPos) {
    if (setErrno) errno = ERANGE;
    return std::numeric_limits<T>::max();
  }
  return static_cast<T>(r.magnitude);
}

}  // namespace

int u16toi(const char16_t* s) {
  if (!s) return 0;
  return Signed<int>(Parse(s, 10, ULLONG_MAX), false);
}

int64_t u16toi64(const char16_t* s) {
  if (!s) return 0;
  return Signed<int64_t>(Parse(s, 10, ULLONG_MAX), false);
}

LONG u16tol(const char16_t* s, char16_t** end, int base) {
  Parsed r = Parse(s, base, ULLONG_MAX);
  if (end) *end = const_cast<char16_t*>(r.end);
  return Signed<LONG>(r, true);
}

ULONG u16toul(const char16_t* s, char16_t** end, int base) {
  Parsed r = Parse(s, base, ULLONG_MAX);
  if (end) *end = const_cast<char16_t*>(r.end);
  constexpr unsigned long long kMax = std::numeric_limits<ULONG>::max();
  if (r.overflow || r.magnitude > kMax) {
    errno = ERANGE;
    return std::numeric_limits<ULONG>::max();
  }
  // As wcstoul: a minus sign negates the value in the unsigned type.
  ULONG v = static_cast<ULONG>(r.magnitude);
  return r.negative ? static_cast<ULONG>(0u - v) : v;
}
