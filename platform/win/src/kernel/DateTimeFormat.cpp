// Date and time formatting for the user's locale: GetDateFormatA/W, GetTimeFormatA/W.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <vector>

#include "Calendar.h"
#include "win/text.h"
#include "win/time.h"

namespace {

using zelora::win::detail::DayOfWeek;
using zelora::win::detail::DaysFromCivil;

// ---- Locale data ----------------------------------------------------------------------------------------------

struct LocaleData {
  std::u16string day[7], abday[7], mon[12], altmon[12], abmon[12], am, pm;
  std::u16string shortDate, longDate, yearMonth, time;
};

// Text of the locale's character set as UTF-16.
std::u16string FromCodeset(const char* text, const char* codeset) {
  if (!text) return {};
  std::string_view s(text);
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || !codeset || strcmp(codeset, "UTF-8") == 0) return zelora::win::Utf8ToWide(s);
  iconv_t cd = iconv_open("UTF-16LE", codeset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return zelora::win::Utf8ToWide(s);
  std::string out(s.size() * 4 + 8, '\0');
  char* ip = const_cast<char*>(s.data());
  char* op = out.data();
  size_t il = s.size(), ol = out.size();
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  size_t produced = out.size() - ol;
  std::u16string w;
  for (size_t i = 0; i + 1 < produced; i += 2) {
    w.push_back(static_cast<char16_t>(static_cast<unsigned char>(out[i]) | static_cast<unsigned char>(out[i + 1]) << 8));
  }
  return w;
}

struct LocaleName {
  std::string language, territory;
};

LocaleName SplitFormat(const std::string& name) {
  LocaleName n;
  size_t i = 0;
  while (i < name.size() && name[i] != '_' && name[i] != '.' && name[i] != '@') n.language += name[i++];
  if (i < name.size() && name[i] == '_') {
    for (++i; i < name.size() && name[i] != '.' && name[i] != '@'; ++i) n.territory += name[i];
  }
  return n;
}

bool UsEnglish(const std::string& name) {
  LocaleName n = SplitFormat(name);
  return n.language.empty() || n.language == "C" || n.language == "POSIX" ||
         (n.language == "en" && (n.territory.empty() || n.territory == "US"));
}

// The first of d, M, y in a picture, outside quotes.
char16_t FirstDateElement(const std::u16string& pic) {
  bool quoted = false;
  for (char16_t c : pic) {
    if (c == '\'') quoted = !quoted;
    else if (!quoted && (c == 'd' || c == 'M' || c == 'y')) return c;
  }
  return 'M';
}

LocaleData LoadFormatTables(const std::string& name) {
  LocaleData d;
  locale_t loc = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
  bool isC = false;
  if (!loc) {
    loc = newlocale(LC_CTYPE_MASK | LC_TIME_MASK, "C", static_cast<locale_t>(0));
    isC = true;
  }
  if (!loc) return d;  // out of memory: empty names, empty pictures
  const char* cs = nl_langinfo_l(CODESET, loc);
  auto get = [&](nl_item item) { return FromCodeset(nl_langinfo_l(item, loc), cs); };
  static const nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
  static const nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
  static const nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  static const nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                   ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
#ifdef ALTMON_1
  static const nl_item kAltMon[] = {ALTMON_1, ALTMON_2, ALTMON_3, ALTMON_4,  ALTMON_5,  ALTMON_6,
                                    ALTMON_7, ALTMON_8, ALTMON_9, ALTMON_10, ALTMON_11, ALTMON_12};
#endif
  for (int i = 0; i < 7; ++i) {
    d.day[i] = get(kDay[i]);
    d.abday[i] = get(kAbDay[i]);
  }
  for (int i = 0; i < 12; ++i) {
    d.mon[i] = get(kMon[i]);
    d.abmon[i] = get(kAbMon[i]);
#ifdef ALTMON_1
    d.altmon[i] = get(kAltMon[i]);
#endif
    if (d.altmon[i].empty()) d.altmon[i] = d.mon[i];
  }
  d.am = get(AM_STR);
  d.pm = get(PM_STR);
  if (isC || UsEnglish(name)) {
    d.shortDate = u"M/d/yyyy";
    d.longDate = u"dddd, MMMM d, yyyy";
    d.yearMonth = u"MMMM yyyy";
    d.time = u"h:mm:ss tt";
  } else {
    d.shortDate = zelora::win::PictureFromStrftime(get(D_FMT));
    d.time = zelora::win::PictureFromStrftime(get(T_FMT));
    if (d.shortDate.empty()) d.shortDate = u"M/d/yyyy";
    if (d.time.empty()) d.time = u"HH:mm:ss";
    switch (FirstDateElement(d.shortDate)) {
      case 'd':
        d.longDate = u"dddd, d MMMM yyyy";
        d.yearMonth = u"MMMM yyyy";
        break;
      case 'y':
        d.longDate = d.shortDate + u" dddd";
        d.yearMonth = u"yyyy MMMM";
        break;
      default:
        d.longDate = u"dddd, MMMM d, yyyy";
        d.yearMonth = u"MMMM yyyy";
        break;
    }
  }
  freelocale(loc);
  return d;
}

std::string UserLocaleName() {
  for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* v = getenv(var);
    if (v && *v) return v;
  }
  return "C";
}

