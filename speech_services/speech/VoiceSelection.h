// CVoiceSelection: the voice of each line of an utterance. It keeps the set wanted for the next line and the
// set last applied, chooses the wanted set from the numbered settings by line kind and page-line attributes,
// and writes only the differences into a speech buffer as voice commands.
#pragma once

#include "speech_services/speech/SpeechBuffer.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/VoiceParams.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

// The attributes of a page line that choose its voice; `object` identifies the attribute record.
struct LineAttributes {
  const void* object = nullptr;
  bool searchResult = false;
  bool visitedLink = false;
  bool link = false;
  bool metaText = false;
  bool listItem = false;
  bool header = false;
  int activateableEvents = 0;
};

class CVoiceSelection {
 public:
  CVoiceSelection(CSettings* settings, CSpeechEngine* engine) : settings_(settings), engine_(engine) {}

  // Fills the wanted set for a line of `kind` (1 page text, 2 and 3 status, 4 and 5 messages).
  void SelectVoice(int language, int kind, const LineAttributes* attributes);
  // Writes the commands for what differs (everything when not incremental); false for a null buffer.
  bool ApplyVoice(int language, CSpeechBuffer* buffer, bool incremental);
  // Adds the language command of the engine's voice for a language; false when there is none.
  bool SwitchLanguage(int language, CSpeechBuffer* buffer);
  // Forgets the applied voice, so the next line applies in full.
  void ForgetApplied() { applied_ = CVoiceParams(); }

  CVoiceParams& Wanted() { return wanted_; }
  CVoiceParams& Applied() { return applied_; }

 private:
  CSettings* settings_;
  CSpeechEngine* engine_;
  CVoiceParams wanted_;
  CVoiceParams applied_;
  LineAttributes last_;
};

ZELORA_API_END
