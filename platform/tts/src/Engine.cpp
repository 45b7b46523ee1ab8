#include "tts/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "MarkPlacement.h"
#include "tts/InlineCommands.h"
#include "tts/PluginHost.h"
#include "tts/Voice.h"
#include "win/text.h"

namespace zelora::tts {

namespace {

// A stretch handed to the synthesiser ends after a sentence once it holds this much text, and before it
// would exceed the hard limit; this keeps the synthesiser's lock short for other engines.
constexpr size_t kSoftStretchBytes = 500;
constexpr size_t kHardStretchBytes = 2000;
// Long texts are cut into pieces of about this size when they are queued.
constexpr size_t kPieceBytes = 1000;
// Without fast mode the synthesis thread stays at most kAheadSeconds ahead of what has been heard, and goes
// on when that drops below kResumeSeconds; ticks in the audio every second wake it.
constexpr uint64_t kAheadSeconds = 20;
constexpr uint64_t kResumeSeconds = 10;
constexpr uint32_t kMaxPauseMillis = 10000;
constexpr size_t kMarkBytes = 16;

struct Item {
  enum class Kind { kText, kMark, kPause, kEnd };
  Kind kind = Kind::kText;
  std::string text;      // Text: UTF-8 without inline commands
  int64_t value = 0;     // Mark: the mark; Pause: milliseconds; End: the sequence number
  std::shared_ptr<const SpeechSettings> settings;  // Text
  size_t Bytes() const { return kind == Kind::kText ? text.size() : kMarkBytes; }
};

enum class CueKind { kMark, kEnd, kTick };
struct CueInfo {
  CueKind kind;
  int64_t value;
  uint64_t position;
};

struct Note {
  bool end;
  int64_t value;
  uint64_t position;
};

bool EndsSentence(const std::string& text) {
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    char c = *it;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '.' || c == '!' || c == '?' || c == ';' || c == ':';
  }
  return false;
}

// Cuts a long text into pieces of about kPieceBytes: after a sentence end, else after a blank, else at a
// character boundary.
std::vector<std::string> CutLongText(std::string_view text) {
  std::vector<std::string> pieces;
  while (text.size() > kPieceBytes) {
    size_t cut = std::string::npos;
    for (size_t i = kPieceBytes; i > kPieceBytes / 2; --i) {
      char c = text[i - 1];
      if ((c == '.' || c == '!' || c == '?') && text[i] == ' ') {
        cut = i;
        break;
      }
    }
    if (cut == std::string::npos) {
      size_t blank = text.rfind(' ', kPieceBytes);
      if (blank != std::string::npos && blank > 0) cut = blank + 1;
    }
    if (cut == std::string::npos) {
      cut = kPieceBytes;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = kPieceBytes;
    }
    pieces.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  if (!text.empty()) pieces.emplace_back(text);
  return pieces;
}

std::mutex gRegistryMu;
std::map<uintptr_t, std::shared_ptr<Engine>> gRegistry;
uintptr_t gNextHandle = 0x5000;

}  // namespace

struct Engine::Impl {
  Synthesizer* synth = nullptr;
  uint32_t rate = 0;
  std::vector<uint32_t> languages;

  mutable std::mutex mu;
  std::condition_variable workCv;  // the synthesis thread
  std::condition_variable noteCv;  // the notification thread
  std::condition_variable idleCv;      // Synchronize
  std::condition_variable callbackCv;  // the end of the callback in progress (Shutdown)
  TsiEngine handle = nullptr;
  std::unique_ptr<media::PcmStream> stream;  // null after Shutdown
  media::SinkKind sinkKind = media::SinkKind::kNull;
  std::string audioTarget;

  SpeechSettings input;  // what text queued from now on is spoken with
  std::shared_ptr<const SpeechSettings> snapshot;
  std::array<VoiceParams, TSI_PRESET_COUNT + 1> presets{};  // [1..8]
  int audioOutput = 1;
  int inlineCommands = 1;
  int textCodePage = 1;
  int units = 0;

