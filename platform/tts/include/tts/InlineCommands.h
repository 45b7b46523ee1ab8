// Splitting text into plain text and inline commands: a backquote, a run of ASCII letters and an optional
// number (digits, optionally "." and digits). See tts/runtime.h for the commands the runtime knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

struct InlineToken {
  enum class Kind { kText, kCommand };
  Kind kind = Kind::kText;
  std::string_view text;  // Text: the text; Command: the whole command with its backquote
  std::string name;       // Command: the letters, lower case
  bool hasNumber = false;
  uint32_t number = 0;    // the digits before the dot (saturating at 999999999)
  bool hasFraction = false;
  uint32_t fraction = 0;  // the digits after the dot (saturating)
};

std::vector<InlineToken> SplitInlineCommands(std::string_view text);

}  // namespace zelora::tts

ZELORA_API_END
