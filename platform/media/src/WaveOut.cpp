// The wave-out calls over PcmStream (see media/wave.h).
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "media/PcmStream.h"
#include "media/wave.h"
#include "win/user.h"

namespace {

using zelora::media::PcmFormat;
using zelora::media::PcmStream;
using zelora::media::StreamOptions;

struct QueuedHeader {
  uint64_t seq;
  LPWAVEHDR header;
};

// One open wave-out handle. The stream is declared last so that it is destroyed (its thread joined) before
// anything its cue handler touches.
struct WaveOutDevice {
  HWAVEOUT handle = nullptr;
  PcmFormat format;
  DWORD callbackKind = CALLBACK_NULL;
  LPWAVECALLBACK callback = nullptr;
  HWND window = nullptr;
  DWORD_PTR instance = 0;
  std::mutex mu;                     // guards everything below
  std::deque<QueuedHeader> queued;   // headers written and not yet done, in order
  uint64_t nextSeq = 1;
  uint64_t positionBase = 0;         // stream position of position 0 (open or last reset)
  std::unique_ptr<PcmStream> stream;  // null once closed

  void Notify(UINT msg, DWORD_PTR param1) {
    if (callbackKind == CALLBACK_FUNCTION && callback) {
      callback(handle, msg, instance, param1, 0);
    } else if (callbackKind == CALLBACK_WINDOW && window) {
      PostMessageA(window, msg, reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(param1));
    }
  }

  // The stream played up to a header's cue.
  void OnCue(uint64_t seq) {
    LPWAVEHDR done = nullptr;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (queued.empty() || queued.front().seq != seq) return;  // reset in the meantime
      done = queued.front().header;
      queued.pop_front();
      done->dwFlags = (done->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
    }
    Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(done));
  }
};

std::mutex gTableMu;
std::map<uintptr_t, std::shared_ptr<WaveOutDevice>> gTable;
uintptr_t gNextHandle = 0x7000;

std::shared_ptr<WaveOutDevice> Lookup(HWAVEOUT hwo) {
  std::lock_guard<std::mutex> lock(gTableMu);
  auto it = gTable.find(reinterpret_cast<uintptr_t>(hwo));
  return it == gTable.end() ? nullptr : it->second;
}

bool IsDeviceId(UINT_PTR id) { return id == 0 || id == WAVE_MAPPER || id == static_cast<UINT_PTR>(-1); }

bool ToFormat(LPCWAVEFORMATEX pwfx, PcmFormat* out) {
  if (!pwfx || pwfx->wFormatTag != WAVE_FORMAT_PCM) return false;
  PcmFormat f;
  f.sampleRate = pwfx->nSamplesPerSec;
  f.channels = pwfx->nChannels;
  f.bitsPerSample = pwfx->wBitsPerSample;
  if (!f.IsValid() || pwfx->nBlockAlign != f.BlockAlign()) return false;
  *out = f;
  return true;
}

