#include "browser/reader/Announcer.h"

#include "win/language.h"

CAnnouncer::CAnnouncer() : speak_(LINE_SPOKEN), status_(LINE_STATUS), show_(LINE_MESSAGE) {}

void CAnnouncer::AddSpeakOutput(ILineListOutput* output) { Add(speak_, output); }
void CAnnouncer::AddStatusOutput(ILineListOutput* output) { Add(status_, output); }
void CAnnouncer::AddShowOutput(ILineListOutput* output) { Add(show_, output); }

void CAnnouncer::Speak(const CString& text, bool flush) { Announce(speak_, text, flush); }
void CAnnouncer::SpeakStatus(const CString& text, bool flush) { Announce(status_, text, flush); }
void CAnnouncer::SpeakAndShow(const CString& text, bool flush) { Announce(show_, text, flush); }

void CAnnouncer::Hold(const CString& text) { held_.push_back(text); }

void CAnnouncer::SayHeld() {
  std::vector<CString> held;
  held.swap(held_);
  for (const CString& text : held) SpeakAndShow(text, /*flush=*/false);
}

void CAnnouncer::Add(Channel& channel, ILineListOutput* output) {
  if (output) channel.outputs.push_back(output);
}

void CAnnouncer::Announce(Channel& channel, const CString& text, bool flush) {
  if (channel.outputs.empty()) return;
  if (flush) {
    for (ILineListOutput* output : channel.outputs) output->Stop();
  }
  channel.line.Clear();
  channel.line.Add(new CLineRecord(channel.kind, text.Str(), GetUserDefaultLangID(), 0, text.GetLength()));
  for (ILineListOutput* output : channel.outputs) output->SetLines(&channel.line);
}
