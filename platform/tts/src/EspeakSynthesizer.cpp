// The built-in synthesiser: espeak-ng in synchronous mode, its audio handed back block by block through the
// synthesis callback so that the engine plays it on its own stream and ties the marks to sample positions.
//
// espeak-ng keeps one global state (voice, parameters, callback), so every call runs under one lock and the
// voice and parameters are set for every stretch. Marks travel inside the text as SSML <mark> elements; the
// text is escaped for SSML.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "EspeakLibrary.h"
#include "EspeakVoiceTable.h"
#include "tts/Languages.h"
#include "win/station.h"
#include "tts/SprWriter.h"
#include "tts/Synthesizer.h"

namespace zelora::tts {

bool Synthesizer::HasLanguage(uint32_t value) const {
  for (uint32_t v : Languages()) {
    if (v == value) return true;
  }
  return false;
}

std::shared_ptr<PreparedSpeech> Synthesizer::Prepare(const SpeechSettings&, const std::vector<SpeechPiece>&,
                                                     SpeakWhen) {
  return nullptr;
}

bool Synthesizer::SpeakPrepared(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces,
                                SynthOutput& out, PreparedSpeech*) {
  return Speak(settings, pieces, out);
}

namespace {

bool SameTag(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// The espeak-ng variant that realises gender, head size and breathiness.
const char* Variant(const VoiceParams& v) {
  const bool female = v[TSI_VOICE_GENDER] == 1;
  if (v[TSI_VOICE_BREATHINESS] >= 50) return female ? "whisperf" : "whisper";
  const int head = v[TSI_VOICE_HEAD_SIZE];
  if (female) return head < 34 ? "f3" : head < 67 ? "f4" : "f2";
  return head < 34 ? "m4" : head < 67 ? "" : "m1";
}

void AppendEscaped(std::string& out, const std::string& text, bool digits) {
  char prev = 0;
  for (char c : text) {
    if (digits && c >= '0' && c <= '9' && prev >= '0' && prev <= '9') out.push_back(' ');
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c); break;
    }
    prev = c;
  }
}

// The first phrase of an analysis runs to the first pause after the first sentence's end, or after this many
// bytes of a longer sentence. A sentence ending sooner than kFirstPhraseLeast bytes into the text ("2.", "Hello.")
// does not end it: the pitch of so few words would stand too far from the stretch's.
constexpr size_t kFirstPhraseBytes = 200;
constexpr size_t kFirstPhraseLeast = 40;

// Where the first phrase of a text may end: just after its first sentence ('.', '!' or '?' before a blank) that
// ends at least kFirstPhraseLeast bytes into it, else after kFirstPhraseBytes.
size_t FirstPhraseBytes(const std::string& text) {
  for (size_t i = kFirstPhraseLeast - 1; i < text.size() && i < kFirstPhraseBytes; ++i) {
    if (strchr(".!?", text[i]) && i + 1 < text.size() && strchr(" \t\r\n", text[i + 1])) return i + 1;
  }
  return std::min(text.size(), kFirstPhraseBytes);
}

// The characters (code points) of the first `bytes` bytes of a UTF-8 text.
size_t CodePoints(const std::string& text, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes && i < text.size(); ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return n;
}

bool HasSpeech(const std::vector<SpeechPiece>& pieces) {
  for (const SpeechPiece& p : pieces) {
    if (p.kind != SpeechPiece::Kind::kText) continue;
    for (char c : p.text) {
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
    }
  }
  return false;
}

class EspeakSynthesizer : public Synthesizer {
 public:
  bool Start() {
    std::lock_guard<std::mutex> lock(mu_);
    es_ = EspeakLibrary::The();
    if (!es_) return false;
    int rate = es_->espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr,
                                      espeakINITIALIZE_DONT_EXIT | espeakINITIALIZE_PHONEME_EVENTS);
    if (rate <= 0) return false;
    rate_ = static_cast<uint32_t>(rate);
    const char* data = nullptr;
    const char* version = es_->espeak_Info(&data);
    version_ = std::string("espeak-ng ") + (version ? version : "");
    dataFolder_ = data ? data : "";
    es_->espeak_SetSynthCallback(&EspeakSynthesizer::Callback);
    FindVoices(dataFolder_);
    return !languages_.empty();
  }