  std::deque<Item> pending;  // queued, not yet started
  std::deque<Item> started;  // started, not yet synthesised
  size_t queuedBytes = 0;    // pending and started
  std::map<uint64_t, CueInfo> cues;
  uint64_t nextCookie = 1;
  uint64_t lastTick = 0;
  std::deque<Note> notes;
  int64_t endSeq = 0;
  std::atomic<uint64_t> gen{0};
  std::atomic<bool> speaking{false};
  std::atomic<int> errors{0};
  std::atomic<uint64_t> reportedPosition{0};
  TsiCallback callback = nullptr;
  void* callbackData = nullptr;
  bool closing = false;
  bool inCallback = false;

  std::mutex shutdownMu;
  bool shutDown = false;  // guarded by shutdownMu
  std::thread worker;
  std::thread notifier;
  std::thread::id notifierId;

  void Fail(int bits) { errors.fetch_or(bits); }

  // --- with mu held ---

  void PlaceCue(CueKind kind, int64_t value) {
    if (!stream) return;
    uint64_t cookie = nextCookie++;
    cues[cookie] = {kind, value, stream->WrittenFrames()};
    stream->Cue(cookie);
  }

  void WriteAudio(const int16_t* samples, size_t count) {
    if (!stream || count == 0) return;
    uint64_t written = stream->Write(samples, count * sizeof(int16_t));
    if (written - lastTick >= rate) {
      lastTick = written;
      PlaceCue(CueKind::kTick, 0);
    }
  }

  void DiscardAll() {
    ++gen;
    pending.clear();
    started.clear();
    queuedBytes = 0;
    cues.clear();
    notes.clear();
    speaking = false;
    if (stream) stream->Reset();
    workCv.notify_all();
    noteCv.notify_all();
    idleCv.notify_all();
  }

  // Carries out one inline command on the settings `s` (a copy of `input`); a pause becomes an item.
  void ApplyCommand(const InlineToken& cmd, SpeechSettings& s, std::vector<Item>& items) {
    static const std::map<std::string, int> kVoiceCommands = {
        {"vg", TSI_VOICE_GENDER}, {"vh", TSI_VOICE_HEAD_SIZE},  {"vb", TSI_VOICE_PITCH},
        {"vf", TSI_VOICE_PITCH_FLUCTUATION},                    {"vw", TSI_VOICE_WORD_GAP},
        {"vy", TSI_VOICE_BREATHINESS}, {"vs", TSI_VOICE_SPEED}, {"vv", TSI_VOICE_VOLUME},
    };
    if (!cmd.hasNumber) return;
    if (cmd.name == "v") {
      if (cmd.hasFraction || cmd.number < 1 || cmd.number > TSI_PRESET_COUNT) return;
      const VoiceParams& p = presets[cmd.number];
      std::copy(p.begin(), p.begin() + 6, s.voice.begin());
    } else if (auto it = kVoiceCommands.find(cmd.name); it != kVoiceCommands.end()) {
      if (cmd.hasFraction) return;
      s.voice[it->second] = ClipVoiceParam(it->second, static_cast<int>(std::min<uint32_t>(cmd.number, 100000)));
    } else if (cmd.name == "l") {
      if (cmd.number > 0xFFFF || cmd.fraction > 0xFFFF) return;
      uint32_t value = (cmd.number << 16) | (cmd.hasFraction ? cmd.fraction : 0);
      if (std::find(languages.begin(), languages.end(), value) != languages.end()) s.language = value;
    } else if (cmd.name == "p") {
      if (cmd.hasFraction) return;
      Item pause;
      pause.kind = Item::Kind::kPause;
      pause.value = std::min<uint32_t>(cmd.number, kMaxPauseMillis);
      items.push_back(std::move(pause));
    }
  }

  // --- threads ---

  void OnCue(uint64_t cookie) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cues.find(cookie);
    if (it == cues.end()) return;  // discarded by a stop
    CueInfo info = it->second;
    cues.erase(it);
    switch (info.kind) {
      case CueKind::kMark:
        notes.push_back({false, info.value, info.position});
        noteCv.notify_all();
        break;
      case CueKind::kEnd:
        notes.push_back({true, info.value, info.position});
        noteCv.notify_all();
        break;
      case CueKind::kTick:
        workCv.notify_all();
        break;
    }
  }

