// The plug-in host: loads the plug-in modules, offers them the voices, and speaks through them.
#include "tts/PluginHost.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tts/SprWriter.h"
#include "tts/plugin.h"
#include "win/files.h"
#include "win/module.h"
#include "win/registry.h"
#include "zelora/log.h"

namespace zelora::tts {

namespace {

constexpr uint32_t kRate = 22050;
// A plug-in voice keeps headroom in its recordings: at the runtime's default volume (75) it speaks 2 dB above
// its recorded level, as loud as espeak-ng.
constexpr double kGainPerVolume = 1.25 / 75;
constexpr int kMaxCategories = 100;
// A voice's engine hands over a few samples at a time; they go on in blocks of up to this many (sooner before a
// mark and at the end of a stretch), which spares the audio stream a wake-up for every few samples.
constexpr size_t kBlockSamples = 1024;

void Log(const std::string& text) { zelora::log::Write("tts: " + text); }

// The runtime's folder with a trailing '/': the registry's "Path" value, else lib/../tts/.
std::string RuntimeFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orv\\Marlune TTS", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char value[261] = {};
    DWORD size = sizeof value - 1, type = 0;
    LONG rc = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (rc == ERROR_SUCCESS && type == REG_SZ && value[0] == '/') {
      std::string path = value;
      if (path.back() != '/') path.push_back('/');
      return path;
    }
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&RuntimeFolder), &info) && info.dli_fname) {
    std::string lib = info.dli_fname;
    size_t slash = lib.rfind('/');
    if (slash != std::string::npos) return lib.substr(0, slash) + "/../tts/";
  }
  return {};
}

// The items of stanza SYNTH of a configuration text that the host needs.
long ConfigItem(const std::string& text, const char* key, long def) {
  bool inStanza = false;
  size_t pos = 0;
  const size_t keyLen = strlen(key);
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    if (line[0] != ' ' && line[0] != '\t') {
      inStanza = line.compare(0, 5, "SYNTH") == 0;
      continue;
    }
    if (!inStanza) continue;
    size_t k = line.find_first_not_of(" \t");
    if (k == std::string::npos || line.compare(k, keyLen, key) != 0) continue;
    size_t q = line.find_first_not_of(" \t", k + keyLen);
    if (q == std::string::npos || line[q] != '=') continue;
    return strtol(line.c_str() + q + 1, nullptr, 0);
  }
  return def;
}

long SnapRate(long rate) {
  for (long standard : {8000L, 11025L, 22050L}) {
    if (rate > standard - standard / 100 && rate < standard + standard / 100) return standard;
  }
  return rate;
}

// What a Speak call in progress wants from the module's callbacks.
struct Call {
  SynthOutput* out = nullptr;
  size_t markCount = 0;
  size_t nextMark = 0;
  bool aborted = false;
  std::vector<int16_t> block;  // samples not yet passed on
};

// Passes on the samples gathered; false once the stretch was stopped.
bool PassOn(Call& c) {
  if (!c.aborted && !c.block.empty() && !c.out->Audio(c.block.data(), c.block.size())) c.aborted = true;
  c.block.clear();
  return !c.aborted;
}

// The voice parameters the active instance of a module last heard (-1, not sent: not yet).
struct SentParameters {
  int speed = -1, fluctuation = -1;
  std::string pitch;  // the change of the voice's own pitch ("" none)
  bool pitchSent = false;
};

struct Module {
  std::string name;  // the module's file name without folder and extension
  TsiPlugin* object = nullptr;
  std::mutex mu;     // one call into the module at a time
  Call* call = nullptr;
  std::string activeVoice;
  SentParameters sent;
};

// A stretch for a plug-in is analysed at the runtime's own speed, pitch and fluctuation, whatever the user's:
// the engine times and pitches the voice itself from its parameters, and a voice names with "tsispeed" and
// "tsipitchbase" the runtime values it speaks as recorded (those of a new engine).
SpeechSettings AnalysisSettings(const SpeechSettings& settings) {
  SpeechSettings s = settings;
  const VoiceParams standard = DefaultVoice();
  for (int p : {TSI_VOICE_SPEED, TSI_VOICE_PITCH, TSI_VOICE_PITCH_FLUCTUATION}) s.voice[p] = standard[p];
  return s;
}

// A change string of a percentage ("%-29"), or null for no change.
std::string Percent(double factor) {
  const long n = std::lround((factor - 1.0) * 100.0);
  return n == 0 ? std::string() : "%" + std::to_string(n);
}

