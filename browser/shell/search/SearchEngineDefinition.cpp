#include "browser/shell/search/SearchEngineDefinition.h"

#include <cctype>
#include <vector>

namespace {

bool DefinitionEquals(const std::string& text, const char* word) {
  size_t i = 0;
  for (; word[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return i == text.size();
}

bool DefinitionStarts(const std::string& text, const char* word) {
  for (size_t i = 0; word[i]; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

bool DefinitionSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads one element tag at `at` (on its '<'); false for anything but an allowed element with allowed attributes.
bool ReadDefinitionTag(const std::string& markup, size_t& at) {
  ++at;
  const bool closing = at < markup.size() && markup[at] == '/';
  if (closing) ++at;
  const size_t nameStart = at;
  while (at < markup.size() && std::isalpha(static_cast<unsigned char>(markup[at]))) ++at;
  const std::string name = markup.substr(nameStart, at - nameStart);
  if (!DefinitionEquals(name, "input") && !DefinitionEquals(name, "select") && !DefinitionEquals(name, "option"))
    return false;
  for (;;) {
    while (at < markup.size() && DefinitionSpace(markup[at])) ++at;
    if (at >= markup.size()) return false;  // the tag never closes
    if (markup[at] == '>') {
      ++at;
      return true;
    }
    if (closing) return false;  // an end tag has no attributes
    const size_t attributeStart = at;
    while (at < markup.size() && std::isalpha(static_cast<unsigned char>(markup[at]))) ++at;
    const std::string attribute = markup.substr(attributeStart, at - attributeStart);
    if (!DefinitionEquals(attribute, "type") && !DefinitionEquals(attribute, "name") &&
        !DefinitionEquals(attribute, "value") && !DefinitionEquals(attribute, "selected") &&
        !DefinitionEquals(attribute, "checked"))
      return false;
    while (at < markup.size() && DefinitionSpace(markup[at])) ++at;
    if (at >= markup.size() || markup[at] != '=') continue;  // a bare attribute
    ++at;
    while (at < markup.size() && DefinitionSpace(markup[at])) ++at;
    if (at >= markup.size()) return false;
    const char quote = markup[at];
    if (quote == '\'' || quote == '"') {
      const size_t end = markup.find(quote, at + 1);
      if (end == std::string::npos) return false;
      at = end + 1;
    } else {
      const size_t valueStart = at;
      while (at < markup.size() && !DefinitionSpace(markup[at]) && markup[at] != '>') {
        if (markup[at] == '<' || markup[at] == '\'' || markup[at] == '"' || markup[at] == '=' || markup[at] == '`')
          return false;
        ++at;
      }
      if (at == valueStart) return false;
    }
  }
}

// Markup of allowed elements and plain text (no comments, declarations or other elements).
bool IsDefinitionMarkup(const std::string& markup) {
  size_t at = 0;
  while (at < markup.size()) {
    if (markup[at] != '<') {
      ++at;
      continue;
    }
    if (!ReadDefinitionTag(markup, at)) return false;
  }
  return true;
}

}  // namespace

bool CSearchEngineDefinition::IsUsable(const std::string& definition) {
  if (definition.size() > kMaxBytes) return false;
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() < 6) {
    const size_t feed = definition.find('\n', at);
    if (feed == std::string::npos) break;
    fields.push_back(definition.substr(at, feed - at));
    at = feed + 1;
  }
  if (fields.size() < 5) return false;
  if (fields.size() == 5) {
    fields.push_back(definition.substr(at));  // six fields: no further controls
    fields.emplace_back();
  } else {
    fields.push_back(definition.substr(at));
  }
  for (size_t i = 0; i < 6; ++i) {
    if (fields[i].find('\r') != std::string::npos) return false;
  }
  const std::string& action = fields[1];
  if (!DefinitionStarts(action, "http://") && !DefinitionStarts(action, "https://")) return false;
  if (!DefinitionEquals(fields[2], "get") && !DefinitionEquals(fields[2], "post")) return false;
  // The terms stand between fields 5 and 6 (the component escapes them); the markup is checked as one piece.
  return IsDefinitionMarkup(fields[4] + "x" + fields[5] + fields[6]);
}
