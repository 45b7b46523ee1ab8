#include "Decoder.h"

#include <cstring>
#include <iterator>

#include "win/text.h"

namespace zelora::html {

namespace {

// windows-1252 0x80-0x9F (the five undefined bytes keep their own value, as the platform does).
constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
size_t ValidSequence(const unsigned char* s, size_t i, size_t n) {
  unsigned char b = s[i];
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return (i + 1 < n && (s[i + 1] & 0xC0) == 0x80) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (i + 2 >= n) return 0;
    unsigned char b1 = s[i + 1];
    if ((b1 & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80) return 0;
    if (b == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b == 0xED && b1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (i + 3 >= n) return 0;
    unsigned char b1 = s[i + 1];
    if ((b1 & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80 || (s[i + 3] & 0xC0) != 0x80) return 0;
    if (b == 0xF0 && b1 < 0x90) return 0;
    if (b == 0xF4 && b1 >= 0x90) return 0;
    return 4;
  }
  return 0;
}

void Utf16BytesToUtf8(std::string_view bytes, bool bigEndian, std::string* out) {
  size_t n = bytes.size() / 2;
  auto unit = [&](size_t i) -> uint32_t {
    auto b0 = static_cast<unsigned char>(bytes[2 * i]), b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0;
  };
  out->reserve(bytes.size());
  for (size_t i = 0; i < n; ++i) {
    const char32_t c = unit(i);
    if (win::IsLeadSurrogate(c) && i + 1 < n && win::IsTrailSurrogate(unit(i + 1))) {
      win::AppendUtf8(win::JoinSurrogates(c, unit(i + 1)), out);
      ++i;
      continue;
    }
    win::AppendUtf8(win::IsSurrogate(c) ? 0xFFFD : c, out);
  }
  if (bytes.size() % 2) win::AppendUtf8(0xFFFD, out);
}

std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r' || s[b] == '\f')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r' || s[e - 1] == '\f'))
    --e;
  std::string r(s.substr(b, e - b));
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

struct Label {
  const char* name;
  unsigned cp;
};

constexpr Label kLabels[] = {
    {"utf-8", 65001}, {"utf8", 65001}, {"unicode-1-1-utf-8", 65001}, {"x-unicode20utf8", 65001},
    {"windows-1252", 1252}, {"cp1252", 1252}, {"x-cp1252", 1252}, {"iso-8859-1", 1252}, {"iso8859-1", 1252},
    {"iso_8859-1", 1252}, {"latin1", 1252}, {"l1", 1252}, {"us-ascii", 1252}, {"ascii", 1252},
    {"ansi_x3.4-1968", 1252}, {"iso-ir-100", 1252}, {"cp819", 1252}, {"ibm819", 1252}, {"csisolatin1", 1252},
    {"iso-8859-2", 28592}, {"latin2", 28592}, {"l2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594},
    {"iso-8859-5", 28595}, {"cyrillic", 28595}, {"iso-8859-6", 28596}, {"arabic", 28596},
    {"iso-8859-7", 28597}, {"greek", 28597}, {"iso-8859-8", 28598}, {"hebrew", 28598},
    {"iso-8859-8-i", 28598}, {"iso-8859-9", 1254}, {"latin5", 1254}, {"iso-8859-10", 28600},
    {"iso-8859-13", 28603}, {"iso-8859-14", 28604}, {"iso-8859-15", 28605}, {"latin9", 28605},
    {"iso-8859-16", 28606}, {"windows-1250", 1250}, {"cp1250", 1250}, {"x-cp1250", 1250},
    {"windows-1251", 1251}, {"cp1251", 1251}, {"x-cp1251", 1251}, {"windows-1253", 1253}, {"cp1253", 1253},
    {"windows-1254", 1254}, {"cp1254", 1254}, {"windows-1255", 1255}, {"cp1255", 1255},
    {"windows-1256", 1256}, {"cp1256", 1256}, {"windows-1257", 1257}, {"cp1257", 1257},
    {"windows-1258", 1258}, {"cp1258", 1258}, {"windows-874", 874}, {"tis-620", 874}, {"iso-8859-11", 874},
    {"koi8-r", 20866}, {"koi8", 20866}, {"koi", 20866}, {"koi8-u", 21866}, {"koi8-ru", 21866},
    {"shift_jis", 932}, {"shift-jis", 932}, {"sjis", 932}, {"ms_kanji", 932}, {"windows-31j", 932},
    {"x-sjis", 932}, {"csshiftjis", 932}, {"gb2312", 936}, {"gbk", 936}, {"x-gbk", 936}, {"chinese", 936},
    {"csgb2312", 936}, {"gb18030", 936}, {"cp936", 936}, {"big5", 950}, {"big5-hkscs", 950},
    {"x-x-big5", 950}, {"cn-big5", 950}, {"csbig5", 950}, {"euc-kr", 949}, {"ks_c_5601-1987", 949},
    {"korean", 949}, {"windows-949", 949}, {"cseuckr", 949}, {"utf-16", 1200}, {"utf-16le", 1200},
    {"unicode", 1200}, {"ucs-2", 1200}, {"utf-16be", 1201},
};

const char* NameOf(unsigned cp) {
  switch (cp) {
    case 65001: return "utf-8";
    case 1252: return "windows-1252";
    case 1200: return "utf-16le";
    case 1201: return "utf-16be";
    case 932: return "shift_jis";
    case 936: return "gbk";
    case 949: return "euc-kr";
    case 950: return "big5";
    case 20866: return "koi8-r";
    case 21866: return "koi8-u";
    case 874: return "windows-874";
    default: break;
  }
  for (const Label& l : kLabels)
    if (l.cp == cp) return l.name;
  return "windows-1252";
}

bool Usable(unsigned cp) {
  if (cp == 0) return false;
  if (cp == 65001 || cp == 1252 || cp == 1200 || cp == 1201) return true;
  return IsValidCodePage(cp) != FALSE;
}

bool IsAttrSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/'; }

// The charset in a Content-Type value ("text/html; charset=utf-8").
std::string CharsetFromContent(std::string_view content) {
  std::string lower = Trimmed(content);
  size_t at = 0;
  while ((at = lower.find("charset", at)) != std::string::npos) {
    size_t i = at + 7;
    while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
    if (i < lower.size() && lower[i] == '=') {
      ++i;
      while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t')) ++i;
      if (i < lower.size() && (lower[i] == '"' || lower[i] == '\'')) {
        char q = lower[i++];
        size_t e = lower.find(q, i);
        if (e == std::string::npos) return {};
        return lower.substr(i, e - i);
      }
      size_t e = i;
      while (e < lower.size() && lower[e] != ';' && lower[e] != ' ' && lower[e] != '\t') ++e;
      return lower.substr(i, e - i);
    }
    at = i;
  }
  return {};
}

}  // namespace

unsigned Decoder::CodePageOf(std::string_view label) {
  std::string l = Trimmed(label);
  if (l.empty()) return 0;
  for (const Label& k : kLabels)
    if (l == k.name) return k.cp;
  return 0;
}

std::string Decoder::PrescanMeta(std::string_view bytes) {
  std::string_view s = bytes.substr(0, 1024);
  size_t i = 0;
  while (i < s.size()) {
    size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) break;
    if (s.compare(lt, 4, "<!--") == 0) {
      size_t e = s.find("-->", lt + 4);
      if (e == std::string_view::npos) break;
      i = e + 3;
      continue;
    }
    bool isMeta = lt + 5 < s.size() && (s[lt + 1] | 0x20) == 'm' && (s[lt + 2] | 0x20) == 'e' &&
                  (s[lt + 3] | 0x20) == 't' && (s[lt + 4] | 0x20) == 'a' && IsAttrSpace(s[lt + 5]);
    i = lt + 1;
    if (!isMeta) continue;
    // The META's attributes.
    size_t p = lt + 5;
    bool httpEquivContentType = false;
    std::string charset, content;
    while (p < s.size() && s[p] != '>') {
      while (p < s.size() && IsAttrSpace(s[p])) ++p;
      if (p >= s.size() || s[p] == '>') break;
      size_t ns = p;
      while (p < s.size() && !IsAttrSpace(s[p]) && s[p] != '=' && s[p] != '>') ++p;
      std::string name = Trimmed(s.substr(ns, p - ns));
      while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
      std::string value;
      if (p < s.size() && s[p] == '=') {
        ++p;
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
        if (p < s.size() && (s[p] == '"' || s[p] == '\'')) {
          char q = s[p++];
          size_t e = s.find(q, p);
          if (e == std::string_view::npos) e = s.size();
          value = std::string(s.substr(p, e - p));
          p = e < s.size() ? e + 1 : e;
        } else {
          size_t vs = p;
          while (p < s.size() && !IsAttrSpace(s[p]) && s[p] != '>') ++p;
          value = std::string(s.substr(vs, p - vs));
        }
      }
      if (name == "charset") charset = Trimmed(value);
      else if (name == "http-equiv" && Trimmed(value) == "content-type") httpEquivContentType = true;
      else if (name == "content") content = value;
    }
    if (!charset.empty()) return charset;
    if (httpEquivContentType) {
      std::string c = CharsetFromContent(content);
      if (!c.empty()) return c;
    }
    i = p;
  }
  return {};
}

bool Decoder::RepairUtf8(std::string_view text, std::string* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  // Fast path: find the first invalid sequence, thirty-two ASCII bytes at a time, then eight.
  while (i < n) {
    if (i + 32 <= n) {
      uint64_t words[4];
      std::memcpy(words, s + i, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
        i += 32;
        continue;
      }
    }
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    size_t len = ValidSequence(s, i, n);
    if (len == 0) break;
    i += len;
  }
  if (i == n) return false;
  // The repaired text's size is counted first, so that it is made in one block: grown as it is written, it
  // would leave the smaller blocks it outgrew in the heap (a page of stray bytes triples in size here).
  size_t size = i;
  for (size_t j = i; j < n;) {
    const size_t len = ValidSequence(s, j, n);
    size += len ? len : 3;
    j += len ? len : 1;
  }
  out->reserve(size);
  out->append(text.data(), i);
  while (i < n) {
    size_t len = ValidSequence(s, i, n);
    if (len == 0) {
      out->append("\xEF\xBF\xBD");
      ++i;
    } else {
      out->append(text.data() + i, len);
      i += len;
    }
  }
  return true;
}

void Decoder::Decode(std::string_view bytes, std::string_view transportCharset, Result* out) {
  out->storage.clear();
  unsigned cp = 0;
  size_t skip = 0;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    cp = 65001;
    skip = 3;
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xFE) {
    cp = 1200;
    skip = 2;
  } else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF) {
    cp = 1201;
    skip = 2;
  }
  if (!cp) {
    cp = CodePageOf(transportCharset);
    if (!Usable(cp)) cp = 0;
  }
  if (!cp) {
    cp = CodePageOf(PrescanMeta(bytes));
    if (cp == 1200 || cp == 1201) cp = 65001;
    if (!Usable(cp)) cp = 0;
  }
  if (!cp) cp = 1252;
  out->charset = NameOf(cp);
  std::string_view body = bytes.substr(skip);

  switch (cp) {
    case 65001:
      if (RepairUtf8(body, &out->storage))
        out->utf8 = out->storage;
      else
        out->utf8 = body;
      return;
    case 1200:
    case 1201:
      Utf16BytesToUtf8(body, cp == 1201, &out->storage);
      out->utf8 = out->storage;
      return;
    case 1252: {
      size_t i = 0;
      while (i < body.size() && static_cast<unsigned char>(body[i]) < 0x80) ++i;
      if (i == body.size()) {
        out->utf8 = body;
        return;
      }
      std::string& o = out->storage;
      o.reserve(body.size() + body.size() / 8 + 16);
      o.append(body.data(), i);
      for (; i < body.size(); ++i) {
        auto b = static_cast<unsigned char>(body[i]);
        if (b < 0x80)
          o.push_back(static_cast<char>(b));
        else if (b < 0xA0)
          win::AppendUtf8(k1252[b - 0x80], &o);
        else
          win::AppendUtf8(b, &o);
      }
      out->utf8 = o;
      return;
    }
    default: {
      std::u16string wide = win::AnsiToWide(body, cp);
      out->storage = Utf16ToUtf8(wide);
      out->utf8 = out->storage;
      return;
    }
  }
}

void AppendUtf8AsUtf16(std::string_view utf8, std::u16string* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    // Runs of ASCII.
    size_t j = i;
    while (j < n && s[j] < 0x80) ++j;
    if (j > i) {
      size_t at = out->size();
      out->resize(at + (j - i));
      char16_t* d = out->data() + at;
      for (size_t k = i; k < j; ++k) *d++ = s[k];
      i = j;
      if (i >= n) break;
    }
    unsigned char b = s[i];
    uint32_t c;
    size_t len;
    if (b >= 0xF0 && i + 3 < n) {
      c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
    } else if (b >= 0xE0 && i + 2 < n) {
      c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
    } else if (b >= 0xC0 && i + 1 < n) {
      c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
    } else {
      c = 0xFFFD;
      len = 1;
    }
    i += len;
    win::PutUtf16(c, std::back_inserter(*out));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0, units = 1; i < text.size(); i += units) win::AppendUtf8(win::CodePointAt(text, i, &units), &out);
  return out;
}

}  // namespace zelora::html
