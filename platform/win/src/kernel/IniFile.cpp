#include "IniFile.h"

#include <algorithm>

#include "FileSupport.h"
#include "win/text.h"

namespace zelora::win {

std::string IniFile::Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::u16string IniFile::Fold(std::string_view ansi) { return filekit::FoldCase(AnsiToWide(Trim(ansi))); }

IniFile::Line IniFile::ParseLine(std::string_view text) {
  Line line;
  line.text = std::string(text);
  std::string t = Trim(text);
  if (t.empty() || t[0] == ';' || t[0] == '[') return line;
  auto eq = t.find('=');
  if (eq == std::string::npos) return line;
  line.key = Trim(std::string_view(t).substr(0, eq));
  if (line.key.empty()) return line;
  line.value = Trim(std::string_view(t).substr(eq + 1));
  line.isKey = true;
  line.folded = Fold(line.key);
  return line;
}

IniFile::IniFile(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = "\xEF\xBB\xBF";
    text.remove_prefix(3);
  }
  if (!text.empty() && text.find("\r\n") == std::string_view::npos) eol_ = "\n";
  Section* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string t = Trim(raw);
    if (!t.empty() && t[0] == '[') {
      Section s;
      s.header = std::string(raw);
      auto close = t.find(']');
      s.name = Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
      s.folded = Fold(s.name);
      sections_.push_back(std::move(s));
      current = &sections_.back();
      continue;
    }
    Line line = ParseLine(raw);
    if (!current) line.isKey = false;  // keys before the first section belong to none
    (current ? current->lines : preamble_).push_back(std::move(line));
  }
}

std::string IniFile::Text() const {
  std::string out = bom_;
  for (const auto& l : preamble_) out += l.text + eol_;
  for (const auto& s : sections_) {
    out += s.header + eol_;
    for (const auto& l : s.lines) out += l.text + eol_;
  }
  return out;
}

IniFile::Section* IniFile::Find(std::string_view section) {
  std::u16string f = Fold(section);
  for (auto& s : sections_)
    if (s.folded == f) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  return const_cast<IniFile*>(this)->Find(section);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  std::vector<std::u16string> seen;
  for (const auto& s : sections_) {
    if (std::find(seen.begin(), seen.end(), s.folded) != seen.end()) continue;
    seen.push_back(s.folded);
    out.push_back(s.name);
  }
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (l.isKey) out.push_back(l.key);
  return out;
}

std::vector<std::string> IniFile::Entries(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (l.isKey) out.push_back(l.key + "=" + l.value);
  return out;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  std::u16string f = Fold(key);
  for (const auto& l : s->lines)
    if (l.isKey && l.folded == f) return l.value;
  return std::nullopt;
}

IniFile::Section& IniFile::AddSection(std::string_view section) {
  // A blank line before a new section, unless the file is empty or already ends with one.
  const bool empty = sections_.empty() && preamble_.empty();
  std::vector<Line>& last = sections_.empty() ? preamble_ : sections_.back().lines;
  const bool endsBlank = !last.empty() && Trim(last.back().text).empty();
  if (!empty && !endsBlank) last.push_back(ParseLine(""));
  Section n;
  n.name = Trim(section);
  n.header = "[" + n.name + "]";
  n.folded = Fold(n.name);
  sections_.push_back(std::move(n));
  return sections_.back();
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string k = Trim(key), v = Trim(value);
  Section* s = Find(section);
  if (!s) s = &AddSection(section);
  std::u16string f = Fold(k);
  for (auto& l : s->lines) {
    if (!l.isKey || l.folded != f) continue;
    if (l.value == v) return false;
    l.value = v;
    l.text = l.key + "=" + v;
    return true;
  }
  size_t at = s->lines.size();
  while (at > 0 && Trim(s->lines[at - 1].text).empty()) --at;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), ParseLine(k + "=" + v));
  return true;
}

bool IniFile::RemoveKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return false;
  std::u16string f = Fold(key);
  for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
    if (it->isKey && it->folded == f) {
      s->lines.erase(it);
      return true;
    }
  }
  return false;
}

bool IniFile::RemoveSection(std::string_view section) {
  std::u16string f = Fold(section);
  auto before = sections_.size();
  sections_.erase(std::remove_if(sections_.begin(), sections_.end(), [&](const Section& s) { return s.folded == f; }),
                  sections_.end());
  return sections_.size() != before;
}

bool IniFile::ReplaceSection(std::string_view section, const std::vector<std::string>& lines) {
  const std::string before = Text();
  Section* s = Find(section);
  if (!s) s = &AddSection(section);
  // Keep the blank lines that separate the section from the next one.
  std::vector<Line> trailing;
  while (!s->lines.empty() && Trim(s->lines.back().text).empty()) {
    trailing.insert(trailing.begin(), s->lines.back());
    s->lines.pop_back();
  }
  s->lines.clear();
  for (const auto& l : lines) s->lines.push_back(ParseLine(l));
  s->lines.insert(s->lines.end(), trailing.begin(), trailing.end());
  return Text() != before;
}

}  // namespace zelora::win
