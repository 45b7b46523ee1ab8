// The recordings kept in the voice's image: a build stores every stem's waveform (plain, or decoded at load for
// preload 3) in the waveform-description array, or its compressed frames (preload 2) in the compressed-waveform
// array, and a voice read back from its image takes them from there instead of reading its waveform files.
//
// Blocks (numbers in the arena's byte order, references arena offsets):
//   "<dataset>/wav_store"  mark "WAVS", layout, preload, stem count
//   "<dataset>/wav_info"   per stem: samples, sample count, sample rate        (preload 1 and 3)
//   "<dataset>/C_wav"      per stem: frames, frame count                       (preload 2)
//                          per frame: bit count, 2 bytes unused, its bytes ((bits - 1) / 8 + 1 of them)
// A voice extension written into the image keeps its (always plain) recordings the same way, in blocks whose
// names end in "_ext".
// Everything read back is checked before use: each reference must name bytes inside the image, counts and
// rates must be sane. A damaged or foreign array is reported and the recordings are read from the files
// instead; the table is never used half.
#include <cstring>
#include <string>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {

constexpr const char* kWaveImage = "CVandrelInst::occs2speech_init";
constexpr uint32_t kWaveMark = 0x53564157;  // "WAVS"
constexpr uint32_t kWaveLayout = 1;

struct WaveStoreHead {
  uint32_t mark;
  uint32_t layout;
  int32_t preload;
  uint32_t stems;
};
struct WaveSlot {
  uint32_t samples;
  uint32_t count;
  int32_t rate;
};
struct CwavSlot {
  uint32_t frames;
  uint32_t count;
};
struct CwavFrame {
  uint16_t bits;
  uint16_t unused;
  uint32_t data;
};
static_assert(sizeof(WaveStoreHead) == 16 && sizeof(WaveSlot) == 12 && sizeof(CwavSlot) == 8 && sizeof(CwavFrame) == 8);

size_t FrameBytes(uint16_t bits) { return static_cast<size_t>((static_cast<int>(bits) - 1) / 8 + 1); }

}  // namespace

std::string CVandrelInst::WaveBlockName(const char* what, bool extension) const {
  return datasetDir_ + "/" + what + (extension ? "_ext" : "");
}

int CVandrelInst::RecordingsToArena(int first, int last, bool runtime, bool extension, uint32_t* headOut,
                                    uint32_t* slotsOut) {
  if (!extension && wave.preload != 1 && wave.preload != 2 && wave.preload != 3) return 0;
  if (first < 1 || last < first || static_cast<size_t>(last) > stems.size()) return 0;
  const bool compressed = wave.preload == 2 && !extension;  // an extension's recordings are always plain
  const size_t n = static_cast<size_t>(last - first + 1);
  // Run-time blocks (a voice extension) are unnamed; the caller records where they went.
  auto take = [&](size_t count, size_t size, const char* name, uint32_t* offset) {
    if (runtime) return voiceArena.RuntimeBlock(count, size, offset) == 0;
    return voiceArena.Block(count, size, name, offset) == 0;
  };
  uint32_t head = 0, slots = 0;
  if (!take(1, sizeof(WaveStoreHead), WaveBlockName("wav_store", extension).c_str(), &head) ||
      !take(n, compressed ? sizeof(CwavSlot) : sizeof(WaveSlot),
            WaveBlockName(compressed ? "C_wav" : "wav_info", extension).c_str(), &slots)) {
    VLOG_ERROR(kWaveImage, "Problem allocating the recordings of the image");
    return 1;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t index = static_cast<size_t>(first - 1) + i;
    if (compressed) {
      const C_wav* c = index < cwavs_.size() ? cwavs_[index].get() : nullptr;
      uint32_t frames = 0;
      if (!c || (!c->frames.empty() && !take(c->frames.size(), sizeof(CwavFrame), nullptr, &frames))) {
        VLOG_ERROR(kWaveImage, "Problem storing the compressed recording of stem %d", static_cast<int>(index + 1));
        return 1;
      }
      for (size_t k = 0; k < c->frames.size(); ++k) {
        const C_wav::Frame& fr = c->frames[k];
        uint32_t data = 0;
        if (fr.data.size() != FrameBytes(fr.bits) || !take(fr.data.size(), 1, nullptr, &data)) return 1;
        memcpy(voiceArena.At<uint8_t>(data, fr.data.size()), fr.data.data(), fr.data.size());
        CwavFrame* rec = voiceArena.At<CwavFrame>(frames + static_cast<uint32_t>(k * sizeof(CwavFrame)));
        rec->bits = fr.bits;
        rec->data = data;
      }
      CwavSlot* slot = voiceArena.At<CwavSlot>(slots + static_cast<uint32_t>(i * sizeof(CwavSlot)));
      slot->frames = frames;
      slot->count = static_cast<uint32_t>(c->frames.size());
    } else {
      const wav_info* w = index < recordings_.size() ? recordings_[index].get() : nullptr;
      uint32_t samples = 0;
      if (!w || w->samples.size() > UINT32_MAX ||
          (!w->samples.empty() && !take(w->samples.size(), sizeof(int16_t), nullptr, &samples))) {
        VLOG_ERROR(kWaveImage, "Problem storing the recording of stem %d", static_cast<int>(index + 1));
        return 1;
      }
      if (!w->samples.empty()) {
        memcpy(voiceArena.At<int16_t>(samples, w->samples.size()), w->samples.data(), w->samples.size() * sizeof(int16_t));
      }
      WaveSlot* slot = voiceArena.At<WaveSlot>(slots + static_cast<uint32_t>(i * sizeof(WaveSlot)));
      slot->samples = samples;
      slot->count = static_cast<uint32_t>(w->samples.size());
      slot->rate = w->sampleRate;
    }
  }
  WaveStoreHead* h = voiceArena.At<WaveStoreHead>(head);
  h->mark = kWaveMark;
  h->layout = kWaveLayout;
  h->preload = static_cast<int32_t>(wave.preload);
  h->stems = static_cast<uint32_t>(n);
  if (headOut) *headOut = head;
  if (slotsOut) *slotsOut = slots;
  return 0;
}