  // Delivers a stretch to the stream while its generation is current.
  class Writer : public SynthOutput {
   public:
    Writer(Impl* impl, uint64_t gen, const std::vector<int64_t>& marks, bool audio)
        : impl_(impl), gen_(gen), marks_(marks), audio_(audio) {}
    bool Audio(const int16_t* samples, size_t count) override {
      std::lock_guard<std::mutex> lock(impl_->mu);
      if (impl_->gen != gen_ || impl_->closing) return false;
      if (audio_) impl_->WriteAudio(samples, count);
      return true;
    }
    bool Mark(size_t k) override {
      std::lock_guard<std::mutex> lock(impl_->mu);
      if (impl_->gen != gen_ || impl_->closing) return false;
      if (k < nextMark_ || k >= marks_.size()) return true;
      while (nextMark_ <= k) impl_->PlaceCue(CueKind::kMark, marks_[nextMark_++]);
      return true;
    }
    size_t NextMark() const { return nextMark_; }

   private:
    Impl* impl_;
    uint64_t gen_;
    const std::vector<int64_t>& marks_;
    bool audio_;
    size_t nextMark_ = 0;
  };

  // A stretch: texts of one settings with the marks between them, taken from the queue under mu.
  struct Stretch {
    std::shared_ptr<const SpeechSettings> settings;
    std::vector<SpeechPiece> pieces;
    std::vector<int64_t> marks;
    uint64_t gen = 0;
    std::shared_ptr<PreparedSpeech> prepared;  // the synthesiser's work started ahead, if any
  };

  // The stretch that starts with `first` (a text) and goes on with what follows it in the queue.
  Stretch TakeStretch(Item first) {
    Stretch st;
    st.settings = first.settings;
    st.gen = gen;
    size_t bytes = first.text.size();
    bool sentenceEnd = EndsSentence(first.text);
    st.pieces.push_back({SpeechPiece::Kind::kText, std::move(first.text)});
    while (!started.empty()) {
      Item& it = started.front();
      if (it.kind == Item::Kind::kText) {
        if (it.settings != st.settings && *it.settings != *st.settings) break;
        if ((bytes >= kSoftStretchBytes && sentenceEnd) || bytes + it.text.size() > kHardStretchBytes) break;
        bytes += it.text.size();
        sentenceEnd = EndsSentence(it.text);
        st.pieces.push_back({SpeechPiece::Kind::kText, std::move(it.text)});
      } else if (it.kind == Item::Kind::kMark) {
        st.pieces.push_back({SpeechPiece::Kind::kMark, {}});
        st.marks.push_back(it.value);
      } else {
        break;
      }
      queuedBytes -= std::min(queuedBytes, it.Bytes());
      started.pop_front();
    }
    MoveMarksOutOfWords(st.pieces);
    return st;
  }

  // Lets go of a stretch taken ahead and no longer wanted; its preparation may still be running, so mu is
  // released while it ends.
  void DropAhead(std::unique_lock<std::mutex>& lock, std::optional<Stretch>& ahead) {
    std::optional<Stretch> dropped = std::move(ahead);
    ahead.reset();
    lock.unlock();
    dropped.reset();
    lock.lock();
  }

