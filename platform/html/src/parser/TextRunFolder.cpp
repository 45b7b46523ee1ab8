#include "TextRunFolder.h"

#include <array>
#include <cstring>

namespace zelora::html {

namespace {

constexpr uint32_t kPrivateFirst = 0xE000;
constexpr uint32_t kPrivateCount = 0x1900;  // U+E000 to U+F8FF
constexpr size_t kMaxRuns = size_t{kPrivateCount} * kPrivateCount;
constexpr size_t kNpos = std::string_view::npos;

// What the tokenizer and a run make of each byte.
enum : uint8_t {
  kSpaceByte = 1,    // white space to the tokenizer (which reads CR as LF)
  kNameEnd = 2,      // ends a tag's name: white space, '/', '>'
  kAttrNameEnd = 4,  // ends an attribute's name: those and '='
  kRunByte = 8,      // ASCII a run may hold
  kAnchorByte = 16,  // ASCII a run may start and end with: letters and digits
};

constexpr std::array<uint8_t, 256> MakeFolderClasses() {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {' ', '\t', '\n', '\f', '\r'}) t[c] |= kSpaceByte | kNameEnd | kAttrNameEnd;
  for (unsigned char c : {'/', '>'}) t[c] |= kNameEnd | kAttrNameEnd;
  t['='] |= kAttrNameEnd;
  for (int c = 0x20; c < 0x7F; ++c)
    if (c != '<' && c != '>' && c != '&') t[c] |= kRunByte;
  t['\t'] |= kRunByte;
  t['\n'] |= kRunByte;
  for (int c = '0'; c <= '9'; ++c) t[c] |= kAnchorByte;
  for (int c = 'a'; c <= 'z'; ++c) t[c] |= kAnchorByte;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kAnchorByte;
  return t;
}
constexpr std::array<uint8_t, 256> kFolderClasses = MakeFolderClasses();

bool Is(unsigned char c, uint8_t what) { return kFolderClasses[c] & what; }
bool IsTokenSpace(unsigned char c) { return Is(c, kSpaceByte); }
bool IsAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAsciiAlnum(unsigned char c) { return Is(c, kAnchorByte); }

// Whether the markup at `at` starts with `word` (lower case), in any case.
bool StartsWithFolded(std::string_view markup, size_t at, std::string_view word) {
  if (markup.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(markup[at + i]);
    if ((IsAsciiLetter(c) ? (c | 0x20) : c) != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

// Whether a name of the markup ends at `at` (the tokenizer ends a tag's name there).
bool NameEndsAt(std::string_view markup, size_t at) {
  return at >= markup.size() || Is(static_cast<unsigned char>(markup[at]), kNameEnd);
}

// Elements whose content the tokenizer reads as raw text, to their end tag.
constexpr std::string_view kRawTextNames[] = {"script", "style", "xmp", "iframe", "noembed", "noframes", "title",
                                         "textarea"};

void PutPrivate(uint32_t cp, std::string* out) {
  out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
  out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

// The private-use character at text[at], or 0.
uint32_t PrivateAt(std::string_view text, size_t at) {
  if (text.size() - at < 3) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(text.data() + at);
  if (b[0] != 0xEE && !(b[0] == 0xEF && b[1] >= 0x80 && b[1] <= 0xA3)) return 0;
  if ((b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80) return 0;
  return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
}

}  // namespace

// ---- What may not be folded ----

// A page may be folded when no private-use character is in it, written or as a numeric character reference
// (a reference of more than seven digits is taken as one: the parser's sum of its digits may wrap around),
// and it has no frameset, wherever these stand.
bool TextRunFolder::Foldable(std::string_view markup) const {
  const char* const begin = markup.data();
  const char* const end = begin + markup.size();
  if (std::memchr(begin, 0xEE, markup.size())) return false;
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, 0xEF, end - p))) != nullptr; ++p)
    if (p + 1 < end && static_cast<unsigned char>(p[1]) <= 0xA3) return false;
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '&', end - p))) != nullptr; ++p) {
    if (p + 1 >= end || p[1] != '#') continue;
    const char* d = p + 2;
    const bool hex = d < end && (*d | 0x20) == 'x';
    if (hex) ++d;
    uint64_t value = 0;
    for (size_t digits = 0; d < end; ++d, ++digits) {
      const unsigned char c = static_cast<unsigned char>(*d);
      uint32_t v;
      if (c >= '0' && c <= '9') v = c - '0';
      else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') v = (c | 0x20) - 'a' + 10;
      else break;
      if (digits >= 7) return false;
      value = value * (hex ? 16 : 10) + v;
    }
    if (value >= kPrivateFirst && value < kPrivateFirst + kPrivateCount) return false;
  }
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '<', end - p))) != nullptr; ++p) {
    const size_t at = static_cast<size_t>(p - begin) + 1;
    if (StartsWithFolded(markup, at, "frameset") && NameEndsAt(markup, at + 8)) return false;
  }
  return true;
}