int CVandrelInst::RecordingsFromArena(int first, int last, uint32_t head, uint32_t slots, bool extension) {
  if (first < 1 || last < first || static_cast<size_t>(last) > stems.size()) return 1;
  const bool compressed = wave.preload == 2 && !extension;
  const size_t n = static_cast<size_t>(last - first + 1);
  // Records are read where they lie: a reference off their alignment is damage too.
  if (head % 4 != 0 || slots % 4 != 0) return 1;
  const WaveStoreHead* h = voiceArena.At<WaveStoreHead>(head);
  if (!h || h->mark != kWaveMark || h->layout != kWaveLayout) return 1;  // an image without recordings
  auto damaged = [&](const char* what, size_t stem) {
    VLOG_ERROR(kWaveImage, "The recordings of the image are damaged (%s, stem %d); they are read from the files", what,
               static_cast<int>(stem));
    return 1;
  };
  if (h->preload != wave.preload) {
    VLOG_WARN(kWaveImage, "The image keeps recordings of preload %d; they are read from the files", static_cast<int>(h->preload));
    return 1;
  }
  if (h->stems != n) return damaged("stem count", static_cast<size_t>(first));
  // Everything is read into new tables first, so that a damaged image changes nothing. Plain recordings are
  // used where they lie in the image; compressed ones are copied out to be decoded.
  std::vector<std::span<const int16_t>> plain(compressed ? 0 : n);
  std::vector<std::unique_ptr<C_wav>> packed(compressed ? n : 0);
  for (size_t i = 0; i < n; ++i) {
    const size_t stem = static_cast<size_t>(first) + i;
    if (compressed) {
      const std::string path = wave.cwavDir + "/" + stems[stem - 1] + "." + wave.cwavExt;
      const CwavSlot* slot = voiceArena.At<CwavSlot>(slots + static_cast<uint32_t>(i * sizeof(CwavSlot)));
      if (!slot) return damaged("frame table", stem);
      const CwavFrame* frames =
          slot->count && slot->frames % 4 == 0 ? voiceArena.At<CwavFrame>(slot->frames, slot->count) : nullptr;
      if (slot->count && !frames) return damaged("frames", stem);
      auto c = std::make_unique<C_wav>();
      c->name = path;
      c->frames.resize(slot->count);
      for (uint32_t k = 0; k < slot->count; ++k) {
        const size_t bytes = FrameBytes(frames[k].bits);
        const uint8_t* data = voiceArena.At<uint8_t>(frames[k].data, bytes);
        if (!data) return damaged("frame bytes", stem);
        c->frames[k].bits = frames[k].bits;
        c->frames[k].data.assign(data, data + bytes);
      }
      packed[i] = std::move(c);
    } else {
      const WaveSlot* slot = voiceArena.At<WaveSlot>(slots + static_cast<uint32_t>(i * sizeof(WaveSlot)));
      if (!slot) return damaged("waveform table", stem);
      if (slot->rate != sampleRate) return damaged("sample rate", stem);
      const int16_t* samples =
          slot->count && slot->samples % 2 == 0 ? voiceArena.At<int16_t>(slot->samples, slot->count) : nullptr;
      if (slot->count && !samples) return damaged("samples", stem);
      plain[i] = std::span<const int16_t>(samples, slot->count);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t index = static_cast<size_t>(first - 1) + i;
    if (compressed) {
      if (cwavs_.size() < stems.size()) cwavs_.resize(stems.size());
      cwavs_[index] = std::move(packed[i]);
    } else {
      if (imageRecordings_.size() < stems.size()) imageRecordings_.resize(stems.size());
      imageRecordings_[index] = plain[i];
    }
  }
  return 0;
}

int CVandrelInst::RecordingsFromImage(int first, int last, bool extension) {
  if (voiceArena.CurrentMode() != CVoiceArena::Mode::kImage) return 1;
  if (!extension && wave.preload != 1 && wave.preload != 2 && wave.preload != 3) return 1;
  const bool compressed = wave.preload == 2 && !extension;
  const std::string headName = WaveBlockName("wav_store", extension);
  const std::string slotName = WaveBlockName(compressed ? "C_wav" : "wav_info", extension);
  CGlobalMem& g = GlobalMem();
  if (!g.hasBlockOffset(headName.c_str()) || !g.hasBlockOffset(slotName.c_str())) return 1;
  const size_t n = static_cast<size_t>(last - first + 1);
  uint32_t head = 0, slots = 0;
  if (voiceArena.Block(1, sizeof(WaveStoreHead), headName.c_str(), &head) != 1 ||
      voiceArena.Block(n, compressed ? sizeof(CwavSlot) : sizeof(WaveSlot), slotName.c_str(), &slots) != 1) {
    VLOG_ERROR(kWaveImage, "The recordings of the image are damaged (tables); they are read from the files");
    return 1;
  }
  return RecordingsFromArena(first, last, head, slots, extension);
}

}  // namespace zelora::engine
