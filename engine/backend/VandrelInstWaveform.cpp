// Waveform generation: pitch-synchronous overlap-add of the selected occurrences. For each leaf, synthesis
// marks are laid out at the requested duration and pitch; each takes the nearest analysis mark of its
// occurrence, whose Hann-windowed two-period segment is added into the sentence's buffer. After each leaf the
// samples no later segment can change are post-filtered and streamed.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kWaveformInit = "CVandrelInst::occs2speech_init";
constexpr const char* kProcess = "CVandrelInst::occs2speech_process";
constexpr long kMaxHalfWindow = 1 << 16;
constexpr size_t kBufferSeconds = 60;

// Logs why the waveform generation could not be set up (`message` a format with at most one text, `arg`); 1.
int WaveformInitFailed(const char* message, const char* arg = "") {
  VLOG_ERROR(kWaveformInit, message, arg);
  return 1;
}

// Has the pages of [from, from + bytes) mapped for writing in one call, ahead of a buffer being written whole: the
// kernel maps them far faster so than page by page as each is first written. A kernel without the request leaves
// them to be mapped as they are written.
void MapForWriting(void* from, size_t bytes) {
  if (bytes == 0) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
  madvise(reinterpret_cast<void*>(first), reinterpret_cast<uintptr_t>(from) + bytes - first, MADV_POPULATE_WRITE);
}

// The window of half-length L, entry k + L for sample k, as HannWindow gives it (the entry 250 + 250 k / L of the
// 501-entry table, the quotient truncated): the quotients are counted up rather than divided out for every sample.
void FillHannTable(const std::vector<float>& han, long L, std::vector<float>& table) {
  table.resize(static_cast<size_t>(2 * L + 1));
  long q = 0, r = 0;  // 250 k = q L + r
  for (long k = 0; k <= L; ++k) {
    table[static_cast<size_t>(L + k)] = han[static_cast<size_t>(250 + q)];
    table[static_cast<size_t>(L - k)] = han[static_cast<size_t>(250 - q)];
    for (r += 250; r >= L; r -= L) ++q;
  }
}
}  // namespace

std::optional<std::span<const int16_t>> CVandrelInst::Recording(int stem) {
  const std::string* name = StemName(stem);
  if (!name) return std::nullopt;
  if (static_cast<size_t>(stem) <= imageRecordings_.size() && imageRecordings_[static_cast<size_t>(stem - 1)]) {
    return imageRecordings_[static_cast<size_t>(stem - 1)];
  }
  if (recordings_.size() != stems.size()) recordings_.resize(stems.size());
  std::unique_ptr<wav_info>& slot = recordings_[static_cast<size_t>(stem - 1)];
  if (!slot && wave.preload == 0) {
    slot = read_speech_file(StemWavePath(stem), 1);
    if (!slot) VLOG_ERROR(kProcess, "Problem loading waveform file %s", name->c_str());
  }
  if (!slot && wave.preload == 2) {
    // A compressed recording is decoded whole on first use and kept until the sentence ends.
    const C_wav* c = static_cast<size_t>(stem) <= cwavs_.size() ? cwavs_[static_cast<size_t>(stem - 1)].get() : nullptr;
    if (!c || !decoder_) {
      VLOG_ERROR(kProcess, "preload is 2, but no Cwaveform loaded for cell %d", stem);
      return std::nullopt;
    }
    auto w = std::make_unique<wav_info>();
    const HuffTree* trees[3] = {trees_[0].get(), trees_[1].get(), trees_[2].get()};
    if (DecodeCWav(*c, *decoder_, trees, w.get()) >= 0) return std::nullopt;
    slot = std::move(w);
  }
  if (!slot) return std::nullopt;
  return std::span<const int16_t>(slot->samples);
}

int CVandrelInst::occs2speech_init() {
  if (!baseInitialised) return WaveformInitFailed("base_synth initialisation has not been successfully completed");
  if (ReadWaveSettings() != 0 || LoadPitchMarks() != 0 || LoadRecordings() != 0) return 1;

  han_.resize(501);
  for (int i = -250; i <= 250; ++i) han_[static_cast<size_t>(i + 250)] = static_cast<float>(0.5 * (1 + std::cos(i * 0.0125663706144)));
  if ((synthesisMode2 & (0x8 | 0x10000)) && FD_sigproc_init(static_cast<int>(2 * wave.pslaTimeSamples + 1)) != 0) {
    return WaveformInitFailed("Problem calling FD_sigproc_init()");
  }
  if (synthesisMode2 & 0x20000) {
    postFilter_ = post_filter_init();
    if (!postFilter_) return WaveformInitFailed("Problem calling post_filter_init()");
  }
  wave.pitchModLow = getSynthInfoDouble("pitch_mod_factor_low", 5.0);
  wave.pitchModHigh = getSynthInfoDouble("pitch_mod_factor_high", 0.0);
  if ((verbosity & 0x1) && wave.pitchModHigh < wave.pitchModLow) VLOG_WARN(kWaveformInit, "Full FD processing will be performed");
  wave.integerF0 = getSynthInfoInt("integer_f0_value", 100);

  if (synthesisMode2 & 0x100000) {
    if (wave.preload != 1) {
      VLOG_WARN(kWaveformInit, "Cannot perform clip checking (smod2 & 0x100000) unless preload is 1");
    } else {
      cout_ << "smod2 & 0x100000 set : performing clip checking of waveforms" << coutEnd;
      std::vector<uint32_t> clipped;
      ForEachOccurrence([&](int, uint32_t off) {
        const Occurrence* o = OccurrenceAt(off);
        const std::optional<std::span<const int16_t>> w = o && MarksOf(off) ? Recording(o->stem) : std::nullopt;
        if (!w) return false;
        for (long k = std::max(0, o->start); k < o->end && k < static_cast<long>(w->size()); ++k) {
          const int16_t v = (*w)[static_cast<size_t>(k)];
          if (v == 32767 || v == -32768) {
            clipped.push_back(off);
            break;
          }
        }
        return false;
      });
      for (uint32_t off : clipped) {
        cout_ << "occ index " << OccurrenceAt(off)->occIndex << " clipped and now costs a million." << coutEnd;
        DropMarks(off);
      }
    }
  }
  if (DropListedBadOccurrences() != 0) return 1;
  occs2speechReady = true;
  return 0;
}