// A plug-in voice is one recorded speaker: it cannot take another gender or head size, as espeak-ng does with its
// variants. It speaks them as a pitch of their own instead, so that the voices a reader gives to links, headings or
// messages stay as far apart as their names say: a female voice five semitones higher, and a head size up to three
// semitones higher (small) or lower (large). With the pitch baseline (2^((pitch - 50) / 100), the factor the
// runtime applies to espeak-ng's contour) this gives the voice's pitch as a factor of the recorded one, kept
// within an octave either way, where the engine still speaks cleanly.
double PluginPitchFactor(const VoiceParams& v) {
  constexpr double kFemaleSemitones = 5;
  constexpr double kHeadSemitones = 3;
  const double semitones = (v[TSI_VOICE_GENDER] == 1 ? kFemaleSemitones : 0) +
                           (50 - v[TSI_VOICE_HEAD_SIZE]) / 50.0 * kHeadSemitones +
                           (v[TSI_VOICE_PITCH] - 50) / 100.0 * 12;
  return std::clamp(std::exp2(semitones / 12), 0.5, 2.0);
}

// Hands the user's speed, pitch and fluctuation to the module's active instance when they changed: speed as the
// runtime's value, pitch and fluctuation as changes of the voice's own (the pitch as PluginPitchFactor gives it,
// the fluctuation as the factor fluctuation / 50 that the runtime applies to espeak-ng's contour).
void SendParameters(Module& m, const VoiceParams& v) {
  TsiPlugin* o = m.object;
  if (m.sent.speed != v[TSI_VOICE_SPEED]) {
    o->ops->setParameter(o, TSI_PLUGIN_SPEED, v[TSI_VOICE_SPEED]);
    m.sent.speed = v[TSI_VOICE_SPEED];
  }
  const std::string pitch = Percent(PluginPitchFactor(v));
  if (!m.sent.pitchSent || m.sent.pitch != pitch) {
    o->ops->setParameterText(o, TSI_PLUGIN_PITCH_TEXT, "med");
    if (!pitch.empty()) o->ops->setParameterText(o, TSI_PLUGIN_PITCH_TEXT, pitch.c_str());
    m.sent.pitch = pitch;
    m.sent.pitchSent = true;
  }
  if (m.sent.fluctuation != v[TSI_VOICE_PITCH_FLUCTUATION]) {
    o->ops->setParameterText(o, TSI_PLUGIN_RANGE_TEXT, "med");
    const std::string change = Percent(v[TSI_VOICE_PITCH_FLUCTUATION] / 50.0);
    if (!change.empty()) o->ops->setParameterText(o, TSI_PLUGIN_RANGE_TEXT, change.c_str());
    m.sent.fluctuation = v[TSI_VOICE_PITCH_FLUCTUATION];
  }
}

// The loaded modules live as long as the process (their callbacks may come until it ends).
std::vector<Module*>& Modules() {
  static auto* modules = new std::vector<Module*>();
  return *modules;
}

Module* ModuleOf(uint32_t user) { return user < Modules().size() ? Modules()[user] : nullptr; }

// A stopped stretch tells the engine to stop too, so that the module is free for the next one at once.
int OnAudio(int count, const int32_t* samples, uint32_t user) {
  Module* m = ModuleOf(user);
  Call* c = m ? m->call : nullptr;
  if (!c || c->aborted) return 1;
  if (count <= 0 || !samples) return 0;
  const size_t had = c->block.size();
  c->block.resize(had + static_cast<size_t>(count));
  int16_t* to = c->block.data() + had;
  for (int i = 0; i < count; ++i) to[i] = static_cast<int16_t>(std::clamp<int32_t>(samples[i], -32768, 32767));
  if (c->block.size() >= kBlockSamples) PassOn(*c);
  return c->aborted ? 1 : 0;
}

void OnIndex(int value, uint32_t user) {
  Module* m = ModuleOf(user);
  Call* c = m ? m->call : nullptr;
  if (!c || c->aborted || value <= 0) return;
  // Value k + 1 stands for mark k: every mark up to it has been reached, after the samples before it.
  if (!PassOn(*c)) return;
  const size_t k = static_cast<size_t>(value - 1);
  while (c->nextMark <= k && c->nextMark < c->markCount) {
    if (!c->out->Mark(c->nextMark++)) {
      c->aborted = true;
      return;
    }
  }
}

