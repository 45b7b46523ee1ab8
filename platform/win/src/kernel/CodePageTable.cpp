// Conversion tables of the code pages, built once per page from iconv and published lock-free.
#include "CodePageTable.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <string>

#include "win/text.h"

namespace zelora::win::detail {

namespace {

// iconv names to try for a Windows code page number.
std::vector<std::string> IconvNames(UINT cp) {
  if (cp >= 28591 && cp <= 28606) return {"ISO-8859-" + std::to_string(cp - 28590)};
  switch (cp) {
    case 20127: return {"ASCII"};
    case 20866: return {"KOI8-R"};
    case 21866: return {"KOI8-U"};
    case 10000: return {"MACINTOSH"};
    case 936: return {"CP936", "GBK"};
    case 949: return {"CP949", "UHC"};
    case 950: return {"CP950", "BIG5"};
    default: break;
  }
  return {"CP" + std::to_string(cp), "WINDOWS-" + std::to_string(cp), "IBM" + std::to_string(cp)};
}

// The platform's lead-byte ranges of its double-byte pages.
bool KnownLeadByte(UINT cp, uint8_t b) {
  switch (cp) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}
bool KnownDbcs(UINT cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum Result { kOk, kIncomplete, kInvalid };
  // Converts all of `in` (flushing any shift or composition state) into `out`; `outLen` receives the bytes.
  Result Run(const void* in, size_t inLen, void* out, size_t outCap, size_t& outLen) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = static_cast<char*>(out);
    size_t il = inLen, ol = outCap;
    Result r = kOk;
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
      r = errno == EINVAL ? kIncomplete : kInvalid;
    } else if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) {
      r = kInvalid;
    }
    if (r == kOk && il != 0) r = kInvalid;
    outLen = outCap - ol;
    return r;
  }

 private:
  iconv_t cd_;
};

// Decodes a byte sequence to exactly one BMP code unit; 0 when it does not decode to one.
char16_t DecodeOne(Converter& c, const uint8_t* bytes, size_t n, Converter::Result& r) {
  uint8_t out[16];
  size_t len = 0;
  r = c.Run(bytes, n, out, sizeof out, len);
  if (r != Converter::kOk || len != 2) return 0;
  char16_t w = static_cast<char16_t>(out[0] | (out[1] << 8));
  if (w >= 0xD800 && w <= 0xDFFF) return 0;
  return w;
}

}  // namespace

std::unique_ptr<CodePageTable> CodePageTable::Latin1(UINT codePage) {
  std::unique_ptr<CodePageTable> t(new CodePageTable);
  t->codePage_ = codePage;
  t->reverse_.assign(65536, 0);
  for (int b = 0; b < 256; ++b) {
    t->kind_[b] = kSingle;
    t->single_[b] = static_cast<char16_t>(b);
    t->reverse_[b] = static_cast<uint16_t>(b);
  }
  t->FinishCaseTables();
  return t;
}

std::unique_ptr<CodePageTable> CodePageTable::Build(UINT cp) {
  if (cp == CP_UTF8 || cp == CP_UTF7 || cp == 1200 || cp == 1201 || cp == 12000 || cp == 12001 || cp <= 3) {
    return nullptr;
  }
  std::string name;
  std::unique_ptr<Converter> dec;
  for (const std::string& n : IconvNames(cp)) {
    dec = std::make_unique<Converter>("UTF-16LE", n.c_str());
    if (dec->ok()) {
      name = n;
      break;
    }
  }
  if (!dec || !dec->ok()) return nullptr;
  Converter enc(name.c_str(), "UTF-16LE");
  if (!enc.ok()) return nullptr;

  std::unique_ptr<CodePageTable> t(new CodePageTable);
  t->codePage_ = cp;
  Converter::Result r;
  bool anyIncomplete = false;
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    char16_t w = DecodeOne(*dec, &byte, 1, r);
    if (r == Converter::kIncomplete) anyIncomplete = true;
    if (w != 0 || b == 0) {
      t->kind_[b] = kSingle;
      t->single_[b] = w;
    } else {
      t->kind_[b] = r == Converter::kIncomplete ? kLead : kUndefined;
    }
  }
  // ASCII must pass through unchanged, or the page is not one the system can use as "ANSI".
  for (int b = 0; b < 0x80; ++b) {
    if (t->kind_[b] != kSingle || t->single_[b] != b) return nullptr;
  }
  t->dbcs_ = KnownDbcs(cp) || anyIncomplete;
  if (t->dbcs_ && KnownDbcs(cp)) {
    for (int b = 0x80; b < 256; ++b) {
      if (KnownLeadByte(cp, static_cast<uint8_t>(b))) t->kind_[b] = kLead;
      else if (t->kind_[b] == kLead) t->kind_[b] = kUndefined;
    }
  }
  if (!t->dbcs_) {
    // Bytes the page leaves undefined stand for the code point of the same value.
    for (int b = 0; b < 256; ++b) {
      if (t->kind_[b] != kSingle) {
        t->kind_[b] = kSingle;
        t->single_[b] = static_cast<char16_t>(b);
      }
    }
  }

  int leads = 0;
  for (int b = 0; b < 256; ++b) t->leadIndex_[b] = t->kind_[b] == kLead ? static_cast<int16_t>(leads++) : -1;
  t->pairs_.assign(static_cast<size_t>(leads) * 256, 0);
  for (int b = 0; b < 256; ++b) {
    if (t->kind_[b] != kLead) continue;
    for (int tr = 1; tr < 256; ++tr) {
      uint8_t pair[2] = {static_cast<uint8_t>(b), static_cast<uint8_t>(tr)};
      char16_t w = DecodeOne(*dec, pair, 2, r);
      if (w == 0) continue;
      t->pairs_[static_cast<size_t>(t->leadIndex_[b]) * 256 + tr] = w;
      t->trail_[tr] = true;
    }
  }

  // Reverse table: the first encoding of each code unit; where a code unit has several encodings, the one
  // iconv produces (the page's preferred one) when it is among them.
  t->reverse_.assign(65536, 0);
  std::vector<uint8_t> count(65536, 0);
  auto add = [&](char16_t w, uint16_t code) {
    if (count[w] < 255) ++count[w];
    if (t->reverse_[w] == 0) t->reverse_[w] = code;
  };
  for (int b = 1; b < 256; ++b) {
    if (t->kind_[b] == kSingle) add(t->single_[b], static_cast<uint16_t>(b));
  }
  for (int b = 0; b < 256; ++b) {
    if (t->kind_[b] != kLead) continue;
    for (int tr = 1; tr < 256; ++tr) {
      char16_t w = t->pairs_[static_cast<size_t>(t->leadIndex_[b]) * 256 + tr];
      if (w != 0) add(w, static_cast<uint16_t>(b << 8 | tr));
    }
  }
  for (int w = 1; w < 65536; ++w) {
    if (count[w] < 2) continue;
    uint8_t in[2] = {static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
    uint8_t out[8];
    size_t len = 0;
    if (enc.Run(in, 2, out, sizeof out, len) != Converter::kOk || len == 0 || len > 2) continue;
    uint16_t code = len == 1 ? out[0] : static_cast<uint16_t>(out[0] << 8 | out[1]);
    // Take iconv's choice only if it decodes back to the same code unit in this table.
    const uint8_t* p = out;
    bool bad = false;
    if (t->Decode(p, out + len, bad) == w && !bad && p == out + len) t->reverse_[w] = code;
  }
  t->FinishCaseTables();
  return t;
}