int CVandrelInst::ReadWaveSettings() {
  // Folders and files of the voice are file items; extensions are plain texts.
  auto text = [&](const char* key, std::string* out) {
    const bool extension = strstr(key, "_ext") != nullptr;
    std::optional<std::string> v = extension ? getSynthInfoString(key, nullptr) : GetSynthInfoFile(key);
    if (!v) return false;
    *out = *v;
    return true;
  };
  if (!text("wav_file_dir", &wave.wavDir)) return WaveformInitFailed("%s not specified in DDINF", "wav_file_dir");
  if (!text("wav_file_ext", &wave.wavExt)) return WaveformInitFailed("%s not specified in DDINF", "wav_file_ext");
  wave.preload = getSynthInfoInt("preload", -10);
  if (wave.preload == -10) return WaveformInitFailed("%s not specified in DDINF", "preload");
  if (wave.preload < 0 || wave.preload > 3) return WaveformInitFailed("preload must be 0, 1, 2 or 3");
  if (wave.preload >= 2) {
    if (!text("Cwav_file_dir", &wave.cwavDir)) return WaveformInitFailed("%s not specified in DDINF", "Cwav_file_dir");
    if (!text("Cwav_file_ext", &wave.cwavExt)) return WaveformInitFailed("%s not specified in DDINF", "Cwav_file_ext");
    const long frame = getSynthInfoInt("frm_shift_samples", -10), S = getSynthInfoInt("S", -10);
    const long order = getSynthInfoInt("max_LP_order", -10);
    const double quantise = getSynthInfoDouble("quantise", -10);
    if (frame == -10) return WaveformInitFailed("%s not specified in DDINF", "frm_shift_samples");
    if (S == -10) return WaveformInitFailed("%s not specified in DDINF", "S");
    if (order == -10) return WaveformInitFailed("%s not specified in DDINF", "max_LP_order");
    if (quantise < -10 || quantise == -10) return WaveformInitFailed("%s not specified in DDINF", "quantise");
    const char* keys[3] = {"tree1_fn", "tree2_fn", "tree3_fn"};
    for (int t = 0; t < 3; ++t) {
      std::string path;
      if (!text(keys[t], &path)) return WaveformInitFailed("%s not specified in DDINF", keys[t]);
      trees_[t] = load_huf_tree(path);
      if (!trees_[t]) return WaveformInitFailed("problem loading huffman tree %s", path.c_str());
    }
    decoder_ = decompress_init(static_cast<int>(frame), static_cast<int>(order), quantise, static_cast<int>(S));
    if (!decoder_) return WaveformInitFailed("problem in decompress_init(), aborting");
  }
  if (!text("mark_file_dir", &wave.markDir)) return WaveformInitFailed("%s not specified in DDINF", "mark_file_dir");
  wave.pslaTimeSamples = getSynthInfoInt("psla_time_samples", -10);
  if (wave.pslaTimeSamples == -10) return WaveformInitFailed("%s not specified in DDINF", "psla_time_samples");
  if (wave.pslaTimeSamples < 1 || wave.pslaTimeSamples > kMaxHalfWindow) {
    return WaveformInitFailed("psla_time_samples must lie between 1 and 65536");
  }
  wave.volume = getSynthInfoDouble("volume", -10);
  if (wave.volume < -10 || wave.volume == -10) return WaveformInitFailed("%s not specified in DDINF", "volume");
  wave.preEmph = getSynthInfoDouble("pre_emph", 0.0);
  wave.optionalSilence = getSynthInfoDouble("optional_silence_seconds", 0.0);
  wave.vibratoAmplitude = getSynthInfoDouble("vibrato_amplitude", 0.0);
  wave.vibratoFrequency = getSynthInfoDouble("vibrato_frequency", 6.0);
  return 0;
}

