#include "tts/SprWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelora::tts {

namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || strchr("_?.':@~", c);
}

int Ms(uint64_t samples, uint32_t rate) {
  return rate ? static_cast<int>(std::llround(static_cast<double>(samples) * 1000.0 / rate)) : 0;
}

const char* PhraseType(const std::string& text) {
  for (size_t i = text.size(); i-- > 0;) {
    switch (text[i]) {
      case ' ': case '\t': case '\r': case '\n': continue;
      case '?': return "?";
      case '!': return "!";
      case ',': return ",";
      case ';': return ";";
      default: return ".";
    }
  }
  return ".";
}

}  // namespace

std::string SprPhoneName(const std::string& name) {
  // espeak-ng names that the SPR alphabet cannot carry.
  static const struct {
    const char* from;
    const char* to;
  } kRenames[] = {{"t#", "t_"}, {"a#", "a_"}, {"r-", "r_"}, {";", "_j"}};
  for (const auto& r : kRenames) {
    if (name == r.from) return r.to;
  }
  if (name.empty() || name[0] == '.') return "";
  for (char c : name) {
    if (!InAlphabet(c)) return "";
  }
  return name;
}

double MeanPitch(const SpeechAnalysis& a, size_t first, size_t end) {
  double sum = 0;
  int voiced = 0;
  for (size_t k = first; k < end && k < a.words.size(); ++k) {
    for (const AnalysedPhone& p : a.words[k].phones) {
      if (p.pitch > 0) sum += p.pitch, ++voiced;
    }
  }
  return voiced ? sum / voiced : 0;
}

std::string WriteSpr(const SpeechAnalysis& a, const SprVoice& voice, const SpeechSettings& settings, size_t* dropped) {
  return WriteSpr(a, voice, settings, SprPart{0, a.words.size(), MeanPitch(a, 0, a.words.size())}, dropped);
}

std::string WriteSpr(const SpeechAnalysis& a, const SprVoice& voice, const SpeechSettings& settings,
                     const SprPart& part, size_t* dropped) {
  size_t drops = 0;
  std::string spr = std::string("{") + PhraseType(a.text) + " 1$ ";
  // Durations are rounded on the running total, so that they add up to the stretch's length.
  auto span = [&a](uint32_t from, uint32_t to) { return Ms(to, a.rate) - Ms(from, a.rate); };
  const size_t end = std::min(part.end, a.words.size());

  // The voice's pitch: espeak-ng's contour moved to the voice's mean and scaled by the settings.
  const double mean = part.espeakMean;
  const double level = std::exp2((settings.voice[TSI_VOICE_PITCH] - 50) / 100.0);
  const double swing = settings.voice[TSI_VOICE_PITCH_FLUCTUATION] / 50.0;
  auto pitchOf = [&](double p) { return voice.meanPitch * level * std::pow(p / mean, swing); };

  std::string points;
  // Pitch points are timed from the phrase's start.
  int lastPointMs = part.first < end ? Ms(a.words[part.first].start, a.rate) : 0;
  for (size_t k = part.first; k < end; ++k) {
    const AnalysedWord& w = a.words[k];
    if (w.silence) {
      const int ms = span(w.start, w.end);
      if (ms > 0) spr += "#(p" + std::to_string(ms) + ",t0) w0 ";
      continue;
    }
    std::vector<const AnalysedPhone*> phones;
    for (const AnalysedPhone& p : w.phones) {
      if (SprPhoneName(p.name).empty()) {
        ++drops;
      } else {
        phones.push_back(&p);
      }
    }
    if (phones.empty()) continue;
    std::string label;
    int wordStress = 0;
    for (char c : w.text) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) label.push_back(c);
    }
    if (label.empty()) label = "x";
    for (const AnalysedPhone* p : phones) {
      if (p->stress == 1) wordStress = 1;
      else if (p->stress == 2 && wordStress == 0) wordStress = 2;
    }
    spr += "<" + label + " " + std::to_string(wordStress) + " ";
    // Syllables: one per vowel; a consonant just before a vowel opens the vowel's syllable.
    std::vector<size_t> opens{0};
    int lastVowel = -1;
    for (size_t i = 0; i < phones.size(); ++i) {
      if (!phones[i]->vowel) continue;
      if (lastVowel >= 0) {
        size_t open = i > static_cast<size_t>(lastVowel) + 1 && !phones[i - 1]->vowel ? i - 1 : i;
        opens.push_back(open);
      }
      lastVowel = static_cast<int>(i);
    }
    size_t syllable = 0;
    for (size_t i = 0; i < phones.size(); ++i) {
      if (syllable < opens.size() && opens[syllable] == i) {
        int stress = 0;
        const size_t end = syllable + 1 < opens.size() ? opens[syllable + 1] : phones.size();
        for (size_t k = i; k < end; ++k) {
          if (phones[k]->vowel) stress = phones[k]->stress;
        }
        spr += (syllable == 0 ? "[." : ".") + std::to_string(stress) + " ";
        ++syllable;
      }
      const AnalysedPhone& p = *phones[i];
      spr += SprPhoneName(p.name) + "(p" + std::to_string(span(p.start, p.end)) + " b0 t0) ";
      if (p.pitch > 0 && mean > 0) {
        const int at = Ms((static_cast<uint64_t>(p.start) + p.end) / 2, a.rate);
        points += "(" + std::to_string(at - lastPointMs) + "," + std::to_string(std::lround(pitchOf(p.pitch))) + ") ";
        lastPointMs = at;
      }
    }
    spr += "w" + std::to_string(w.lastMark >= 0 ? w.lastMark + 1 : 0) + "> ";
  }
  if (points.empty()) points = "(0," + std::to_string(std::lround(voice.meanPitch * level)) + ") ";
  spr += "} " + points + "%";
  for (char c : a.text) {
    if (c != '%' && static_cast<unsigned char>(c) >= ' ') spr.push_back(c);
  }
  spr += "%";
  if (dropped) *dropped = drops;
  return spr;
}

}  // namespace zelora::tts