void CodePageTable::KeepCaseBeyondAscii() {
  for (int b = 0x80; b < 256; ++b) upper_[b] = lower_[b] = static_cast<uint8_t>(b);
}

void CodePageTable::FinishCaseTables() {
  for (int b = 0; b < 256; ++b) {
    upper_[b] = lower_[b] = static_cast<uint8_t>(b);
    if (kind_[b] != kSingle) continue;
    auto mapTo = [&](char16_t m) -> uint8_t {
      uint16_t code = reverse_[m];
      if (m == single_[b] || code == 0 || code > 0xFF || kind_[code] != kSingle) return static_cast<uint8_t>(b);
      return static_cast<uint8_t>(code);
    };
    upper_[b] = mapTo(ToUpper16(single_[b]));
    lower_[b] = mapTo(ToLower16(single_[b]));
  }
}

// ---- The process-wide cache of tables ---------------------------------------------------------------------

namespace {

constexpr UINT kTableSlots = 2048;
std::atomic<const CodePageTable*> gTableSlots[kTableSlots];
std::mutex gTableMutex;

struct TableCache {
  static TableCache& The();

  std::map<UINT, std::unique_ptr<CodePageTable>> tables;  // null entries: pages that cannot be built
};
TableCache& TableCache::The() {
  static TableCache* r = new TableCache;  // never destroyed: conversions may run while the process exits
  return *r;
}

const CodePageTable* Lookup(UINT cp) {
  if (cp < kTableSlots) {
    if (const CodePageTable* t = gTableSlots[cp].load(std::memory_order_acquire)) return t;
  }
  std::lock_guard<std::mutex> lock(gTableMutex);
  TableCache& reg = TableCache::The();
  auto it = reg.tables.find(cp);
  if (it == reg.tables.end()) it = reg.tables.emplace(cp, CodePageTable::Build(cp)).first;
  const CodePageTable* t = it->second.get();
  if (t && cp < kTableSlots) gTableSlots[cp].store(t, std::memory_order_release);
  return t;
}

const CodePageTable* LookupOrLatin1(UINT cp) {
  if (const CodePageTable* t = Lookup(cp)) return t;
  std::unique_ptr<CodePageTable> t = CodePageTable::Latin1(cp);  // once per process (callers cache it)
  // UTF-8 has no table of its own: its bytes pass as they are, and only ASCII letters change case, so that a
  // byte of a sequence is never mapped on its own.
  if (cp == CP_UTF8) t->KeepCaseBeyondAscii();
  return t.release();
}

}  // namespace

UINT ResolveCodePage(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    default: return codePage;
  }
}

const CodePageTable& AnsiTable() {
  static const CodePageTable* t = LookupOrLatin1(GetACP());
  return *t;
}

static const CodePageTable& OemTable() {
  static const CodePageTable* t = LookupOrLatin1(GetOEMCP());
  return *t;
}

const CodePageTable* TableFor(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return &AnsiTable();
    case CP_OEMCP: return &OemTable();
    default: break;
  }
  if (codePage == GetACP()) return &AnsiTable();
  return Lookup(codePage);
}

// Used by GetACP to check an override without resolving CP_ACP.
bool CanBuildTable(UINT codePage) { return codePage > 3 && Lookup(codePage) != nullptr; }

}  // namespace zelora::win::detail

BOOL IsValidCodePage(UINT codePage) {
  if (codePage == CP_UTF8) return TRUE;
  if (codePage <= 3) return FALSE;
  return zelora::win::detail::TableFor(codePage) != nullptr ? TRUE : FALSE;
}
