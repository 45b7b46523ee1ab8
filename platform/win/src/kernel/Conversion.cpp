// Conversions between code pages and UTF-16: MultiByteToWideChar, WideCharToMultiByte, AnsiToWide, WideToAnsi.
#include <cstring>

#include "CodePageTable.h"
#include "win/text.h"

using zelora::win::detail::CodePageTable;

namespace {

// An output that either only counts (capacity 0) or writes up to its capacity.
template <class T>
struct Sink {
  T* out;
  size_t cap;
  bool counting;
  size_t n = 0;
  bool overflow = false;

  void Put(T c) {
    if (!counting) {
      if (n >= cap) {
        overflow = true;
        return;
      }
      out[n] = c;
    }
    ++n;
  }
  // Both units or neither (a double-byte character is never cut in half).
  void Put2(T a, T b) {
    if (!counting && n + 2 > cap) {
      overflow = true;
      n = cap;
      return;
    }
    Put(a);
    Put(b);
  }
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 -> UTF-16. Each byte that does not start a valid, shortest-form sequence becomes U+FFFD.
void DecodeUtf8(const uint8_t* s, size_t len, Sink<char16_t>& sink, bool& bad) {
  size_t i = 0;
  while (i < len && !sink.overflow) {
    uint8_t c = s[i];
    if (c < 0x80) {
      sink.Put(c);
      ++i;
      continue;
    }
    char32_t cp;
    size_t n;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else { n = 0; cp = 0; }
    bool ok = n != 0 && i + n <= len;
    for (size_t k = 1; ok && k < n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      bad = true;
      sink.Put(u'\uFFFD');
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      sink.Put2(static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      sink.Put(static_cast<char16_t>(cp));
    }
    i += n;
  }
}

// UTF-16 -> UTF-8. Lone surrogates become U+FFFD.
void EncodeUtf8(const char16_t* s, size_t len, Sink<char>& sink, bool& bad) {
  for (size_t i = 0; i < len && !sink.overflow; ++i) {
    char32_t cp = s[i];
    if (IsHighSurrogate(s[i]) && i + 1 < len && IsLowSurrogate(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      bad = true;
      cp = 0xFFFD;
    }
    char b[4];
    size_t n;
    if (cp < 0x80) { b[0] = static_cast<char>(cp); n = 1; }
    else if (cp < 0x800) { b[0] = static_cast<char>(0xC0 | (cp >> 6)); n = 2; }
    else if (cp < 0x10000) { b[0] = static_cast<char>(0xE0 | (cp >> 12)); n = 3; }
    else { b[0] = static_cast<char>(0xF0 | (cp >> 18)); n = 4; }
    for (size_t k = 1; k < n; ++k) b[k] = static_cast<char>(0x80 | ((cp >> (6 * (n - 1 - k))) & 0x3F));
    if (!sink.counting && sink.n + n > sink.cap) {
      sink.overflow = true;
      return;
    }
    for (size_t k = 0; k < n; ++k) sink.Put(b[k]);
  }
}

void Decode(const CodePageTable& t, const uint8_t* p, size_t len, Sink<char16_t>& sink, bool& bad) {
  const uint8_t* end = p + len;
  if (!t.dbcs() && !sink.counting) {
    // The common case: one byte, one code unit.
    size_t n = len < sink.cap ? len : sink.cap;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* q = p + i;
      sink.out[i] = t.Decode(q, end, bad);
    }
    sink.n = n;
    sink.overflow = n < len;
    return;
  }
  while (p < end && !sink.overflow) sink.Put(t.Decode(p, end, bad));
}

void Encode(const CodePageTable& t, const char16_t* s, size_t len, Sink<char>& sink, uint16_t defaultCode,
            bool& usedDefault) {
  for (size_t i = 0; i < len && !sink.overflow; ++i) {
    char16_t w = s[i];
    uint16_t code = t.Encode(w);
    if (code == 0 && w != 0) {
      if (IsHighSurrogate(w) && i + 1 < len && IsLowSurrogate(s[i + 1])) ++i;  // one default character per code point
      code = defaultCode;
      usedDefault = true;
    }
    if (code > 0xFF) sink.Put2(static_cast<char>(code >> 8), static_cast<char>(code & 0xFF));
    else sink.Put(static_cast<char>(code));
  }
}

bool Overlap(const void* a, size_t aLen, const void* b, size_t bLen) {
  auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  return pa < pb + bLen && pb < pa + aLen;
}

int ConversionFail(DWORD error) {
  SetLastError(error);
  return 0;
}

const CodePageTable& FallbackTable() {
  static const CodePageTable* t = CodePageTable::Latin1(28591).release();
  return *t;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
  if (!multiByte || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 || (cchWideChar > 0 && !wideChar)) {
    return ConversionFail(ERROR_INVALID_PARAMETER);
  }
  size_t len = cbMultiByte == -1 ? strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
  if (cchWideChar > 0 && Overlap(multiByte, len, wideChar, static_cast<size_t>(cchWideChar) * sizeof(WCHAR))) {
    return ConversionFail(ERROR_INVALID_PARAMETER);
  }
  UINT cp = zelora::win::detail::ResolveCodePage(codePage);
  Sink<char16_t> sink{wideChar, static_cast<size_t>(cchWideChar), cchWideChar == 0};
  bool bad = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(multiByte);
  if (cp == CP_UTF8) {
    DecodeUtf8(bytes, len, sink, bad);
  } else {
    const CodePageTable* t = zelora::win::detail::TableFor(cp);
    if (!t) return ConversionFail(ERROR_INVALID_PARAMETER);
    Decode(*t, bytes, len, sink, bad);
  }
  if (bad && (flags & MB_ERR_INVALID_CHARS)) return ConversionFail(ERROR_NO_UNICODE_TRANSLATION);
  if (sink.overflow) return ConversionFail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(sink.n);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!wideChar || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 || (cbMultiByte > 0 && !multiByte)) {
    return ConversionFail(ERROR_INVALID_PARAMETER);
  }
  size_t len = cchWideChar == -1 ? u16len(wideChar) + 1 : static_cast<size_t>(cchWideChar);
  if (cbMultiByte > 0 && Overlap(wideChar, len * sizeof(WCHAR), multiByte, static_cast<size_t>(cbMultiByte))) {
    return ConversionFail(ERROR_INVALID_PARAMETER);
  }
  UINT cp = zelora::win::detail::ResolveCodePage(codePage);
  Sink<char> sink{multiByte, static_cast<size_t>(cbMultiByte), cbMultiByte == 0};
  if (cp == CP_UTF8) {
    if (defaultChar || usedDefaultChar) return ConversionFail(ERROR_INVALID_PARAMETER);
    bool bad = false;
    EncodeUtf8(wideChar, len, sink, bad);
    if (bad && (flags & WC_ERR_INVALID_CHARS)) return ConversionFail(ERROR_NO_UNICODE_TRANSLATION);
  } else {
    const CodePageTable* t = zelora::win::detail::TableFor(cp);
    if (!t) return ConversionFail(ERROR_INVALID_PARAMETER);
    uint16_t def = '?';
    if (defaultChar && defaultChar[0]) {
      auto d0 = static_cast<uint8_t>(defaultChar[0]), d1 = static_cast<uint8_t>(defaultChar[1]);
      def = t->IsLead(d0) && d1 != 0 ? static_cast<uint16_t>(d0 << 8 | d1) : d0;
    }
    bool used = false;
    Encode(*t, wideChar, len, sink, def, used);
    if (usedDefaultChar) *usedDefaultChar = used ? TRUE : FALSE;
  }
  if (sink.overflow) return ConversionFail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(sink.n);
}

namespace zelora::win {

std::u16string AnsiToWide(std::string_view text, UINT codePage) {
  // Every ANSI page the layer takes keeps ASCII as it is, so plain ASCII (nearly every name and path) needs
  // no page table: building one costs milliseconds on a program's first call.
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) return std::u16string(text.begin(), text.end());
  }
  UINT cp = detail::ResolveCodePage(codePage);
  if (cp == CP_UTF8) return Utf8ToWide(text);
  const CodePageTable* t = detail::TableFor(cp);
  if (!t) t = &FallbackTable();
  std::u16string out(text.size(), u'\0');  // never more units than bytes
  Sink<char16_t> sink{out.data(), out.size(), false};
  bool bad = false;
  Decode(*t, reinterpret_cast<const uint8_t*>(text.data()), text.size(), sink, bad);
  out.resize(sink.n);
  return out;
}

std::string WideToAnsi(std::u16string_view text, UINT codePage) {
  // Plain ASCII comes out as it went in, whatever the page (as in AnsiToWide).
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP) {
    bool ascii = true;
    for (char16_t c : text) ascii = ascii && c < 0x80;
    if (ascii) return std::string(text.begin(), text.end());
  }
  UINT cp = detail::ResolveCodePage(codePage);
  if (cp == CP_UTF8) return WideToUtf8(text);
  const CodePageTable* t = detail::TableFor(cp);
  if (!t) t = &FallbackTable();
  std::string out(text.size() * (t->dbcs() ? 2 : 1), '\0');
  Sink<char> sink{out.data(), out.size(), false};
  bool used = false;
  Encode(*t, text.data(), text.size(), sink, '?', used);
  out.resize(sink.n);
  return out;
}

}  // namespace zelora::win
