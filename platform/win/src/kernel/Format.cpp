// printf-style formatting for narrow and wide text: wsprintfA/W, wvsprintfA/W, u16snprintf, u16vsnprintf.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <type_traits>

#include "win/text.h"

namespace {

template <class C>
struct Output {
  C* buf;
  size_t cap;  // including the terminating NUL; 0 writes nothing at all
  size_t n = 0;
  bool truncated = false;

  void Put(C c) {
    if (n + 1 < cap) buf[n++] = c;
    else truncated = true;
  }
  void Put(const C* s, size_t len) {
    for (size_t i = 0; i < len; ++i) Put(s[i]);
  }
  void Repeat(C c, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(c);
  }
  void Finish() {
    if (cap) buf[n] = 0;
  }
};

enum class Size { kDefault, kChar, kShort, kLong32, kLongLong, kPointer, kInt32 };

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  Size size = Size::kDefault;
  bool narrowArg = false;  // h on a string or character
  bool wideArg = false;    // l or w on a string or character
  bool longDouble = false;
  char conv = 0;
};

template <class C>
size_t Length(const C* s, int precision) {
  size_t n = 0;
  while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
  return n;
}

template <class C>
void PutField(Output<C>& out, const Spec& field, const C* text, size_t len) {
  size_t pad = field.width > 0 && static_cast<size_t>(field.width) > len ? field.width - len : 0;
  if (!field.left) out.Repeat(C(' '), pad);
  out.Put(text, len);
  if (field.left) out.Repeat(C(' '), pad);
}

template <class C>
void PutAscii(Output<C>& out, const Spec& field, const std::string& s) {
  std::basic_string<C> t(s.begin(), s.end());
  PutField(out, field, t.data(), t.size());
}

// Converted text: narrow arguments in wide output go through the process code page and back.
std::u16string Convert(const char* s, size_t n, char16_t*) { return zelora::win::AnsiToWide({s, n}); }
std::string Convert(const char16_t* s, size_t n, char*) { return zelora::win::WideToAnsi({s, n}); }

template <class C>
void PutString(Output<C>& out, const Spec& field, va_list* ap, bool wide) {
  static const char kNull[] = "(null)";
  if (wide) {
    const auto* s = va_arg(*ap, const char16_t*);
    if (!s) return PutAscii(out, field, std::string(kNull, Length(kNull, field.precision)));
    size_t n = Length(s, field.precision);
    if constexpr (std::is_same_v<C, char16_t>) {
      PutField(out, field, s, n);
    } else {
      std::string t = Convert(s, n, static_cast<char*>(nullptr));
      PutField(out, field, t.data(), t.size());
    }
  } else {
    const auto* s = va_arg(*ap, const char*);
    if (!s) return PutAscii(out, field, std::string(kNull, Length(kNull, field.precision)));
    size_t n = Length(s, field.precision);
    if constexpr (std::is_same_v<C, char>) {
      PutField(out, field, s, n);
    } else {
      std::u16string t = Convert(s, n, static_cast<char16_t*>(nullptr));
      PutField(out, field, t.data(), t.size());
    }
  }
}

template <class C>
void PutChar(Output<C>& out, const Spec& field, va_list* ap, bool wide) {
  int v = va_arg(*ap, int);
  if (wide) {
    char16_t c = static_cast<char16_t>(v);
    if constexpr (std::is_same_v<C, char16_t>) {
      PutField(out, field, &c, 1);
    } else {
      std::string t = Convert(&c, 1, static_cast<char*>(nullptr));
      PutField(out, field, t.data(), t.size());
    }
  } else {
    char c = static_cast<char>(v);
    if constexpr (std::is_same_v<C, char>) {
      PutField(out, field, &c, 1);
    } else {
      std::u16string t = Convert(&c, 1, static_cast<char16_t*>(nullptr));
      PutField(out, field, t.data(), t.size());
    }
  }
}

