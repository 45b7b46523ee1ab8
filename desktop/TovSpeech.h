// CTovSpeech: the reading program's one speech object. It reads its voice from the browser's settings, opens
// an instance of the speech-output library, turns each text into a speech buffer of voice commands, words and
// index marks, and speaks it through the voice engine it shares with the browser. Its marker listener writes
// the progress and the end of each utterance into the hook library's shared record.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "speech_output/Vekpch.h"
#include "speech_services/SpeechBuffer.h"
#include "speech_services/SpeechEngine.h"
#include "speech_services/UserDictionary.h"
#include "speech_services/VoiceParams.h"
#include "win/types.h"

class CTovSpeech;

class CTovMarkerListener : public IMarkerListener {
 public:
  explicit CTovMarkerListener(CTovSpeech* owner) : m_owner(owner) {}
  virtual ~CTovMarkerListener() = default;
  void markerReached(int mark) override;
  void speechPreempted() override {}

 private:
  CTovSpeech* m_owner;
};

class CTovSpeech {
 public:
  static constexpr int kMaxDelimiters = 63;

  CTovSpeech();
  ~CTovSpeech();
  static CTovSpeech& The();

  // The program folder (trailing '/'): "Messages.TBL" and the browser's folder for the user dictionary.
  void SetProgramFolder(const std::string& folder);
  // Chooses the language and opens the instance: 1 when the program may go on, 0 when it must end.
  int StartEngine();
  void CloseEngine();
  void Speak(const std::string& text, bool interrupt);
  void Stop() { StopEngine(); }
  void StopEngine();

  // The language for a code of "Messages.TBL" (whole text, case-sensitive); 0x0409 for any other.
  static LANGID LanguageForCode(const std::string& code);
  // The language StartEngine chooses: INT "77", else "Messages.TBL"'s [TextToSpeech] Language.
  LANGID ChooseLanguage() const;

  // What Speak puts into the buffer for a text (tests read the records back).
  void PrepareText(const std::string& text, CSpeechBuffer* buffer);
  void SendWord(CSpeechBuffer* buffer, int language, const std::string& word);
  void ApplyVoice(int language, CSpeechBuffer* buffer);
  bool SelectLanguage(int language, CSpeechBuffer* buffer);

  int Id() const { return m_id; }
  CSpeechBuffer& Buffer() { return m_buffer; }
  const std::string& Delimiters() const { return m_delimiters; }
  int ProgressBase() const { return m_progressBase; }
  std::uint32_t LastUtteranceId() const { return m_lastUtterance.load(); }
  // Tests: the user dictionary in use (null: the browser's); not owned. The error box (null: a message box).
  void SetDictionaryForTesting(CUserDictionary* dictionary) { m_dictionaryOverride = dictionary; }
  void SetErrorBoxForTesting(std::function<void(const std::string&)> box) { m_errorBox = std::move(box); }

 private:
  friend class CTovMarkerListener;
  void OnMark(int mark);
  bool IsDelimiter(const std::string& character) const;
  CUserDictionary* Dictionary(int language);

  int m_id = -1;
  CTovMarkerListener m_listener{this};
  CVoiceParams m_current;
  CVoiceParams m_wanted;
  std::unique_ptr<CVekEngine> m_engine;
  CSpeechBuffer m_buffer;
  std::unique_ptr<CUserDictionary> m_dictionary;
  CUserDictionary* m_dictionaryOverride = nullptr;
  std::string m_programFolder;
  LANGID m_dictionaryLanguage = 0;
  std::function<void(const std::string&)> m_errorBox;
  std::string m_delimiters = " ";
  std::atomic<std::uint32_t> m_lastUtterance{0};
  int m_progressBase = 0;
};
