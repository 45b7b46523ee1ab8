#include "tts/Voice.h"

#include <algorithm>

namespace zelora::tts {

namespace {

constexpr VoiceParamRange kRanges[TSI_VOICE_PARAM_COUNT] = {
    {0, 1}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 100}, {0, 250}, {0, 100},
};

// gender, head size, pitch, fluctuation, word gap, breathiness, speed, volume
const VoiceParams kPresets[TSI_PRESET_COUNT] = {
    {0, 50, 50, 50, 0, 0, 50, 75},  // 1 adult male
    {1, 50, 60, 55, 0, 0, 50, 75},  // 2 adult female
    {1, 10, 90, 70, 0, 0, 50, 75},  // 3 child
    {0, 30, 62, 55, 0, 0, 50, 75},  // 4 young male
    {1, 75, 40, 35, 0, 0, 50, 75},  // 5 elderly female
    {0, 75, 30, 35, 0, 0, 50, 75},  // 6 elderly male
    {1, 30, 75, 70, 0, 0, 50, 75},  // 7 bright female
    {0, 90, 15, 40, 0, 0, 50, 75},  // 8 deep male
};

}  // namespace

VoiceParamRange VoiceParamLimits(int param) {
  if (param < 0 || param >= TSI_VOICE_PARAM_COUNT) return {0, -1};
  return kRanges[param];
}

int ClipVoiceParam(int param, int value) {
  VoiceParamRange r = VoiceParamLimits(param);
  return std::clamp(value, r.min, std::max(r.min, r.max));
}

const VoiceParams& PresetVoice(int n) { return kPresets[std::clamp(n, 1, TSI_PRESET_COUNT) - 1]; }

VoiceParams DefaultVoice() { return kPresets[0]; }

}  // namespace zelora::tts