struct VoiceInfo {
  Module* module = nullptr;
  std::string folder;
  std::string name;
  uint32_t language = 0;
  int meanPitch = 100;
  const void* image = nullptr;  // the mapped one-file image, if any (kept for the process's life)
};

// Turns for the analyses made ahead: each takes a ticket when it is asked for and runs when its turn comes.
class AnalysisTurn {
 public:
  uint64_t Take() {
    std::lock_guard<std::mutex> lock(mu_);
    return next_++;
  }
  void Wait(uint64_t ticket) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return serving_ == ticket; });
  }
  void Done() {
    std::lock_guard<std::mutex> lock(mu_);
    ++serving_;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  uint64_t next_ = 0, serving_ = 0;
};

// Lives as long as the process: analyses may still run while it exits.
AnalysisTurn& AnalysisTurns() {
  static auto* turns = new AnalysisTurn;
  return *turns;
}

// A stretch's analysis, made on a thread of its own. Of a stretch to be spoken at once, the first phrase is
// passed on ahead of the rest: `firstPhrase` answers whether it was, as soon as it was or the analysis has ended.
// The futures are destroyed first (they are declared last); `done` waits for the analysis that writes into the
// others.
struct PreparedAnalysis : PreparedSpeech {
  SpeechAnalysis first;
  SpeechAnalysis analysis;
  std::future<bool> firstPhrase;
  std::future<bool> done;
};

class PluginSynthesizer : public Synthesizer {
 public:
  explicit PluginSynthesizer(VoiceInfo voice) : v_(std::move(voice)) {}
  uint32_t SampleRate() const override { return kRate; }
  std::vector<uint32_t> Languages() const override { return {v_.language}; }
  std::string Version() const override { return "plug-in " + v_.module->name + " " + v_.name; }

  bool Activate() {
    Module& m = *v_.module;
    if (m.activeVoice == v_.folder) return true;
    TsiPlugin* o = m.object;
    if (o->ops->setActiveInstance(o, v_.folder.c_str(), 0, v_.image, 0) != 0) {
      m.activeVoice.clear();
      return false;
    }
    m.activeVoice = v_.folder;
    m.sent = SentParameters{};  // a new instance starts from the voice's own values
    // The voice's mean pitch, also of a voice installed as its image alone (no configuration file to read).
    const double mean = o->ops->getParameter(o, TSI_PLUGIN_MEAN_PITCH);
    if (mean > 0 && mean < 1000) v_.meanPitch = static_cast<int>(std::lround(mean));
    const uint32_t user = Index();
    o->ops->setAudioCallback(o, &OnAudio, user);
    o->ops->setWordIndexCallback(o, &OnIndex, user);
    o->ops->setCharIndexCallback(o, &OnIndex, user);
    return true;
  }

  bool Speak(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out) override {
    return SpeakPrepared(settings, pieces, out, nullptr);
  }

  // The analysis (espeak-ng's) is what can be done ahead: the engine is not needed for it. Analyses run in
  // the order they were asked for, so that a stretch about to be spoken never waits for the one after it.
  std::shared_ptr<PreparedSpeech> Prepare(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces,
                                          SpeakWhen when) override {
    return PrepareAnalysis(settings, pieces, when);
  }

  // The same for every plug-in voice, so it may start before the voice has.
  static std::shared_ptr<PreparedSpeech> PrepareAnalysis(const SpeechSettings& settings,
                                                         const std::vector<SpeechPiece>& pieces, SpeakWhen when) {
    auto prepared = std::make_shared<PreparedAnalysis>();
    SpeechAnalysis* analysis = &prepared->analysis;
    SpeechAnalysis* first = &prepared->first;
    std::promise<bool> firstPassed;
    if (when == SpeakWhen::kNow) prepared->firstPhrase = firstPassed.get_future();
    const uint64_t ticket = AnalysisTurns().Take();
    prepared->done = std::async(std::launch::async, [analysis, first, standard = AnalysisSettings(settings), pieces,
                                                     ticket, now = when == SpeakWhen::kNow,
                                                     firstPassed = std::move(firstPassed)]() mutable {
      AnalysisTurns().Wait(ticket);
      bool passed = false;
      FirstPhraseReady onFirst;
      if (now) {
        onFirst = [&](SpeechAnalysis phrase) {
          *first = std::move(phrase);
          passed = true;
          firstPassed.set_value(true);
        };
      }
      const bool ok = AnalyseSpeech(standard, pieces, analysis, onFirst);
      AnalysisTurns().Done();
      if (now && !passed) firstPassed.set_value(false);
      return ok;
    });
    return prepared;
  }

