// The platform's command-line rule: splitting a command line into arguments, and quoting one argument.
#include "win/process.h"

namespace zelora::win {
namespace {

template <class C>
bool Blank(C c) {
  return c == C(' ') || c == C('\t');
}

template <class C>
std::vector<std::basic_string<C>> Split(std::basic_string_view<C> s) {
  std::vector<std::basic_string<C>> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && Blank(s[i])) ++i;
  if (i >= n) return out;
  // The program name: quotes group, backslashes are literal.
  std::basic_string<C> name;
  bool quoted = false;
  for (; i < n; ++i) {
    if (s[i] == C('"')) quoted = !quoted;
    else if (!quoted && Blank(s[i])) break;
    else name += s[i];
  }
  out.push_back(std::move(name));
  for (;;) {
    while (i < n && Blank(s[i])) ++i;
    if (i >= n) break;
    std::basic_string<C> arg;
    quoted = false;
    while (i < n && (quoted || !Blank(s[i]))) {
      if (s[i] == C('\\')) {
        size_t count = 0;
        while (i < n && s[i] == C('\\')) {
          ++count;
          ++i;
        }
        if (i < n && s[i] == C('"')) {
          arg.append(count / 2, C('\\'));
          if (count % 2) {
            arg += C('"');
            ++i;
          }
        } else {
          arg.append(count, C('\\'));
        }
        continue;
      }
      if (s[i] == C('"')) {
        if (quoted && i + 1 < n && s[i + 1] == C('"')) {
          arg += C('"');  // "" inside quotes: a literal quote, still inside
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += s[i++];
    }
    out.push_back(std::move(arg));
  }
  return out;
}

template <class C>
std::basic_string<C> Quote(std::basic_string_view<C> a) {
  bool plain = !a.empty();
  for (C c : a)
    if (Blank(c) || c == C('"') || c == C('\n') || c == C('\v')) plain = false;
  if (plain) return std::basic_string<C>(a);
  std::basic_string<C> out(1, C('"'));
  size_t i = 0;
  while (i < a.size()) {
    size_t count = 0;
    while (i < a.size() && a[i] == C('\\')) {
      ++count;
      ++i;
    }
    if (i == a.size()) {
      out.append(count * 2, C('\\'));  // before the closing quote
      break;
    }
    if (a[i] == C('"')) {
      out.append(count * 2 + 1, C('\\'));
      out += C('"');
    } else {
      out.append(count, C('\\'));
      out += a[i];
    }
    ++i;
  }
  out += C('"');
  return out;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine) { return Split(commandLine); }
std::vector<std::string> SplitCommandLine(std::string_view commandLineUtf8) { return Split(commandLineUtf8); }
std::u16string QuoteCommandLineArgument(std::u16string_view argument) { return Quote(argument); }
std::string QuoteCommandLineArgument(std::string_view argumentUtf8) { return Quote(argumentUtf8); }

}  // namespace zelora::win
