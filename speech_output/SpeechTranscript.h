// SpeechTranscript: what a process said, written beside its recording. When ZELORA_AUDIO_FILE names the file
// the audio goes to (tests, recordings), the text of each utterance is appended to the same name with ".txt"
// in place of its extension, one line per utterance once its fate is known: "heard: <text>" when the last index
// mark sent in it came back (it was spoken to its end), "cut: <text>" when speech was stopped before that, and
// "said: <text>" for an utterance without index marks, when it is talked. Lines are appended whole, so the
// lines of several processes never mix. Nothing is written when the variable is unset. The text comes in the
// code page the runtime reads it in and is written as UTF-8, as it was spoken.
//
// Used under the library's state lock.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace zelora::vek {

class SpeechTranscript {
 public:
  // The file beside ZELORA_AUDIO_FILE, or nothing to write.
  SpeechTranscript();
  explicit SpeechTranscript(std::string path) : path_(std::move(path)) {}

  bool IsActive() const { return !path_.empty(); }
  // The code page of the texts that follow (the process code page until told otherwise).
  void SetCodePage(unsigned int codePage) { codePage_ = codePage; }
  void Text(const char* text);
  void Index(int32_t mark);
  void Talk();
  // A mark came back from the runtime (marks come back in the order they were sent).
  void Reached(int32_t mark);
  // Speech stopped: what was talked and not heard to its end was cut; what was not talked yet is dropped.
  void Stopped();

 private:
  struct Utterance {
    std::string text;
    bool marked = false;
    int32_t lastMark = 0;
  };
  void Write(const char* fate, const std::string& text) const;

  std::string path_;
  unsigned int codePage_ = 0;  // CP_ACP
  Utterance pending_;
  std::deque<Utterance> talked_;
};

}  // namespace zelora::vek