int CVandrelInst::LoadPitchMarks() {
  // Pitch marks: from the voice's image when it keeps them (an extension attached later has its own in its
  // folder), else from the marks files.
  marks_.clear();
  imageMarks_ = false;
  stemOccs_.clear();
  const bool marksKept = MarksFromArena() == 0;
  if (verbosity & 0x1) cout_ << (marksKept ? "Marks taken from the voice image" : "Loading marks files...") << coutEnd;
  for (int s = 1; s <= static_cast<int>(stems.size()); ++s) {
    // A voice extension kept in the image has its marks in its own folder.
    const bool extension = extensionStems_ > 0 && s >= extensionFirst_;
    if (marksKept && !extension) continue;
    const std::string path = (extension ? extensionFiles_.markDir : wave.markDir) + "/" + stems[static_cast<size_t>(s - 1)] + ".marks";
    if (verbosity & 0x2) cout_ << "loading " << path.c_str() << coutEnd;
    if ((extension && !VoiceFileAllowed(path, win::PathUse::kRead)) || load_marks_file(s, path) != 0) {
      return WaveformInitFailed("Problem loading marks file %s", path.c_str());
    }
  }
  if (!marksKept && MarksToArena() == 2) return WaveformInitFailed("Problem keeping the pitch marks in the voice image");
  if (verbosity & 0x8) DumpLeafArray(/*marks=*/true);
  return 0;
}

int CVandrelInst::LoadRecordings() {
  // Recordings: from the voice's image when it keeps them, else from the files.
  recordings_.clear();
  recordings_.resize(stems.size());
  imageRecordings_.clear();
  cwavs_.clear();
  if (wave.preload == 2) cwavs_.resize(stems.size());
  // (The stems of a voice extension kept in the image come after the voice's, with recordings of their own.)
  const int lastStem = extensionStems_ > 0 ? extensionFirst_ - 1 : static_cast<int>(stems.size());
  const bool fromImage = lastStem > 0 && RecordingsFromImage(1, lastStem, /*extension=*/false) == 0;
  if (fromImage) {
    if (verbosity & 0x1) cout_ << "Recordings taken from the voice image" << coutEnd;
  } else if (wave.preload == 3) {
    // Every compressed recording is decoded at set-up and kept decoded; the compressed data are not kept.
    const HuffTree* trees[3] = {trees_[0].get(), trees_[1].get(), trees_[2].get()};
    long total = 0;
    for (size_t s = 0; s < static_cast<size_t>(lastStem); ++s) {
      const std::string path = wave.cwavDir + "/" + stems[s] + "." + wave.cwavExt;
      if (verbosity & 0x2) cout_ << "loading Cwaveform file " << path.c_str() << coutEnd;
      recordings_[s] = preload_Cwaveform(path, 1, *decoder_, trees, &total);
      if (!recordings_[s]) return WaveformInitFailed("Problem reading in speechfile %s", path.c_str());
    }
  }
  if (wave.preload == 2 && !fromImage) {
    for (size_t s = 0; s < static_cast<size_t>(lastStem); ++s) {
      const std::string path = wave.cwavDir + "/" + stems[s] + "." + wave.cwavExt;
      if (verbosity & 0x2) cout_ << "loading Cwaveform file " << path.c_str() << coutEnd;
      cwavs_[s] = read_Cwaveform(path, 1);
      if (!cwavs_[s]) return WaveformInitFailed("Problem reading in speechfile %s", path.c_str());
    }
  }
  if (wave.preload == 1 && !fromImage) {
    for (size_t s = 0; s < static_cast<size_t>(lastStem); ++s) {
      const std::string path = wave.wavDir + "/" + stems[s] + "." + wave.wavExt;
      if (verbosity & 0x2) cout_ << "loading waveform file " << path.c_str() << " ..." << coutEnd;
      recordings_[s] = read_speech_file(path, 1);
      if (!recordings_[s]) return WaveformInitFailed("Problem reading in speechfile %s", path.c_str());
    }
  }
  // The extension's recordings (plain): from the image, else from its own folder.
  if (extensionStems_ > 0 && RecordingsFromImage(extensionFirst_, extensionFirst_ + extensionStems_ - 1, /*extension=*/true) != 0) {
    for (int s = extensionFirst_; s < extensionFirst_ + extensionStems_; ++s) {
      const std::string path = extensionFiles_.wavDir + "/" + stems[static_cast<size_t>(s - 1)] + "." + extensionFiles_.wavExt;
      if (VoiceFileAllowed(path, win::PathUse::kRead)) recordings_[static_cast<size_t>(s - 1)] = read_speech_file(path, 1);
      if (!recordings_[static_cast<size_t>(s - 1)]) return WaveformInitFailed("Problem reading in speechfile %s", path.c_str());
    }
  }
  // An image being built keeps them.
  if (voiceArena.CurrentMode() == CVoiceArena::Mode::kBuild && lastStem > 0 && RecordingsToArena(1, lastStem, /*runtime=*/false, /*extension=*/false) != 0) {
    return WaveformInitFailed("Problem storing the recordings in the voice image");
  }
  return 0;
}

