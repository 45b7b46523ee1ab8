#include "tts/InlineCommands.h"

namespace zelora::tts {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads digits from text[i]; saturates instead of overflowing.
uint32_t ReadDigits(std::string_view text, size_t& i) {
  uint32_t v = 0;
  while (i < text.size() && IsDigit(text[i])) {
    if (v <= 99999999) v = v * 10 + static_cast<uint32_t>(text[i] - '0');
    else v = 999999999;
    ++i;
  }
  return v;
}

}  // namespace

std::vector<InlineToken> SplitInlineCommands(std::string_view text) {
  std::vector<InlineToken> tokens;
  size_t textStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '`') {
      ++i;
      continue;
    }
    if (i > textStart) {
      InlineToken t;
      t.text = text.substr(textStart, i - textStart);
      tokens.push_back(std::move(t));
    }
    InlineToken cmd;
    cmd.kind = InlineToken::Kind::kCommand;
    size_t start = i++;
    while (i < text.size() && IsLetter(text[i])) {
      char c = text[i++];
      cmd.name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (i < text.size() && IsDigit(text[i])) {
      cmd.hasNumber = true;
      cmd.number = ReadDigits(text, i);
      if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        ++i;
        cmd.hasFraction = true;
        cmd.fraction = ReadDigits(text, i);
      }
    }
    cmd.text = text.substr(start, i - start);
    tokens.push_back(std::move(cmd));
    textStart = i;
  }
  if (textStart < text.size()) {
    InlineToken t;
    t.text = text.substr(textStart);
    tokens.push_back(std::move(t));
  }
  return tokens;
}

}  // namespace zelora::tts
