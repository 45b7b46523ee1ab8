// CCharSet: the characters of a character-set setting (STRING 0, 2 and 3), for asking often whether a
// character is among them. Has(code) answers as FindCharIndex(code, set) >= 0 does, without walking the set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

class CCharSet {
 public:
  CCharSet() = default;
  explicit CCharSet(std::string_view set) { Assign(set); }

  void Assign(std::string_view set);
  // The setting text it was made from.
  const std::string& Text() const { return text_; }
  // `code`: a single byte, or lead byte * 256 + trail byte.
  bool Has(unsigned code) const {
    if (code < 256) return (bytes_[code >> 6] >> (code & 63)) & 1;
    for (unsigned w : wide_) {
      if (w == code) return true;
    }
    return false;
  }

 private:
  std::string text_;
  uint64_t bytes_[4] = {};
  std::vector<unsigned> wide_;  // the double-byte characters
};

ZELORA_API_END
