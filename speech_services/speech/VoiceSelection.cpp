#include "speech_services/speech/VoiceSelection.h"

#include <optional>

#include "speech_services/settings/Settings.h"

void CVoiceSelection::SelectVoice(int language, int kind, const LineAttributes* attributes) {
  int volume = settings_->GetInt(IntSetting::kPageVoiceVolume);
  int rate = settings_->GetInt(IntSetting::kPageVoiceRate);
  wanted_.flag = settings_->GetBool(BoolSetting::kVoiceFlag);
  // The voice group of the line: voice number, style, rate offset and volume step.
  std::optional<IntSetting> group;
  if (kind == 1) {
    if (!attributes || attributes->object == last_.object) return;
    const LineAttributes& a = *attributes;
    if (a.searchResult) {
      group = IntSetting::kSearchResultVoice;
    } else if (a.visitedLink) {
      group = IntSetting::kVisitedLinkVoice;
    } else if (a.link) {
      group = IntSetting::kLinkVoice;
    } else if (a.listItem) {
      group = IntSetting::kListItemVoice;
    } else if (a.header) {
      group = IntSetting::kHeadingVoice;
    } else if (a.metaText) {
      group = IntSetting::kMetaTextVoice;
    }
    last_ = a;
  } else {
    if (kind == 2 || kind == 3) {
      group = IntSetting::kStatusVoice;
    } else if (kind == 4 || kind == 5) {
      group = IntSetting::kMessageVoice;
    }
    last_.object = nullptr;
  }
  int voice = settings_->GetInt(IntSetting::kPageVoice), style = 0;
  if (group) {
    voice = settings_->GetInt(*group);
    style = settings_->GetInt(*group + 1);
    rate += settings_->GetInt(*group + 2);
    volume += settings_->GetInt(*group + 3);
  }
  wanted_.Merge(voice + 1, volume, rate, language, style == 1 ? 1 : 0, style == 2 ? 1 : 0, -1);
}

bool CVoiceSelection::SwitchLanguage(int language, CSpeechBuffer* buffer) {
  if (!buffer || !engine_) return false;
  int index = engine_->VoiceForLanguage(static_cast<LANGID>(language));
  if (!index) return false;
  buffer->AppendCommand(VOICE_CMD_LANGUAGE, index);
  return true;
}

bool CVoiceSelection::ApplyVoice(int language, CSpeechBuffer* buffer, bool incremental) {
  if (!buffer) return false;
  if (!incremental || wanted_.voice != applied_.voice) {
    buffer->AppendCommand(VOICE_CMD_VOICE, wanted_.voice);
    applied_.volume = applied_.rate = -1;
    if (wanted_.style1 == 0) applied_.style1 = 0;
    if (wanted_.style2 == 0) applied_.style2 = 0;
  }
  if (!incremental || wanted_.language != applied_.language) {
    if (!SwitchLanguage(language, buffer) && !SwitchLanguage(settings_->GetInt(IntSetting::kInstallLanguage), buffer)) {
      buffer->AppendCommand(VOICE_CMD_LANGUAGE, 1);
    }
  }
  if (!incremental || wanted_.volume != applied_.volume) buffer->AppendCommand(VOICE_CMD_VOLUME, wanted_.GetScaledVolume());
  if (!incremental || wanted_.rate != applied_.rate) buffer->AppendCommand(VOICE_CMD_SPEED, wanted_.GetScaledRate());
  if (wanted_.style1 != applied_.style1) buffer->AppendCommand(VOICE_CMD_STYLE1, wanted_.GetBreathValue());
  if (wanted_.style2 != applied_.style2) buffer->AppendCommand(VOICE_CMD_STYLE2, wanted_.GetFlagValue());
  if (wanted_.flag != applied_.flag) buffer->AppendCommand(VOICE_CMD_FLAG, wanted_.flag);
  applied_ = wanted_;
  return true;
}
