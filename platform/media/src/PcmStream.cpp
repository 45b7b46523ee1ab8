#include "media/PcmStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "Sink.h"
#include "media/Clock.h"

namespace zelora::media {

namespace {

std::atomic<uint32_t> gProcessVolume{0xFFFFFFFFu};

// Writes the time now (CLOCK_MONOTONIC) as one line to `path`, truncating it or appending to it.
void WriteTimeLine(const std::string& path, bool append) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[48];
  const int n = snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
  if (fd < 0) return;
  if (write(fd, line, static_cast<size_t>(n)) != n) {
    // A short line is no line: the reader finds no number.
  }
  close(fd);
}

bool EnvOn(const char* name) {
  const char* v = getenv(name);
  return v && *v && strcmp(v, "0") != 0;
}

}  // namespace

bool PcmFormat::IsValid() const {
  return (bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2) && sampleRate >= 1000 &&
         sampleRate <= 192000;
}

StreamOptions StreamOptions::FromEnvironment() {
  StreamOptions o;
  if (const char* f = getenv("ZELORA_AUDIO_FILE")) o.file = f;
  if (const char* d = getenv("ZELORA_AUDIO_DEVICE")) o.device = d;
  o.fast = EnvOn("ZELORA_AUDIO_FAST");
  return o;
}

std::unique_ptr<PcmStream> PcmStream::Open(const PcmFormat& format, const StreamOptions& options, CueHandler onCue) {
  if (!format.IsValid()) return nullptr;
  Clock* clock = options.clock ? options.clock : &Clock::Steady();
  std::unique_ptr<Sink> sink;
  using Output = StreamOptions::Output;
  Output output = options.output;
  if (output == Output::kAuto) output = options.file.empty() ? Output::kDevice : Output::kFile;
  if (output == Output::kFile) {
    if (options.file.empty()) return nullptr;
    sink = OpenWavFileSink(options.file, format, clock, options.fast);
    if (!sink) return nullptr;
  }
  if (output == Output::kDevice && !options.fast && options.device != "none") {
    sink = OpenDeviceSink(options.device.empty() ? "default" : options.device, format);
  }
  if (!sink) sink = OpenNullSink(format, clock, options.fast);
  return std::unique_ptr<PcmStream>(
      new PcmStream(format, std::move(sink), options.fast, clock, std::move(onCue), options.ownTrace));
}

PcmStream::PcmStream(const PcmFormat& format, std::unique_ptr<Sink> sink, bool fast, Clock* clock, CueHandler onCue,
                     std::string ownTrace)
    : format_(format),
      sink_(std::move(sink)),
      kind_(sink_->Kind()),
      target_(sink_->Target()),
      fast_(fast),
      clock_(clock),
      onCue_(std::move(onCue)),
      ownTraceFile_(std::move(ownTrace)) {
  if (const char* stamp = getenv("ZELORA_AUDIO_STAMP")) stampFile_ = stamp;
  if (const char* trace = getenv("ZELORA_SOUND_TRACE")) traceFile_ = trace;
  if (kind_ != SinkKind::kDevice && !clock_->IsReal()) {
    clockListener_ = clock_->AddListener([this] {
      std::lock_guard<std::mutex> lock(mu_);
      kick_ = true;
      wake_.notify_all();
    });
  }
  thread_ = std::thread([this] { Run(); });
}

PcmStream::~PcmStream() {
  if (clockListener_) clock_->RemoveListener(clockListener_);
  {
    std::lock_guard<std::mutex> lock(mu_);
    closing_ = true;
    queue_.clear();
    queueHeadOffset_ = 0;
    delivered_ = written_;
    cues_.clear();
    ++epoch_;
    sink_->Drop();
    kick_ = true;
    wake_.notify_all();
  }
  thread_.join();
}