template <class C>
void PutInteger(Output<C>& out, const Spec& field, unsigned long long magnitude, bool negative) {
  unsigned base = 10;
  const char* digitsOf = "0123456789abcdef";
  if (field.conv == 'x' || field.conv == 'X' || field.conv == 'p') base = 16;
  if (field.conv == 'o') base = 8;
  if (field.conv == 'X' || field.conv == 'p') digitsOf = "0123456789ABCDEF";

  char digits[32];
  size_t nd = 0;
  for (unsigned long long v = magnitude; v != 0; v /= base) digits[nd++] = digitsOf[v % base];
  size_t minDigits = field.precision >= 0 ? static_cast<size_t>(field.precision) : 1;
  if (field.conv == 'p') minDigits = sizeof(void*) * 2;

  std::string prefix;
  if (negative) prefix = "-";
  else if (field.plus && (field.conv == 'd' || field.conv == 'i')) prefix = "+";
  else if (field.space && (field.conv == 'd' || field.conv == 'i')) prefix = " ";
  if (field.alt && magnitude != 0 && base == 16 && field.conv != 'p') prefix += field.conv == 'X' ? "0X" : "0x";
  size_t zeros = minDigits > nd ? minDigits - nd : 0;
  if (field.alt && base == 8 && zeros == 0 && (nd == 0 || digits[nd - 1] != '0')) zeros = 1;

  size_t len = prefix.size() + zeros + nd;
  size_t pad = field.width > 0 && static_cast<size_t>(field.width) > len ? field.width - len : 0;
  // The 0 flag pads with zeros after the sign, unless the field is left-aligned or has a precision.
  if (field.zero && !field.left && field.precision < 0) {
    zeros += pad;
    pad = 0;
  }
  if (!field.left) out.Repeat(C(' '), pad);
  for (char c : prefix) out.Put(C(c));
  out.Repeat(C('0'), zeros);
  while (nd) out.Put(C(digits[--nd]));
  if (field.left) out.Repeat(C(' '), pad);
}

locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

template <class C>
void PutFloat(Output<C>& out, const Spec& field, va_list* ap) {
  std::string f = "%";
  if (field.left) f += '-';
  if (field.plus) f += '+';
  if (field.space) f += ' ';
  if (field.alt) f += '#';
  if (field.zero) f += '0';
  if (field.width > 0) f += std::to_string(field.width);
  if (field.precision >= 0) f += "." + std::to_string(field.precision);
  if (field.longDouble) f += 'L';
  f += field.conv;

  std::string text;
  locale_t previous = uselocale(CLocale());
  auto print = [&](auto value) {
    int n = snprintf(nullptr, 0, f.c_str(), value);
    if (n > 0) {
      text.resize(static_cast<size_t>(n) + 1);
      snprintf(text.data(), text.size(), f.c_str(), value);
      text.resize(static_cast<size_t>(n));
    }
  };
  if (field.longDouble) print(va_arg(*ap, long double));
  else print(va_arg(*ap, double));
  uselocale(previous);
  for (char c : text) out.Put(C(c));
}

