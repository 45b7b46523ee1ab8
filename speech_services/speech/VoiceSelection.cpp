#include "speech_services/speech/VoiceSelection.h"

#include "speech_services/settings/Settings.h"

void CVoiceSelection::SelectVoice(int language, int kind, const LineAttributes* attributes) {
  int volume = settings_->GetInt(8);
  int rate = settings_->GetInt(7);
  wanted_.flag = settings_->GetBool(21);
  int group = -1;
  if (kind == 1) {
    if (!attributes || attributes->object == last_.object) return;
    const LineAttributes& a = *attributes;
    group = a.searchResult ? 18 : a.visitedLink ? 22 : a.link ? 26 : a.listItem ? 30 : a.header ? 34 : a.metaText ? 38 : -1;
    last_ = a;
  } else {
    group = (kind == 2 || kind == 3) ? 14 : (kind == 4 || kind == 5) ? 10 : -1;
    last_.object = nullptr;
  }
  int voice = settings_->GetInt(9), style = 0;
  if (group >= 0) {
    voice = settings_->GetInt(group);
    style = settings_->GetInt(group + 1);
    rate += settings_->GetInt(group + 2);
    volume += settings_->GetInt(group + 3);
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
    if (!SwitchLanguage(language, buffer) && !SwitchLanguage(settings_->GetInt(77), buffer)) {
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
