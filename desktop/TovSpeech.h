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
#include "speech_services/speech/SpeechBuffer.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/dictionary/UserDictionary.h"
#include "speech_services/speech/VoiceParams.h"
#include "win/types.h"

class CTovSpeech;

class CTovMarkerListener : public IMarkerListener {
 public:
  explicit CTovMarkerListener(CTovSpeech* owner) : owner_(owner) {}
  virtual ~CTovMarkerListener() = default;
  void markerReached(int mark) override;
  void speechPreempted() override;

 private:
  CTovSpeech* owner_;
};

class CTovSpeech {
 public:
  static constexpr int kMaxDelimiters = 63;

  CTovSpeech();
  ~CTovSpeech();
  static CTovSpeech& The();

  // The program folder (trailing '/'): "Messages.TBL" and the browser's folder for the user dictionary.
  void SetProgramFolder(const std::string& folder);
  // What start-up does where speech cannot start at once: the set-up of the speech runtime, run once when no
  // runtime is set up (an account where the installation's set-up never ran; true when it succeeded), and a
  // voice outside the speech-output library that says why the program ends.
  void SetStartAids(std::function<bool()> setUpRuntime, std::function<void(const std::string&)> sayElsewhere) {
    setUpRuntime_ = std::move(setUpRuntime);
    sayElsewhere_ = std::move(sayElsewhere);
  }
  // Chooses the language and opens the instance: 1 when the program may go on, 0 when it must end.
  int StartEngine();
  void CloseEngine();
  void Speak(const std::string& text, bool interrupt);
  void Stop() { StopEngine(); }
  void StopEngine();
  // Waits until what was spoken has been said to its end (or was stopped), pausing with TovSleep, for at
  // most `limitMs`.
  void WaitUntilSaid(DWORD limitMs);

  // The language for a code of "Messages.TBL" (whole text, case-sensitive); 0x0409 for any other.
  static LANGID LanguageForCode(const std::string& code);
  // The language StartEngine chooses: INT "77", else "Messages.TBL"'s [TextToSpeech] Language.
  LANGID ChooseLanguage() const;

  // What Speak puts into the buffer for a text (tests read the records back).
  void PrepareText(const std::string& text, CSpeechBuffer* buffer);
  // False when the word did not fit the buffer beside the marks that close the utterance (nothing was added).
  bool SendWord(CSpeechBuffer* buffer, int language, const std::string& word);
  void ApplyVoice(int language, CSpeechBuffer* buffer);
  bool SelectLanguage(int language, CSpeechBuffer* buffer);

  int Id() const { return id_; }
  CSpeechBuffer& Buffer() { return buffer_; }
  const std::string& Delimiters() const { return delimiters_; }
  int ProgressBase() const { return progressBase_; }
  std::uint32_t LastUtteranceId() const { return lastUtterance_.load(); }
  // Tests: the user dictionary in use (null: the browser's); not owned. The error box (null: a message box).
  void SetDictionaryForTesting(CUserDictionary* dictionary) { dictionaryOverride_ = dictionary; }
  void SetErrorBoxForTesting(std::function<void(const std::string&)> box) { errorBox_ = std::move(box); }

 private:
  friend class CTovMarkerListener;
  void OnMark(int mark);
  void OnPreempted();
  bool IsDelimiter(const std::string& character) const;
  // Sizes of the buffer's records (SpeechBuffer.h), and the room always kept for the closing progress and end
  // marks of an utterance.
  static constexpr std::size_t kIndexRecordBytes = 12;
  static constexpr std::size_t kTextRecordBytes = 8;
  static constexpr std::size_t kClosingBytes = 2 * kIndexRecordBytes;
  static bool HasRoom(const CSpeechBuffer& buffer, std::size_t bytes);
  // Appends a text record when it leaves the closing room; false otherwise.
  static bool AppendWithin(CSpeechBuffer* buffer, const std::string& text);
  CUserDictionary* Dictionary(int language);

  int id_ = -1;
  CTovMarkerListener listener_{this};
  CVoiceParams current_;
  CVoiceParams wanted_;
  std::unique_ptr<CVekEngine> engine_;
  CSpeechBuffer buffer_;
  std::unique_ptr<CUserDictionary> dictionary_;
  CUserDictionary* dictionaryOverride_ = nullptr;
  std::string programFolder_;
  LANGID dictionaryLanguage_ = 0;
  std::function<void(const std::string&)> errorBox_;
  std::function<bool()> setUpRuntime_;
  std::function<void(const std::string&)> sayElsewhere_;
  std::atomic<int> endsDue_{0};  // end marks of the texts sent that neither came back nor were stopped
  std::string delimiters_ = " ";
  std::atomic<std::uint32_t> lastUtterance_{0};
  int progressBase_ = 0;
};
