// PlaySound over PcmStream (see media/sound.h).
#include <cmath>
#include <numbers>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LayerFile.h"
#include "media/PcmStream.h"
#include "media/WavReader.h"
#include "media/sound.h"
#include "win/text.h"

namespace {

using zelora::media::PcmStream;
using zelora::media::WavReader;

std::mutex gMu;
std::shared_ptr<PcmStream> gCurrent;  // the sound of the process; shared with a synchronous caller

void StopCurrent() {
  std::shared_ptr<PcmStream> last;
  {
    std::lock_guard<std::mutex> lock(gMu);
    last.swap(gCurrent);
  }
  if (last) last->Reset();  // a synchronous caller still holding it returns from its wait at once
}

// 120 ms of 880 Hz with soft edges, 16-bit mono at 22 050 Hz.
const WavReader::Sound& Beep() {
  static const WavReader::Sound beep = [] {
    WavReader::Sound s;
    s.format.sampleRate = 22050;
    s.format.channels = 1;
    s.format.bitsPerSample = 16;
    const int frames = 22050 * 120 / 1000;
    const int edge = 22050 * 10 / 1000;
    s.pcm.resize(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      double gain = 1.0;
      if (i < edge) gain = static_cast<double>(i) / edge;
      if (frames - i < edge) gain = static_cast<double>(frames - i) / edge;
      const auto v = static_cast<int16_t>(std::lround(9000.0 * gain * std::sin(2 * std::numbers::pi * 880.0 * i / 22050.0)));
      s.pcm[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(v & 0xFF);
      s.pcm[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    return s;
  }();
  return beep;
}

bool Play(const WavReader::Sound& sound, DWORD flags) {
  StopCurrent();
  std::shared_ptr<PcmStream> stream(PcmStream::Open(sound.format, zelora::media::StreamOptions::FromEnvironment()));
  if (!stream) return false;
  stream->Write(sound.pcm.data(), sound.pcm.size());
  {
    std::lock_guard<std::mutex> lock(gMu);
    gCurrent = stream;
  }
  if (!(flags & SND_ASYNC)) {
    const uint64_t frames = sound.pcm.size() / sound.format.BlockAlign();
    stream->Drain(static_cast<int>(frames * 1000 / sound.format.sampleRate + 1000));
  }
  return true;
}

BOOL PlayFile(const std::u16string* name, DWORD flags) {
  if (!name || (flags & SND_PURGE)) {
    StopCurrent();
    return TRUE;
  }
  if (flags & (SND_ALIAS | SND_MEMORY | SND_RESOURCE | SND_LOOP)) return FALSE;
  std::vector<uint8_t> bytes;
  WavReader::Sound sound;
  if (zelora::media::ReadLayerFile(*name, WavReader::kMaxFileBytes, &bytes) == zelora::media::LayerFileResult::kOk &&
      WavReader::Parse(bytes.data(), bytes.size(), &sound)) {
    return Play(sound, flags) ? TRUE : FALSE;
  }
  if (!(flags & SND_NODEFAULT)) Play(Beep(), flags);
  return FALSE;
}

}  // namespace

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags) {
  const std::u16string name = sound ? std::u16string(sound) : std::u16string();
  return PlayFile(sound ? &name : nullptr, flags);
}

BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
  const std::u16string name = sound ? zelora::win::AnsiToWide(sound) : std::u16string();
  return PlayFile(sound ? &name : nullptr, flags);
}
