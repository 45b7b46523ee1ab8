// CAnnouncer: the queue through which the browser says or shows a message. Each of its three channels (speak,
// status, speak and show) keeps its last line as a one-line list and hands it to the outputs registered on it.
#pragma once

#include <vector>

#include "mfc/String.h"
#include "speech_services/lines/LineList.h"
#include "speech_services/lines/LineListOutput.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

class CAnnouncer {
 public:
  CAnnouncer();
  virtual ~CAnnouncer() = default;
  CAnnouncer(const CAnnouncer&) = delete;
  CAnnouncer& operator=(const CAnnouncer&) = delete;

  // Registers an output on a channel (not owned; a null output is ignored).
  void AddSpeakOutput(ILineListOutput* output);
  void AddStatusOutput(ILineListOutput* output);
  void AddShowOutput(ILineListOutput* output);

  // Announces a text on a channel; with flush, every output of the channel is stopped first. A channel
  // without outputs keeps its previous line.
  void Speak(const CString& text, bool flush);
  void SpeakStatus(const CString& text, bool flush);
  void SpeakAndShow(const CString& text, bool flush);

  // A message for the page being loaded to wait for: the start of a load stops speech, which would cut off
  // what start-up has to say. SayHeld says (and shows) the messages held so far, in order, without flush, when
  // the page is shown and before it is read.
  void Hold(const CString& text);
  void SayHeld();

 private:
  struct Channel {
    explicit Channel(int k) : kind(k) {}
    int kind;
    std::vector<ILineListOutput*> outputs;
    CLineList line;
  };
  static void Add(Channel& channel, ILineListOutput* output);
  static void Announce(Channel& channel, const CString& text, bool flush);

  Channel speak_;
  Channel status_;
  Channel show_;
  std::vector<CString> held_;
};

ZELORA_API_END
