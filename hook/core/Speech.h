// CSpeech: the process's writer of the shared record's text block. The hook library never speaks: it writes
// the text with its event code under "TOVHookMutex" and posts "nWmReport" to the reading program.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "HookCommand.h"
#include "WideString.h"
#include "win/types.h"

// Report commands ("nWmReport", high word of wParam 0, command in the low word of lParam).
enum ReportCommand : int {
  AC_STOP = 1,
  AC_REPEAT = 21,
  AC_NUMPAD_STOP = 24,
  AC_LINKS_LIST = 64,
  AC_EDIT_LINE = 66,
  AC_EDIT_MULTI = 67,
  AC_TEXT_HANDOVER = 72,
};

// Event codes (nEventCode: how the reading program speaks szText).
enum SpeechEventCode : int {
  TEXT_SPELL_CLASSES = 26,
  TEXT_CHAR_BY_CHAR = 27,
  TEXT_AS_IS = 28,
  TEXT_WITH_MODE = 33,
  TEXT_DESCRIBE_TOGGLE = 34,
  TEXT_SINGLE_CHAR = 35,
  TEXT_DESCRIBE = 36,
};

// The registered messages of the protocol, registered once per process.
struct TovMessages {
  UINT nWmReport;
  UINT nWmRequest;
  UINT nTovStop;
  static const TovMessages& The();
};

class CSpeech {
 public:
  // How long a writer waits for "TOVHookMutex" before it drops its text.
  static constexpr DWORD kMutexWaitMs = 1000;

  CSpeech() = default;
  virtual ~CSpeech() = default;

  // Hands a text over, or holds it back while the reading program speaks a text whose end is awaited.
  // Throws CTovException("Speech", 99) when the mutex is not had in time.
  void Speak(const CWideString& text, int eventCode, bool interrupt, bool notify, HWND notifyWindow);
  // Hands a text over at once and always asks for RQ_DONE_SPEAKING (line 159 on time-out).
  void SpeakNow(const CWideString& text, int eventCode, bool interrupt, HWND notifyWindow);
  // Hands the held-back text over (line 129 on time-out).
  void FlushPending();
  // Posts AC_STOP.
  void Stop();
  // Speaks resource string `id` with event code 28, interrupting.
  void SpeakString(unsigned id);

  // Posts a report command (wParam = argument word, lParam = command | argument << 16).
  static void PostCommand(int command, WPARAM wParam, int lParamHigh);

  bool HasPending();

  // The exchange buffer. The text goes into szExchange, the window into hwndObject and the report command is
  // posted, all under "TOVHookMutex", so that another process cannot pair its text with this window. Nothing is
  // written while no reading program runs; a text that does not fit raises line 201, a mutex not had in time
  // line 202.
  static void PostExchange(const std::string& ansi, HWND object, int command, int lParamHigh);
  // The exchange text, copied out under the mutex; the buffer is cleared at once (line 203 on time-out).
  static std::string TakeExchange();

 private:
  // Writes the text block, in ANSI and in UTF-16, and posts it to `reader`, the live reading program's window
  // the caller has just found (CSharedSection::LiveReader); the caller holds the mutex.
  void WriteBlock(HWND reader, const CWideString& text, int eventCode, bool interrupt, bool notify,
                  bool setNotifyWindow, HWND notifyWindow, std::uint32_t writer);

  std::mutex pendingLock_;
  CWideString pending_;
  bool pendingNotify_ = false;
  int pendingEventCode_ = 0;
  std::uint32_t pendingWriter_ = 0;
};
