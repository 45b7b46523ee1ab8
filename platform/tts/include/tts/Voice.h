// Voices of the runtime: the eight voice parameters, their ranges, the preset voices, and the settings a
// stretch of text is spoken with (see tts/runtime.h for the meanings).
#pragma once

#include <array>
#include <cstdint>

#include "tts/runtime.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

struct VoiceParamRange {
  int min;
  int max;
};

// The range of voice parameter p (0..7) in the runtime's scale.
VoiceParamRange VoiceParamLimits(int param);
int ClipVoiceParam(int param, int value);

using VoiceParams = std::array<int, TSI_VOICE_PARAM_COUNT>;

// Preset voice n (1..8); speed and volume are the defaults of a new engine.
const VoiceParams& PresetVoice(int n);
// The active voice of a new engine.
VoiceParams DefaultVoice();

// Everything a stretch of text is spoken with.
struct SpeechSettings {
  uint32_t language = TSI_LANG_ENGLISH_US;
  VoiceParams voice = DefaultVoice();
  bool punctuation = false;  // TSI_PARAM_PUNCTUATION
  bool digits = false;       // TSI_PARAM_NUMBERS == 0

  bool operator==(const SpeechSettings&) const = default;
};

}  // namespace zelora::tts

ZELORA_API_END