int CVandrelInst::DropListedBadOccurrences() {
  if (std::optional<std::string> bad = GetSynthInfoFile("list_of_bad_occ_indices")) {
    FILE* f = voiceFiles_.Open(*bad, /*binary=*/false);
    if (!f) return WaveformInitFailed("Problem opening specified list_of_bad_occ_indices file, %s", bad->c_str());
    int index = 0;
    while (fscanf(f, "%d", &index) == 1) {
      ForEachOccurrence([&](int leaf, uint32_t off) {
        const Occurrence* o = OccurrenceAt(off);
        if (!o || o->occIndex != index) return false;
        if (UsableOccs(*LeafEntryOf(leaf)) < 2) {
          VLOG_WARN(kWaveformInit, "WARNING: attempt to remove last occ %d from leaf %s\n", index, LeafName(leaf).c_str());
        } else {
          DropMarks(off);
          VLOG_TRACE(kWaveformInit, "Tagged occurrence index %d of leaf %s as bad occ", index, LeafName(leaf).c_str());
          if (verbosity & 0x2) cout_ << "Occ index " << index << " is bad, and now costs a million\n" << coutEnd;
        }
        return false;
      });
    }
    fclose(f);
  }
  return 0;
}

void CVandrelInst::DumpLeafArray(bool withMarks) {
  const double rate = sampleRate > 0 ? sampleRate : 1;
  cout_ << coutEnd << "Writing out contents of vandrel_leafs[] memory structure" << coutEnd << coutEnd;
  auto vectorLine = [&](long n) {
    if (!(verbosity & 0x80)) return;
    const int8_t* v = vectors.Vector(n);
    for (int32_t k = 0; v && k < vectors.dimension; ++k) cout_ << static_cast<int>(v[k]) << "  ";
    cout_ << coutEnd;
  };
  for (int leaf = -1; leaf < numLeaves; ++leaf) {
    const LeafEntry* e = LeafEntryOf(leaf);
    if (!e) continue;
    const std::string name = LeafName(leaf);
    cout_ << "leaf_name      : " << name.c_str() << coutEnd;
    cout_ << "average duration samples : " << static_cast<long>(e->meanDuration) << "  time : " << e->meanDuration / rate
          << coutEnd;
    cout_ << "std dev duration samples : " << static_cast<long>(e->durationDeviation)
          << "  time : " << e->durationDeviation / rate << coutEnd;
    cout_ << "average steps    : " << e->meanSteps << coutEnd;
    cout_ << "number of occurrences : " << static_cast<int>(e->occurrenceCount) << coutEnd << coutEnd;
    const uint32_t* table = OccTable(*e);
    for (int k = 0; table && k < e->occurrenceCount; ++k) {
      const Occurrence* o = OccurrenceAt(table[k]);
      if (!o) continue;
      cout_ << "  leaf name " << name.c_str() << coutEnd;
      cout_ << "  occurrence " << static_cast<int>(o->occId) << coutEnd;
      cout_ << "  waveform cell : " << static_cast<int>(o->stem) << coutEnd;
      if (const std::string* stem = StemName(o->stem)) {
        cout_ << "  waveform stem : " << stem->c_str() << coutEnd;
      } else {
        cout_ << "  No waveform stem." << coutEnd;
      }
      cout_ << "  start time samples : " << static_cast<long>(o->start) << "  time : " << o->start / rate << coutEnd;
      cout_ << "  end time samples : " << static_cast<long>(o->end) << "  time : " << o->end / rate << coutEnd;
      const long duration = static_cast<long>(o->end) - o->start;
      cout_ << "  duration samples : " << duration << "  time : " << static_cast<double>(duration) / rate << coutEnd;
      cout_ << "  first vector list num : " << static_cast<long>(o->firstVector) << coutEnd;
      vectorLine(o->firstVector);
      cout_ << "  last vector list num : " << static_cast<long>(o->lastVector) << coutEnd;
      vectorLine(o->lastVector);
      cout_ << "  occ steps : " << o->steps << coutEnd;
      cout_ << "  occ start pitch : " << o->startPitch << coutEnd;
      cout_ << "  occ end   pitch : " << o->endPitch << coutEnd;
      cout_ << "  occ num_U_marks : " << static_cast<int>(o->numUMarks) << coutEnd;
      cout_ << "  occ num_V_marks : " << static_cast<int>(o->numVMarks) << coutEnd;
      cout_ << "  occ U_fraction : " << o->uFraction << coutEnd;
      if (!withMarks) continue;
      const std::optional<OccMarks> m = MarksOf(table[k]);
      if (!m) {
        cout_ << "  This occurrence has no valid synthesis info (no pitch-marks)" << coutEnd;
        continue;
      }
      cout_ << "  num pitch marks : " << static_cast<long>(m->marks.size()) << coutEnd;
      for (const PitchMark& mark : m->marks) {
        cout_ << "    offset samples: " << mark.offset << "\t time: " << mark.offset / rate << "\t ";
        if (mark.type == PitchMark::kU) cout_ << "U";
        else if (mark.type == PitchMark::kV) cout_ << "V";
        else if (mark.type == PitchMark::kT) cout_ << "T";
        else cout_ << "ERROR : no mark_type for this mark";
        cout_ << coutEnd;
      }
    }
  }
}