const LocaleData& DataFor(LCID lcid) {
  static const LocaleData user = LoadFormatTables(UserLocaleName());
  static const LocaleData invariant = LoadFormatTables("C");
  return (lcid & 0xFFFF) == LOCALE_INVARIANT ? invariant : user;
}

// ---- Pictures -------------------------------------------------------------------------------------------------

struct Token {
  char16_t element = 0;  // 0: literal text
  int count = 0;
  std::u16string text;
};

std::vector<Token> Tokenize(std::u16string_view pic, std::u16string_view elements) {
  std::vector<Token> tokens;
  auto literal = [&](char16_t c) {
    if (tokens.empty() || tokens.back().element != 0) tokens.push_back(Token{});
    tokens.back().text.push_back(c);
  };
  for (size_t i = 0; i < pic.size();) {
    char16_t c = pic[i];
    if (c == '\'') {
      for (++i; i < pic.size(); ++i) {
        if (pic[i] == '\'') {
          if (i + 1 < pic.size() && pic[i + 1] == '\'') {
            literal('\'');
            ++i;
            continue;
          }
          ++i;
          break;
        }
        literal(pic[i]);
      }
      continue;
    }
    if (elements.find(c) != std::u16string_view::npos) {
      size_t j = i;
      while (j < pic.size() && pic[j] == c) ++j;
      tokens.push_back(Token{c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    literal(c);
    ++i;
  }
  return tokens;
}

// Removes every element the predicate selects, with the separator before it (or after it when it leads).
template <class Pred>
void RemoveElements(std::vector<Token>& tokens, Pred pred) {
  for (size_t i = 0; i < tokens.size();) {
    if (tokens[i].element == 0 || !pred(tokens[i].element)) {
      ++i;
      continue;
    }
    if (i > 0 && tokens[i - 1].element == 0) {
      tokens.erase(tokens.begin() + static_cast<long>(i) - 1, tokens.begin() + static_cast<long>(i) + 1);
      --i;
    } else if (i + 1 < tokens.size() && tokens[i + 1].element == 0) {
      tokens.erase(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(i) + 2);
    } else {
      tokens.erase(tokens.begin() + static_cast<long>(i));
    }
  }
}

void Number(std::u16string& out, unsigned v, int minDigits) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), u'0');
  out += digits;
}