uint64_t PcmStream::Write(const void* data, size_t bytes) {
  const size_t block = format_.BlockAlign();
  size_t frames = bytes / block;
  std::lock_guard<std::mutex> lock(mu_);
  if (frames > 0 && !closing_) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (sounding_ && PlayedLocked() >= written_) sounding_ = false;  // everything written was heard
    const bool stamp = !stampFile_.empty();
    const bool trace = (!traceFile_.empty() || !ownTraceFile_.empty()) && !sounding_;
    if ((stamp || trace) && Audible(p, frames * block)) {
      if (stamp) WriteTimeLine(stampFile_, false);
      stampFile_.clear();
      if (trace && !traceFile_.empty()) WriteTimeLine(traceFile_, true);
      if (trace && !ownTraceFile_.empty()) WriteTimeLine(ownTraceFile_, true);
      sounding_ = true;
    }
    written_ += frames;
    // A file or no device takes what it has room for at once, straight from the writer's samples, which spares
    // copying them into new memory that would pile up until the stream's thread comes round to them. A device
    // may make its writer wait, so only the stream's thread writes to it.
    if (kind_ != SinkKind::kDevice && !paused_ && queue_.empty()) {
      const size_t took = FeedFrames(p, frames);
      p += took * block;
      frames -= took;
    }
    if (frames > 0) queue_.emplace_back(p, p + frames * block);
    kick_ = true;
    wake_.notify_all();
  }
  return written_;
}

bool PcmStream::Audible(const uint8_t* data, size_t bytes) const {
  if (format_.bitsPerSample == 16) {
    for (size_t i = 0; i + 1 < bytes; i += 2)
      if (data[i] != 0 || data[i + 1] != 0) return true;
    return false;
  }
  for (size_t i = 0; i < bytes; ++i)
    if (data[i] != 0x80) return true;
  return false;
}

void PcmStream::Cue(uint64_t cookie) {
  std::lock_guard<std::mutex> lock(mu_);
  cues_.push_back({written_, cookie});
  kick_ = true;
  wake_.notify_all();
}

void PcmStream::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  queue_.clear();
  queueHeadOffset_ = 0;
  delivered_ = written_;
  cues_.clear();
  ++epoch_;
  sink_->Drop();
  sounding_ = false;
  kick_ = true;
  wake_.notify_all();
  drained_.notify_all();
}

void PcmStream::Pause() {
  std::lock_guard<std::mutex> lock(mu_);
  if (paused_) return;
  paused_ = true;
  sink_->SetPaused(true);
  sink_->Flush();
  kick_ = true;
  wake_.notify_all();
}

void PcmStream::Resume() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!paused_) return;
  paused_ = false;
  sink_->SetPaused(false);
  kick_ = true;
  wake_.notify_all();
}

bool PcmStream::Paused() const {
  std::lock_guard<std::mutex> lock(mu_);
  return paused_;
}

void PcmStream::SetVolume(uint16_t left, uint16_t right) {
  std::lock_guard<std::mutex> lock(mu_);
  volumeLeft_ = left;
  volumeRight_ = right;
}

void PcmStream::SetProcessVolume(uint16_t left, uint16_t right) {
  gProcessVolume.store(static_cast<uint32_t>(left) | (static_cast<uint32_t>(right) << 16));
}

uint32_t PcmStream::ProcessVolume() { return gProcessVolume.load(); }

bool PcmStream::OnStreamThread() const { return std::this_thread::get_id() == thread_.get_id(); }

uint64_t PcmStream::WrittenFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return written_;
}

// Whoever learns how far the stream has come may look at what it wrote: the sink passes on what it holds
// back first.
uint64_t PcmStream::DeliveredFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  sink_->Flush();
  return delivered_;
}

uint64_t PcmStream::PlayedFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  sink_->Flush();
  return PlayedLocked();
}

bool PcmStream::Busy() const {
  std::lock_guard<std::mutex> lock(mu_);
  sink_->Flush();
  return PlayedLocked() < written_;
}

bool PcmStream::Drain(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  const uint64_t target = written_;
  const bool drained = drained_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                         [&] { return PlayedLocked() >= std::min(target, written_) || closing_; });
  sink_->Flush();
  return drained;
}

uint64_t PcmStream::PlayedLocked() const {
  size_t pending = sink_->Pending();
  return pending >= delivered_ ? 0 : delivered_ - pending;
}