std::unique_ptr<o2s_process> CVandrelInst::occs2speech_reset(const syn_sentence& sentence) {
  if (!baseInitialised || !occs2speechReady) {
    VLOG_ERROR("CVandrelInst::occs2speech_reset", "occs2speech initialisation has not been successfully completed");
    return nullptr;
  }
  if (verbosity & 0x1) {
    if (synthesisMode2 & 0x8) cout_ << "smod2 & 0x8 set : Peforming Frequency Domain harmonic modification" << coutEnd;
    if (synthesisMode2 & 0x10000) cout_ << "smod2 & 0x10000 set : Allowing fractional sample pitch periods" << coutEnd;
    if (synthesisMode2 & 0x20000) cout_ << "smod2 & 0x20000 set : Performing post synthesis filtering" << coutEnd;
    if (synthesisMode2 & 0x40000) cout_ << "smod2 & 0x40000 set : gathering occ usage stats; no waveform generated" << coutEnd;
  }
  auto p = std::make_unique<o2s_process>();
  const size_t count = static_cast<size_t>(1.1 * std::max(0, sentence.decidedSamples));
  try {
    // The last sentence's buffer is taken as it is; what it still holds is zeroed just ahead of use. Memory first
    // written costs far more than memory written before, so a new buffer has room for a minute of speech (room
    // not written takes no memory), and the sentences after write into the same pages. One too small is let go
    // rather than grown: its samples would be copied for nothing.
    if (sampleStore_.capacity() < count) {
      sampleStore_ = std::vector<int16_t>();
      sampleStore_.reserve(std::max(count, kBufferSeconds * static_cast<size_t>(std::max(sampleRate, 0))));
    }
    const bool fresh = sampleStore_.empty();
    p->samples = std::move(sampleStore_);
    sampleStore_.clear();
    if (p->samples.size() < count) {
      p->samples.reserve(count);
      MapForWriting(p->samples.data() + p->samples.size(), (count - p->samples.size()) * sizeof(int16_t));
      p->samples.resize(count, 0);
    }
    p->length = static_cast<long>(count);
    p->cleared = fresh ? p->length : 0;
    p->window.assign(static_cast<size_t>(2 * wave.pslaTimeSamples + 1), 0.0f);
    p->marks.resize(sentence.leaves.size());
    p->sandwiched.assign(sentence.leaves.size(), 0);
  } catch (const std::bad_alloc&) {
    VLOG_ERROR("CVandrelInst::occs2speech_reset", "Problem allocating %d shorts to hold synthetic speech", static_cast<int>(count));
    return nullptr;
  }
  return p;
}

// The synthesis marks of leaf i: its start, its transitions and its end.
int CVandrelInst::LayOutLeaf(syn_sentence* sentence, int i, o2s_process& p) {
  const syn_leaf& leaf = sentence->leaves[static_cast<size_t>(i)];
  const Occurrence* o = OccurrenceAt(leaf.occ);
  const LeafEntry* e = o ? LeafAt(o->leaf) : nullptr;
  if (leaf.leafId == -1 || (e && e->index == -1)) {
    p.leafStart += leaf.duration;
    return 0;
  }
  const std::optional<OccMarks> om = MarksOf(leaf.occ);
  if (!om) {
    VLOG_ERROR(kProcess, "Attempt to use occurrence in synthesis for which no valid synthesis information (ie. pitch-marks) exists");
    return 1;
  }
  const long D = static_cast<long>(o->end) - o->start;
  if (D <= 0) {
    VLOG_ERROR(kProcess, "Occurrence duration of leaf %s occurrence_id %d is <= 0", LeafName(leaf.leafId).c_str(), o->occId);
    VLOG_ERROR(kProcess, "That shouldn't happen...");
    return 1;
  }
  const double s = static_cast<double>(leaf.duration) / static_cast<double>(D);
  std::vector<syn_mark>& list = p.marks[static_cast<size_t>(i)];
  list.clear();
  syn_mark start;
  start.type = syn_mark::kLeafStart;
  start.synTime = static_cast<double>(p.leafStart);
  start.regionType = om->marks.front().type;
  list.push_back(start);
  for (size_t k = 0; k < om->marks.size(); ++k) {
    if (om->marks[k].type != PitchMark::kT) continue;
    syn_mark t;
    t.type = syn_mark::kTransition;
    t.synTime = static_cast<double>(p.leafStart) + om->marks[k].offset * s;
    t.occTime = om->marks[k].offset;
    t.regionType = k + 1 < om->marks.size() ? om->marks[k + 1].type : om->marks[k - 1].type;
    list.push_back(t);
  }
  p.leafStart += leaf.duration;
  syn_mark end;
  end.type = syn_mark::kLeafEnd;
  end.synTime = static_cast<double>(p.leafStart);
  list.push_back(end);
  return 0;
}