bool HeaderOk(LPWAVEHDR pwh, UINT cbwh) { return pwh && cbwh >= sizeof(WAVEHDR); }

}  // namespace

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutGetDevCaps(UINT_PTR uDeviceID, LPWAVEOUTCAPS pwoc, UINT cbwoc) {
  if (!IsDeviceId(uDeviceID) && !Lookup(reinterpret_cast<HWAVEOUT>(uDeviceID))) return MMSYSERR_BADDEVICEID;
  if (!pwoc || cbwoc == 0) return MMSYSERR_INVALPARAM;
  WAVEOUTCAPS caps{};
  caps.wMid = 1;
  caps.wPid = 1;
  caps.vDriverVersion = 0x0100;
  strncpy(caps.szPname, "Zelora wave output", MAXPNAMELEN - 1);
  caps.dwFormats = 0x000FFFFF;
  caps.wChannels = 2;
  caps.dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME | WAVECAPS_SAMPLEACCURATE;
  memcpy(pwoc, &caps, cbwoc < sizeof caps ? cbwoc : sizeof caps);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen) {
  if (!IsDeviceId(uDeviceID)) return MMSYSERR_BADDEVICEID;
  PcmFormat format;
  if (!pwfx) return MMSYSERR_INVALPARAM;
  if (!ToFormat(pwfx, &format)) return WAVERR_BADFORMAT;
  if (fdwOpen & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!phwo) return MMSYSERR_INVALPARAM;
  const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
  if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_WINDOW) return MMSYSERR_NOTSUPPORTED;
  if (kind == CALLBACK_FUNCTION && !dwCallback) return MMSYSERR_INVALPARAM;
  if (kind == CALLBACK_WINDOW && dwCallback && !IsWindow(reinterpret_cast<HWND>(dwCallback))) {
    return MMSYSERR_INVALPARAM;
  }

  auto dev = std::make_shared<WaveOutDevice>();
  dev->format = format;
  dev->callbackKind = kind;
  if (kind == CALLBACK_FUNCTION) dev->callback = reinterpret_cast<LPWAVECALLBACK>(dwCallback);
  if (kind == CALLBACK_WINDOW) dev->window = reinterpret_cast<HWND>(dwCallback);
  dev->instance = dwInstance;
  WaveOutDevice* raw = dev.get();
  dev->stream = PcmStream::Open(format, StreamOptions::FromEnvironment(), [raw](uint64_t seq) { raw->OnCue(seq); });
  if (!dev->stream) return MMSYSERR_NOTENABLED;
  {
    std::lock_guard<std::mutex> lock(gTableMu);
    dev->handle = reinterpret_cast<HWAVEOUT>(gNextHandle);
    gNextHandle += 4;
    gTable[reinterpret_cast<uintptr_t>(dev->handle)] = dev;
  }
  *phwo = dev->handle;
  dev->Notify(WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  std::unique_ptr<PcmStream> stream;
  {
    std::lock_guard<std::mutex> lock(dev->mu);
    if (!dev->stream) return MMSYSERR_INVALHANDLE;
    if (!dev->queued.empty()) return WAVERR_STILLPLAYING;
    if (dev->stream->OnStreamThread()) return MMSYSERR_HANDLEBUSY;
    stream = std::move(dev->stream);
  }
  {
    std::lock_guard<std::mutex> lock(gTableMu);
    gTable.erase(reinterpret_cast<uintptr_t>(hwo));
  }
  stream.reset();
  dev->Notify(WOM_CLOSE, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  if (!Lookup(hwo)) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(pwh, cbwh) || (!pwh->lpData && pwh->dwBufferLength)) return MMSYSERR_INVALPARAM;
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  pwh->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(pwh, cbwh)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(dev->mu);
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  pwh->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(pwh, cbwh) || (!pwh->lpData && pwh->dwBufferLength)) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> lock(dev->mu);
  if (!dev->stream) return MMSYSERR_INVALHANDLE;
  if (!(pwh->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (pwh->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  pwh->dwFlags = (pwh->dwFlags & ~static_cast<DWORD>(WHDR_DONE)) | WHDR_INQUEUE;
  const uint64_t seq = dev->nextSeq++;
  dev->queued.push_back({seq, pwh});
  if (pwh->dwBufferLength) dev->stream->Write(pwh->lpData, pwh->dwBufferLength);
  dev->stream->Cue(seq);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(dev->mu);
  if (!dev->stream) return MMSYSERR_INVALHANDLE;
  dev->stream->Pause();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  std::lock_guard<std::mutex> lock(dev->mu);
  if (!dev->stream) return MMSYSERR_INVALHANDLE;
  dev->stream->Resume();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  std::deque<QueuedHeader> done;
  {
    std::lock_guard<std::mutex> lock(dev->mu);
    if (!dev->stream) return MMSYSERR_INVALHANDLE;
    dev->stream->Reset();
    dev->positionBase = dev->stream->WrittenFrames();
    done.swap(dev->queued);
    for (auto& q : done) q.header->dwFlags = (q.header->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
  }
  for (auto& q : done) dev->Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(q.header));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt) {
  auto dev = Lookup(hwo);
  if (!dev) return MMSYSERR_INVALHANDLE;
  if (!pmmt || cbmmt < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  uint64_t frames;
  {
    std::lock_guard<std::mutex> lock(dev->mu);
    if (!dev->stream) return MMSYSERR_INVALHANDLE;
    uint64_t played = dev->stream->PlayedFrames();
    frames = played > dev->positionBase ? played - dev->positionBase : 0;
  }
  switch (pmmt->wType) {
    case TIME_SAMPLES:
      pmmt->u.sample = static_cast<DWORD>(frames);
      break;
    case TIME_MS:
      pmmt->u.ms = static_cast<DWORD>(frames * 1000 / dev->format.sampleRate);
      break;
    default:
      pmmt->wType = TIME_BYTES;
      pmmt->u.cb = static_cast<DWORD>(frames * dev->format.BlockAlign());
      break;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume) {
  if (!IsDeviceId(reinterpret_cast<UINT_PTR>(hwo)) && !Lookup(hwo)) return MMSYSERR_INVALHANDLE;
  if (!pdwVolume) return MMSYSERR_INVALPARAM;
  *pdwVolume = PcmStream::ProcessVolume();
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) {
  if (!IsDeviceId(reinterpret_cast<UINT_PTR>(hwo)) && !Lookup(hwo)) return MMSYSERR_INVALHANDLE;
  PcmStream::SetProcessVolume(static_cast<uint16_t>(dwVolume & 0xFFFF), static_cast<uint16_t>(dwVolume >> 16));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetErrorText(MMRESULT mmrError, LPSTR pszText, UINT cchText) {
  if (!pszText || cchText == 0) return MMSYSERR_INVALPARAM;
  const char* text = nullptr;
  switch (mmrError) {
    case MMSYSERR_NOERROR: text = "The command completed successfully."; break;
    case MMSYSERR_ERROR: text = "Unspecified error."; break;
    case MMSYSERR_BADDEVICEID: text = "The device identifier is out of range."; break;
    case MMSYSERR_NOTENABLED: text = "The device could not be opened."; break;
    case MMSYSERR_ALLOCATED: text = "The device is already in use."; break;
    case MMSYSERR_INVALHANDLE: text = "The device handle is not valid."; break;
    case MMSYSERR_NODRIVER: text = "There is no driver for the device."; break;
    case MMSYSERR_NOMEM: text = "Not enough memory."; break;
    case MMSYSERR_NOTSUPPORTED: text = "The function is not supported."; break;
    case MMSYSERR_INVALFLAG: text = "An invalid flag was given."; break;
    case MMSYSERR_INVALPARAM: text = "An invalid parameter was given."; break;
    case MMSYSERR_HANDLEBUSY: text = "The handle is in use by another thread."; break;
    case WAVERR_BADFORMAT: text = "The wave format is not supported."; break;
    case WAVERR_STILLPLAYING: text = "Buffers are still playing."; break;
    case WAVERR_UNPREPARED: text = "The buffer header is not prepared."; break;
    case WAVERR_SYNC: text = "The device is synchronous."; break;
    default: return MMSYSERR_BADERRNUM;
  }
  strncpy(pszText, text, cchText - 1);
  pszText[cchText - 1] = '\0';
  return MMSYSERR_NOERROR;
}
