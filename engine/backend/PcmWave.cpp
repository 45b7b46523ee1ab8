// The wave-out player. The device reports a finished buffer on its own thread, where it may not be closed:
// the buffer is unprepared there, and the device is closed by the next open or by PcmWaveClose.
#include "PcmWave.h"

#include <condition_variable>
#include <mutex>

#include "EngineLog.h"
#include "media/wave.h"

namespace zelora::engine {

namespace {

// The process's one player.
struct PcmWave {
  static PcmWave& The() {
    static PcmWave player;
    return player;
  }

  std::mutex use;  // one caller at a time opens, plays or closes
  HWAVEOUT device = nullptr;
  WAVEHDR header{};
  std::mutex doneMu;
  std::condition_variable done;
  bool playing = false;  // under doneMu

  // At exit a buffer still playing is cut short rather than waited for.
  ~PcmWave() {
    if (device) waveOutReset(device);
    Close();
  }

  void WaitIdle() {
    std::unique_lock<std::mutex> lock(doneMu);
    done.wait(lock, [this] { return !playing; });
  }
  void Close() {
    if (!device) return;
    WaitIdle();
    waveOutClose(device);
    device = nullptr;
  }
};

// The device's report of a finished buffer, on the device's thread.
void CALLBACK PcmWaveDone(HWAVEOUT hwo, UINT msg, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
  if (msg != WOM_DONE) return;
  PcmWave& p = PcmWave::The();
  waveOutUnprepareHeader(hwo, reinterpret_cast<LPWAVEHDR>(param1), sizeof(WAVEHDR));
  {
    std::lock_guard<std::mutex> lock(p.doneMu);
    p.playing = false;
  }
  p.done.notify_all();
}

}  // namespace

int pcm_wave_open(int rate) {
  PcmWave& p = PcmWave::The();
  std::lock_guard<std::mutex> lock(p.use);
  // A device left open by an earlier playback is closed once that playback ends, so that this one plays at
  // its own rate.
  p.Close();
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = static_cast<DWORD>(rate) * 2;
  if (rate <= 0 || waveOutOpen(&p.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&PcmWaveDone), 0,
                               CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    p.device = nullptr;
    VLOG_ERROR("pcm_wave_open", "waveOutOpen failed");
    return -1;
  }
  return 0;
}

int pcm_wave_play(const int16_t* samples, long count) {
  PcmWave& p = PcmWave::The();
  std::lock_guard<std::mutex> lock(p.use);
  if (!p.device || !samples || count < 1 || count > 0x7FFFFFFFL / 2) {
    VLOG_ERROR("pcm_wave_play", "Error accessing audio device");
    return -1;
  }
  p.WaitIdle();
  p.header = WAVEHDR{};
  p.header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(samples));
  p.header.dwBufferLength = static_cast<DWORD>(count * 2);
  if (waveOutPrepareHeader(p.device, &p.header, sizeof p.header) != MMSYSERR_NOERROR) {
    VLOG_ERROR("pcm_wave_play", "Error accessing audio device");
    return -1;
  }
  {
    std::lock_guard<std::mutex> done(p.doneMu);
    p.playing = true;
  }
  if (waveOutWrite(p.device, &p.header, sizeof p.header) != MMSYSERR_NOERROR) {
    {
      std::lock_guard<std::mutex> done(p.doneMu);
      p.playing = false;
    }
    waveOutUnprepareHeader(p.device, &p.header, sizeof p.header);
    VLOG_ERROR("pcm_wave_play", "Error accessing audio device");
    return -1;
  }
  return 0;
}

void PcmWaveClose() {
  PcmWave& p = PcmWave::The();
  std::lock_guard<std::mutex> lock(p.use);
  p.Close();
}

}  // namespace zelora::engine