void PcmStream::ApplyVolume(uint8_t* data, size_t bytes, uint32_t left, uint32_t right) const {
  if (format_.bitsPerSample == 16) {
    const size_t samples = bytes / 2;
    for (size_t i = 0; i < samples; ++i) {
      uint32_t vol = (format_.channels == 2 && (i & 1)) ? right : left;
      int16_t s;
      memcpy(&s, data + 2 * i, 2);
      s = static_cast<int16_t>(static_cast<int32_t>(s) * static_cast<int32_t>(vol) / 65535);
      memcpy(data + 2 * i, &s, 2);
    }
  } else {
    for (size_t i = 0; i < bytes; ++i) {
      uint32_t vol = (format_.channels == 2 && (i & 1)) ? right : left;
      int32_t s = static_cast<int32_t>(data[i]) - 128;
      data[i] = static_cast<uint8_t>(s * static_cast<int32_t>(vol) / 65535 + 128);
    }
  }
}

size_t PcmStream::FeedFrames(const uint8_t* p, size_t frames) {
  const size_t block = format_.BlockAlign();
  const uint32_t process = gProcessVolume.load(std::memory_order_relaxed);
  const uint32_t left = static_cast<uint32_t>(volumeLeft_) * (process & 0xFFFF) / 0xFFFF;
  const uint32_t right = static_cast<uint32_t>(volumeRight_) * (process >> 16) / 0xFFFF;
  frames = std::min(frames, sink_->Room());
  if (frames == 0) return 0;
  if (left != 0xFFFF || right != 0xFFFF) {
    scratch_.assign(p, p + frames * block);
    ApplyVolume(scratch_.data(), scratch_.size(), left, right);
    p = scratch_.data();
  }
  const size_t took = sink_->Write(p, frames);
  delivered_ += took;
  return took;
}

bool PcmStream::FeedLocked() {
  const size_t block = format_.BlockAlign();
  bool wrote = false;
  while (!queue_.empty()) {
    std::vector<uint8_t>& front = queue_.front();
    const size_t took = FeedFrames(front.data() + queueHeadOffset_, (front.size() - queueHeadOffset_) / block);
    if (took == 0) break;
    queueHeadOffset_ += took * block;
    wrote = true;
    if (queueHeadOffset_ >= front.size()) {
      queue_.pop_front();
      queueHeadOffset_ = 0;
    }
  }
  return wrote;
}

void PcmStream::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  const bool realTimeouts = kind_ == SinkKind::kDevice || clock_->IsReal();
  while (true) {
    kick_ = false;
    if (!paused_) FeedLocked();
    const uint64_t played = PlayedLocked();

    if (!cues_.empty() && cues_.front().position <= played) {
      sink_->Flush();
      std::vector<uint64_t> due;
      while (!cues_.empty() && cues_.front().position <= played) {
        due.push_back(cues_.front().cookie);
        cues_.pop_front();
      }
      const uint64_t epoch = epoch_;
      for (uint64_t cookie : due) {
        if (epoch_ != epoch || closing_) break;
        if (onCue_) {
          lock.unlock();
          onCue_(cookie);
          lock.lock();
        }
      }
      continue;
    }
    if (played >= written_) drained_.notify_all();
    if (closing_) break;
    if (kick_) continue;

    int64_t wait = -1;
    if (!paused_) {
      wait = sink_->NextChangeMicros();
      if (!cues_.empty() && cues_.front().position <= delivered_) {
        uint64_t frames = cues_.front().position - played;
        int64_t cueWait = static_cast<int64_t>((frames * 1000000 + format_.sampleRate - 1) / format_.sampleRate);
        cueWait = std::max<int64_t>(cueWait, 1);
        wait = wait < 0 ? cueWait : std::min(wait, cueWait);
      }
      // Audio waiting for a sink that neither takes it nor expects to (a failed file): look again later
      // rather than never.
      if (wait < 0 && !queue_.empty()) wait = 10000;
    }
    auto woken = [this] { return kick_ || closing_; };
    if (wait < 0 || !realTimeouts) {
      wake_.wait(lock, woken);
    } else {
      wake_.wait_for(lock, std::chrono::microseconds(wait), woken);
    }
  }
}

}  // namespace zelora::media
