// CStringMapTable: text to text, keys compared bytewise. Besides the entries it keeps a small filter of the
// keys' lengths and first and last bytes, so that a word no key can equal is turned away without a search.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

#include "speech_services/dictionary/MapTable.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CStringMapTable : public CMapTable<std::string, std::string> {
 public:
  int Insert(const std::string& key, const std::string& value) override {
    filter_.set(Slot(key.size(), key.empty() ? '\0' : key.front(), key.empty() ? '\0' : key.back()));
    return CMapTable::Insert(key, value);
  }
  int Clear() override {
    filter_.reset();
    return CMapTable::Clear();
  }
  // False when no key has `size` bytes beginning with `first` and ending with `last`; true when one may.
  // (A removed key may still answer true.)
  bool MayHold(size_t size, char first, char last) const { return filter_.test(Slot(size, first, last)); }

 private:
  static constexpr size_t kSlots = 4096;
  static size_t Slot(size_t size, char first, char last) {
    uint32_t h = static_cast<uint32_t>(size) * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(static_cast<unsigned char>(first)) * 0x85EBCA77u;
    h ^= static_cast<uint32_t>(static_cast<unsigned char>(last)) * 0xC2B2AE3Du;
    return (h ^ (h >> 15)) % kSlots;
  }
  std::bitset<kSlots> filter_;
};

ZELORA_API_END