  void RunWorker() {
    std::unique_lock<std::mutex> lock(mu);
    // The next stretch, taken from the queue while the one before it is spoken so that the synthesiser can
    // prepare it meanwhile. It belongs to the generation it was taken in: a stop discards it with the queue.
    std::optional<Stretch> ahead;
    while (true) {
      workCv.wait(lock, [&] { return closing || !started.empty() || ahead; });
      if (closing) break;
      if (ahead && ahead->gen != gen) {
        DropAhead(lock, ahead);
        continue;
      }
      const uint64_t g = gen;
      if (stream && !stream->Fast() && stream->WrittenFrames() - stream->PlayedFrames() > kAheadSeconds * rate) {
        workCv.wait(lock, [&] {
          return closing || gen != g || !stream ||
                 stream->WrittenFrames() - stream->PlayedFrames() < kResumeSeconds * rate;
        });
        continue;
      }
      Stretch stretch;
      if (ahead) {
        stretch = std::move(*ahead);
        ahead.reset();
      } else {
        Item first = std::move(started.front());
        started.pop_front();
        queuedBytes -= std::min(queuedBytes, first.Bytes());
        switch (first.kind) {
          case Item::Kind::kMark:
            PlaceCue(CueKind::kMark, first.value);
            continue;
          case Item::Kind::kEnd:
            PlaceCue(CueKind::kEnd, first.value);
            continue;
          case Item::Kind::kPause:
            if (audioOutput) {
              std::vector<int16_t> silence(static_cast<size_t>(rate) * static_cast<size_t>(first.value) / 1000);
              WriteAudio(silence.data(), silence.size());
            }
            continue;
          case Item::Kind::kText:
            break;
        }
        stretch = TakeStretch(std::move(first));
      }
      // A stretch not prepared ahead (the first of a run) is prepared now, before the next one, so that its
      // preparation comes first, and to be spoken at once: its first words may sound before all of it is ready.
      if (!stretch.prepared) stretch.prepared = synth->Prepare(*stretch.settings, stretch.pieces, SpeakWhen::kNow);
      if (!started.empty() && started.front().kind == Item::Kind::kText) {
        Item next = std::move(started.front());
        started.pop_front();
        queuedBytes -= std::min(queuedBytes, next.Bytes());
        ahead = TakeStretch(std::move(next));
        ahead->prepared = synth->Prepare(*ahead->settings, ahead->pieces, SpeakWhen::kNext);
      }
      const bool audio = audioOutput != 0;
      lock.unlock();
      Writer writer(this, g, stretch.marks, audio);
      bool ok = synth->SpeakPrepared(*stretch.settings, stretch.pieces, writer, stretch.prepared.get());
      stretch.prepared.reset();
      lock.lock();
      if (gen != g || closing) continue;  // stopped meanwhile: everything was discarded
      if (!ok) Fail(TSI_ERR_SYSTEM);
      for (size_t k = writer.NextMark(); k < stretch.marks.size(); ++k) PlaceCue(CueKind::kMark, stretch.marks[k]);
    }
    if (ahead) DropAhead(lock, ahead);
  }

  void RunNotifier() {
    std::unique_lock<std::mutex> lock(mu);
    while (true) {
      noteCv.wait(lock, [&] { return closing || !notes.empty(); });
      if (closing) break;
      Note note = notes.front();
      notes.pop_front();
      if (note.end) {
        if (note.value == endSeq) {
          speaking = false;
          idleCv.notify_all();
        }
        continue;
      }
      if (!callback) continue;
      TsiCallback cb = callback;
      void* data = callbackData;
      TsiEngine h = handle;
      reportedPosition = note.position;
      inCallback = true;
      lock.unlock();
      cb(h, TSI_MSG_INDEX, static_cast<int32_t>(note.value), data);
      lock.lock();
      inCallback = false;
      callbackCv.notify_all();
    }
  }
};

std::shared_ptr<Engine> Engine::Create(const EngineOptions& options) {
  Synthesizer* synth = options.synthesizer ? options.synthesizer : DefaultSynthesizer();
  if (!synth) return nullptr;
  auto impl = std::make_shared<Impl>();
  impl->synth = synth;
  impl->rate = synth->SampleRate();
  impl->languages = synth->Languages();
  if (impl->languages.empty() || impl->rate == 0) return nullptr;
  impl->input.language = synth->HasLanguage(TSI_LANG_ENGLISH_US) ? TSI_LANG_ENGLISH_US : impl->languages.front();
  for (int n = 1; n <= TSI_PRESET_COUNT; ++n) impl->presets[n] = PresetVoice(n);

  media::PcmFormat format{impl->rate, 1, 16};
  Impl* raw = impl.get();
  auto onCue = [raw](uint64_t cookie) { raw->OnCue(cookie); };
  // Measurements tell speech from the program's other sounds by the speech trace (media/PcmStream.h).
  media::StreamOptions audio = options.audio;
  if (const char* trace = getenv("ZELORA_SPEECH_TRACE"); trace && audio.ownTrace.empty()) audio.ownTrace = trace;
  impl->stream = media::PcmStream::Open(format, audio, onCue);
  if (!impl->stream) {
    // The recording file could not be created: speak to the null sink and say so.
    media::StreamOptions fallback = audio;
    fallback.output = media::StreamOptions::Output::kNull;
    impl->stream = media::PcmStream::Open(format, fallback, onCue);
    impl->Fail(TSI_ERR_AUDIO);
    if (!impl->stream) return nullptr;
  }
  impl->sinkKind = impl->stream->Kind();
  impl->audioTarget = impl->stream->Target();

  impl->worker = std::thread([impl] { impl->RunWorker(); });
  impl->notifier = std::thread([impl] { impl->RunNotifier(); });
  impl->notifierId = impl->notifier.get_id();
  return std::shared_ptr<Engine>(new Engine(impl));
}

