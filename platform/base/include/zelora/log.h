// The libraries' diagnostics: lines for whoever runs the program, about what a library could not do or had to
// mend (a refused file, a damaged table, a hook library that is not loaded). Every library writes them here, and
// here they go to the standard error stream, one line in one write, so that lines of several threads or
// processes never mix. A program's own messages to its user on the command line (usage lines, exit reasons) are
// the program's business and do not come through here.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace zelora::log {

// Writes `text` as one line: a line end is added unless the text ends with one. A line of up to 1 KiB is put
// together on the stack, so that a report from a process in trouble (a broken invariant) needs no allocation.
inline void Write(std::string_view text) {
  const bool ended = !text.empty() && text.back() == '\n';
  char small[1024];
  std::string large;
  char* line = small;
  if (text.size() + 1 > sizeof small) {
    large.resize(text.size() + 1);
    line = large.data();
  }
  text.copy(line, text.size());
  std::size_t length = text.size();
  if (!ended) line[length++] = '\n';
  std::fwrite(line, 1, length, stderr);
  std::fflush(stderr);
}

// Writes a line made from a printf format and its arguments.
[[gnu::format(printf, 1, 2)]] inline void Writef(const char* format, ...) {
  char small[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    Write(std::string_view(small, static_cast<std::size_t>(n)));
    return;
  }
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<std::size_t>(n));
  Write(text);
}

}  // namespace zelora::log