// The epochs of leaf i, at the requested pitch, each with its nearest analysis mark.
int CVandrelInst::AddEpochs(syn_sentence* sentence, int i, o2s_process& p) {
  const syn_leaf& leaf = sentence->leaves[static_cast<size_t>(i)];
  std::vector<syn_mark>& list = p.marks[static_cast<size_t>(i)];
  if (list.empty()) {
    p.voicedState = 0;
    p.synTime += leaf.duration;
    return 0;
  }
  if (leaf.duration <= 0) {
    VLOG_WARN(kProcess, "synthesis leaf %s has zero synthesis duration", LeafName(leaf.leafId).c_str());
    return 0;
  }
  const Occurrence* o = OccurrenceAt(leaf.occ);
  const OccMarks om = *MarksOf(leaf.occ);
  const std::span<const PitchMark> am = om.marks;
  const double s = static_cast<double>(leaf.duration) / (static_cast<double>(o->end) - o->start);
  const double leafStart = list.front().synTime;
  std::vector<syn_mark> out;
  int prevMark = 0;
  for (size_t r = 0; r + 1 < list.size(); ++r) {
    out.push_back(list[r]);
    const double regionStart = list[r].synTime, regionEnd = list[r + 1].synTime;
    const uint8_t region = list[r].regionType;
    if (p.synTime < std::floor(regionStart)) p.synTime = std::floor(regionStart);
    while (p.synTime <= regionEnd) {
      syn_mark ep;
      ep.type = region == PitchMark::kV ? syn_mark::kVoiced : syn_mark::kUnvoiced;
      ep.synTime = p.synTime;
      ep.regionType = region;
      ep.modified = 1;
      ep.occTime = (p.synTime - leafStart) / s;
      // The nearest U or V mark, searching on from the previous epoch's.
      int best = -1;
      double bestDist = 0;
      for (int k = prevMark; k < static_cast<int>(am.size()); ++k) {
        if (am[static_cast<size_t>(k)].type == PitchMark::kT) continue;
        const double dist = std::fabs(am[static_cast<size_t>(k)].offset - ep.occTime);
        if (best >= 0 && dist > bestDist) break;
        best = k, bestDist = dist;
      }
      if (best < 0) {
        VLOG_ERROR(kProcess, "psm->occ_mark is still -1 after finding the closest mark - this should never happen");
        return 1;
      }
      ep.occMark = prevMark = best;
      const PitchMark& mark = am[static_cast<size_t>(best)];
      if (ep.type == syn_mark::kVoiced) {
        if (p.voicedState == 0) p.voicedState = 1;
      } else {
        p.voicedState = 0;
      }
      double P = 0;
      if (region != PitchMark::kV) {
        P = sampleRate * costs.unvoicedMarkSpacing * 0.001;
      } else if (p.voicedState == 1) {
        P = mark.period;
        p.voicedState = 2;
      } else {
        double f0 = calc_syn_pitch(*sentence, static_cast<long>(p.synTime), &p.pitchHint);
        if (f0 == -10.0) {
          VLOG_ERROR(kProcess, "Problem determining pitch at time (samples) %d", static_cast<int>(p.synTime));
          return 1;
        }
        f0 += wave.vibratoAmplitude * std::sin(p.synTime / sampleRate * wave.vibratoFrequency * 6.28318);
        // A contour without a pitch here (0 on purpose, or below) keeps the recorded period.
        P = f0 > 0 ? sampleRate / f0 : mark.period;
        if (base.f0Smooth == 0 && (synthesisMode & 0x400000)) {
          if (f0 < 0.5 * wave.integerF0) P = 2 * mark.period;
          if (f0 > 2.0 * wave.integerF0) P = 0.5 * mark.period;
        }
        size_t next = static_cast<size_t>(best) + 1;
        while (next < am.size() && am[next].type == PitchMark::kT) ++next;
        const double A = next < am.size() ? am[next].offset - mark.offset : mark.period;
        ++p.totalVoiced;
        const double ratio = A / P;
        if ((ratio >= wave.pitchModLow && ratio <= wave.pitchModHigh) ||
            ((synthesisMode2 & 0x80000) && p.sandwiched[static_cast<size_t>(i)])) {
          ep.modified = 0;
          ++p.unmodifiedVoiced;
          P = A;
        }
      }
      // A period below one sample would stall the layout.
      P = std::max(P, 1.0);
      ep.synPeriod = P;
      out.push_back(ep);
      p.synTime += P;
    }
  }
  out.push_back(list.back());
  list = std::move(out);
  return 0;
}

