// What the tree builder reads of the HTML parser's nodes: their kinds, white space, runs of ASCII text widened to
// UTF-16 (eight or sixteen bytes at a time), and the parser's tags and attribute names as the document's ids.
#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Names.h"

namespace zelora::html {

inline bool IsWs(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline bool IsTextNode(const GumboNode* n) {
  return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE || n->type == GUMBO_NODE_CDATA;
}
inline bool IsElementNode(const GumboNode* n) {
  return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE;
}

// The number of ASCII bytes s starts with, of its n; eight at a time.
inline size_t AsciiRun(const unsigned char* s, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, sizeof word);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

// Copies the run of ASCII bytes s starts with, of its n, to out as UTF-16; returns its length.
inline size_t WidenAscii(const unsigned char* s, size_t n, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(bytes)) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
  // Then eight, as most attribute values are short.
  if (i + 8 <= n) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
    if (!_mm_movemask_epi8(bytes)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
      i += 8;
    }
  }
#endif
  for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
  return i;
}

// The tags of the parser's list, once: their ids and what the text rules need of them.
class ParserTags {
 public:
  ParserTags() : count_(Names::TagCount()), info_(&Names::Tag(0)) {
    for (int t = 0; t < kParserTags; ++t) ids_[t] = static_cast<int16_t>(Names::FromParserTag(t));
  }
  static const ParserTags& Get() {
    static const ParserTags tags;
    return tags;
  }
  // The id of a tag of the parser's list, or -1.
  int IdOf(int parserTag) const { return parserTag >= 0 && parserTag < kParserTags ? ids_[parserTag] : -1; }
  const TagInfo* Info(uint16_t id) const { return id < count_ ? info_ + id : nullptr; }

 private:
  static constexpr int kParserTags = GUMBO_TAG_LAST + 1;
  uint16_t count_;
  const TagInfo* info_;
  int16_t ids_[kParserTags];
};

// Attribute names as the parser gives them to their ids: a page uses few names, each for many attributes.
class AttrNameIds {
 public:
  static constexpr uint32_t kNone = ~uint32_t{0};
  // The id of the NUL-terminated name, or kNone; its length and hash (for Add) either way.
  uint32_t Find(const char* name, size_t* length, uint32_t* hash) const {
    uint32_t h = 2166136261u;
    size_t n = 0;
    for (; name[n]; ++n) h = (h ^ static_cast<unsigned char>(name[n])) * 16777619u;
    h |= 1;  // 0 marks a free slot
    *length = n;
    *hash = h;
    if (slots_.empty()) return kNone;
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask; slots_[i].hash; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.hash == h && slot.name.size() == n && std::memcmp(slot.name.data(), name, n) == 0) return slot.id;
    }
    return kNone;
  }
  void Add(std::string_view name, uint32_t hash, uint32_t id) {
    if (2 * (count_ + 1) > slots_.size()) {
      std::vector<Slot> old(std::max<size_t>(32, 2 * slots_.size()));
      old.swap(slots_);
      count_ = 0;
      for (Slot& slot : old)
        if (slot.hash) Put(std::move(slot));
    }
    Put(Slot{hash, id, std::string(name)});
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t id = 0;
    std::string name;
  };
  void Put(Slot slot) {
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].hash) i = (i + 1) & mask;
    slots_[i] = std::move(slot);
    ++count_;
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

inline bool WhitespaceOnly(const GumboNode* n) {
  if (n->type == GUMBO_NODE_WHITESPACE) return true;
  for (const char* c = n->v.text.text; *c; ++c)
    if (!IsWs(static_cast<unsigned char>(*c))) return false;
  return true;
}

}  // namespace zelora::html
