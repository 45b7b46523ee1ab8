#include "speech_output/SpeechTranscript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "win/text.h"

namespace zelora::vek {

namespace {

// The transcript's name: the recording's with ".txt" in place of its extension.
std::string TranscriptPathOf(const char* audio) {
  if (!audio || !*audio) return std::string();
  std::string path(audio);
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".txt";
}

}  // namespace

SpeechTranscript::SpeechTranscript() : path_(TranscriptPathOf(getenv("ZELORA_AUDIO_FILE"))) {}

void SpeechTranscript::Text(const char* text) {
  if (IsActive() && text) pending_.text += zelora::win::WideToUtf8(zelora::win::AnsiToWide(text, codePage_));
}

void SpeechTranscript::Index(int32_t mark) {
  if (!IsActive()) return;
  pending_.marked = true;
  pending_.lastMark = mark;
}

void SpeechTranscript::Talk() {
  if (!IsActive()) return;
  Utterance said = std::exchange(pending_, Utterance());
  if (said.marked)
    talked_.push_back(std::move(said));
  else if (!said.text.empty())
    Write("said", said.text);
}

void SpeechTranscript::Reached(int32_t mark) {
  if (!IsActive() || talked_.empty() || talked_.front().lastMark != mark) return;
  Write("heard", talked_.front().text);
  talked_.pop_front();
}

void SpeechTranscript::Stopped() {
  if (!IsActive()) return;
  for (const Utterance& u : talked_) Write("cut", u.text);
  talked_.clear();
  pending_ = Utterance();
}

void SpeechTranscript::Write(const char* fate, const std::string& text) const {
  std::string line = std::string(fate) + ": ";
  for (char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
  line += '\n';
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;  // a transcript that cannot be written changes nothing of the speech
  close(fd);
}

}  // namespace zelora::vek
