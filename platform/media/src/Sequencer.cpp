#include "media/Sequencer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "FluidSynthLibrary.h"
#include "media/mci.h"

namespace zelora::media {

namespace {

constexpr const char* kDebianFont = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr size_t kBlockFrames = Sequencer::kSampleRate / 50;     // 20 ms
constexpr uint64_t kAheadFrames = Sequencer::kSampleRate / 10;  // 100 ms
constexpr uint64_t kMaxTailFrames = Sequencer::kSampleRate;      // 1 s

uint64_t FrameOf(int64_t micros) {
  return static_cast<uint64_t>(micros) * Sequencer::kSampleRate / 1000000;
}

}  // namespace

struct Sequencer::Synth {
  const FluidSynthLibrary* fs = nullptr;
  std::string font;
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  uint64_t rendered = 0;  // frames; the synthesiser works in blocks of 64
  ~Synth() {
    if (synth) fs->delete_fluid_synth(synth);
    if (settings) fs->delete_fluid_settings(settings);
  }

  static std::unique_ptr<Synth> Create(const FluidSynthLibrary* fs, const std::string& font) {
    auto s = std::make_unique<Synth>();
    s->fs = fs;
    s->font = font;
    s->settings = fs->new_fluid_settings();
    if (!s->settings) return nullptr;
    fs->fluid_settings_setnum(s->settings, "synth.sample-rate", kSampleRate);
    fs->fluid_settings_setnum(s->settings, "synth.gain", 0.6);
    fs->fluid_settings_setint(s->settings, "synth.lock-memory", 0);
    fs->fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
    // Dry: the piece ends when its last voice has died away, so an effects tail would be cut off; and a dry
    // synthesiser sounds the same each time it is reused (the reverb keeps moving state).
    fs->fluid_settings_setint(s->settings, "synth.chorus.active", 0);
    fs->fluid_settings_setint(s->settings, "synth.reverb.active", 0);
    s->synth = fs->new_fluid_synth(s->settings);
    if (!s->synth || fs->fluid_synth_sfload(s->synth, font.c_str(), 1) == FLUID_FAILED) return nullptr;
    return s;
  }

  void Write(int16_t* stereo, size_t frames) {
    fs->fluid_synth_write_s16(synth, static_cast<int>(frames), stereo, 0, 2, stereo, 1, 2);
    rendered += frames;
  }

  // Back to the state of a new synthesiser: no voice, default controllers, silent effects, and the next
  // frame at the start of one of the synthesiser's blocks, so that events fall where they fell on a new one.
  void Reset() {
    fs->fluid_synth_system_reset(synth);
    int16_t pad[64 * 2];
    const size_t partial = rendered % 64;
    if (partial) Write(pad, 64 - partial);
  }
};

namespace {

// Synthesisers of closed devices, kept with their font loaded so that the next device opens at once (the
// program closes and opens its cue device whenever the cue changes). A device still has its own.
class SynthPool {
 public:
  static constexpr size_t kMaxIdle = 4;

  std::unique_ptr<Sequencer::Synth> Take(const std::string& font) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
      if ((*it)->font == font) {
        auto s = std::move(*it);
        idle_.erase(it);
        return s;
      }
    }
    return nullptr;
  }
  void Give(std::unique_ptr<Sequencer::Synth> s) {
    s->Reset();
    std::lock_guard<std::mutex> lock(mu_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(s));
  }

 private:
  std::mutex mu_;
  std::vector<std::unique_ptr<Sequencer::Synth>> idle_;
};

// Never destroyed: devices held by other static objects may close during the process's exit.
SynthPool& Pool() {
  static SynthPool* pool = new SynthPool;
  return *pool;
}

}  // namespace

SequencerOptions SequencerOptions::Default() {
  SequencerOptions o;
  o.stream = StreamOptions::FromEnvironment();
  return o;
}