  // Selects the voice a new engine speaks with, as the first stretch would.
  void SelectFirstVoice() {
    std::lock_guard<std::mutex> lock(mu_);
    SpeechSettings first;
    if (!voices_.count(first.language)) first.language = languages_.front();
    Apply(first);
  }

  uint32_t SampleRate() const override { return rate_; }
  std::vector<uint32_t> Languages() const override { return languages_; }
  std::string Version() const override { return version_; }

  bool Speak(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out) override {
    size_t markCount = 0;
    std::string ssml;
    for (const SpeechPiece& p : pieces) {
      if (p.kind == SpeechPiece::Kind::kMark) {
        ssml += "<mark name=\"" + std::to_string(markCount++) + "\"/>";
      } else {
        AppendEscaped(ssml, p.text, settings.digits);
      }
    }
    if (!HasSpeech(pieces)) {
      for (size_t k = 0; k < markCount; ++k) {
        if (!out.Mark(k)) return false;
      }
      return true;
    }

    std::lock_guard<std::mutex> lock(mu_);
    if (!Apply(settings)) return false;

    Call call;
    call.out = &out;
    call.markCount = markCount;
    current_ = &call;
    espeak_ERROR err = es_->espeak_Synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
    current_ = nullptr;
    if (call.aborted) return false;
    if (err != EE_OK) return false;
    while (call.nextMark < call.markCount) {
      if (!out.Mark(call.nextMark++)) return false;
    }
    return true;
  }

  // The analysis of a stretch for the SPR writer: espeak-ng speaks it into a buffer, with its phoneme, word
  // and mark events; the pitch is measured on the samples. The first phrase is passed on from the callback.
  bool Analyse(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SpeechAnalysis* out,
               const FirstPhraseReady& firstPhrase) {
    std::string ssml, plain;
    size_t markCount = 0;
    for (const SpeechPiece& p : pieces) {
      if (p.kind != SpeechPiece::Kind::kText) continue;
      plain += p.text;
    }
    // The character of the SSML text (counted from 1, as espeak-ng counts) where the first phrase may end.
    const size_t firstPhraseEnd = FirstPhraseBytes(plain);
    size_t firstPhraseFrom = SIZE_MAX;
    size_t offset = 0;  // bytes of the plain text so far
    for (const SpeechPiece& p : pieces) {
      if (p.kind == SpeechPiece::Kind::kMark) {
        ssml += "<mark name=\"" + std::to_string(markCount++) + "\"/>";
        continue;
      }
      if (firstPhraseFrom == SIZE_MAX && offset + p.text.size() >= firstPhraseEnd) {
        std::string before;
        AppendEscaped(before, p.text.substr(0, firstPhraseEnd - offset), settings.digits);
        firstPhraseFrom = CodePoints(ssml, ssml.size()) + CodePoints(before, before.size());
      }
      AppendEscaped(ssml, p.text, settings.digits);
      offset += p.text.size();
    }
    *out = SpeechAnalysis{};
    out->rate = rate_;
    out->markCount = markCount;
    out->text = plain;
    std::lock_guard<std::mutex> lock(mu_);
    if (!Apply(settings)) return false;
    Call call;
    call.analysis = true;
    // The stress marks are read before the speech, so that the first phrase has them while the rest is spoken.
    call.stress = StressTokens(plain);
    call.ssml = &ssml;
    call.stretch = out;
    call.firstPhrase = firstPhrase ? &firstPhrase : nullptr;
    call.firstPhraseFrom = firstPhraseFrom;
    current_ = &call;
    espeak_ERROR err = es_->espeak_Synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
    current_ = nullptr;
    if (err != EE_OK) return false;
    MeasurePhonemes(call, true);
    BuildAnalysis(call, call.events.size(), call.kept + static_cast<uint32_t>(call.samples.size()), out);
    Stress(call.stress, out);
    return true;
  }

 private:
  struct RawEvent {
    espeak_EVENT_TYPE type;
    std::string name;
    uint32_t sample;
    int position;
    int length;
  };
  // A phoneme of espeak-ng's phoneme string, with the stress it marks (1 primary, 2 secondary, 0 none).
  struct StressToken {
    std::string name;
    int stress;
  };
  struct Call {
    SynthOutput* out = nullptr;
    size_t markCount = 0;
    size_t nextMark = 0;
    uint64_t received = 0;  // samples received before the current block
    bool aborted = false;
    bool analysis = false;
    // An analysis keeps only the samples from the start of the newest phoneme on (samples[0] is sample
    // `kept` of the stretch): every earlier phoneme has had its pitch measured when its end arrived.
    std::vector<int16_t> samples;
    uint32_t kept = 0;
    std::vector<RawEvent> events;
    std::vector<size_t> phonemes;  // indexes into events of the phoneme events
    std::vector<double> pitches;   // the pitch of each phoneme event, in the same order, once measured
    std::vector<StressToken> stress;
    const std::string* ssml = nullptr;
    const SpeechAnalysis* stretch = nullptr;         // what the analysis is made into (rate, marks, text)
    const FirstPhraseReady* firstPhrase = nullptr;   // until the first phrase has been passed on
    size_t firstPhraseFrom = SIZE_MAX;               // the words after it begin beyond this character
    size_t scanned = 0;                              // phonemes looked at for the end of the first phrase
    bool spoken = false;                             // one of them was not a pause
    uint32_t pauseFrom = UINT32_MAX;                 // where the pause after it began
  };

  bool Apply(const SpeechSettings& settings) {
    auto voice = voices_.find(settings.language);
    if (voice == voices_.end()) return false;
    std::string name = voice->second;
    const char* variant = Variant(settings.voice);
    if (*variant) name = name + "+" + variant;
    if (name != appliedVoice_) {
      if (!SetVoice(voice->second, variant) && !SetVoice(voice->second, "")) {
        appliedVoice_.clear();
        return false;
      }
      appliedVoice_ = name;
    }
    const VoiceParams& v = settings.voice;
    es_->espeak_SetParameter(espeakRATE, std::max(80, 70 + 2 * v[TSI_VOICE_SPEED]), 0);
    es_->espeak_SetParameter(espeakVOLUME, v[TSI_VOICE_VOLUME], 0);
    es_->espeak_SetParameter(espeakPITCH, v[TSI_VOICE_PITCH], 0);
    es_->espeak_SetParameter(espeakRANGE, v[TSI_VOICE_PITCH_FLUCTUATION], 0);
    es_->espeak_SetParameter(espeakWORDGAP, v[TSI_VOICE_WORD_GAP], 0);
    es_->espeak_SetParameter(espeakPUNCTUATION, settings.punctuation ? espeakPUNCT_ALL : espeakPUNCT_NONE, 0);
    return true;
  }

  // Selects voice `id` ("gmw/en-US") with a variant ("m1", or none). espeak-ng lower-cases the name it is
  // given before it looks for that voice's file, so a voice whose file name has capitals is found only after
  // espeak-ng has read every voice file it has (some two hundred). The voice's file is opened here instead, in
  // the folders espeak-ng looks in and in the same order, and handed over by a name that lower-casing leaves
  // as it is: the voice and its variant are read from the same files, so it speaks exactly the same. By name
  // as before when the file cannot be handed over.
  bool SetVoice(const std::string& id, const std::string& variant) {
    for (const char* folder : {"/voices/", "/lang/"}) {
      const int fd = open((dataFolder_ + folder + id).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st{};
      if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        continue;
      }
      std::string opened = "/proc/self/fd/" + std::to_string(fd);
      if (!variant.empty()) opened += "+" + variant;
      const bool set = es_->espeak_SetVoiceByFile(opened.c_str()) == EE_OK;
      close(fd);
      if (set) return true;
      break;
    }
    const std::string named = variant.empty() ? id : id + "+" + variant;
    return es_->espeak_SetVoiceByName(named.c_str()) == EE_OK;
  }

  static bool IsVowel(const std::string& name) {
    return !name.empty() && strchr("aAeEiIoOuUVY03@", name[0]) != nullptr;
  }

  // The text of characters [position - 1, position - 1 + length) of a UTF-8 text.
  static std::string Characters(const std::string& text, int position, int length) {
    std::string out;
    int index = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      const bool start = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
      if (start) ++index;
      if (index >= position && index < position + length) out.push_back(text[i]);
    }
    return out;
  }

  // The normalised correlation of x[0..n) with x[lag..lag+n), given the energy of the first.
  static double Correlation(const float* x, size_t n, size_t lag, double energy) {
    double c = 0, e2 = 0;
    for (size_t i = 0; i < n; ++i) {
      c += static_cast<double>(x[i]) * x[i + lag];
      e2 += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    return e2 > 0 ? c / std::sqrt(energy * e2) : 0;
  }

  // The correlations of four lags side by side, r[k] for lag + k: each sum runs in the same order as in
  // Correlation (so each r[k] is the same number to the last bit), but the eight sums do not wait on each other.
  static void Correlations4(const float* x, size_t n, size_t lag, double energy, double* r) {
    double c[4] = {0, 0, 0, 0}, e2[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
      const double a = x[i];
      for (size_t k = 0; k < 4; ++k) {
        const double b = x[i + lag + k];
        c[k] += a * b;
        e2[k] += b * b;
      }
    }
    for (size_t k = 0; k < 4; ++k) r[k] = e2[k] > 0 ? c[k] / std::sqrt(energy * e2[k]) : 0;
  }

  // The lag in [first, last] with the best correlation above `best` (the first of equals), or 0.
  static size_t BestLag(const float* x, size_t n, size_t first, size_t last, double energy, double& best) {
    size_t bestLag = 0;
    size_t lag = first;
    for (; lag + 3 <= last; lag += 4) {
      double r[4];
      Correlations4(x, n, lag, energy, r);
      for (size_t k = 0; k < 4; ++k) {
        if (r[k] > best) best = r[k], bestLag = lag + k;
      }
    }
    for (; lag <= last; ++lag) {
      const double r = Correlation(x, n, lag, energy);
      if (r > best) best = r, bestLag = lag;
    }
    return bestLag;
  }

  // Pitch by autocorrelation between 60 and 400 Hz; 0 when the stretch is not clearly periodic. The lags are
  // searched on the stretch at a quarter of the rate first (still above twice the highest pitch's harmonics that
  // decide the period), then refined around the best one at the full rate: a tenth of the work of a search at
  // the full rate, for the same periods.
  // `s` holds the stretch's samples from position `base` on; from and to are positions in the stretch.
  double Pitch(const std::vector<int16_t>& s, uint32_t base, uint32_t from, uint32_t to) const {
    const size_t minLag = rate_ / 400, maxLag = rate_ / 60;
    if (to > base + s.size()) to = static_cast<uint32_t>(base + s.size());
    if (to <= from || to - from < 2 * maxLag) return 0;
    // A window of three longest periods at the phone's middle is enough, and bounds the work.
    if (to - from > 3 * maxLag) {
      const uint32_t mid = from + (to - from) / 2;
      from = mid - static_cast<uint32_t>(3 * maxLag / 2);
      to = from + static_cast<uint32_t>(3 * maxLag);
    }
    const size_t n = to - from - maxLag;
    std::vector<float> x(s.begin() + (from - base), s.begin() + (to - base));
    double energy = 0;
    for (size_t i = 0; i < n; ++i) energy += static_cast<double>(x[i]) * x[i];
    if (energy <= 0) return 0;
    constexpr size_t kStep = 4;
    std::vector<float> low(x.size() / kStep);
    for (size_t i = 0; i < low.size(); ++i) {
      low[i] = 0.25f * (x[kStep * i] + x[kStep * i + 1] + x[kStep * i + 2] + x[kStep * i + 3]);
    }
    double lowEnergy = 0;
    for (size_t i = 0; i < n / kStep; ++i) lowEnergy += static_cast<double>(low[i]) * low[i];
    double best = 0;
    const size_t coarse =
        lowEnergy > 0 ? BestLag(low.data(), n / kStep, minLag / kStep, maxLag / kStep, lowEnergy, best) : 0;
    if (!coarse) return 0;
    best = 0;
    const size_t around = kStep * coarse;
    const size_t bestLag =
        BestLag(x.data(), n, std::max(minLag, around - kStep), std::min(maxLag, around + kStep), energy, best);
    return best > 0.6 && bestLag ? static_cast<double>(rate_) / bestLag : 0;
  }

  // Measures the pitch of every phoneme whose samples have all arrived (all of them at the stretch's end), and
  // lets go of the samples before the newest phoneme still to be measured. A phoneme runs from its event to the
  // next phoneme's (the first from the stretch's start; the last to its end); pauses have no pitch.
  void MeasurePhonemes(Call& call, bool end) const {
    const uint32_t received = call.kept + static_cast<uint32_t>(call.samples.size());
    while (call.pitches.size() < call.phonemes.size()) {
      const size_t k = call.pitches.size();
      const bool last = k + 1 == call.phonemes.size();
      if (last && !end) break;
      const RawEvent& e = call.events[call.phonemes[k]];
      const uint32_t from = k == 0 ? 0 : e.sample;
      uint32_t to = last ? received : call.events[call.phonemes[k + 1]].sample;
      if (!last && to > received) break;  // its end has not arrived yet
      if (to < from) to = from;
      call.pitches.push_back(IsPause(e.name) ? 0.0 : Pitch(call.samples, call.kept, std::max(from, call.kept), to));
    }
    // Every phoneme before the next to be measured is done with its samples.
    if (call.pitches.size() < call.phonemes.size()) {
      const size_t k = call.pitches.size();
      const uint32_t keep = k == 0 ? 0 : call.events[call.phonemes[k]].sample;
      if (keep > call.kept && keep - call.kept >= call.samples.size() / 2 && keep <= received) {
        call.samples.erase(call.samples.begin(), call.samples.begin() + (keep - call.kept));
        call.kept = keep;
      }
    }
  }

  static bool IsPause(const std::string& name) { return !name.empty() && name[0] == '_'; }

  // Whether phoneme k begins a word that lies beyond where the first phrase may end (its word event comes
  // between it and the phoneme before it).
  static bool BeginsLaterWord(const Call& call, size_t k) {
    for (size_t i = call.phonemes[k]; k > 0 && i-- > call.phonemes[k - 1];) {
      const RawEvent& e = call.events[i];
      if (e.type == espeakEVENT_WORD) return static_cast<size_t>(e.position) > call.firstPhraseFrom;
    }
    return false;
  }

  // Passes on the first phrase: the words up to the end of the first pause of at least 10 ms after which a word
  // begins beyond where the first phrase may end, once that word's first phoneme has come and every phoneme before
  // it has been measured; built from the events before that phoneme as the whole stretch's words are.
  void OfferFirstPhrase(Call& call) const {
    const uint32_t kMinPause = rate_ / 100;
    for (; call.scanned < call.phonemes.size(); ++call.scanned) {
      const RawEvent& e = call.events[call.phonemes[call.scanned]];
      if (IsPause(e.name)) {
        if (call.spoken && call.pauseFrom == UINT32_MAX) call.pauseFrom = e.sample;
        continue;
      }
      if (call.pauseFrom != UINT32_MAX && e.sample >= call.pauseFrom + kMinPause &&
          BeginsLaterWord(call, call.scanned)) {
        break;
      }
      call.spoken = true;
      call.pauseFrom = UINT32_MAX;
    }
    if (call.scanned == call.phonemes.size() || call.pitches.size() < call.scanned) return;
    const RawEvent& next = call.events[call.phonemes[call.scanned]];
    SpeechAnalysis phrase;
    phrase.rate = call.stretch->rate;
    phrase.markCount = call.stretch->markCount;
    phrase.text = call.stretch->text;
    BuildAnalysis(call, call.phonemes[call.scanned], next.sample, &phrase);
    Stress(call.stress, &phrase);
    const FirstPhraseReady* ready = call.firstPhrase;
    call.firstPhrase = nullptr;
    (*ready)(std::move(phrase));
  }

  // The words of the first `eventCount` events; the last phoneme among them ends at `endSample`.
  void BuildAnalysis(const Call& call, size_t eventCount, uint32_t endSample, SpeechAnalysis* out) const {
    const std::string& ssml = *call.ssml;
    std::vector<AnalysedWord>& words = out->words;
    int lastWord = -1;  // the last word with phones
    bool newWord = false;
    std::string wordText;
    // The phone before the current event (word, phone), whose end is the next phone's start.
    size_t prevWord = SIZE_MAX, prevPhone = 0;
    size_t phoneme = 0;  // the phoneme event's number
    for (size_t i = 0; i < eventCount; ++i) {
      const RawEvent& e = call.events[i];
      if (e.type == espeakEVENT_WORD) {
        newWord = true;
        wordText = Characters(ssml, e.position, e.length);
      } else if (e.type == espeakEVENT_MARK) {
        const int k = atoi(e.name.c_str());
        if (lastWord < 0) {
          out->leadingMark = std::max(out->leadingMark, k);
        } else {
          words[lastWord].lastMark = std::max(words[lastWord].lastMark, k);
        }
      } else if (e.type == espeakEVENT_PHONEME) {
        if (prevWord != SIZE_MAX) words[prevWord].phones[prevPhone].end = e.sample;
        const bool pause = IsPause(e.name);
        if (pause) {
          if (words.empty() || !words.back().silence) {
            AnalysedWord w;
            w.silence = true;
            words.push_back(w);
          }
        } else if (newWord || words.empty() || words.back().silence) {
          AnalysedWord w;
          w.text = wordText;
          words.push_back(w);
          newWord = false;
          lastWord = static_cast<int>(words.size()) - 1;
        }
        AnalysedPhone ph;
        ph.name = e.name;
        ph.start = words.size() == 1 && words[0].phones.empty() ? 0 : e.sample;
        ph.vowel = !pause && IsVowel(e.name);
        ph.pitch = call.pitches[phoneme++];
        words.back().phones.push_back(ph);
        prevWord = words.size() - 1;
        prevPhone = words.back().phones.size() - 1;
      }
    }
    if (prevWord != SIZE_MAX) words[prevWord].phones[prevPhone].end = endSample;
    for (AnalysedWord& w : words) {
      if (w.phones.empty()) continue;
      w.start = w.phones.front().start;
      w.end = w.phones.back().end;
      if (w.silence) {
        w.phones.clear();
        continue;
      }
      for (AnalysedPhone& p : w.phones) {
        if (p.end < p.start) p.end = p.start;
      }
    }
  }

  // espeak-ng's stress-marked phoneme string of a text, phoneme by phoneme.
  std::vector<StressToken> StressTokens(const std::string& plain) const {
    std::vector<StressToken> tokens;
    const void* p = plain.c_str();
    while (p) {
      const char* text = es_->espeak_TextToPhonemes(&p, espeakCHARS_UTF8, '|' << 8);
      if (!text) break;
      std::string cur;
      int stress = 0;
      for (const char* c = text;; ++c) {
        if (*c == '|' || *c == ' ' || *c == '\0') {
          if (!cur.empty()) tokens.push_back({cur, stress});
          cur.clear();
          stress = 0;
          if (!*c) break;
        } else if (cur.empty() && (*c == '\'' || *c == ',' || *c == '%' || *c == '=')) {
          stress = *c == '\'' ? 1 : *c == ',' ? 2 : stress;
        } else {
          cur.push_back(*c);
        }
      }
    }
    return tokens;
  }

  // Stress of the vowels from espeak-ng's stress-marked phoneme string, aligned by name.
  static void Stress(const std::vector<StressToken>& tokens, SpeechAnalysis* out) {
    size_t cursor = 0;
    for (AnalysedWord& w : out->words) {
      for (AnalysedPhone& ph : w.phones) {
        for (size_t k = cursor; k < tokens.size() && k < cursor + 4; ++k) {
          if (tokens[k].name == ph.name) {
            if (ph.vowel) ph.stress = tokens[k].stress;
            cursor = k + 1;
            break;
          }
        }
      }
    }
  }

  // The voice for each language, as chosen on an earlier start while espeak-ng's voice files are as they were
  // then, else chosen now and written down.
  void FindVoices(const std::string& dataFolder) {
    const std::string key = EspeakVoiceTable::Key(version_, dataFolder);
    const std::string file = station::DataDir() + "/espeak-voices";
    if (!EspeakVoiceTable::Read(file, key, &voices_)) {
      voices_.clear();
      ChooseVoices();
      if (!voices_.empty() && station::EnsureDir(station::DataDir())) EspeakVoiceTable::Write(file, key, voices_);
    }
    for (const LanguageInfo& lang : LanguageTable()) {
      if (voices_.count(lang.value)) languages_.push_back(lang.value);
    }
  }

  // The voice for each language: the voice whose language list holds the tag with the best priority.
  void ChooseVoices() {
    const espeak_VOICE** list = es_->espeak_ListVoices(nullptr);
    for (const LanguageInfo& lang : LanguageTable()) {
      int bestPriority = 1 << 30;
      std::string best;
      for (size_t i = 0; list && list[i]; ++i) {
        const espeak_VOICE* voice = list[i];
        if (!voice->identifier || strncmp(voice->identifier, "mb/", 3) == 0) continue;
        for (const char* l = voice->languages; l && *l;) {
          int priority = static_cast<unsigned char>(*l++);
          if (SameTag(l, lang.tag) && priority < bestPriority) {
            bestPriority = priority;
            best = voice->identifier;
          }
          l += strlen(l) + 1;
        }
      }
      if (!best.empty()) voices_[lang.value] = best;
    }
  }

  // Called by espeak_Synth, under mu_, for every block of samples with the events that fall into it.
  static int Callback(short* wav, int count, espeak_EVENT* events) {
    EspeakSynthesizer* self = instance_;
    Call* call = self ? self->current_ : nullptr;
    if (!call) return 1;
    if (call->aborted) return 1;
    const size_t n = count > 0 && wav ? static_cast<size_t>(count) : 0;
    if (call->analysis) {
      for (espeak_EVENT* ev = events; ev && ev->type != espeakEVENT_LIST_TERMINATED; ++ev) {
        RawEvent r{ev->type, {}, static_cast<uint32_t>(std::max(ev->sample, 0)), ev->text_position, ev->length};
        if (ev->type == espeakEVENT_PHONEME) r.name.assign(ev->id.string, strnlen(ev->id.string, sizeof ev->id.string));
        else if (ev->type == espeakEVENT_MARK && ev->id.name) r.name = ev->id.name;
        else if (ev->type != espeakEVENT_WORD) continue;
        if (r.type == espeakEVENT_PHONEME) call->phonemes.push_back(call->events.size());
        call->events.push_back(std::move(r));
      }
      call->samples.insert(call->samples.end(), wav ? wav : nullptr, wav ? wav + n : nullptr);
      self->MeasurePhonemes(*call, false);
      if (call->firstPhrase) self->OfferFirstPhrase(*call);
      return 0;
    }
    size_t sent = 0;
    for (espeak_EVENT* ev = events; ev && ev->type != espeakEVENT_LIST_TERMINATED; ++ev) {
      if (ev->type != espeakEVENT_MARK || !ev->id.name) continue;
      char* end = nullptr;
      unsigned long k = strtoul(ev->id.name, &end, 10);
      if (end == ev->id.name || k < call->nextMark || k >= call->markCount) continue;
      uint64_t at = static_cast<uint64_t>(std::max(ev->sample, 0));
      size_t offset = at <= call->received ? 0 : static_cast<size_t>(std::min<uint64_t>(at - call->received, n));
      if (offset > sent) {
        if (!call->out->Audio(wav + sent, offset - sent)) return Abort(call);
        sent = offset;
      }
      while (call->nextMark <= k) {
        if (!call->out->Mark(call->nextMark++)) return Abort(call);
      }
    }
    if (n > sent && !call->out->Audio(wav + sent, n - sent)) return Abort(call);
    call->received += n;
    return 0;
  }

  static int Abort(Call* call) {
    call->aborted = true;
    return 1;
  }

 public:
  static EspeakSynthesizer* instance_;

 private:
  std::mutex mu_;
  const EspeakLibrary* es_ = nullptr;
  uint32_t rate_ = 0;
  std::string version_;
  std::string dataFolder_;  // espeak-ng's data folder, without a trailing '/'
  std::map<uint32_t, std::string> voices_;
  std::vector<uint32_t> languages_;
  std::string appliedVoice_;
  Call* current_ = nullptr;
};

EspeakSynthesizer* EspeakSynthesizer::instance_ = nullptr;

}  // namespace

bool AnalyseSpeech(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SpeechAnalysis* out,
                   const FirstPhraseReady& firstPhrase) {
  auto* synth = static_cast<EspeakSynthesizer*>(BuiltInSynthesizer());
  return synth && out && synth->Analyse(settings, pieces, out, firstPhrase);
}

void SelectFirstBuiltInVoice() {
  if (auto* synth = static_cast<EspeakSynthesizer*>(BuiltInSynthesizer())) synth->SelectFirstVoice();
}

Synthesizer* BuiltInSynthesizer() {
  static EspeakSynthesizer* synth = [] {
    auto* s = new EspeakSynthesizer();
    EspeakSynthesizer::instance_ = s;
    if (!s->Start()) {
      EspeakSynthesizer::instance_ = nullptr;
      delete s;
      return static_cast<EspeakSynthesizer*>(nullptr);
    }
    return s;
  }();
  return synth;
}

}  // namespace zelora::tts