Engine::Engine(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Engine::~Engine() { Shutdown(); }

void Engine::Shutdown() {
  Impl& d = *impl_;
  const bool onNotifier = std::this_thread::get_id() == d.notifierId;
  {
    std::unique_lock<std::mutex> lock(d.mu);
    if (!d.closing) {
      d.DiscardAll();
      d.closing = true;  // from now on no callback starts
    }
    // The callback in progress, if any, returns before the caller may free what it uses; unless this is
    // that callback, which goes on and returns into the notification thread's loop, which then ends.
    if (!onNotifier) d.callbackCv.wait(lock, [&] { return !d.inCallback; });
  }
  std::lock_guard<std::mutex> once(d.shutdownMu);
  if (d.shutDown) return;
  d.shutDown = true;
  if (d.worker.joinable()) d.worker.join();
  if (d.notifier.joinable()) {
    // The notification thread holds its own reference to the state it still touches.
    if (onNotifier) {
      d.notifier.detach();
    } else {
      d.notifier.join();
    }
  }
  std::unique_ptr<media::PcmStream> stream;
  {
    std::lock_guard<std::mutex> lock(d.mu);
    stream = std::move(d.stream);
  }
  stream.reset();
}

TsiEngine Engine::Register(std::shared_ptr<Engine> engine) {
  if (!engine) return nullptr;
  std::lock_guard<std::mutex> lock(gRegistryMu);
  TsiEngine h = reinterpret_cast<TsiEngine>(gNextHandle);
  gNextHandle += 16;
  {
    std::lock_guard<std::mutex> engineLock(engine->impl_->mu);
    engine->impl_->handle = h;
  }
  gRegistry[reinterpret_cast<uintptr_t>(h)] = std::move(engine);
  return h;
}

std::shared_ptr<Engine> Engine::FromHandle(TsiEngine handle) {
  std::lock_guard<std::mutex> lock(gRegistryMu);
  auto it = gRegistry.find(reinterpret_cast<uintptr_t>(handle));
  return it == gRegistry.end() ? nullptr : it->second;
}

bool Engine::Unregister(TsiEngine handle) {
  std::shared_ptr<Engine> engine;
  {
    std::lock_guard<std::mutex> lock(gRegistryMu);
    auto it = gRegistry.find(reinterpret_cast<uintptr_t>(handle));
    if (it == gRegistry.end()) return false;
    engine = std::move(it->second);
    gRegistry.erase(it);
  }
  engine->Shutdown();
  return true;
}

TsiEngine Engine::Handle() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->handle;
}

