// The shared line syntax of text templates.
#include "TemplateText.h"

#include <cctype>

#include "win/text.h"

namespace zelora::res {

bool TokenizeTemplateLine(const std::string& line, std::vector<TemplateToken>* out, std::string* error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    TemplateToken t;
    if (line[i] == '"') {
      t.quoted = true;
      bool closed = false;
      for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c != '\\') {
          t.text.push_back(c);
          continue;
        }
        char next = i + 1 < line.size() ? line[i + 1] : '\0';
        if (next == 't') t.text.push_back('\t');
        else if (next == '"' || next == '\\') t.text.push_back(next);
        else return *error = "unknown escape in a text", false;
        ++i;
      }
      if (!closed) return *error = "a text without its closing quote", false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') t.text.push_back(line[i++]);
    }
    out->push_back(std::move(t));
  }
  return true;
}

bool ParseTemplateId(const std::string& s, UINT* id) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  unsigned long v = std::stoul(s);
  if (v > 0xFFFF) return false;
  *id = static_cast<UINT>(v);
  return true;
}

bool IsValidUtf8Text(const std::string& s) { return win::WideToUtf8(win::Utf8ToWide(s)) == s; }

}  // namespace zelora::res
