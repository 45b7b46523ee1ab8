// The parser of MCI command strings (see media/mci.h for what is understood). Any text may come in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::media {

struct MciCommand {
  static constexpr size_t kMaxLength = 4096;  // characters; longer commands are refused

  enum class Verb { kOpen, kPlay, kStop, kStatus, kClose };

  Verb verb = Verb::kOpen;
  std::u16string device;   // the alias, or for open the element when there is no alias
  std::u16string element;  // open: the file
  bool wait = false;
  bool fromStart = false;  // play: "from 0"

  // 0 with `out` filled, or an MCIERR_ code.
  static uint32_t Parse(std::u16string_view text, MciCommand* out);
};

}  // namespace zelora::media

ZELORA_API_END
