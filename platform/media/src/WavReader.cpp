#include "media/WavReader.h"

#include "ByteReader.h"

namespace zelora::media {

bool WavReader::Parse(const uint8_t* data, size_t size, Sound* out) {
  if (!data || size > kMaxFileBytes) return false;
  ByteReader r(data, size);
  uint32_t riffSize = 0;
  if (!r.Tag("RIFF") || !r.U32Le(&riffSize) || !r.Tag("WAVE")) return false;
  if (riffSize < 4 || riffSize - 4 > r.Remaining()) return false;
  ByteReader chunks(r.Here(), riffSize - 4);

  bool haveFormat = false;
  PcmFormat format;
  const uint8_t* pcm = nullptr;
  size_t pcmBytes = 0;
  while (chunks.Remaining() >= 8) {
    const bool isFormat = chunks.Tag("fmt ");
    const bool isData = !isFormat && chunks.Tag("data");
    if (!isFormat && !isData && !chunks.Skip(4)) return false;
    uint32_t chunkSize = 0;
    if (!chunks.U32Le(&chunkSize) || chunkSize > chunks.Remaining()) return false;
    ByteReader body(chunks.Here(), chunkSize);
    if (isFormat) {
      uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
      uint32_t rate = 0, bytesPerSecond = 0;
      if (haveFormat || !body.U16Le(&tag) || !body.U16Le(&channels) || !body.U32Le(&rate) ||
          !body.U32Le(&bytesPerSecond) || !body.U16Le(&blockAlign) || !body.U16Le(&bits)) {
        return false;
      }
      format.sampleRate = rate;
      format.channels = channels;
      format.bitsPerSample = bits;
      if (tag != 1 || !format.IsValid() || blockAlign != format.BlockAlign()) return false;
      haveFormat = true;
    } else if (isData) {
      if (pcm) return false;
      pcm = body.Here();
      pcmBytes = chunkSize;
    }
    chunks.Skip(chunkSize);
    if (chunkSize & 1) chunks.Skip(1);  // pad byte; may be missing at the very end
  }
  if (!haveFormat || !pcm) return false;
  out->format = format;
  out->pcm.assign(pcm, pcm + pcmBytes / format.BlockAlign() * format.BlockAlign());
  return true;
}

}  // namespace zelora::media