bool Engine::AddText(const char* text) {
  Impl& d = *impl_;
  if (!text) {
    d.Fail(TSI_ERR_TEXT);
    return false;
  }
  int codePage;
  {
    std::lock_guard<std::mutex> lock(d.mu);
    codePage = d.textCodePage;
  }
  if (strlen(text) > TSI_MAX_QUEUED_BYTES) {
    d.Fail(TSI_ERR_TEXT);
    return false;
  }
  const std::string utf8 = win::WideToUtf8(win::AnsiToWide(text, codePage == 2 ? 932 : CP_ACP));
  const std::vector<InlineToken> tokens = SplitInlineCommands(utf8);

  std::lock_guard<std::mutex> lock(d.mu);
  if (d.closing) {
    d.Fail(TSI_ERR_STATE);
    return false;
  }
  SpeechSettings s = d.input;
  std::shared_ptr<const SpeechSettings> snap = d.snapshot;
  std::vector<Item> items;
  size_t bytes = 0;
  for (const InlineToken& t : tokens) {
    if (t.kind == InlineToken::Kind::kCommand) {
      if (d.inlineCommands) d.ApplyCommand(t, s, items);
      continue;
    }
    if (!snap || *snap != s) snap = std::make_shared<const SpeechSettings>(s);
    for (std::string& piece : CutLongText(t.text)) {
      Item item;
      item.kind = Item::Kind::kText;
      item.text = std::move(piece);
      item.settings = snap;
      bytes += item.Bytes();
      items.push_back(std::move(item));
    }
  }
  bytes = 0;
  for (const Item& item : items) bytes += item.Bytes();
  if (d.queuedBytes + bytes > TSI_MAX_QUEUED_BYTES) {
    d.Fail(TSI_ERR_TEXT);
    return false;
  }
  d.input = s;
  if (snap && *snap == s) d.snapshot = snap;
  d.queuedBytes += bytes;
  for (Item& item : items) d.pending.push_back(std::move(item));
  return true;
}

bool Engine::InsertIndex(int32_t mark) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (d.closing) {
    d.Fail(TSI_ERR_STATE);
    return false;
  }
  if (d.queuedBytes + kMarkBytes > TSI_MAX_QUEUED_BYTES) {
    d.Fail(TSI_ERR_TEXT);
    return false;
  }
  Item item;
  item.kind = Item::Kind::kMark;
  item.value = mark;
  d.queuedBytes += kMarkBytes;
  d.pending.push_back(std::move(item));
  return true;
}

bool Engine::Synthesize() {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (d.closing) {
    d.Fail(TSI_ERR_STATE);
    return false;
  }
  if (d.pending.empty()) return true;
  for (Item& item : d.pending) d.started.push_back(std::move(item));
  d.pending.clear();
  Item end;
  end.kind = Item::Kind::kEnd;
  end.value = ++d.endSeq;
  d.started.push_back(std::move(end));
  d.speaking = true;
  d.workCv.notify_all();
  return true;
}

bool Engine::Stop() {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (d.closing) {
    d.Fail(TSI_ERR_STATE);
    return false;
  }
  d.DiscardAll();
  return true;
}

bool Engine::Speaking() const { return impl_->speaking.load(); }

bool Engine::Synchronize(int timeoutMs) {
  Impl& d = *impl_;
  if (std::this_thread::get_id() == d.notifierId) {
    d.Fail(TSI_ERR_STATE);
    return false;
  }
  std::unique_lock<std::mutex> lock(d.mu);
  auto done = [&] { return !d.speaking || d.closing; };
  if (timeoutMs < 0) {
    d.idleCv.wait(lock, done);
  } else {
    d.idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
  }
  return !d.speaking;
}

int Engine::GetParam(int param) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  switch (param) {
    case TSI_PARAM_AUDIO_OUTPUT: return d.audioOutput;
    case TSI_PARAM_INLINE_COMMANDS: return d.inlineCommands;
    case TSI_PARAM_PUNCTUATION: return d.input.punctuation ? 1 : 0;
    case TSI_PARAM_NUMBERS: return d.input.digits ? 0 : 1;
    case TSI_PARAM_TEXT_CODE_PAGE: return d.textCodePage;
    case TSI_PARAM_UNITS: return d.units;
    case TSI_PARAM_LANGUAGE: return static_cast<int>(d.input.language);
    case TSI_PARAM_SAMPLE_RATE: return static_cast<int>(d.rate);
    default: d.Fail(TSI_ERR_PARAMETER); return -1;
  }
}