// ---- Following the tokenizer ----

// Past the markup that starts with the '<' at `at`: a tag (and the raw text it opens), a comment, a doctype or
// a bogus comment; or just past the '<' when it is text. *stop when nothing more may be folded.
size_t TextRunFolder::SkipMarkup(size_t at, bool* stop) const {
  const std::string_view m = markup_;
  const size_t n = m.size();
  if (at + 1 >= n) return n;
  const unsigned char next = static_cast<unsigned char>(m[at + 1]);
  auto toClose = [&](size_t from) {
    const size_t close = m.find('>', from);
    return close == kNpos ? n : close + 1;
  };
  if (next == '!') {
    if (m.compare(at + 2, 2, "--") == 0) return SkipComment(at + 4);
    return toClose(at + 2);  // a doctype or a bogus comment ends at the first '>'
  }
  if (next == '?') return toClose(at + 2);
  if (next == '/') {
    if (at + 2 >= n) return n;
    const unsigned char c = static_cast<unsigned char>(m[at + 2]);
    if (IsAsciiLetter(c)) return SkipTag(at + 2);
    if (c == '>') return at + 3;
    return toClose(at + 2);
  }
  if (!IsAsciiLetter(next)) return at + 1;
  const size_t end = SkipTag(at + 1);
  switch (next | 0x20) {
    case 'i': case 'n': case 's': case 't': case 'x':
      for (std::string_view name : kRawTextNames)
        if (StartsWithFolded(m, at + 1, name) && NameEndsAt(m, at + 1 + name.size()))
          return SkipRawText(end, name, stop);
      break;
    default:
      break;
  }
  return end;
}

// Past a tag whose name starts at `at`: its name, then its attributes, the quoted values read whole.
size_t TextRunFolder::SkipTag(size_t at) const {
  const std::string_view m = markup_;
  const size_t n = m.size();
  auto c = [&](size_t i) { return static_cast<unsigned char>(m[i]); };
  size_t i = at;
  while (i < n && !Is(c(i), kNameEnd)) ++i;
  for (;;) {
    // Before an attribute's name.
    while (i < n && (IsTokenSpace(c(i)) || c(i) == '/')) ++i;
    if (i >= n) return n;
    if (c(i) == '>') return i + 1;
    ++i;  // the name's first character, which may be '='
    while (i < n && !Is(c(i), kAttrNameEnd)) ++i;
    while (i < n && IsTokenSpace(c(i))) ++i;
    if (i >= n) return n;
    if (c(i) != '=') continue;  // '/', '>' or the next attribute's name
    ++i;
    while (i < n && IsTokenSpace(c(i))) ++i;
    if (i >= n) return n;
    if (c(i) == '"' || c(i) == '\'') {
      const size_t close = m.find(static_cast<char>(c(i)), i + 1);
      if (close == kNpos) return n;
      i = close + 1;
    } else if (c(i) != '>') {
      while (i < n && !IsTokenSpace(c(i)) && c(i) != '>') ++i;
    }
  }
}

// Past a comment whose text starts at `at`, ended as the tokenizer ends it: "-->", "--!>", or at once by
// "<!-->" and "<!--->".
size_t TextRunFolder::SkipComment(size_t at) const {
  const std::string_view m = markup_;
  const size_t n = m.size();
  enum { kStart, kStartDash, kText, kEndDash, kEnd, kEndBang } state = kStart;
  for (size_t i = at; i < n; ++i) {
    const char c = m[i];
    switch (state) {
      case kStart: state = c == '-' ? kStartDash : kText; if (c == '>') return i + 1; break;
      case kStartDash: state = c == '-' ? kEnd : kText; if (c == '>') return i + 1; break;
      case kText: if (c == '-') state = kEndDash; break;
      case kEndDash: state = c == '-' ? kEnd : kText; break;
      case kEnd:
        if (c == '>') return i + 1;
        state = c == '!' ? kEndBang : c == '-' ? kEnd : kText;
        break;
      case kEndBang:
        if (c == '>') return i + 1;
        state = c == '-' ? kEndDash : kText;
        break;
    }
  }
  return n;
}

// Past the raw text that starts at `at` and its end tag ("</name" and a space, '/' or '>', in any case). A
// script that holds "<!--" may hide its end tag from a simple search: nothing more is folded after it.
size_t TextRunFolder::SkipRawText(size_t at, std::string_view name, bool* stop) const {
  const std::string_view m = markup_;
  const size_t n = m.size();
  for (size_t i = m.find('<', at); i != kNpos; i = m.find('<', i + 1)) {
    if (name == "script" && m.compare(i, 4, "<!--") == 0) break;
    if (i + 1 < n && m[i + 1] == '/' && StartsWithFolded(m, i + 2, name) && NameEndsAt(m, i + 2 + name.size()))
      return SkipTag(i + 2);
  }
  *stop = true;
  return n;
}

