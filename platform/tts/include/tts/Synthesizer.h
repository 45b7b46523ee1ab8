// The boundary between the runtime's engines and the synthesisers that make their sound.
//
// An engine (tts/Engine.h) owns the queue, the voice settings, the audio stream and the marks; a synthesiser
// only turns one stretch of text into samples. The built-in synthesiser speaks through espeak-ng. Plug-in
// synthesis engines listed in the runtime's INI file (section "LanguageIndependent", keys "Path_Cat<n>"
// naming modules with the export getObject) are meant to come in behind this same interface: a wrapper that
// selects the plug-in's dataset for the language, hands it the text, and turns its audio and word-index
// callbacks into SynthOutput calls. Loading them is not done yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tts/Voice.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

// One piece of a stretch: text (UTF-8, inline commands already taken out) or the place of a mark.
struct SpeechPiece {
  enum class Kind { kText, kMark };
  Kind kind = Kind::kText;
  std::string text;  // Text
};

// Where a synthesiser delivers a stretch. Calls come on the thread that called Speak.
class SynthOutput {
 public:
  virtual ~SynthOutput() = default;
  // Samples (mono, signed 16-bit, at the synthesiser's rate), in order. Answer false to abort at once.
  virtual bool Audio(const int16_t* samples, size_t count) = 0;
  // The k-th mark piece of the stretch (counted from 0) has been reached: every sample before it has been
  // delivered. Marks come in order, each once. Answer false to abort at once.
  virtual bool Mark(size_t k) = 0;
};

// When a prepared stretch is to be spoken: at once, as the first of a run (a synthesiser may start speaking its
// first words before it has prepared the rest), or after the stretch being spoken.
enum class SpeakWhen { kNow, kNext };

// What a synthesiser worked out for a stretch before speaking it (Synthesizer::Prepare).
class PreparedSpeech {
 public:
  virtual ~PreparedSpeech() = default;
};

class Synthesizer {
 public:
  virtual ~Synthesizer() = default;
  // Samples per second of the audio it makes (mono, 16-bit).
  virtual uint32_t SampleRate() const = 0;
  // The language values (TSI_LANG_...) it can speak, in the order of the runtime's table.
  virtual std::vector<uint32_t> Languages() const = 0;
  virtual bool HasLanguage(uint32_t value) const;
  // The version text of the synthesiser itself (e.g. "espeak-ng 1.51").
  virtual std::string Version() const = 0;
  // Speaks one stretch in the given settings. May be called from several threads; a synthesiser that
  // cannot speak for two callers at once serialises them. Marks that the synthesiser does not report are
  // reported by the caller after the stretch. Answers false when aborted or failed.
  virtual bool Speak(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out) = 0;
  // Starts, on a thread of its own, the work on a stretch that needs neither the output nor the synthesiser's
  // own lock (a plug-in voice's analysis), so that it runs while the stretch before it is spoken. Null when
  // there is none. Dropping the result waits for that work to end.
  virtual std::shared_ptr<PreparedSpeech> Prepare(const SpeechSettings& settings,
                                                  const std::vector<SpeechPiece>& pieces, SpeakWhen when);
  // Speak, given what Prepare answered for the same settings and pieces (null: as Speak).
  virtual bool SpeakPrepared(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces,
                             SynthOutput& out, PreparedSpeech* prepared);
};

// The built-in espeak-ng synthesiser, started on first use; null when espeak-ng cannot start (its data
// missing). Lives as long as the process.
Synthesizer* BuiltInSynthesizer();
// Selects on the built-in synthesiser the voice a new engine speaks with, so that the first stretch finds it
// selected: selecting a voice whose file name has capitals (en-US) makes espeak-ng read every voice file it has.
void SelectFirstBuiltInVoice();

}  // namespace zelora::tts

ZELORA_API_END
