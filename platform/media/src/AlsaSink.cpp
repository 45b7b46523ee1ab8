#include <cerrno>
#include <vector>

#include "AlsaLibrary.h"
#include "Sink.h"

namespace zelora::media {

namespace {

// The device buffer and the period: a short buffer keeps Reset's silence and the marks' timing close to
// what is heard, a few periods keep a loaded machine from running dry.
constexpr unsigned kBufferMicros = 120000;
constexpr unsigned kPeriodMicros = 20000;

class AlsaSink : public Sink {
 public:
  AlsaSink(const AlsaLibrary* alsa, snd_pcm_t* pcm, std::string device, const PcmFormat& format,
           unsigned periodMicros)
      : alsa_(alsa), pcm_(pcm), device_(std::move(device)), format_(format), periodMicros_(periodMicros) {}
  ~AlsaSink() override {
    alsa_->snd_pcm_drop(pcm_);
    alsa_->snd_pcm_close(pcm_);
  }

  SinkKind Kind() const override { return SinkKind::kDevice; }
  std::string Target() const override { return device_; }

  size_t Room() override {
    if (paused_) return 0;
    snd_pcm_sframes_t avail = alsa_->snd_pcm_avail_update(pcm_);
    if (avail < 0) {
      if (!Recover(static_cast<int>(avail))) return 0;
      avail = alsa_->snd_pcm_avail_update(pcm_);
      if (avail < 0) return 0;
    }
    return static_cast<size_t>(avail);
  }

  size_t Write(const uint8_t* data, size_t frames) override {
    if (paused_ || frames == 0) return 0;
    snd_pcm_sframes_t n = alsa_->snd_pcm_writei(pcm_, data, frames);
    if (n == -EAGAIN) return 0;
    if (n < 0) {
      if (!Recover(static_cast<int>(n))) return 0;
      n = alsa_->snd_pcm_writei(pcm_, data, frames);
      if (n < 0) return 0;
    }
    return static_cast<size_t>(n);
  }

  size_t Pending() override {
    snd_pcm_state_t state = alsa_->snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_XRUN) {
      // Ran dry: everything written has been heard.
      alsa_->snd_pcm_prepare(pcm_);
      return 0;
    }
    if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_PREPARED && state != SND_PCM_STATE_PAUSED) {
      return 0;
    }
    snd_pcm_sframes_t delay = 0;
    if (alsa_->snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) return 0;
    return static_cast<size_t>(delay);
  }

  void Drop() override {
    alsa_->snd_pcm_drop(pcm_);
    alsa_->snd_pcm_prepare(pcm_);
  }

  void SetPaused(bool paused) override {
    if (paused == paused_) return;
    paused_ = paused;
    const snd_pcm_state_t state = alsa_->snd_pcm_state(pcm_);
    if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_PAUSED) {
      // Devices that cannot pause keep playing what they hold (at most one buffer) and then run dry.
      alsa_->snd_pcm_pause(pcm_, paused ? 1 : 0);
    }
  }

  int64_t NextChangeMicros() override {
    if (paused_) return -1;
    return Pending() > 0 ? periodMicros_ / 2 : -1;
  }

 private:
  bool Recover(int err) {
    if (err == -EPIPE || err == -ESTRPIPE || err == -EINTR) {
      return alsa_->snd_pcm_recover(pcm_, err, 1) == 0;
    }
    return false;
  }

  const AlsaLibrary* alsa_;
  snd_pcm_t* pcm_;
  std::string device_;
  PcmFormat format_;
  unsigned periodMicros_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<Sink> OpenDeviceSink(const std::string& device, const PcmFormat& format) {
  const AlsaLibrary* alsa = AlsaLibrary::The();
  if (!alsa) return nullptr;

  snd_pcm_t* pcm = nullptr;
  if (alsa->snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;

  // The parameter blocks' sizes are the library's own: they are asked for rather than taken from the headers.
  std::vector<unsigned char> hwSpace(alsa->snd_pcm_hw_params_sizeof());
  std::vector<unsigned char> swSpace(alsa->snd_pcm_sw_params_sizeof());
  auto* hw = reinterpret_cast<snd_pcm_hw_params_t*>(hwSpace.data());
  auto* sw = reinterpret_cast<snd_pcm_sw_params_t*>(swSpace.data());
  unsigned rate = format.sampleRate;
  unsigned bufferMicros = kBufferMicros;
  unsigned periodMicros = kPeriodMicros;
  int dir = 0;
  bool ok = alsa->snd_pcm_hw_params_any(pcm, hw) >= 0 &&
            alsa->snd_pcm_hw_params_set_rate_resample(pcm, hw, 1) >= 0 &&
            alsa->snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
            alsa->snd_pcm_hw_params_set_format(pcm, hw, format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8
                                                                                 : SND_PCM_FORMAT_S16_LE) >= 0 &&
            alsa->snd_pcm_hw_params_set_channels(pcm, hw, format.channels) >= 0 &&
            alsa->snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) >= 0 && rate == format.sampleRate &&
            alsa->snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferMicros, &dir) >= 0 &&
            alsa->snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodMicros, &dir) >= 0 &&
            alsa->snd_pcm_hw_params(pcm, hw) >= 0;
  // Start as soon as anything is written.
  ok = ok && alsa->snd_pcm_sw_params_current(pcm, sw) >= 0 &&
       alsa->snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) >= 0 && alsa->snd_pcm_sw_params(pcm, sw) >= 0 &&
       alsa->snd_pcm_prepare(pcm) >= 0;
  if (!ok) {
    alsa->snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaSink>(alsa, pcm, device, format, periodMicros);
}

}  // namespace zelora::media
