// Vocabulary: a numbered list of symbols read from a voice's symbol file. Symbols are numbered from 0 in the
// order read (a token given twice gets two numbers); look-ups by text search linearly, in file order.
//
// Symbol file: text lines of at most 1023 characters, tokens separated by blanks, tabs, CR and LF. A file
// with a longer line, or with more than 65535 symbols (numbers are stored in 16 bits), is refused: the
// vocabulary then has no symbols and is not loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Cout.h"

namespace zelora::engine {

class CVandrelInst;

class Vocabulary {
 public:
  static constexpr size_t kMaxLine = 1023;
  static constexpr size_t kMaxSymbols = 65535;

  // A vocabulary record. The voice's structures are loaded from their files; `fromImage` is set to 0.
  static std::unique_ptr<Vocabulary> create(CVandrelInst* inst, const char* blockName, int* fromImage);

  Vocabulary() = default;
  // Reads `file` unless `fromImage` is set.
  Vocabulary(const char* file, CVandrelInst* inst, int fromImage);

  // Reads the symbol file; false when it cannot be read or is refused (logged).
  bool init(const char* file, CVandrelInst* inst = nullptr);
  // Appends a symbol (for voices built in memory); its number.
  int Add(const std::string& symbol);

  // The number of the first symbol equal to `text`, or -1.
  int reverse_spelling_of(const char* text) const;
  // The text of symbol `number`, or null.
  const char* spelling_of(int number) const;
  int Count() const { return static_cast<int>(symbols_.size()); }
  bool Loaded() const { return loaded_; }

 private:
  COUT cout_;
  std::vector<std::string> symbols_;
  bool loaded_ = false;
};

// The phone code of a name: its first four characters packed first-lowest.
uint32_t PhoneCode(const std::string& name);

}  // namespace zelora::engine
