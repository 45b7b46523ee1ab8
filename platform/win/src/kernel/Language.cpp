// The default language of the user and of the system, from the locale.
#include <cstdlib>
#include <cstring>
#include <string>

#include "CodePageTable.h"
#include "win/language.h"

namespace zelora::win {

namespace {

struct LanguageEntry {
  const char* language;
  const char* territory;  // null: any territory
  LANGID id;
};

// The first entry with the locale's language and (when given) territory wins.
constexpr LanguageEntry kLanguages[] = {
    {"en", "GB", 0x809}, {"en", "AU", 0xC09}, {"en", "CA", 0x1009}, {"en", nullptr, 0x409},
    {"es", "MX", 0x80A}, {"es", nullptr, 0x40A}, {"fr", "CA", 0xC0C}, {"fr", "BE", 0x80C},
    {"fr", "CH", 0x100C}, {"fr", nullptr, 0x40C}, {"de", "AT", 0xC07}, {"de", "CH", 0x807},
    {"de", nullptr, 0x407}, {"it", nullptr, 0x410}, {"pt", "BR", 0x416}, {"pt", nullptr, 0x816},
    {"nl", "BE", 0x813}, {"nl", nullptr, 0x413}, {"nb", nullptr, 0x414}, {"no", nullptr, 0x414},
    {"nn", nullptr, 0x814}, {"sv", nullptr, 0x41D}, {"fi", nullptr, 0x40B}, {"da", nullptr, 0x406},
    {"ja", nullptr, 0x411}, {"ko", nullptr, 0x412}, {"zh", "TW", 0x404}, {"zh", "HK", 0xC04},
    {"zh", "MO", 0x1404}, {"zh", "SG", 0x1004}, {"zh", nullptr, 0x804}, {"th", nullptr, 0x41E},
    {"ru", nullptr, 0x419}, {"pl", nullptr, 0x415}, {"cs", nullptr, 0x405}, {"hu", nullptr, 0x40E},
    {"el", nullptr, 0x408}, {"tr", nullptr, 0x41F}, {"he", nullptr, 0x40D}, {"ar", nullptr, 0x401},
};

LANGID ChooseLangId() {
  if (const char* e = getenv("ZELORA_LANGID"); e && *e) {
    char* end = nullptr;
    unsigned long v = strtoul(e, &end, 0);
    if (end && *end == '\0' && v > 0 && v < 0x10000) return static_cast<LANGID>(v);
  }
  return LangIdForLocale(detail::ProcessLocaleName().c_str());
}

}  // namespace

LANGID LangIdForLocale(const char* locale) {
  detail::LocaleParts p = detail::SplitLocale(locale ? locale : "");
  for (const LanguageEntry& e : kLanguages) {
    if (p.language == e.language && (!e.territory || p.territory == e.territory)) return e.id;
  }
  return 0x409;
}

}  // namespace zelora::win

LANGID GetUserDefaultLangID() {
  static const LANGID id = zelora::win::ChooseLangId();
  return id;
}

LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }
