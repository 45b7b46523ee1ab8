// The built-in synthesiser: espeak-ng in synchronous mode, its audio handed back block by block through the
// synthesis callback so that the engine plays it on its own stream and ties the marks to sample positions.
//
// espeak-ng keeps one global state (voice, parameters, callback), so every call runs under one lock and the
// voice and parameters are set for every stretch. Marks travel inside the text as SSML <mark> elements; the
// text is escaped for SSML.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tts/Languages.h"
#include "tts/Synthesizer.h"

namespace zelora::tts {

bool Synthesizer::HasLanguage(uint32_t value) const {
  for (uint32_t v : Languages()) {
    if (v == value) return true;
  }
  return false;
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

bool HasSpeech(const std::vector<SpeechPiece>& pieces) {
  for (const SpeechPiece& p : pieces) {
    if (p.kind != SpeechPiece::Kind::Text) continue;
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
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) return false;
    rate_ = static_cast<uint32_t>(rate);
    const char* version = espeak_Info(nullptr);
    version_ = std::string("espeak-ng ") + (version ? version : "");
    espeak_SetSynthCallback(&EspeakSynthesizer::Callback);
    FindVoices();
    return !languages_.empty();
  }

  uint32_t SampleRate() const override { return rate_; }
  std::vector<uint32_t> Languages() const override { return languages_; }
  std::string Version() const override { return version_; }

  bool Speak(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out) override {
    size_t markCount = 0;
    std::string ssml;
    for (const SpeechPiece& p : pieces) {
      if (p.kind == SpeechPiece::Kind::Mark) {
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
    auto voice = voices_.find(settings.language);
    if (voice == voices_.end()) return false;
    std::string name = voice->second;
    const char* variant = Variant(settings.voice);
    if (*variant) name = name + "+" + variant;
    if (name != appliedVoice_) {
      if (espeak_SetVoiceByName(name.c_str()) != EE_OK && espeak_SetVoiceByName(voice->second.c_str()) != EE_OK) {
        appliedVoice_.clear();
        return false;
      }
      appliedVoice_ = name;
    }
    const VoiceParams& v = settings.voice;
    espeak_SetParameter(espeakRATE, std::max(80, 70 + 2 * v[TSI_VOICE_SPEED]), 0);
    espeak_SetParameter(espeakVOLUME, v[TSI_VOICE_VOLUME], 0);
    espeak_SetParameter(espeakPITCH, v[TSI_VOICE_PITCH], 0);
    espeak_SetParameter(espeakRANGE, v[TSI_VOICE_PITCH_FLUCTUATION], 0);
    espeak_SetParameter(espeakWORDGAP, v[TSI_VOICE_WORD_GAP], 0);
    espeak_SetParameter(espeakPUNCTUATION, settings.punctuation ? espeakPUNCT_ALL : espeakPUNCT_NONE, 0);

    Call call;
    call.out = &out;
    call.markCount = markCount;
    current_ = &call;
    espeak_ERROR err = espeak_Synth(ssml.c_str(), ssml.size() + 1, 0, POS_CHARACTER, 0,
                                    espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
    current_ = nullptr;
    if (call.aborted) return false;
    if (err != EE_OK) return false;
    while (call.nextMark < call.markCount) {
      if (!out.Mark(call.nextMark++)) return false;
    }
    return true;
  }

 private:
  struct Call {
    SynthOutput* out = nullptr;
    size_t markCount = 0;
    size_t nextMark = 0;
    uint64_t received = 0;  // samples received before the current block
    bool aborted = false;
  };

  // The voice for each language: the voice whose language list holds the tag with the best priority.
  void FindVoices() {
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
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
      if (!best.empty()) {
        voices_[lang.value] = best;
        languages_.push_back(lang.value);
      }
    }
  }

  // Called by espeak_Synth, under mu_, for every block of samples with the events that fall into it.
  static int Callback(short* wav, int count, espeak_EVENT* events) {
    EspeakSynthesizer* self = instance_;
    Call* call = self ? self->current_ : nullptr;
    if (!call) return 1;
    if (call->aborted) return 1;
    const size_t n = count > 0 && wav ? static_cast<size_t>(count) : 0;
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
  uint32_t rate_ = 0;
  std::string version_;
  std::map<uint32_t, std::string> voices_;
  std::vector<uint32_t> languages_;
  std::string appliedVoice_;
  Call* current_ = nullptr;
};

EspeakSynthesizer* EspeakSynthesizer::instance_ = nullptr;

}  // namespace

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
