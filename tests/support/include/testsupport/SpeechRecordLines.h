// A prepared speech buffer's records as short lines, for tests to compare: M<item> for a mark of kind 1 (with "?"
// after the item for a mark of another kind), C<command>=<value>, T:<text>.
#pragma once

#include <string>
#include <vector>

#include "speech_services/speech/SpeechBuffer.h"

namespace zelora::test {

inline std::vector<std::string> SpeechRecordLines(CSpeechBuffer& buffer) {
  std::vector<std::string> out;
  SpeechRecord r;
  for (bool more = buffer.First(&r); more; more = buffer.Next(&r)) {
    if (r.type == SPEECH_INDEX) {
      out.push_back("M" + std::to_string(r.value2 & 0xFFFF) + (r.value1 == 1 ? "" : "?"));
    } else if (r.type == SPEECH_COMMAND) {
      out.push_back("C" + std::to_string(r.value1) + "=" + std::to_string(r.value2));
    } else {
      out.push_back(std::string("T:") + r.text);
    }
  }
  return out;
}

}  // namespace zelora::test
