#include "media/MciCommand.h"

#include <vector>

#include "media/mci.h"
#include "win/text.h"

namespace zelora::media {

namespace {

struct Word {
  size_t begin;
  size_t end;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::vector<Word> SplitWords(std::u16string_view text) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const size_t begin = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > begin) words.push_back({begin, i});
  }
  return words;
}

bool Is(std::u16string_view text, const Word& w, std::u16string_view keyword) {
  if (w.end - w.begin != keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    char16_t c = text[w.begin + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

std::u16string Text(std::u16string_view text, const Word& w) {
  return std::u16string(text.substr(w.begin, w.end - w.begin));
}

// The keywords that may follow an open's element: "type X", "alias X" and "wait", each at most once.
// 0 when words[from..] are such a list.
uint32_t ParseOpenKeywords(std::u16string_view text, const std::vector<Word>& words, size_t from,
                           MciCommand* cmd, std::u16string* type) {
  bool haveType = false, haveAlias = false;
  for (size_t i = from; i < words.size(); ++i) {
    if (Is(text, words[i], u"type") || Is(text, words[i], u"alias")) {
      const bool isType = Is(text, words[i], u"type");
      if ((isType && haveType) || (!isType && haveAlias)) return MCIERR_UNRECOGNIZED_KEYWORD;
      if (i + 1 >= words.size()) return MCIERR_MISSING_STRING_ARGUMENT;
      (isType ? haveType : haveAlias) = true;
      (isType ? *type : cmd->device) = Text(text, words[++i]);
    } else if (Is(text, words[i], u"wait") && !cmd->wait) {
      cmd->wait = true;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return 0;
}

uint32_t ParseOpen(std::u16string_view rest, MciCommand* cmd) {
  std::u16string type;
  size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  if (i == rest.size()) return MCIERR_MISSING_DEVICE_NAME;
  if (rest[i] == u'"') {
    const size_t close = rest.find(u'"', i + 1);
    if (close == std::u16string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
    cmd->element = std::u16string(rest.substr(i + 1, close - i - 1));
    const std::u16string_view after = rest.substr(close + 1);
    if (!after.empty() && !IsBlank(after[0])) return MCIERR_EXTRA_CHARACTERS;
    const uint32_t r = ParseOpenKeywords(after, SplitWords(after), 0, cmd, &type);
    if (r) return r;
  } else {
    // The element runs up to the earliest word from which the rest is a list of keywords, so a file name
    // may hold blanks and even the keywords themselves.
    const std::vector<Word> words = SplitWords(rest);
    size_t split = 1;
    for (; split < words.size(); ++split) {
      MciCommand probe;
      std::u16string probeType;
      if (ParseOpenKeywords(rest, words, split, &probe, &probeType) == 0) break;
    }
    cmd->element = std::u16string(rest.substr(words[0].begin, words[split - 1].end - words[0].begin));
    const uint32_t r = ParseOpenKeywords(rest, words, split, cmd, &type);
    if (r) return r;
  }
  if (cmd->element.empty()) return MCIERR_FILENAME_REQUIRED;
  if (!type.empty() && lstrcmpiW(type.c_str(), u"sequencer") != 0) return MCIERR_INVALID_DEVICE_NAME;
  if (cmd->device.empty()) cmd->device = cmd->element;
  return 0;
}

}  // namespace

uint32_t MciCommand::Parse(std::u16string_view text, MciCommand* out) {
  if (text.size() > kMaxLength) return MCIERR_PARAM_OVERFLOW;
  const std::vector<Word> words = SplitWords(text);
  if (words.empty()) return MCIERR_MISSING_COMMAND_STRING;
  MciCommand cmd;
  const Word& verb = words[0];
  if (Is(text, verb, u"open")) {
    cmd.verb = Verb::kOpen;
    const uint32_t r = ParseOpen(text.substr(verb.end), &cmd);
    if (r) return r;
    *out = std::move(cmd);
    return 0;
  }
  if (Is(text, verb, u"play")) {
    cmd.verb = Verb::kPlay;
  } else if (Is(text, verb, u"stop")) {
    cmd.verb = Verb::kStop;
  } else if (Is(text, verb, u"status")) {
    cmd.verb = Verb::kStatus;
  } else if (Is(text, verb, u"close")) {
    cmd.verb = Verb::kClose;
  } else {
    return MCIERR_UNRECOGNIZED_COMMAND;
  }
  if (words.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
  cmd.device = Text(text, words[1]);
  bool haveMode = false;
  for (size_t i = 2; i < words.size(); ++i) {
    if (Is(text, words[i], u"wait") && !cmd.wait) {
      cmd.wait = true;
    } else if (cmd.verb == Verb::kPlay && Is(text, words[i], u"from") && !cmd.fromStart) {
      if (i + 1 >= words.size()) return MCIERR_MISSING_PARAMETER;
      const std::u16string value = Text(text, words[++i]);
      if (value.find_first_not_of(u"0123456789") != std::u16string::npos) return MCIERR_BAD_INTEGER;
      if (value.find_first_not_of(u'0') != std::u16string::npos) return MCIERR_OUTOFRANGE;
      cmd.fromStart = true;
    } else if (cmd.verb == Verb::kStatus && Is(text, words[i], u"mode") && !haveMode) {
      haveMode = true;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (cmd.verb == Verb::kStatus && !haveMode) return MCIERR_MISSING_PARAMETER;
  *out = std::move(cmd);
  return 0;
}

}  // namespace zelora::media