  // A stretch to be spoken at once is spoken from its first phrase on while the rest is analysed: the first phrase
  // is a phrase of its own for the engine, its pitch set by its own words; the rest is spoken as ever, its pitch
  // set by the whole stretch.
  bool SpeakPrepared(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out,
                     PreparedSpeech* prepared) override {
    Call call;
    call.out = &out;
    size_t spoken = 0;  // words of the stretch spoken
    auto* ahead = dynamic_cast<PreparedAnalysis*>(prepared);
    if (ahead && ahead->firstPhrase.valid() && ahead->firstPhrase.get()) {
      const SpeechAnalysis& first = ahead->first;
      spoken = first.words.size();
      if (!Begin(call, first) || !SpeakPart(call, settings, first, SprPart{0, spoken, MeanPitch(first, 0, spoken)})) {
        return false;
      }
    }
    SpeechAnalysis analysis;
    if (ahead) {
      if (!ahead->done.valid() || !ahead->done.get()) return false;
      analysis = std::move(ahead->analysis);
    } else if (!AnalyseSpeech(AnalysisSettings(settings), pieces, &analysis)) {
      return false;
    }
    if (spoken == 0 && !Begin(call, analysis)) return false;
    const size_t words = analysis.words.size();
    return SpeakPart(call, settings, analysis, SprPart{spoken, words, MeanPitch(analysis, 0, words)});
  }

 private:
  // Marks before the first word come before the audio.
  static bool Begin(Call& call, const SpeechAnalysis& analysis) {
    call.markCount = analysis.markCount;
    for (int k = 0; k <= analysis.leadingMark && static_cast<size_t>(k) < call.markCount; ++k) {
      if (!call.out->Mark(call.nextMark++)) return false;
    }
    return true;
  }

  // Speaks words of an analysed stretch as one phrase.
  bool SpeakPart(Call& call, const SpeechSettings& settings, const SpeechAnalysis& analysis, const SprPart& part) {
    // Phones the SPR alphabet has no name for (espeak-ng's own marks among them) are left out of what the voice
    // speaks; the utterance is spoken all the same, so nothing is said of them on the program's standard error,
    // where a line for each utterance would bury what a user needs to read there.
    const std::string spr = WriteSpr(analysis, SprVoice{v_.meanPitch}, AnalysisSettings(settings), part);
    Module& m = *v_.module;
    std::lock_guard<std::mutex> lock(m.mu);
    if (!Activate()) {
      Log("the voice " + v_.name + " of " + m.name + " could not be activated");
      return false;
    }
    TsiPlugin* o = m.object;
    SendParameters(m, settings.voice);
    o->ops->setParameter(o, TSI_PLUGIN_GAIN, settings.voice[TSI_VOICE_VOLUME] * kGainPerVolume);
    m.call = &call;
    call.block.reserve(2 * kBlockSamples);
    const int rc = o->ops->command(o, spr.c_str());
    PassOn(call);
    m.call = nullptr;
    return rc == 0 && !call.aborted;
  }

  uint32_t Index() const {
    auto& all = Modules();
    return static_cast<uint32_t>(std::find(all.begin(), all.end(), v_.module) - all.begin());
  }
  VoiceInfo v_;
};

