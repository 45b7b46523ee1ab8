#include "tts/Languages.h"

#include "tts/runtime.h"

namespace zelora::tts {

const std::vector<LanguageInfo>& LanguageTable() {
  static const std::vector<LanguageInfo> table = {
      {TSI_LANG_ENGLISH_US, "en-us", "English (United States)"},
      {TSI_LANG_ENGLISH_UK, "en-gb", "English (United Kingdom)"},
      {TSI_LANG_SPANISH_SPAIN, "es", "Spanish (Spain)"},
      {TSI_LANG_SPANISH_MEXICO, "es-mx", "Spanish (Mexico)"},
      {TSI_LANG_FRENCH_FRANCE, "fr-fr", "French (France)"},
      {TSI_LANG_FRENCH_CANADA, "fr-ca", "French (Canada)"},
      {TSI_LANG_GERMAN, "de", "German"},
      {TSI_LANG_ITALIAN, "it", "Italian"},
      {TSI_LANG_CHINESE_MANDARIN, "cmn", "Chinese (Mandarin)"},
      {TSI_LANG_CHINESE_MANDARIN_PRC, "cmn", "Chinese (Mandarin, PRC)"},
      {TSI_LANG_PORTUGUESE_BRAZIL, "pt-br", "Portuguese (Brazil)"},
      {TSI_LANG_JAPANESE, "ja", "Japanese"},
      {TSI_LANG_FINNISH, "fi", "Finnish"},
      {TSI_LANG_KOREAN, "ko", "Korean"},
      {TSI_LANG_CANTONESE_HONG_KONG, "yue", "Chinese (Cantonese, Hong Kong)"},
      {TSI_LANG_DUTCH, "nl", "Dutch"},
      {TSI_LANG_NORWEGIAN, "nb", "Norwegian"},
      {TSI_LANG_SWEDISH, "sv", "Swedish"},
      {TSI_LANG_DANISH, "da", "Danish"},
      {TSI_LANG_THAI, "th", "Thai"},
  };
  return table;
}

const LanguageInfo* FindLanguage(uint32_t value) {
  for (const LanguageInfo& l : LanguageTable()) {
    if (l.value == value) return &l;
  }
  return nullptr;
}

}  // namespace zelora::tts
