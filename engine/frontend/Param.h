// Param: the reader of a voice's configuration text ("synthInfo", stanza "SYNTH") and of an image's offsets
// text ("ReadOnlyMemoryOffset", stanza "OFFSET").
//
// A stanza begins at a line whose first character is not white space and is named by what that line begins
// with. Its items are the following lines that begin with a blank or a tab, "key = value"; lines of only
// white space are skipped, and the first other line ends the stanza. A value is one token, or a double-quoted
// string up to the next unescaped '"' (a backslash keeps itself and the character after it); at most 1023
// characters are kept.
//
// Voice files are outside input: a file larger than 64 MiB, or with a line longer than 1023 characters, is
// refused (logged) and the reader then holds no text, so every look-up fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "Cout.h"

namespace zelora::engine {

class Param {
 public:
  static constexpr size_t kMaxFileBytes = 64u << 20;
  static constexpr size_t kMaxLine = 1023;
  static constexpr size_t kMaxValue = 1023;

  Param() = default;
  ~Param();
  Param(const Param&) = delete;
  Param& operator=(const Param&) = delete;

  // Loads a file (read through the runtime's file reader). False when refused or unreadable (logged).
  bool init(const char* fileName);
  // Takes a copy of `length` bytes.
  bool init(const char* buffer, size_t length);

  bool HasText() const { return loaded_; }
  const std::string& Text() const { return text_; }

  // 1 when the stanza was found (it becomes the current one), else 0. A null name moves to the stanza after
  // the current one.
  int selectStanza(const char* name);
  // The value of the first item of the current stanza with exactly this key.
  std::optional<std::string> getItem(const char* key);
  // Appends a line end and `text`, then selects the current stanza again by its name.
  void appendText(const char* text);

  COUT& Debug() { return cout_; }

 private:
  size_t LineEnd(size_t pos) const;

  COUT cout_;
  std::string text_;
  bool loaded_ = false;
  std::string fileName_;
  size_t stanza_ = std::string::npos;
  std::string stanzaName_;
};

}  // namespace zelora::engine
