#include "speech_output/LanguageTable.h"

#include <utility>

#include "speech_output/Vekpch.h"

namespace zelora::vek {

namespace {

// Index 1 to 20, in order.
constexpr uint32_t kValues[VEK_LANGUAGE_LAST] = {
    0x10000, 0x10001, 0x20000, 0x20001, 0x30000, 0x30001, 0x40000, 0x50000, 0x60000,  0x60001,
    0x70000, 0x80000, 0x90000, 0xA0000, 0xB0001, 0xC0000, 0xD0000, 0xE0000, 0xF0000, 0x110000,
};

// Further values that read as one of the indices.
constexpr std::pair<uint32_t, unsigned int> kDialects[] = {
    {0x60100, 9},  {0x60800, 9},  {0x60101, 10}, {0x60201, 10}, {0x60801, 10}, {0x80800, 12},
    {0xA0800, 14}, {0xB0000, 15}, {0xB0800, 15}, {0xB0801, 15},
};

}  // namespace

uint32_t LanguageTable::ValueOf(unsigned int index) {
  if (index < VEK_LANGUAGE_FIRST || index > VEK_LANGUAGE_LAST) return 0;
  return kValues[index - 1];
}

unsigned int LanguageTable::IndexOf(uint32_t value) {
  for (unsigned int i = 0; i < VEK_LANGUAGE_LAST; ++i) {
    if (kValues[i] == value) return i + 1;
  }
  for (const auto& [dialect, index] : kDialects) {
    if (dialect == value) return index;
  }
  return value;
}

}  // namespace zelora::vek