std::u16string FormatDate(const LocaleData& data, const SYSTEMTIME& st, std::u16string_view pic) {
  std::vector<Token> tokens = Tokenize(pic, u"dMyg");
  bool hasDay = false;
  for (const Token& t : tokens) hasDay = hasDay || (t.element == 'd' && t.count <= 2);
  unsigned wday = DayOfWeek(DaysFromCivil(st.wYear, st.wMonth, st.wDay));
  std::u16string out;
  for (const Token& t : tokens) {
    switch (t.element) {
      case 0: out += t.text; break;
      case 'd':
        if (t.count <= 2) Number(out, st.wDay, t.count);
        else out += t.count == 3 ? data.abday[wday] : data.day[wday];
        break;
      case 'M':
        if (t.count <= 2) Number(out, st.wMonth, t.count);
        else if (t.count == 3) out += data.abmon[st.wMonth - 1];
        else out += hasDay ? data.mon[st.wMonth - 1] : data.altmon[st.wMonth - 1];
        break;
      case 'y':
        if (t.count <= 2) Number(out, st.wYear % 100, t.count);
        else Number(out, st.wYear, 4);
        break;
      default: break;  // g, gg: the era prints as nothing
    }
  }
  return out;
}

std::u16string FormatTime(const LocaleData& data, const SYSTEMTIME& st, std::u16string_view pic, DWORD flags) {
  std::vector<Token> tokens = Tokenize(pic, u"hHmst");
  if (flags & TIME_NOMINUTESORSECONDS) RemoveElements(tokens, [](char16_t e) { return e == 'm' || e == 's'; });
  if (flags & TIME_NOSECONDS) RemoveElements(tokens, [](char16_t e) { return e == 's'; });
  if (flags & TIME_NOTIMEMARKER) RemoveElements(tokens, [](char16_t e) { return e == 't'; });
  std::u16string out;
  for (const Token& t : tokens) {
    int digits = t.count >= 2 ? 2 : 1;
    char16_t e = t.element;
    if (e == 'h' && (flags & TIME_FORCE24HOURFORMAT)) e = 'H';
    switch (e) {
      case 0: out += t.text; break;
      case 'h': Number(out, st.wHour % 12 == 0 ? 12 : st.wHour % 12, digits); break;
      case 'H': Number(out, st.wHour, digits); break;
      case 'm': Number(out, st.wMinute, digits); break;
      case 's': Number(out, st.wSecond, digits); break;
      case 't': {
        const std::u16string& marker = st.wHour < 12 ? data.am : data.pm;
        out += t.count == 1 ? marker.substr(0, 1) : marker;
        break;
      }
      default: break;
    }
  }
  return out;
}

// ---- The platform's buffer conventions --------------------------------------------------------------------

