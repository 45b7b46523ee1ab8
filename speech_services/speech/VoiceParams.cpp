#include "speech_services/speech/VoiceParams.h"

#include <algorithm>
#include <cmath>

CVoiceParams* CreateVoiceParams(const char*) { return new CVoiceParams; }

CVoiceParams& CVoiceParams::operator=(const CVoiceParams& other) {
  volume = other.volume;
  rate = other.rate;
  language = other.language;
  voice = other.voice;
  flag = other.flag;
  style2 = other.style2;
  style1 = other.style1;
  return *this;
}

bool CVoiceParams::operator==(const CVoiceParams& o) const {
  return volume == o.volume && rate == o.rate && language == o.language && voice == o.voice && flag == o.flag &&
         style2 == o.style2 && style1 == o.style1;
}

int CVoiceParams::VoiceForElement(int type, int kind) const {
  static const int kVoices[2][3] = {{3, 2, 7}, {3, 1, 8}};
  if (type >= 0 && type <= 2 && kind >= 0 && kind <= 2) return kVoices[type == 0 ? 0 : 1][kind];
  return voice;
}

int CVoiceParams::GetScaledRate() const {
  if (rateMax <= 0) return 0;
  long long scaled = static_cast<long long>(rate - rateMin) * 250 / rateMax;
  return static_cast<int>(std::clamp<long long>(scaled, 0, 250));
}

int CVoiceParams::GetScaledVolume() const {
  double v = std::ceil((std::log2(std::max(volume, 0) + 1.0) - 7) * 10 + 10);
  return static_cast<int>(std::clamp(v, 0.0, 100.0));
}

void CVoiceParams::Merge(int newVoice, int newVolume, int newRate, int newLanguage, int newStyle1, int newStyle2,
                         int newFlag) {
  if (newVoice != -1) voice = newVoice;
  if (newVolume != -1) volume = newVolume;
  if (newRate != -1) rate = newRate;
  if (newLanguage != -1) language = newLanguage;
  if (newStyle1 != -1) style1 = newStyle1;
  if (newStyle2 != -1) style2 = newStyle2;
  if (newFlag != -1) flag = newFlag;
}
