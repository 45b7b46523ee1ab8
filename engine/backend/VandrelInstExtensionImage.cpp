// A voice extension written into the voice's image: the extension's records already live in the overlay of the
// image read back, with offsets that continue the image's, so the rewritten image is the image with its overlay
// after it. What it adds are the extension's own tables (its stem names, each stem's first occurrence and its
// recordings, in run-time memory, named in the offsets text) and the leaf entries as they stand now, written
// over the image's entries. The configuration gains the extension's files (its marks and vector list are read
// from them, as the voice's are from its own) and "ExtReadOnlyMemorySize", the size of the joined image.
//
// The rewritten image is written only in the console folder ("OFFLImage"). A voice loaded from it is an
// extended voice: its extension's tables are outside input and checked before use; damaged ones fail loading
// with a clear message, since the image's leaf tables already count the extension's occurrences.
#include <algorithm>
#include <cstring>
#include <string>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "win/station.h"

namespace zelora::engine {

namespace {

constexpr const char* kAttach = "CVandrelInst::attachExtVoice2Base";
constexpr const char* kRewrite = "CGlobalMem::rewriteOFFLImage";
constexpr const char* kExtLoad = "CVandrelInst::base_synth_init";

// The block "ext_num_stems": the stem count and the length of the names block ("name\n" each).
struct ExtensionCount {
  int32_t stems;
  uint32_t bytes;
};

}  // namespace

int CVandrelInst::attachExtVoice2Base() {
  if (extensionStems_ <= 0 || voiceArena.CurrentMode() != CVoiceArena::Mode::kImage) {
    VLOG_TRACE(kAttach, "No extension on a voice read from its image: no image to rewrite");
    return 0;
  }
  if (gmem_->Building() || phraseSplicing) return 0;
  if (baseConfigText_.empty() || gmem_->LoadedOffsets().empty()) {
    VLOG_ERROR(kRewrite, "The voice was not read from a one-file image; it is not rewritten");
    return 1;
  }
  const int first = extensionFirst_, last = extensionFirst_ + extensionStems_ - 1;
  ExtensionBlocks& b = extensionBlocks_;
  if (b.count == 0) {
    std::string names;
    for (int s = first; s <= last; ++s) names += *StemName(s) + "\n";
    ExtensionBlocks made;
    if (voiceArena.RuntimeBlock(1, sizeof(ExtensionCount), &made.count) != 0 ||
        voiceArena.RuntimeBlock(names.size(), 1, &made.names) != 0 ||
        voiceArena.RuntimeBlock(static_cast<size_t>(extensionStems_), sizeof(uint32_t), &made.occInfo) != 0 ||
        RecordingsToArena(first, last, /*runtime=*/true, /*extension=*/true, &made.waveHead, &made.waveSlots) != 0) {
      VLOG_ERROR(kAttach, "Problem allocating the extension's tables");
      return 1;
    }
    ExtensionCount* count = voiceArena.At<ExtensionCount>(made.count);
    count->stems = extensionStems_;
    count->bytes = static_cast<uint32_t>(names.size());
    memcpy(voiceArena.At<char>(made.names, names.size()), names.data(), names.size());
    uint32_t* occs = voiceArena.At<uint32_t>(made.occInfo, static_cast<uint64_t>(extensionStems_));
    for (int i = 0; i < extensionStems_; ++i) occs[i] = occInfo.Item(first + i);
    b = made;
  }
  VLOG_TRACE(kAttach, "Copying the base data into extended dataset's starting point");
  std::string image = voiceArena.Joined();
  const size_t leafBytes = static_cast<size_t>(leafs.Count()) * sizeof(LeafEntry);
  if (image.empty() || leafs.FirstOffset() == 0 || leafs.FirstOffset() + leafBytes > image.size()) {
    VLOG_ERROR(kAttach, "Problem joining the extension to the voice image");
    return 1;
  }
  // The leaf entries as they stand (their lists and statistics cover the extension) where the image keeps them.
  memcpy(image.data() + leafs.FirstOffset(), leafs.getEntries(), leafBytes);

  std::string offsets = gmem_->LoadedOffsets();
  while (!offsets.empty() && offsets.back() == '\n') offsets.pop_back();
  auto name = [&offsets](const char* block, uint32_t at) {
    offsets += "\n /" + std::string(block) + " = " + std::to_string(at) + "\n";
  };
  name("ext_num_stems", b.count);
  name("ext_stems", b.names);
  name("occurrence_info_ext", b.occInfo);
  name("wav_store_ext", b.waveHead);
  name("wav_info_ext", b.waveSlots);
  if (extensionSpliceDict_) name("ext_splice_dict", extensionSpliceDict_);

  std::string config = baseConfigText_;
  if (!config.empty() && config.back() != '\n') config.push_back('\n');
  config += "  ExtDatasetDir = " + extensionDir_ + "\n  ExtMarkFileDir = " + extensionFiles_.markDir +
            "\n  ExtWavFileDir = " + extensionFiles_.wavDir + "\n  ExtWavFileExt = " + extensionFiles_.wavExt +
            "\n  ExtVectorListFn = " + extensionFiles_.vectorList + "\n \tExtReadOnlyMemorySize = " +
            std::to_string(image.size()) + "\n";

  const std::string console = station::DataDir() + "/console";
  station::EnsureDir(station::DataDir());
  station::EnsureDir(console);
  const std::string path = console + "/OFFLImage";
  if (!ConsoleFileAllowed(path, win::PathUse::kCreate) ||
      !gmem_->WriteOffl(path, config, offsets, reinterpret_cast<const uint8_t*>(image.data()), image.size())) {
    VLOG_ERROR(kRewrite, "Failed to create/open %s file", path.c_str());
    return 1;
  }
  return 0;
}

int CVandrelInst::rewriteOFFLImage() {
  // Only an extension attached to a voice read from its image changes what the image would hold.
  if (extensionStems_ <= 0 || extensionBlocks_.count == 0) return 0;
  return attachExtVoice2Base() == 0 ? 0 : 1;
}

int CVandrelInst::ExtensionFromImage() {
  if (voiceArena.CurrentMode() != CVoiceArena::Mode::kImage || getSynthInfoInt("ExtReadOnlyMemorySize", -1) == -1) return 0;
  auto damaged = [](const char* what) {
    VLOG_ERROR(kExtLoad, "The voice extension of the image is damaged (%s)", what);
    return 1;
  };
  const std::string countName = datasetDir_ + "/ext_num_stems", namesName = datasetDir_ + "/ext_stems";
  const std::string occName = datasetDir_ + "/occurrence_info_ext";
  uint32_t countAt = 0, namesAt = 0, occAt = 0;
  if (!gmem_->hasBlockOffset(countName.c_str()) ||
      voiceArena.Block(1, sizeof(ExtensionCount), countName.c_str(), &countAt) != 1 || countAt % 4 != 0) {
    return damaged("stem count");
  }
  const ExtensionCount count = *voiceArena.At<ExtensionCount>(countAt);
  const size_t base = stems.size();
  if (count.stems <= 0 || static_cast<size_t>(count.stems) > static_cast<size_t>(kMaxStems) - base ||
      count.bytes == 0 || count.bytes > static_cast<uint32_t>(count.stems) * 256u) {
    return damaged("stem count");
  }
  if (!gmem_->hasBlockOffset(namesName.c_str()) || !gmem_->hasBlockOffset(occName.c_str()) ||
      voiceArena.Block(count.bytes, 1, namesName.c_str(), &namesAt) != 1 ||
      voiceArena.Block(static_cast<size_t>(count.stems), sizeof(uint32_t), occName.c_str(), &occAt) != 1 ||
      occAt % 4 != 0) {
    return damaged("tables");
  }
  const char* text = voiceArena.At<char>(namesAt, count.bytes);
  std::vector<std::string> names;
  for (size_t from = 0; from < count.bytes;) {
    const char* end = static_cast<const char*>(memchr(text + from, '\n', count.bytes - from));
    if (!end) return damaged("stem names");
    names.emplace_back(text + from, static_cast<size_t>(end - (text + from)));
    if (!IsPlainStem(names.back())) return damaged("stem names");
    from = static_cast<size_t>(end - text) + 1;
  }
  if (names.size() != static_cast<size_t>(count.stems)) return damaged("stem names");
  const uint32_t* firsts = voiceArena.At<uint32_t>(occAt, static_cast<uint64_t>(count.stems));
  for (int i = 0; i < count.stems; ++i) {
    const Occurrence* o = firsts[i] ? OccurrenceAt(firsts[i]) : nullptr;
    if (firsts[i] && (!o || o->stem != base + 1 + static_cast<size_t>(i))) return damaged("occurrences");
  }
  // The extension's files: named by full paths, read only from the voice's or the console folder.
  const char* keys[4] = {"ExtMarkFileDir", "ExtWavFileDir", "ExtWavFileExt", "ExtVectorListFn"};
  std::string* values[4] = {&extensionFiles_.markDir, &extensionFiles_.wavDir, &extensionFiles_.wavExt,
                            &extensionFiles_.vectorList};
  for (int k = 0; k < 4; ++k) {
    const std::optional<std::string> v = DatasetReader()->getItem(keys[k]);
    if (!v || v->empty()) return damaged(keys[k]);
    *values[k] = *v;
  }
  if (!IsPlainStem(extensionFiles_.wavExt)) return damaged("ExtWavFileExt");
  stems.insert(stems.end(), names.begin(), names.end());
  if (occInfo.resizeOccInfoArray(static_cast<int>(stems.size())) != 0) return 1;
  for (int i = 0; i < count.stems; ++i) *occInfo.Slot(static_cast<int>(base) + 1 + i) = firsts[i];
  extensionFirst_ = static_cast<int>(base) + 1;
  extensionStems_ = count.stems;
  extensionDir_ = DatasetReader()->getItem("ExtDatasetDir").value_or("");
  extensionMode_ = true;
  switchedOn_.clear();
  return 0;
}

bool CVandrelInst::isSwitchedOn(uint32_t occOffset) const {
  for (const auto& [first, last] : switchedOn_) {
    if (occOffset >= first && occOffset <= last) return true;
  }
  return false;
}

bool CVandrelInst::ExtensionAllows(const Occurrence& o, uint32_t offset) const {
  if (!extensionMode_ || o.stem == kSilenceStem || o.stem < extensionFirst_ || o.stem >= extensionFirst_ + extensionStems_) {
    return true;
  }
  return isSwitchedOn(offset);
}

int CVandrelInst::SwitchExtensionStem(const std::string& stem, bool on) {
  // The stem is named by its file name (after the last '/' or '\\') among the extension's stems.
  const size_t cut = stem.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? stem : stem.substr(cut + 1);
  int s = 0;
  for (int k = extensionFirst_; k < extensionFirst_ + extensionStems_; ++k) {
    if (*StemName(k) == name) s = k;
  }
  if (s == 0) {
    VLOG_ERROR("CVandrelInst::switch_perm_file", "Sorry, that splice file has not been loaded");
    return 1;
  }
  if (!on) {
    switchedOn_.clear();
  } else {
    // The stem's occurrences lie together (one block per occurrence file): its range is their first and last.
    uint32_t first = UINT32_MAX, last = 0;
    if (static_cast<size_t>(s) <= stemOccs_.size()) {
      for (uint32_t o : stemOccs_[static_cast<size_t>(s - 1)]) first = std::min(first, o), last = std::max(last, o);
    }
    for (const Occurrence* o = OccurrenceAt(occInfo.Item(s)); o; o = OccurrenceAt(o->nextInFile)) {
      const uint32_t at = voiceArena.OffsetOf(o);
      first = std::min(first, at), last = std::max(last, at);
    }
    const bool covered = std::any_of(switchedOn_.begin(), switchedOn_.end(),
                                     [&](const auto& r) { return r.first <= first && last <= r.second; });
    if (first <= last && !covered) switchedOn_.emplace_back(first, last);
  }
  if (verbosity & 0x1) cout_ << "Changing splice status of " << stem.c_str() << " to " << (on ? 2 : -1) << coutEnd;
  return 0;
}

}  // namespace zelora::engine