template <class C>
int Deliver(const std::basic_string<C>& text, C* out, int cch) {
  int need = static_cast<int>(text.size()) + 1;
  if (cch == 0) return need;
  if (cch < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return need;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Checks the arguments and formats the date as UTF-16; false (with the error set) when they are not valid.
bool DateText(LCID lcid, DWORD flags, const SYSTEMTIME* date, const std::u16string* format, int cch, bool haveOut,
              std::u16string& text) {
  if (cch < 0 || (cch > 0 && !haveOut)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD kinds = flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
  if ((format && kinds) || (kinds & (kinds - 1))) return Fail(ERROR_INVALID_FLAGS);
  SYSTEMTIME st;
  if (date) st = *date;
  else GetLocalTime(&st);
  if (!zelora::win::detail::ValidDate(st)) return Fail(ERROR_INVALID_PARAMETER);
  const LocaleData& data = DataFor(lcid);
  const std::u16string& pic = format ? *format
                              : kinds == DATE_LONGDATE ? data.longDate
                              : kinds == DATE_YEARMONTH ? data.yearMonth
                                                        : data.shortDate;
  text = FormatDate(data, st, pic);
  return true;
}

bool TimeText(LCID lcid, DWORD flags, const SYSTEMTIME* time, const std::u16string* format, int cch, bool haveOut,
              std::u16string& text) {
  if (cch < 0 || (cch > 0 && !haveOut)) return Fail(ERROR_INVALID_PARAMETER);
  SYSTEMTIME st;
  if (time) st = *time;
  else GetLocalTime(&st);
  if (!zelora::win::detail::ValidTime(st)) return Fail(ERROR_INVALID_PARAMETER);
  const LocaleData& data = DataFor(lcid);
  text = FormatTime(data, st, format ? *format : data.time, flags);
  return true;
}

}  // namespace

namespace zelora::win {

std::u16string PictureFromStrftime(std::u16string_view f) {
  std::u16string out, literal;
  auto flush = [&] {
    if (literal.empty()) return;
    bool quote = false;
    for (char16_t c : literal) quote = quote || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    if (quote) {
      out += u'\'';
      for (char16_t c : literal) out += c == '\'' ? std::u16string(u"''") : std::u16string(1, c);
      out += u'\'';
    } else {
      out += literal;
    }
    literal.clear();
  };
  auto element = [&](const char16_t* e) {
    flush();
    out += e;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 >= f.size()) {
      literal += f[i];
      continue;
    }
    char16_t c = f[++i];
    while ((c == 'E' || c == 'O' || c == '-' || c == '_' || c == '0' || c == '^' || c == '#') && i + 1 < f.size()) {
      c = f[++i];
    }
    switch (c) {
      case 'd': element(u"dd"); break;
      case 'e': element(u"d"); break;
      case 'm': element(u"MM"); break;
      case 'b':
      case 'h': element(u"MMM"); break;
      case 'B': element(u"MMMM"); break;
      case 'a': element(u"ddd"); break;
      case 'A': element(u"dddd"); break;
      case 'y': element(u"yy"); break;
      case 'Y':
      case 'G': element(u"yyyy"); break;
      case 'H': element(u"HH"); break;
      case 'k': element(u"H"); break;
      case 'I': element(u"hh"); break;
      case 'l': element(u"h"); break;
      case 'M': element(u"mm"); break;
      case 'S': element(u"ss"); break;
      case 'p':
      case 'P': element(u"tt"); break;
      case 'D': element(u"MM/dd/yy"); break;
      case 'F': element(u"yyyy-MM-dd"); break;
      case 'T': element(u"HH:mm:ss"); break;
      case 'R': element(u"HH:mm"); break;
      case 'r': element(u"hh:mm:ss tt"); break;
      case 'n':
      case 't': literal += u' '; break;
      case '%': literal += u'%'; break;
      default: break;  // time zones, week numbers ...: no picture element
    }
  }
  flush();
  return out;
}

}  // namespace zelora::win

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateStr, int cchDate) {
  std::u16string pic = format ? std::u16string(format) : std::u16string();
  std::u16string text;
  if (!DateText(locale, flags, date, format ? &pic : nullptr, cchDate, dateStr != nullptr, text)) return 0;
  return Deliver(text, dateStr, cchDate);
}

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR dateStr, int cchDate) {
  std::u16string pic = format ? zelora::win::AnsiToWide(format) : std::u16string();
  std::u16string text;
  if (!DateText(locale, flags, date, format ? &pic : nullptr, cchDate, dateStr != nullptr, text)) return 0;
  return Deliver(zelora::win::WideToAnsi(text), dateStr, cchDate);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeStr, int cchTime) {
  std::u16string pic = format ? std::u16string(format) : std::u16string();
  std::u16string text;
  if (!TimeText(locale, flags, time, format ? &pic : nullptr, cchTime, timeStr != nullptr, text)) return 0;
  return Deliver(text, timeStr, cchTime);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR timeStr, int cchTime) {
  std::u16string pic = format ? zelora::win::AnsiToWide(format) : std::u16string();
  std::u16string text;
  if (!TimeText(locale, flags, time, format ? &pic : nullptr, cchTime, timeStr != nullptr, text)) return 0;
  return Deliver(zelora::win::WideToAnsi(text), timeStr, cchTime);
}