std::string Sequencer::FindSoundFont(const SequencerOptions& options) {
  std::string path = options.soundFont;
  if (path.empty()) {
    const char* env = getenv("ZELORA_SOUNDFONT");
    path = env && *env ? env : kDebianFont;
  }
  return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

uint32_t Sequencer::Open(const uint8_t* data, size_t size, const SequencerOptions& options,
                         std::unique_ptr<Sequencer>* out) {
  MidiReader::Song song;
  if (!MidiReader::Parse(data, size, &song)) return MCIERR_INVALID_FILE;
  const std::string font = FindSoundFont(options);
  if (font.empty()) return MCIERR_CANNOT_LOAD_DRIVER;

  const FluidSynthLibrary* fs = FluidSynthLibrary::The();
  if (!fs) return MCIERR_CANNOT_LOAD_DRIVER;
  std::unique_ptr<Synth> synth = Pool().Take(font);
  if (!synth) synth = Synth::Create(fs, font);
  if (!synth) return MCIERR_CANNOT_LOAD_DRIVER;

  std::unique_ptr<Sequencer> seq(new Sequencer(std::move(song), std::move(synth)));
  PcmFormat format;
  format.sampleRate = kSampleRate;
  format.channels = 2;
  format.bitsPerSample = 16;
  Sequencer* raw = seq.get();
  seq->stream_ = PcmStream::Open(format, options.stream, [raw](uint64_t position) { raw->OnHeard(position); });
  if (!seq->stream_) return MCIERR_HARDWARE;
  *out = std::move(seq);
  return 0;
}

Sequencer::Sequencer(MidiReader::Song song, std::unique_ptr<Synth> synth)
    : song_(std::move(song)), synth_(std::move(synth)), buf_(kBlockFrames * 2) {}

Sequencer::~Sequencer() {
  Stop();
  stream_.reset();
  Pool().Give(std::move(synth_));
}

void Sequencer::OnHeard(uint64_t position) {
  std::lock_guard<std::mutex> lock(mu_);
  heardPos_ = std::max(heardPos_, position);
  cv_.notify_all();
}

void Sequencer::Play() {
  std::lock_guard<std::mutex> control(controlMu_);
  std::unique_lock<std::mutex> lock(mu_);
  if (rendering_ || ended_) return;
  if (running_) {  // a finished thread not yet joined
    lock.unlock();
    thread_.join();
    lock.lock();
    running_ = false;
  }
  writtenPos_ = heardPos_ = stream_->WrittenFrames();
  stopping_ = false;
  running_ = rendering_ = true;
  thread_ = std::thread([this] { Run(); });
}

void Sequencer::Stop() {
  std::lock_guard<std::mutex> control(controlMu_);
  StopLocked();
}

void Sequencer::StopLocked() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!running_) return;
    stopping_ = true;  // from here on the thread writes nothing
    cv_.notify_all();
  }
  stream_->Reset();
  thread_.join();
  std::lock_guard<std::mutex> lock(mu_);
  running_ = rendering_ = stopping_ = false;
  synth_->fs->fluid_synth_all_sounds_off(synth_->synth, -1);
  cv_.notify_all();
}

void Sequencer::Rewind() {
  std::lock_guard<std::mutex> control(controlMu_);
  StopLocked();
  std::lock_guard<std::mutex> lock(mu_);
  synth_->Reset();
  nextEvent_ = 0;
  frame_ = tailFrames_ = 0;
  ended_ = false;
}

Sequencer::Mode Sequencer::GetMode() const {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (rendering_) return Mode::kPlaying;
  }
  return stream_->Busy() ? Mode::kPlaying : Mode::kStopped;
}

bool Sequencer::Wait(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_until(lock, deadline, [this] { return !rendering_; })) return false;
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return stream_->Drain(static_cast<int>(std::max<int64_t>(left.count(), 0)));
}

size_t Sequencer::RenderNext() {
  const FluidSynthLibrary& fs = *synth_->fs;
  fluid_synth_t* s = synth_->synth;
  size_t frames = kBlockFrames;
  if (nextEvent_ < song_.events.size()) {
    while (nextEvent_ < song_.events.size() && FrameOf(song_.events[nextEvent_].micros) <= frame_) {
      const MidiReader::Event& e = song_.events[nextEvent_++];
      const int channel = e.status & 0x0F;
      switch (e.status & 0xF0) {
        case 0x80: fs.fluid_synth_noteoff(s, channel, e.data1); break;
        case 0x90:
          if (e.data2) {
            fs.fluid_synth_noteon(s, channel, e.data1, e.data2);
          } else {
            fs.fluid_synth_noteoff(s, channel, e.data1);
          }
          break;
        case 0xA0: fs.fluid_synth_key_pressure(s, channel, e.data1, e.data2); break;
        case 0xB0: fs.fluid_synth_cc(s, channel, e.data1, e.data2); break;
        case 0xC0: fs.fluid_synth_program_change(s, channel, e.data1); break;
        case 0xD0: fs.fluid_synth_channel_pressure(s, channel, e.data1); break;
        case 0xE0: fs.fluid_synth_pitch_bend(s, channel, e.data1 | (e.data2 << 7)); break;
        default: break;
      }
    }
    const uint64_t until =
        nextEvent_ < song_.events.size() ? FrameOf(song_.events[nextEvent_].micros) : FrameOf(song_.lengthMicros);
    if (until > frame_) frames = static_cast<size_t>(std::min<uint64_t>(frames, until - frame_));
  } else if (FrameOf(song_.lengthMicros) <= frame_) {
    // The release tail: until no voice sounds, at most a second.
    if (tailFrames_ >= kMaxTailFrames || fs.fluid_synth_get_active_voice_count(s) == 0) return 0;
    tailFrames_ += frames;
  } else {
    frames = static_cast<size_t>(std::min<uint64_t>(frames, FrameOf(song_.lengthMicros) - frame_));
  }
  synth_->Write(buf_.data(), frames);
  frame_ += frames;
  return frames;
}

void Sequencer::Run() {
  while (true) {
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || writtenPos_ - heardPos_ <= kAheadFrames; });
      if (stopping_) return;
    }
    const size_t frames = RenderNext();
    std::lock_guard<std::mutex> lock(mu_);
    if (stopping_) return;
    if (frames == 0) {
      ended_ = true;
      rendering_ = false;
      cv_.notify_all();
      return;
    }
    writtenPos_ = stream_->Write(buf_.data(), frames * 4);
    stream_->Cue(writtenPos_);
  }
}

}  // namespace zelora::media
