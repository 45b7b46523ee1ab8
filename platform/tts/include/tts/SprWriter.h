// The SPR writer: how the runtime describes a stretch of text to a plug-in synthesis engine.
//
// espeak-ng analyses the stretch (its phonemes with their sample positions, its words, where the marks fall,
// its stress-marked phoneme string and its own pitch, measured on every voiced phoneme); the writer turns that
// into one phrase of SPR text:
//
//   {<type> 1$ <label stress [.s name(p<ms> b0 t0) ... w<v>> #(p<ms>,t0) w0 ... } (<ms>,<Hz>) ... %<text>%
//
// <type> is the phrase's ending ("." "," "?" "!"). A word's syllables open with "[.s" (s: 1 primary stress,
// 2 secondary, 0 none); a word's end "w<v>>" carries v = k + 1 when mark k (counted in the stretch from 0)
// falls after the word and before the next one, else 0. Pauses are silence words. Pitch points are
// (milliseconds since the previous point, Hz): espeak-ng's pitch moved to the voice's own mean and scaled by
// the voice's pitch and fluctuation settings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tts/Synthesizer.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

struct AnalysedPhone {
  std::string name;     // espeak-ng's phoneme name
  uint32_t start = 0;   // samples from the stretch's start
  uint32_t end = 0;
  double pitch = 0;     // Hz, 0 when unvoiced
  int stress = 0;       // 1 primary, 2 secondary, 0 none (on vowels)
  bool vowel = false;
};

struct AnalysedWord {
  bool silence = false;            // a pause: `start`..`end` only
  std::string text;
  std::vector<AnalysedPhone> phones;
  uint32_t start = 0;
  uint32_t end = 0;
  int lastMark = -1;               // the last mark that falls after this word
};

struct SpeechAnalysis {
  uint32_t rate = 0;
  std::vector<AnalysedWord> words;
  int leadingMark = -1;            // the last mark before the first word
  size_t markCount = 0;
  std::string text;                // the stretch's text
};

// Called at most once while a stretch is analysed, as soon as the analysis has passed the first pause after the
// stretch's first words (a pause of at least 10 ms: a sentence's end, a comma, a break espeak-ng makes in a long
// clause), with the analysis of the words up to the end of that pause: the start of what AnalyseSpeech answers,
// word for word. Not called when the stretch has no such pause before its end.
using FirstPhraseReady = std::function<void(SpeechAnalysis firstPhrase)>;

// espeak-ng's analysis of a stretch in the given settings (under the built-in synthesiser's lock). False
// when espeak-ng cannot speak the language.
bool AnalyseSpeech(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SpeechAnalysis* out,
                   const FirstPhraseReady& firstPhrase = {});

// The voice the SPR is written for.
struct SprVoice {
  int meanPitch = 100;  // the voice's "integer_f0_value"
};

// The SPR text of an analysed stretch. Phone names outside the SPR alphabet are renamed by a table; a name
// that still does not fit is dropped (and counted in *dropped).
std::string WriteSpr(const SpeechAnalysis& analysis, const SprVoice& voice, const SpeechSettings& settings,
                     size_t* dropped = nullptr);

// Words [first, end) of an analysed stretch, to be spoken as a phrase of its own. Split after a pause, a stretch
// spoken part by part sounds as it does in one phrase: the positions stay counted from the stretch's start (each
// duration rounds as it does in the whole), the phrase's ending is the stretch's, and espeak-ng's pitch is moved
// to the voice's mean from `espeakMean`, espeak-ng's mean pitch over the words that set the level (MeanPitch).
struct SprPart {
  size_t first = 0;
  size_t end = 0;
  double espeakMean = 0;
};
std::string WriteSpr(const SpeechAnalysis& analysis, const SprVoice& voice, const SpeechSettings& settings,
                     const SprPart& part, size_t* dropped = nullptr);
// espeak-ng's mean pitch over the voiced phones of words [first, end); 0 when none is voiced.
double MeanPitch(const SpeechAnalysis& analysis, size_t first, size_t end);
// The SPR name of an espeak-ng phoneme name, or "" when it has none.
std::string SprPhoneName(const std::string& name);

}  // namespace zelora::tts

ZELORA_API_END
