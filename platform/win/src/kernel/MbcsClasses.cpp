// The C run-time library's multibyte character classes and string steps, by the process code page.
#include <cstring>

#include "CodePageTable.h"
#include "win/language.h"
#include "win/text.h"

namespace {

using zelora::win::detail::AnsiTable;
using zelora::win::detail::CodePageTable;

// The Unicode character of a code (single byte or lead * 256 + trail); 0 when it stands for none.
char16_t Wide(unsigned int c) {
  const CodePageTable& t = AnsiTable();
  uint8_t bytes[2];
  const uint8_t* p = bytes;
  const uint8_t* end;
  if (c <= 0xFF) {
    if (t.IsLead(static_cast<uint8_t>(c))) return 0;
    bytes[0] = static_cast<uint8_t>(c);
    end = bytes + 1;
  } else if (c <= 0xFFFF && t.IsLead(static_cast<uint8_t>(c >> 8))) {
    bytes[0] = static_cast<uint8_t>(c >> 8);
    bytes[1] = static_cast<uint8_t>(c);
    end = bytes + 2;
  } else {
    return 0;
  }
  bool bad = false;
  char16_t w = t.Decode(p, end, bad);
  return (bad || p != end) ? 0 : w;
}

bool CjkPunct(char16_t w) {
  return (w >= 0x3001 && w <= 0x303F) || (w >= 0xFF01 && w <= 0xFF0F) || (w >= 0xFF1A && w <= 0xFF20) ||
         (w >= 0xFF3B && w <= 0xFF40) || (w >= 0xFF5B && w <= 0xFF65) || (w >= 0x2010 && w <= 0x205E) ||
         (w >= 0x00A1 && w <= 0x00BF && w != 0x00AA && w != 0x00B2 && w != 0x00B3 && w != 0x00B5 &&
          w != 0x00B9 && w != 0x00BA) ||
         w == 0x00D7 || w == 0x00F7 || (w >= 0x2190 && w <= 0x22FF) || (w >= 0x25A0 && w <= 0x26FF) ||
         w == 0x20AC || w == 0x2122 || w == 0x2030;
}

}  // namespace

int _ismbcdigit(unsigned int c) {
  if (c <= 0xFF) return c >= '0' && c <= '9';
  char16_t w = Wide(c);
  return w >= 0xFF10 && w <= 0xFF19;
}

int _ismbcspace(unsigned int c) {
  if (c <= 0xFF) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return Wide(c) == 0x3000;
}

int _ismbcpunct(unsigned int c) {
  if (c < 0x80) return c > 0x20 && c < 0x7F && !((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
  char16_t w = Wide(c);
  return w != 0 && CjkPunct(w);
}

int _ismbcupper(unsigned int c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  char16_t w = Wide(c);
  return w != 0 && zelora::win::detail::IsUpper16(w);
}

unsigned char* _mbsinc(const unsigned char* current) {
  return reinterpret_cast<unsigned char*>(CharNextA(reinterpret_cast<LPCSTR>(current)));
}

unsigned char* _mbsdec(const unsigned char* start, const unsigned char* current) {
  if (!start || !current || current <= start) return nullptr;
  return reinterpret_cast<unsigned char*>(
      CharPrevA(reinterpret_cast<LPCSTR>(start), reinterpret_cast<LPCSTR>(current)));
}

unsigned char* _mbschr(const unsigned char* text, unsigned int c) {
  if (!text) return nullptr;
  const unsigned char* p = text;
  for (;;) {
    const unsigned char* next = _mbsinc(p);
    unsigned int code = (next - p == 2) ? (p[0] << 8 | p[1]) : p[0];
    if (code == c) return const_cast<unsigned char*>(p);
    if (*p == 0) return nullptr;
    p = next;
  }
}
