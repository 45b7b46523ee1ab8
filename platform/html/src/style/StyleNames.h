// The names style rules are matched by: white-space separated tokens, and the hashes by which an element's tag,
// id and classes are known to the cascade's filters (kept apart by their seeds).
#pragma once

#include <cstdint>
#include <string_view>

#include "Tree.h"

namespace zelora::html {

inline bool IsStyleSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

inline bool HasToken(std::u16string_view list, std::u16string_view token, bool noCase = false) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsStyleSpace(list[i])) ++i;
    size_t b = i;
    while (i < list.size() && !IsStyleSpace(list[i])) ++i;
    std::u16string_view t = list.substr(b, i - b);
    if (!t.empty() && (noCase ? EqualsNoCase(t, token) : t == token)) return true;
  }
  return false;
}

inline uint64_t HashStep(uint64_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }

inline uint64_t HashText(std::u16string_view s, uint64_t h = 1469598103934665603ull) {
  for (char16_t c : s) h = HashStep(h, c);
  return h;
}

inline uint64_t TagHash(std::u16string_view tag) { return HashText(tag, 0x5441u); }
inline uint64_t IdHash(std::u16string_view id) { return HashText(id, 0x4944u); }
inline uint64_t ClassHash(std::u16string_view cls) { return HashText(cls, 0x434cu); }

// Calls found(ClassHash(token)) for each token of a class list, hashed as it is read, until it returns true;
// whether it did.
template <class F>
bool AnyClassHash(std::u16string_view list, F&& found) {
  const char16_t* p = list.data();
  const char16_t* const end = p + list.size();
  for (;;) {
    while (p != end && *p <= u' ' && IsStyleSpace(*p)) ++p;  // no space is above ' '
    if (p == end) return false;
    uint64_t h = ClassHash({});
    for (; p != end && !(*p <= u' ' && IsStyleSpace(*p)); ++p) h = HashStep(h, *p);
    if (found(h)) return true;
  }
}

template <class F>
void ForEachToken(std::u16string_view list, F&& f) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsStyleSpace(list[i])) ++i;
    size_t b = i;
    while (i < list.size() && !IsStyleSpace(list[i])) ++i;
    if (i > b) f(list.substr(b, i - b));
  }
}

}  // namespace zelora::html
