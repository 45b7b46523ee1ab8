// Conversion tables of one code page (internal to the text services). Built once from iconv, immutable after.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

namespace zelora::win::detail {

class CodePageTable {
 public:
  enum Kind : uint8_t { kSingle, kLead, kUndefined };

  // Builds the table of a code page; null when iconv does not know it (or it is not a one/two byte page).
  static std::unique_ptr<CodePageTable> Build(UINT codePage);
  // An ISO-8859-1 table (needs no iconv); the last resort of the process code page.
  static std::unique_ptr<CodePageTable> Latin1(UINT codePage);
  // Leaves the bytes from 0x80 up out of case mapping.
  void KeepCaseBeyondAscii();

  UINT codePage() const { return codePage_; }
  bool dbcs() const { return dbcs_; }
  Kind kind(uint8_t b) const { return kind_[b]; }
  bool IsLead(uint8_t b) const { return kind_[b] == kLead; }
  bool IsTrail(uint8_t b) const { return trail_[b]; }

  // Decodes one character at p (p < end) and advances p; `bad` is set for an invalid or truncated sequence
  // (then U+FFFD is returned).
  char16_t Decode(const uint8_t*& p, const uint8_t* end, bool& bad) const {
    uint8_t b = *p++;
    Kind k = kind_[b];
    if (k == kSingle) return single_[b];
    if (k == kLead && p != end) {
      uint8_t t = *p;
      char16_t w = pairs_[static_cast<size_t>(leadIndex_[b]) * 256 + t];
      if (w != 0) {
        ++p;
        return w;
      }
      if (trail_[t]) ++p;
    }
    bad = true;
    return u'\uFFFD';
  }

  // The bytes of a UTF-16 code unit: 0 when unmapped (except for U+0000), a value <= 0xFF for one byte,
  // else lead << 8 | trail.
  uint16_t Encode(char16_t w) const { return reverse_[w]; }
  bool Encodable(char16_t w) const { return w == 0 || reverse_[w] != 0; }

  // Case mapping of single bytes (lead bytes map to themselves).
  uint8_t Upper(uint8_t b) const { return upper_[b]; }
  uint8_t Lower(uint8_t b) const { return lower_[b]; }

 private:
  CodePageTable() = default;
  void FinishCaseTables();

  UINT codePage_ = 0;
  bool dbcs_ = false;
  Kind kind_[256] = {};
  bool trail_[256] = {};
  char16_t single_[256] = {};
  int16_t leadIndex_[256] = {};
  std::vector<char16_t> pairs_;     // leadIndex * 256 + trail -> UTF-16, 0 when undefined
  std::vector<uint16_t> reverse_;   // 65536 entries
  uint8_t upper_[256] = {};
  uint8_t lower_[256] = {};
};

// The concrete code page for CP_ACP, CP_OEMCP and CP_THREAD_ACP; other values are returned as they are.
UINT ResolveCodePage(UINT codePage);
// The table of a code page (after ResolveCodePage), built on first use; null for CP_UTF8 and for pages
// that have no table. The tables of the ANSI and OEM pages are never null (ISO-8859-1 as a last resort).
const CodePageTable* TableFor(UINT codePage);
// The table of the process code page.
const CodePageTable& AnsiTable();
// True when a table can be built for an explicit code page (never resolves CP_ACP; used by GetACP).
bool CanBuildTable(UINT codePage);

// The locale the process runs in, as POSIX resolves the character-type category (LC_ALL, LC_CTYPE, LANG).
std::string ProcessLocaleName();
// A locale name split into its language (lower case), territory (upper case) and modifier (lower case).
struct LocaleParts {
  std::string language;
  std::string territory;
  std::string modifier;
};
LocaleParts SplitLocale(std::string_view locale);

// Simple Unicode case mapping and character classes of UTF-16 code units (C.UTF-8 tables).
char16_t ToUpper16(char16_t c);
char16_t ToLower16(char16_t c);
bool IsAlpha16(char16_t c);
bool IsAlnum16(char16_t c);
bool IsUpper16(char16_t c);
bool IsLower16(char16_t c);
bool IsSpace16(char16_t c);

}  // namespace zelora::win::detail