// espeak-ng for every language, a plug-in voice where one was accepted.
//
// The plug-in voices start (their engines open their tables) on a thread of their own after the runtime has
// started, while the first stretch is analysed: which languages they offer is known before, what is spoken in
// them waits until they have started (or failed to, when espeak-ng speaks instead).
class RuntimeSynthesizer : public Synthesizer {
 public:
  explicit RuntimeSynthesizer(Synthesizer* builtIn) : builtIn_(builtIn) {}
  uint32_t SampleRate() const override { return builtIn_->SampleRate(); }
  std::vector<uint32_t> Languages() const override {
    std::vector<uint32_t> all = builtIn_->Languages();
    // A language only a plug-in voice offers is the runtime's once that voice has started.
    bool waited = false;
    for (uint32_t lang : offered_) {
      if (std::find(all.begin(), all.end(), lang) != all.end()) continue;
      if (!waited) WaitForVoices(), waited = true;
      if (plugins_.count(lang)) all.push_back(lang);
    }
    return all;
  }
  std::string Version() const override { return builtIn_->Version(); }
  bool Speak(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out) override {
    return For(settings.language)->Speak(settings, pieces, out);
  }
  // A stretch of a language a plug-in voice offers is analysed at once, while the voice may still be starting.
  std::shared_ptr<PreparedSpeech> Prepare(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces,
                                          SpeakWhen when) override {
    if (offered_.count(settings.language)) return PluginSynthesizer::PrepareAnalysis(settings, pieces, when);
    return For(settings.language)->Prepare(settings, pieces, when);
  }
  bool SpeakPrepared(const SpeechSettings& settings, const std::vector<SpeechPiece>& pieces, SynthOutput& out,
                     PreparedSpeech* prepared) override {
    return For(settings.language)->SpeakPrepared(settings, pieces, out, prepared);
  }
  Synthesizer* For(uint32_t language) const {
    if (!offered_.count(language)) return builtIn_;
    WaitForVoices();
    auto it = plugins_.find(language);
    return it == plugins_.end() ? builtIn_ : it->second.get();
  }
  // Called while the plug-in voices start, before `voicesStarted` is set.
  void Add(uint32_t language, std::unique_ptr<PluginSynthesizer> s) { plugins_.emplace(language, std::move(s)); }
  bool Has(uint32_t language) const { return plugins_.count(language) != 0; }
  // A language a plug-in voice offers (before it has started).
  void Offer(uint32_t language) { offered_.insert(language); }
  void SetVoicesStarted(std::shared_future<void> started) { voicesStarted_ = std::move(started); }
  // The built-in synthesiser, once started; false when it could not start (the runtime cannot work without it).
  bool SetBuiltIn(Synthesizer* builtIn) {
    builtIn_ = builtIn;
    return builtIn_ != nullptr;
  }

 private:
  void WaitForVoices() const {
    if (voicesStarted_.valid()) voicesStarted_.wait();
  }

  Synthesizer* builtIn_;
  std::set<uint32_t> offered_;
  std::shared_future<void> voicesStarted_;
  std::map<uint32_t, std::unique_ptr<PluginSynthesizer>> plugins_;
};

