// CSpeechEngine: what speaks a speech buffer. CVekEngine speaks through the speech-output library Vekpch.
#pragma once

#include <string>

#include "speech_services/speech/SpeechBuffer.h"
#include "win/language.h"
#include "win/types.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSpeechEngine {
 public:
  virtual ~CSpeechEngine() = default;
  // Sends every record of the buffer; 0, -1 for a null buffer, else the first failure of the library.
  virtual int Speak(CSpeechBuffer* buffer, int id) = 0;
  // The language index (1 to 20) of the voice for a LANGID; 0 for none.
  virtual int VoiceForLanguage(LANGID language) = 0;
  virtual int GetVoiceCount() = 0;
};

// Voice commands of speech buffers.
#define VOICE_CMD_FLAG 1       // vekSetParameter(id, 1, value)
#define VOICE_CMD_LANGUAGE 2   // language by index
#define VOICE_CMD_VOICE 3      // preset voice 1 to 8
#define VOICE_CMD_VOLUME 4
#define VOICE_CMD_SPEED 5
#define VOICE_CMD_STYLE1 6
#define VOICE_CMD_STYLE2 7

// The engine over Vekpch. Text records can never steer the voice: every inline command character of the
// runtime in them is sent as a blank; commands come only from voice command records.
class CVekEngine : public CSpeechEngine {
 public:
  static constexpr int kMaxVoices = 20;

  int Speak(CSpeechBuffer* buffer, int id) override;
  int VoiceForLanguage(LANGID language) override;
  int GetVoiceCount() override { return voiceCount_; }
  // Asks the runtime which language indices it accepts.
  void ProbeVoices(int id);
  // The index when it is above 0 and among the voices, else 0.
  int HasVoice(int index) const;
  int CurrentLanguage() const { return currentLanguage_; }
  // The inline command text of a voice command, "" when it sends nothing (command 1 has no text).
  static std::string CommandText(int command, int value);

 private:
  int voices_[kMaxVoices + 1] = {};
  int voiceCount_ = 0;
  int currentLanguage_ = 0;
  std::string commandChars_;
  bool commandCharsKnown_ = false;
};

CSpeechEngine* CreateVekEngine(const char* name);

ZELORA_API_END