// ---- Folding ----

// The length of the character at `at` when a run may hold it, else 0; *anchor when a run may start or end
// with it.
size_t TextRunFolder::AllowedAt(size_t at, bool* anchor) const {
  const auto* b = reinterpret_cast<const unsigned char*>(markup_.data() + at);
  const size_t left = markup_.size() - at;
  const unsigned char c = b[0];
  *anchor = false;
  if (c < 0x80) {
    *anchor = Is(c, kAnchorByte);
    return Is(c, kRunByte) ? 1 : 0;
  }
  uint32_t cp;
  size_t length;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    cp = c & 0x1Fu;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    cp = c & 0x0Fu;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    cp = c & 0x07u;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((b[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b[k] & 0x3Fu);
  }
  const bool shortest = (length == 3 && cp >= 0x800) || (length == 4 && cp >= 0x10000) || length == 2;
  const bool usable = cp >= 0xA0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp < 0xE000) &&
                      !(cp >= kPrivateFirst && cp < kPrivateFirst + kPrivateCount) &&
                      !(cp >= 0xFDD0 && cp <= 0xFDEF) && (cp & 0xFFFE) != 0xFFFE && cp != 0xFEFF;
  if (!shortest || !usable) return 0;
  *anchor = true;
  return length;
}

// Folds the runs of the text between `from` and `to`, appending the markup up to each run and its stand-in.
void TextRunFolder::FoldText(size_t from, size_t to, std::string* folded, size_t* copied) {
  size_t i = from;
  while (i < to) {
    if (markup_[i] == '&') {
      // A character reference takes the letters and digits that follow (and a '#' first, a ';' last).
      if (++i < to && markup_[i] == '#') ++i;
      while (i < to && IsAsciiAlnum(static_cast<unsigned char>(markup_[i]))) ++i;
      if (i < to && markup_[i] == ';') ++i;
      continue;
    }
    bool anchor;
    size_t length = AllowedAt(i, &anchor);
    if (!anchor) {
      i += length ? length : 1;
      continue;
    }
    const size_t start = i;
    size_t end = i;  // just past the last anchor
    while (i < to) {
      const unsigned char c = static_cast<unsigned char>(markup_[i]);
      if (c < 0x80) {  // most text is ASCII: a look in the table
        if (!Is(c, kRunByte)) break;
        ++i;
        if (Is(c, kAnchorByte)) end = i;
        continue;
      }
      if ((length = AllowedAt(i, &anchor)) == 0 || i + length > to) break;
      i += length;
      if (anchor) end = i;
    }
    if (end - start >= kMinRun && runs_.size() < kMaxRuns) {
      const uint32_t index = static_cast<uint32_t>(runs_.size());
      runs_.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(end - start));
      folded->append(markup_.substr(*copied, start - *copied));
      PutPrivate(kPrivateFirst + index / kPrivateCount, folded);
      PutPrivate(kPrivateFirst + index % kPrivateCount, folded);
      *copied = end;
    }
    if (i == start) ++i;
  }
}

bool TextRunFolder::Fold(std::string_view markup, std::string* folded) {
  markup_ = markup;
  runs_.clear();
  taken_.clear();
  takenCount_ = 0;
  if (markup.size() > UINT32_MAX || !Foldable(markup)) return false;
  std::string out;
  out.reserve(markup.size());
  size_t copied = 0;
  bool stop = false;
  for (size_t i = 0; i < markup.size() && !stop;) {
    size_t lt = markup.find('<', i);
    if (lt == kNpos) lt = markup.size();
    FoldText(i, lt, &out, &copied);
    if (lt == markup.size()) break;
    i = SkipMarkup(lt, &stop);
  }
  if (runs_.empty()) return false;
  taken_.assign(runs_.size(), false);
  takenCount_ = 0;
  out.append(markup.substr(copied));
  *folded = std::move(out);
  return true;
}

size_t TextRunFolder::FindStandIn(std::string_view text, size_t from) const {
  for (size_t i = from; i + kStandInBytes <= text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c == 0xEE || c == 0xEF) && PrivateAt(text, i) && PrivateAt(text, i + 3)) return i;
  }
  return kNpos;
}

std::string_view TextRunFolder::Take(std::string_view text, size_t at) {
  const uint32_t high = PrivateAt(text, at), low = PrivateAt(text, at + 3);
  if (!high || !low) return {};
  const size_t index = size_t{high - kPrivateFirst} * kPrivateCount + (low - kPrivateFirst);
  if (index >= runs_.size()) return {};
  if (!taken_[index]) {
    taken_[index] = true;
    ++takenCount_;
  }
  return markup_.substr(runs_[index].first, runs_[index].second);
}

}  // namespace zelora::html
