// The runtime's language values and the espeak-ng language tags they are matched with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

struct LanguageInfo {
  uint32_t value;   // TSI_LANG_...
  const char* tag;  // espeak-ng language tag, lower case
  const char* name;
};

// The 20 languages of the runtime, in the order of their values.
const std::vector<LanguageInfo>& LanguageTable();
// The entry for a value, or null.
const LanguageInfo* FindLanguage(uint32_t value);

}  // namespace zelora::tts

ZELORA_API_END