int Engine::SetParam(int param, int value) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  auto flag = [&](int& field) {
    if (value != 0 && value != 1) {
      d.Fail(TSI_ERR_PARAMETER);
      return -1;
    }
    int old = field;
    field = value;
    return old;
  };
  switch (param) {
    case TSI_PARAM_AUDIO_OUTPUT: return flag(d.audioOutput);
    case TSI_PARAM_INLINE_COMMANDS: return flag(d.inlineCommands);
    case TSI_PARAM_UNITS: return flag(d.units);
    case TSI_PARAM_PUNCTUATION: {
      int field = d.input.punctuation ? 1 : 0;
      int old = flag(field);
      d.input.punctuation = field != 0;
      return old;
    }
    case TSI_PARAM_NUMBERS: {
      int field = d.input.digits ? 0 : 1;
      int old = flag(field);
      d.input.digits = field == 0;
      return old;
    }
    case TSI_PARAM_TEXT_CODE_PAGE: {
      if (value != 1 && value != 2) break;
      int old = d.textCodePage;
      d.textCodePage = value;
      return old;
    }
    case TSI_PARAM_LANGUAGE: {
      uint32_t v = static_cast<uint32_t>(value);
      if (std::find(d.languages.begin(), d.languages.end(), v) == d.languages.end()) {
        d.Fail(TSI_ERR_LANGUAGE);
        return -1;
      }
      int old = static_cast<int>(d.input.language);
      d.input.language = v;
      return old;
    }
    default:
      break;
  }
  d.Fail(TSI_ERR_PARAMETER);
  return -1;
}

int Engine::GetVoiceParam(int voice, int param) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (voice < 0 || voice > TSI_PRESET_COUNT) {
    d.Fail(TSI_ERR_VOICE);
    return -1;
  }
  if (param < 0 || param >= (voice == 0 ? TSI_VOICE_PARAM_COUNT : 6)) {
    d.Fail(TSI_ERR_PARAMETER);
    return -1;
  }
  if (voice > 0) return d.presets[voice][param];
  int v = d.input.voice[param];
  if (param == TSI_VOICE_SPEED && d.units) v = 70 + 2 * v;
  return v;
}

int Engine::SetVoiceParam(int voice, int param, int value) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (voice < 0 || voice > TSI_PRESET_COUNT) {
    d.Fail(TSI_ERR_VOICE);
    return -1;
  }
  if (param < 0 || param >= (voice == 0 ? TSI_VOICE_PARAM_COUNT : 6)) {
    d.Fail(TSI_ERR_PARAMETER);
    return -1;
  }
  const bool wpm = voice == 0 && param == TSI_VOICE_SPEED && d.units;
  int scaled = wpm ? (value - 70) / 2 : value;
  if (wpm && value < 70) scaled = -1;
  VoiceParamRange r = VoiceParamLimits(param);
  if (scaled < r.min || scaled > r.max) {
    d.Fail(TSI_ERR_PARAMETER);
    return -1;
  }
  int& field = voice == 0 ? d.input.voice[param] : d.presets[voice][param];
  int old = wpm ? 70 + 2 * field : field;
  field = scaled;
  return old;
}

bool Engine::CopyVoice(int from, int to) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.mu);
  if (from < 0 || from > TSI_PRESET_COUNT || to < 0 || to > TSI_PRESET_COUNT || from == to) {
    d.Fail(TSI_ERR_VOICE);
    return false;
  }
  const VoiceParams& src = from == 0 ? d.input.voice : d.presets[from];
  VoiceParams& dst = to == 0 ? d.input.voice : d.presets[to];
  std::copy(src.begin(), src.begin() + 6, dst.begin());
  return true;
}

void Engine::RegisterCallback(TsiCallback callback, void* data) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  impl_->callback = callback;
  impl_->callbackData = data;
}

int Engine::ErrorStatus() const { return impl_->errors.load(); }

void Engine::ClearErrors() { impl_->errors.store(0); }

uint32_t Engine::SampleRate() const { return impl_->rate; }

std::vector<uint32_t> Engine::AvailableLanguages() const { return impl_->languages; }

uint64_t Engine::WrittenFrames() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->stream ? impl_->stream->WrittenFrames() : 0;
}

uint64_t Engine::DeliveredFrames() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->stream ? impl_->stream->DeliveredFrames() : 0;
}

uint64_t Engine::PlayedFrames() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->stream ? impl_->stream->PlayedFrames() : 0;
}

uint64_t Engine::ReportedMarkPosition() const { return impl_->reportedPosition.load(); }

media::SinkKind Engine::SinkKind() const { return impl_->sinkKind; }

std::string Engine::AudioTarget() const { return impl_->audioTarget; }

}  // namespace zelora::tts