int CVandrelInst::OverlapAdd(syn_sentence* sentence, int i, o2s_process& p) {
  const syn_leaf& leaf = sentence->leaves[static_cast<size_t>(i)];
  const std::vector<syn_mark>& list = p.marks[static_cast<size_t>(i)];
  if (list.empty()) return 0;
  const Occurrence* o = OccurrenceAt(leaf.occ);
  const std::optional<std::span<const int16_t>> w = Recording(o->stem);
  if (!w) {
    if (wave.preload == 1) {
      VLOG_ERROR(kProcess, "preload is 1, and yet waveforms[%d] is NULL", static_cast<int>(o->stem));
      VLOG_ERROR(kProcess, "This should never happen");
    }
    return 1;
  }
  const std::span<const PitchMark> am = MarksOf(leaf.occ)->marks;
  const double ratio = o->steps > 0 && leaf.energy > 0 ? leaf.energy / o->steps : 1.0;
  const double g = ((synthesisMode & 0x100) ? wave.volume : std::sqrt(ratio) * wave.volume) * outputGain_;
  const long nRec = static_cast<long>(w->size());
  const long nBuf = p.length;
  const bool fdOn = (synthesisMode2 & (0x8 | 0x10000)) != 0 && fd_;
  if (base.synMethodButt == 1) {
    const long x = time2samp(static_cast<float>(base.xfadMsec * 0.0005));
    const long from = static_cast<long>(o->start) - x, to = static_cast<long>(o->end) + x;
    const long span = to - from;
    ClearSamples(p, p.buttPos - x + span);
    for (long k = 0; k < span; ++k) {
      const long src = from + k, dst = p.buttPos - x + k;
      if (src < 0 || src >= nRec || dst < 0 || dst >= nBuf) continue;
      long v = static_cast<long>((*w)[static_cast<size_t>(src)] * g);
      if (x > 0 && k < 2 * x) v = v * k / (2 * x);
      if (x > 0 && span - k <= 2 * x) v = v * (span - k) / (2 * x);
      const long sum = p.samples[static_cast<size_t>(dst)] + v;
      p.samples[static_cast<size_t>(dst)] = static_cast<int16_t>(std::clamp(sum, -32768L, 32767L));
    }
    p.buttPos = p.buttPos - x + span - x;
    p.finalPos = std::max(p.finalPos, p.buttPos - x);
    return 0;
  }
  std::vector<float>& seg = p.window;
  for (const syn_mark& ep : list) {
    if (ep.type > syn_mark::kVoiced || ep.occMark < 0) continue;
    const PitchMark& mark = am[static_cast<size_t>(ep.occMark)];
    const double x = static_cast<double>(o->start) + mark.offset;
    const bool fd = fdOn && ep.modified && ep.type == syn_mark::kVoiced;
    long L = fd ? static_cast<long>(1.1 * std::max<double>(mark.period, ep.synPeriod))
                : static_cast<long>(std::min<double>(mark.period, ep.synPeriod));
    L = std::min(L, wave.pslaTimeSamples);
    if (L < 1) continue;
    const long cx = static_cast<long>(std::floor(x));
    const int n = static_cast<int>(2 * L + 1);
    if (L != p.hannHalf) {
      FillHannTable(han_, L, p.hann);
      p.hannHalf = L;
    }
    const float* hann = p.hann.data() + L;
    for (long k = -L; k <= L; ++k) {
      const long src = cx + k;
      seg[static_cast<size_t>(k + L)] =
          src >= 0 && src < nRec ? static_cast<float>((*w)[static_cast<size_t>(src)] * hann[k] * g) : 0.0f;
    }
    if (fd) {
      const double shift = (ep.synTime - std::floor(ep.synTime)) - (x - std::floor(x));
      if (FD_sigproc(seg.data(), n, ep.synPeriod, mark.period, shift) != 0) {
        VLOG_ERROR(kProcess, "Call to Frequency Domain signal processing code failed");
        return 1;
      }
      for (long k = -L; k <= L; ++k) {
        const float win = hann[k];
        if (win != 0) seg[static_cast<size_t>(k + L)] /= win;
      }
      const long L2 = std::max(1L, std::min(static_cast<long>(ep.synPeriod), wave.pslaTimeSamples));
      const long half = std::min(L2 / 2, L);
      double mean = 0;
      for (long k = -half; k <= half; ++k) mean += seg[static_cast<size_t>(k + L)];
      mean /= static_cast<double>(2 * half + 1);
      for (long k = -L; k <= L; ++k) {
        float& v = seg[static_cast<size_t>(k + L)];
        v = std::labs(k) <= L2 ? static_cast<float>((v - mean) * HannWindow(k, L2)) : 0.0f;
      }
    }
    if (wave.preEmph != 0) {
      for (int k = n - 1; k >= 1; --k) seg[static_cast<size_t>(k)] -= static_cast<float>(wave.preEmph * seg[static_cast<size_t>(k - 1)]);
    }
    const long at = static_cast<long>(std::floor(ep.synTime));
    ClearSamples(p, at + L + 1);
    for (long k = -L; k <= L; ++k) {
      const long dst = at + k;
      if (dst < 0 || dst >= nBuf) continue;
      const long sum = p.samples[static_cast<size_t>(dst)] + static_cast<long>(seg[static_cast<size_t>(k + L)]);
      p.samples[static_cast<size_t>(dst)] = static_cast<int16_t>(std::clamp(sum, -32768L, 32767L));
    }
  }
  return 0;
}

void CVandrelInst::ClearSamples(o2s_process& p, long end) {
  end = std::min(end, p.length);
  if (end <= p.cleared) return;
  std::fill(p.samples.begin() + p.cleared, p.samples.begin() + end, int16_t{0});
  p.cleared = end;
}

int CVandrelInst::StreamFinal(o2s_process& p) {
  const long end = std::clamp(p.finalPos, p.streamed, p.length);
  if (end <= p.streamed) return 0;
  ClearSamples(p, end);
  if (postFilter_ && (synthesisMode2 & 0x20000)) post_filter(end, p.streamed, p.samples.data());
  if (stream_speech(end, &p.streamed, p.samples.data(), audioCallback.fn, audioCallback.user) != 0) {
    VLOG_ERROR(kProcess, "Problem calling signal processing streaming function stream_speech()");
    return 1;
  }
  p.streamed = end;
  return 0;
}