template <class C>
void FormatText(Output<C>& out, const C* fmt, va_list* ap) {
  constexpr bool kWideFormat = std::is_same_v<C, char16_t>;
  while (*fmt) {
    if (*fmt != '%') {
      out.Put(*fmt++);
      continue;
    }
    ++fmt;
    if (*fmt == '%') {
      out.Put(*fmt++);
      continue;
    }
    Spec field;
    for (;; ++fmt) {
      if (*fmt == '-') field.left = true;
      else if (*fmt == '+') field.plus = true;
      else if (*fmt == ' ') field.space = true;
      else if (*fmt == '#') field.alt = true;
      else if (*fmt == '0') field.zero = true;
      else break;
    }
    if (*fmt == '*') {
      field.width = va_arg(*ap, int);
      if (field.width < 0) {
        field.left = true;
        field.width = field.width == INT32_MIN ? 0 : -field.width;
      }
      ++fmt;
    } else {
      for (; *fmt >= '0' && *fmt <= '9'; ++fmt) field.width = field.width < 100000 ? field.width * 10 + (*fmt - '0') : field.width;
    }
    if (*fmt == '.') {
      ++fmt;
      field.precision = 0;
      if (*fmt == '*') {
        field.precision = va_arg(*ap, int);
        if (field.precision < 0) field.precision = -1;
        ++fmt;
      } else {
        for (; *fmt >= '0' && *fmt <= '9'; ++fmt) {
          field.precision = field.precision < 100000 ? field.precision * 10 + (*fmt - '0') : field.precision;
        }
      }
    }
    // Size prefixes.
    if (fmt[0] == 'I' && fmt[1] == '6' && fmt[2] == '4') {
      field.size = Size::kLongLong;
      fmt += 3;
    } else if (fmt[0] == 'I' && fmt[1] == '3' && fmt[2] == '2') {
      field.size = Size::kInt32;
      fmt += 3;
    } else if (*fmt == 'I' || *fmt == 'z' || *fmt == 'j' || *fmt == 't') {
      field.size = Size::kPointer;
      ++fmt;
    } else if (fmt[0] == 'l' && fmt[1] == 'l') {
      field.size = Size::kLongLong;
      fmt += 2;
    } else if (fmt[0] == 'h' && fmt[1] == 'h') {
      field.size = Size::kChar;
      field.narrowArg = true;
      fmt += 2;
    } else if (*fmt == 'l' || *fmt == 'w') {
      field.size = Size::kLong32;
      field.wideArg = true;
      ++fmt;
    } else if (*fmt == 'h') {
      field.size = Size::kShort;
      field.narrowArg = true;
      ++fmt;
    } else if (*fmt == 'q') {
      field.size = Size::kLongLong;
      ++fmt;
    } else if (*fmt == 'L') {
      field.size = Size::kLongLong;
      field.longDouble = true;
      ++fmt;
    }
    if (!*fmt) break;
    C conv = *fmt++;
    field.conv = conv < 0x80 ? static_cast<char>(conv) : '?';
    switch (field.conv) {
      case 'd':
      case 'i': {
        long long v;
        switch (field.size) {
          case Size::kChar: v = static_cast<signed char>(va_arg(*ap, int)); break;
          case Size::kShort: v = static_cast<short>(va_arg(*ap, int)); break;
          case Size::kLongLong: v = va_arg(*ap, long long); break;
          case Size::kPointer: v = va_arg(*ap, intptr_t); break;
          default: v = va_arg(*ap, int); break;
        }
        unsigned long long m = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        PutInteger(out, field, m, v < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        unsigned long long v;
        switch (field.size) {
          case Size::kChar: v = static_cast<unsigned char>(va_arg(*ap, unsigned)); break;
          case Size::kShort: v = static_cast<unsigned short>(va_arg(*ap, unsigned)); break;
          case Size::kLongLong: v = va_arg(*ap, unsigned long long); break;
          case Size::kPointer: v = va_arg(*ap, uintptr_t); break;
          default: v = va_arg(*ap, unsigned); break;
        }
        PutInteger(out, field, v, false);
        break;
      }
      case 'p': PutInteger(out, field, reinterpret_cast<uintptr_t>(va_arg(*ap, void*)), false); break;
      case 's':
      case 'S': {
        bool wide = field.wideArg || (!field.narrowArg && ((field.conv == 's') == kWideFormat));
        PutString(out, field, ap, wide);
        break;
      }
      case 'c':
      case 'C': {
        bool wide = field.wideArg || (!field.narrowArg && ((field.conv == 'c') == kWideFormat));
        PutChar(out, field, ap, wide);
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A': PutFloat(out, field, ap); break;
      case 'n': (void)va_arg(*ap, void*); break;  // never writes through the argument
      default: out.Put(conv); break;
    }
  }
  out.Finish();
}

template <class C>
int FormatInto(C* buffer, size_t cap, const C* format, va_list args, bool minusOneWhenCut) {
  if (!buffer || !format) {
    if (buffer && cap) buffer[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return minusOneWhenCut ? -1 : 0;
  }
  Output<C> out{buffer, cap};
  va_list ap;
  va_copy(ap, args);
  FormatText(out, format, &ap);
  va_end(ap);
  if (out.truncated && minusOneWhenCut) return -1;
  return static_cast<int>(out.n);
}

}  // namespace

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  return FormatInto(buffer, ZELORA_WSPRINTF_MAX, format, args, false);
}

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  return FormatInto(buffer, ZELORA_WSPRINTF_MAX, format, args, false);
}

int u16vsnprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
  return FormatInto(buffer, count, format, args, true);
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfA(buffer, format, ap);
  va_end(ap);
  return n;
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfW(buffer, format, ap);
  va_end(ap);
  return n;
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfA(buffer, format, ap);
  va_end(ap);
  return n;
}

int wsprintf(LPWSTR buffer, LPCWSTR format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = wvsprintfW(buffer, format, ap);
  va_end(ap);
  return n;
}

int u16snprintf(char16_t* buffer, size_t count, const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  int n = u16vsnprintf(buffer, count, format, ap);
  va_end(ap);
  return n;
}
