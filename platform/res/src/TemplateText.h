// The line syntax that the text templates of a bundle share: words and quoted texts, ids, UTF-8 checks.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace zelora::res {

struct TemplateToken {
  std::string text;
  bool quoted = false;
};

// Splits a line into words and quoted texts ("\t", "\"" and "\\" are the escapes of a text); false with the
// reason in *error.
bool TokenizeTemplateLine(const std::string& line, std::vector<TemplateToken>* out, std::string* error);
// A decimal id 0 to 65535.
bool ParseTemplateId(const std::string& s, UINT* id);
bool IsValidUtf8Text(const std::string& s);
// Calls `line(number, text)` for every line that is neither blank nor a '#' comment (a byte-order mark and
// carriage returns taken off); stops and answers false when it does.
template <class F>
bool ForEachTemplateLine(const std::string& text, F line) {
  std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  size_t pos = 0;
  int n = 0;
  while (pos < body.size()) {
    size_t nl = body.find('\n', pos);
    std::string one = body.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? body.size() : nl + 1;
    ++n;
    if (!one.empty() && one.back() == '\r') one.pop_back();
    size_t first = one.find_first_not_of(" \t");
    if (first == std::string::npos || one[first] == '#') continue;
    if (!line(n, one)) return false;
  }
  return true;
}

}  // namespace zelora::res
