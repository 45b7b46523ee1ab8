// SprScanner: reads the runtime's SPR text of one phrase into a phrase record. A longest-match lexer with
// start states; where a token of the current state and a token of every state match the same length, the
// state's own wins.
//
// The SPR text is outside input: a text longer than 1 MiB is refused. A failure is logged and answers 1; the
// scanner never ends the process and writes nothing on the standard output.
//
// The scanner's working values are process-wide, as is the last stress value it keeps from phrase to phrase
// (a syllable opened with "[" takes the stress of the last "[."); callers serialise with the runtime's
// process-wide lock.
#pragma once

#include <cstddef>

#include "SynSentence.h"

namespace zelora::engine {

class SprScanner {
 public:
  static constexpr size_t kMaxText = 1u << 20;
  // `length` counts the terminating NUL. 0 when the record is complete, else 1.
  static int Scan(const char* text, size_t length, druSprPhrase* phrase);
  // The stress kept for "[" syllables (for tests).
  static int LastStress();
};

}  // namespace zelora::engine
