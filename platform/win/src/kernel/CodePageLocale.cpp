// The process code pages (GetACP, GetOEMCP), chosen from the locale as the platform chose them from the
// user's language.
#include <cstdlib>
#include <string>

#include "CodePageTable.h"
#include "win/text.h"

// The program's own code page (ZELORA_PROGRAM_CODE_PAGE_UTF8), when it defines one: the program exports the
// definition because this library refers to it.
extern "C" __attribute__((weak, visibility("default"))) const unsigned int zelora_program_code_page;

namespace zelora::win {

namespace {

bool In(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* x : list) {
    if (s == x) return true;
  }
  return false;
}

UINT ChooseAnsiCodePage() {
  if (const char* e = getenv("ZELORA_ACP"); e && *e) {
    char* end = nullptr;
    unsigned long v = strtoul(e, &end, 10);
    if (end && *end == '\0' && v > 3 && v < 65536 && detail::CanBuildTable(static_cast<UINT>(v))) {
      return static_cast<UINT>(v);
    }
  }
  return AnsiCodePageForLocale(detail::ProcessLocaleName());
}

}  // namespace

namespace detail {

LocaleParts SplitLocale(std::string_view locale) {
  LocaleParts parts;
  size_t i = 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  while (i < locale.size() && locale[i] != '_' && locale[i] != '-' && locale[i] != '.' && locale[i] != '@') {
    parts.language.push_back(lower(locale[i++]));
  }
  if (i < locale.size() && (locale[i] == '_' || locale[i] == '-')) {
    ++i;
    while (i < locale.size() && locale[i] != '.' && locale[i] != '@') parts.territory.push_back(upper(locale[i++]));
  }
  while (i < locale.size() && locale[i] != '@') ++i;
  if (i < locale.size()) {
    for (++i; i < locale.size(); ++i) parts.modifier.push_back(lower(locale[i]));
  }
  return parts;
}

std::string ProcessLocaleName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

}  // namespace detail

UINT AnsiCodePageForLocale(std::string_view locale) {
  detail::LocaleParts p = detail::SplitLocale(locale);
  const std::string& l = p.language;
  if (l == "ja") return 932;
  if (l == "ko") return 949;
  if (l == "zh") return In(p.territory, {"TW", "HK", "MO"}) || p.modifier == "hant" ? 950 : 936;
  if (l == "sr") return p.modifier == "latin" ? 1250 : 1251;
  if (In(l, {"pl", "cs", "sk", "hu", "sl", "hr", "ro", "sq", "bs"})) return 1250;
  if (In(l, {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "tg", "ba"})) return 1251;
  if (l == "el") return 1253;
  if (In(l, {"tr", "az", "uz"})) return 1254;
  if (In(l, {"he", "iw"})) return 1255;
  if (In(l, {"ar", "fa", "ur"})) return 1256;
  if (In(l, {"lt", "lv", "et"})) return 1257;
  if (l == "vi") return 1258;
  if (l == "th") return 874;
  return 1252;
}

UINT OemCodePageForLocale(std::string_view locale) {
  switch (AnsiCodePageForLocale(locale)) {
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 720;
    case 1257: return 775;
    case 1252: {
      detail::LocaleParts p = detail::SplitLocale(locale);
      bool english = p.language.empty() || p.language == "c" || p.language == "posix" ||
                     (p.language == "en" && (p.territory.empty() || p.territory == "US"));
      return english ? 437 : 850;
    }
    default: return AnsiCodePageForLocale(locale);
  }
}

}  // namespace zelora::win

UINT zelora::win::SystemAnsiCodePage() {
  static const UINT system = ChooseAnsiCodePage();
  return system;
}

UINT GetACP() {
  static const UINT acp =
      &zelora_program_code_page && zelora_program_code_page == CP_UTF8 ? CP_UTF8 : zelora::win::SystemAnsiCodePage();
  return acp;
}

UINT GetOEMCP() {
  static const UINT oem = zelora::win::OemCodePageForLocale(zelora::win::detail::ProcessLocaleName());
  return oem;
}