// A read-only mapping of a one-file image whose size equals the total in its header, or null.
const void* MapImage(const std::string& path) {
  const std::string real = win::MapFullPath(path, win::PathUse::kRead);
  int fd = win::OpenRegularFile(real, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st{};
  void* m = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 28 && st.st_size <= 0xFFFFFFFFLL) {
    m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (m == MAP_FAILED) return nullptr;
  const uint8_t* b = static_cast<const uint8_t*>(m);
  const uint32_t total = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  if (total != static_cast<uint64_t>(st.st_size)) {
    munmap(m, static_cast<size_t>(st.st_size));
    return nullptr;
  }
  return m;
}

std::string ReadText(const std::string& path) {
  FILE* f = win::OpenFile(path.c_str(), "r");
  if (!f) return {};
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
  fclose(f);
  return text;
}

// A voice the runtime found, with the modules that accept it in the order they are tried, each with the
// language it reads in the voice.
struct FoundVoice {
  VoiceInfo info;
  std::vector<std::pair<Module*, uint32_t>> modules;
};

// Starts the voices found: each in the first module that starts it, unless a voice before it took its language.
void StartVoices(RuntimeSynthesizer* host, std::vector<FoundVoice> found) {
  for (FoundVoice& f : found) {
    for (const auto& [m, language] : f.modules) {
      if (host->Has(language)) break;  // taken already
      VoiceInfo v = f.info;
      v.module = m;
      v.language = language;
      auto synth = std::make_unique<PluginSynthesizer>(v);
      std::lock_guard<std::mutex> lock(m->mu);
      if (!synth->Activate()) {
        Log("the voice " + v.name + " failed to start in " + m->name + "; espeak-ng keeps its language");
        continue;
      }
      host->Add(v.language, std::move(synth));
      break;
    }
  }
}

// Loads the plug-in modules and finds the voices they accept (which languages they offer); the voices start
// later (StartVoices).
std::vector<FoundVoice> LoadPlugins(RuntimeSynthesizer* host) {
  const std::string folder = RuntimeFolder();
  if (folder.empty()) return {};
  const std::string ini = folder + "orvtsi.ini";
  // The categories the section names, found in one reading of the file rather than one per category.
  std::vector<char> section(1 << 16);
  GetPrivateProfileSectionA("LanguageIndependent", section.data(), static_cast<DWORD>(section.size()), ini.c_str());
  bool listed[kMaxCategories] = {};
  for (const char* entry = section.data(); *entry; entry += strlen(entry) + 1) {
    if (strncasecmp(entry, "Path_Cat", 8) != 0) continue;
    char* end = nullptr;
    const long n = strtol(entry + 8, &end, 10);
    if (end != entry + 8 && (*end == '=' || *end == ' ' || *end == '\t') && n >= 0 && n < kMaxCategories) {
      listed[n] = true;
    }
  }
  for (int n = 0; n < kMaxCategories; ++n) {
    if (!listed[n]) continue;
    char key[32], path[1024] = {};
    snprintf(key, sizeof key, "Path_Cat%d", n);
    GetPrivateProfileStringA("LanguageIndependent", key, "", path, sizeof path, ini.c_str());
    if (!path[0]) continue;
    HMODULE h = LoadLibraryA(path);
    auto getObject = h ? reinterpret_cast<TsiPluginGetObject>(GetProcAddress(h, "getObject")) : nullptr;
    TsiPlugin* object = nullptr;
    if (!getObject || getObject(TSI_PLUGIN_INTERFACE, &object) == 0 || !object || !object->ops) {
      Log(std::string("the plug-in ") + path + " could not be loaded");
      continue;
    }
    auto* m = new Module();
    std::string file = path;
    file = file.substr(file.rfind('/') + 1);
    m->name = file.substr(0, file.find('.'));
    m->object = object;
    Modules().push_back(m);
  }
  if (Modules().empty()) return {};

  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA((folder + "voices/*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != '.') names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());

  std::vector<FoundVoice> found;
  for (const std::string& name : names) {
    VoiceInfo v;
    v.folder = folder + "voices/" + name;
    v.name = name;
    // A voice with its one-file image starts from the image mapped in place: the engine would otherwise read
    // the same file into memory of its own (it prefers the image to the folder's files too).
    v.image = MapImage(v.folder + "/OFFLImage");
    const std::string config = v.image ? std::string() : ReadText(v.folder + "/synthInfo");
    long language = -1, rate = -1;
    if (!config.empty()) {
      language = ConfigItem(config, "language", -1);
      rate = SnapRate(ConfigItem(config, "sample_rate", 0));
      v.meanPitch = static_cast<int>(ConfigItem(config, "integer_f0_value", 100));
    }
    for (Module* m : Modules()) {
      if (v.image) {
        int lang = -1, r = -1;
        if (m->object->ops->setDatasetLanguage(m->object, v.image, &lang, &r) != 1) continue;
        language = lang, rate = r;
      }
      if (language < 0 || rate != kRate) {
        Log("the voice " + name + " is not a 22050 Hz voice of a known language; it is left out");
        break;
      }
      if (found.empty() || found.back().info.folder != v.folder) found.push_back({v, {}});
      found.back().modules.emplace_back(m, static_cast<uint32_t>(language));
      host->Offer(static_cast<uint32_t>(language));
    }
  }
  return found;
}

RuntimeSynthesizer* Host() {
  static RuntimeSynthesizer* host = [] {
    // espeak-ng reads its data and lists its voices while the plug-ins load and open their voices: the two
    // share nothing, and together they are most of the runtime's start. Once espeak-ng has started, its thread
    // selects the voice a new engine speaks with while the runtime goes on; the first stretch waits for that
    // only when it comes sooner. The thread is left to end by itself, since the synthesiser lives as long as
    // the process.
    std::promise<Synthesizer*> started;
    std::future<Synthesizer*> builtIn = started.get_future();
    std::thread([started = std::move(started)]() mutable {
      Synthesizer* synth = BuiltInSynthesizer();
      started.set_value(synth);
      if (synth) SelectFirstBuiltInVoice();
    }).detach();
    auto* h = new RuntimeSynthesizer(nullptr);
    std::vector<FoundVoice> found = LoadPlugins(h);
    // The voices start while the first stretch is analysed; the host lives as long as the process, and so
    // does the thread's result.
    if (!found.empty()) {
      h->SetVoicesStarted(std::async(std::launch::async, &StartVoices, h, std::move(found)).share());
    }
    if (!h->SetBuiltIn(builtIn.get())) return static_cast<RuntimeSynthesizer*>(nullptr);
    return h;
  }();
  return host;
}

}  // namespace

Synthesizer* DefaultSynthesizer() { return Host(); }

std::string SynthesizerName(uint32_t language) {
  RuntimeSynthesizer* h = Host();
  if (!h) return {};
  return h->For(language)->Version();
}

}  // namespace zelora::tts