int CVandrelInst::occs2speech_process(syn_sentence* sentence, int first, int last, o2s_process& p) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  if (leaves.empty() || first < 0 || last >= static_cast<int>(leaves.size()) || first > last) {
    VLOG_ERROR(kProcess, "No leaves to process");
    return 1;
  }
  for (int i = first; i <= last; ++i) {
    if (leaves[static_cast<size_t>(i)].duration == -1) {
      VLOG_ERROR(kProcess, "There are unspecified durations in the leaf level of the sentence structure");
      return 1;
    }
    if (!OccurrenceAt(leaves[static_cast<size_t>(i)].occ)) {
      VLOG_ERROR(kProcess, "There are unspecified occurrences in the leaf level of the sentence structure");
      return 1;
    }
  }
  if (p.length < sentence->decidedSamples) {
    if (p.samples.size() < static_cast<size_t>(sentence->decidedSamples)) {
      p.samples.resize(static_cast<size_t>(sentence->decidedSamples), 0);
    }
    p.length = sentence->decidedSamples;
  }
  if (synthesisMode2 & 0x80000) {
    const long reach = base.sandwichThickness;
    const int n = static_cast<int>(leaves.size());
    auto joined = [&](int a, int b) {
      const Occurrence* x = OccurrenceAt(leaves[static_cast<size_t>(a)].occ);
      const Occurrence* y = OccurrenceAt(leaves[static_cast<size_t>(b)].occ);
      return x && y && Contiguous(*x, *y);
    };
    for (int i = first; i <= last; ++i) {
      bool all = true;
      for (int j = i; all && j > std::max(0L, i - reach) && leaves[static_cast<size_t>(j - 1)].leafId != -1; --j) all = joined(j - 1, j);
      for (int j = i; all && j < std::min<long>(n - 1, i + reach) && leaves[static_cast<size_t>(j + 1)].leafId != -1; ++j) {
        all = OccurrenceAt(leaves[static_cast<size_t>(j + 1)].occ) && joined(j, j + 1);
      }
      p.sandwiched[static_cast<size_t>(i)] = all ? 1 : 0;
      if (verbosity & 0x2) {
        cout_ << "leaf " << i << " --> " << LeafName(leaves[static_cast<size_t>(i)].leafId).c_str() << " sandwich = " << (all ? 1 : 0) << coutEnd;
      }
    }
  }
  for (int i = first; i <= last && !stopped_; ++i) {
    if (LayOutLeaf(sentence, i, p) != 0 || AddEpochs(sentence, i, p) != 0 || OverlapAdd(sentence, i, p) != 0) return 1;
    // Nothing later reaches back further than a half-window before the next epoch.
    p.finalPos = std::max(p.finalPos, static_cast<long>(std::floor(p.synTime)) - wave.pslaTimeSamples);
    if (StreamFinal(p) != 0) return 1;
  }
  return 0;
}

int CVandrelInst::occs2speech_cleanup(syn_sentence* sentence, std::unique_ptr<o2s_process> p) {
  if (!p) return 1;
  if (synthesisMode2 & 0x80000) {
    cout_ << "Total voiced marks      : " << p->totalVoiced << coutEnd;
    cout_ << "Unmodified voiced marks : " << p->unmodifiedVoiced << coutEnd;
    cout_ << "Saving percentage       : "
          << (p->totalVoiced ? 100.0 * static_cast<double>(p->unmodifiedVoiced) / static_cast<double>(p->totalVoiced) : 0.0)
          << coutEnd;
  }
  if (verbosity & 0x4000) {
    cout_ << "act_leaf_id occ_id mark_type syn_time occ_time occ_mark next_type syn_period" << coutEnd;
    for (size_t i = 0; i < p->marks.size(); ++i) {
      for (const syn_mark& m : p->marks[i]) {
        const Occurrence* o = OccurrenceAt(sentence->leaves[i].occ);
        cout_ << sentence->leaves[i].leafId << " " << (o ? o->occId : -1) << " " << static_cast<int>(m.type) << " "
              << m.synTime << " " << m.occTime << " " << m.occMark << " " << static_cast<int>(m.regionType) << " "
              << m.synPeriod << coutEnd;
      }
    }
  }
  const long total = std::clamp(static_cast<long>(sentence->decidedSamples), 0L, p->length);
  p->finalPos = total;
  if (p->streamed > total) p->streamed = total;
  if (StreamFinal(*p) != 0) return 1;
  // The utterance's last piece: what was carried is sent now, padded as needed.
  FlushStream(audioCallback.fn, audioCallback.user);
  auto result = std::make_unique<wav_info>();
  result->name = outputDir + "/" + outputStem + ".NIST";
  result->sampleRate = sampleRate;
  ClearSamples(*p, total);
  p->samples.resize(static_cast<size_t>(total));
  result->samples = std::move(p->samples);
  if (base.outputMode & 0x40000000) {
    try {
      result->mulaw = linear2ulaw_data(*result);
    } catch (const std::bad_alloc&) {
      VLOG_ERROR("CVandrelInst::occs2speech_cleanup", "Problem converting short data into mulaw data");
      return 1;
    }
  }
  sentence->result = std::move(result);
  if (wave.preload == 0 || wave.preload == 2) {
    for (size_t i = 0; i < recordings_.size(); ++i) {
      if (!KeepsRecording(i)) recordings_[i].reset();
    }
  }
  return 0;
}

void CVandrelInst::ReuseSamples(std::unique_ptr<wav_info> spoken) {
  if (spoken && spoken->samples.capacity() > sampleStore_.capacity()) sampleStore_ = std::move(spoken->samples);
}

}  // namespace zelora::engine
