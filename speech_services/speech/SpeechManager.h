// CSpeechManager: the browser's speech output. Each line list it is handed becomes one utterance: per line
// a voice, an index mark at the line start and before each word, the prepared text; the voice engine sends
// it whole and starts the talk with its end mark. Marks that come back move the reading position and play
// sound cues; the manager also plays the opening and closing sounds, speaks short texts for dialogs and stops
// reading when another process takes the speech over.
//
// Threads: the manager lives on the UI thread and owns a message-only window there. Its marker listener, on
// the speech-output library's monitor thread, only posts to that window ("SPCH_MARKER" with the mark, and a
// private message for preemption), so marks and preemption are handled on the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "speech_output/Vekpch.h"
#include "speech_services/dictionary/CharNamer.h"
#include "speech_services/speech/CuePlayer.h"
#include "speech_services/lines/LineListOutput.h"
#include "speech_services/speech/SpeechEngine.h"
#include "speech_services/speech/SpeechPosition.h"
#include "speech_services/speech/SpeechQueue.h"
#include "speech_services/speech/SyncQueue.h"
#include "speech_services/speech/TextPreparation.h"
#include "speech_services/speech/VoiceSelection.h"
#include "speech_services/dictionary/WordMap.h"
#include "com/ptr.h"
#include "win/user.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CSettings;

// What the manager takes from its surroundings; every member may be left empty for the program's own.
struct SpeechManagerServices {
  std::function<DWORD()> tick;                             // GetTickCount
  std::function<void(DWORD)> sleep;                        // Sleep
  std::function<void(const std::string&)> notice;          // a message box with an OK button
  std::unique_ptr<ICuePlayer> cues;                        // CreateCuePlayer()
};

class CSpeechManager : public ILineListOutput {
 public:
  static constexpr DWORD kThrottleInterval = 1000;
  // The private message of preemption (the listener posts it to the manager's window).
  static constexpr UINT kPreemptedMessage = WM_APP + 0x2A1;

  CSpeechManager(CSettings* settings, ILineListOutput* cursor, SpeechManagerServices services = {});
  ~CSpeechManager() override;
  CSpeechManager(const CSpeechManager&) = delete;
  CSpeechManager& operator=(const CSpeechManager&) = delete;

  // ILineListOutput: a list becomes one utterance; Stop silences speech and forgets the queued positions.
  void SetLines(CLineList* lines) override { Speak(lines); }
  void Stop() override;
  void Speak(CLineList* lines);

  void OnMarker(int mark);
  void StopReading();
  int IsSpeaking();
  int SetRate(int rate);
  // -1 for language, voice, rate or volume: INT 77, INT 9, INT 7, INT 8.
  int SpeakText(const char* text, int language, int voice, int style, int rate, int volume, bool cue);

  void SetThrottle(bool on) { throttle_ = on; }
  bool IsThrottled() const { return throttle_; }
  void SetClosingSoundPlayed(bool played) { closingPlayed_ = played; }
  CSpeechEngine* Engine() { return engine_.get(); }
  HWND Window() const { return window_; }
  int InstanceId() const { return id_; }
  UINT MarkerMessage() const { return markerMessage_; }
  UINT StopSpeakingMessage() const { return stopMessage_; }

 private:
  class Listener;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void PlayCue(const std::string& name);
  // Prepares a line's text into the utterance; a text too long for one utterance is talked in parts as it
  // goes (offset as CTextPreparation::PrepareText takes it).
  void PrepareInParts(const CTextPreparation::Options& options, int language, std::string_view text,
                      CSpeechBuffer* buffer, int offset, const CharChain* chain);
  void ClearPositions();

  CSettings* settings_;
  ILineListOutput* cursor_;
  SpeechManagerServices services_;
  std::string folder_;
  HWND window_ = nullptr;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<CCharNamer> namer_;
  CSpeechQueue pool_;
  std::unique_ptr<CVekEngine> engine_;
  std::unique_ptr<CVoiceSelection> voices_;
  std::unique_ptr<CWordMap> words_;
  std::unique_ptr<CTextPreparation> preparation_;
  std::mutex lock_;
  CSyncQueue<CSpeechPosition> positions_;
  std::unique_ptr<CSpeechPosition> current_;
  zelora::com::ComPtr<IDaxPacketAttributes> lastAttributes_;
  std::string lastCue_;
  int id_ = 0;
  bool closingPlayed_ = false;
  bool throttle_ = false;
  DWORD lastStop_ = 0;
  UINT stopMessage_ = 0;
  UINT markerMessage_ = 0;
};

ZELORA_API_END
