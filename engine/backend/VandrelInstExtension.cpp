// A custom voice extension ("createcustomvoice <folder>"): more recordings of the same voice, with their
// occurrence, marks and waveform files and a vector list, attached to the running voice. Its stems follow the
// voice's own; its occurrences join the leaves' lists in run-time memory (the overlay of a voice read from its
// image), and every leaf's statistics and table then cover the voice's and the extension's occurrences alike.
//
// The extension's files are outside input, read only from the voice's folder or the console folder; an
// extension that fails half way is taken out again whole, so the voice stays as it was.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {

// The stems an extension's stem list names (each line's file name, without its folder), after the voice's
// `voiceStems`. 0, or 1 (logged) for a line that is no plain file name, a failed read or too many stems.
int ReadExtensionStems(VoiceTextReader& in, size_t voiceStems, std::vector<std::string>* names) {
  for (std::string line; in.Next(line);) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const size_t slash = line.rfind('/');
    std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
    if (!IsPlainStem(name)) {
      VLOG_ERROR(CVandrelInst::kCoreCommandLog, " Problem reading in waveform_stems_fn");
      return 1;
    }
    names->push_back(std::move(name));
  }
  if (in.Failed() || voiceStems + names->size() > static_cast<size_t>(kMaxStems)) {
    VLOG_ERROR(CVandrelInst::kCoreCommandLog,
               in.Failed() ? " Problem reading in waveform_stems_fn" : "Sorry, not allowed more than 65534 waveform cells");
    return 1;
  }
  return 0;
}

// A leaf's mean duration, its deviation and its mean steps over all its occurrences (none: left as they are).
void LeafStatsOverOccurrences(const CVandrelInst& inst, LeafEntry* e) {
  const uint32_t* table = inst.OccTable(*e);
  double sum = 0, squares = 0, steps = 0;
  int n = 0;
  for (int j = 0; table && j < e->occurrenceCount; ++j) {
    const Occurrence* o = inst.OccurrenceAt(table[j]);
    if (!o) continue;
    const double d = o->end - o->start;
    sum += d, squares += d * d, steps += o->steps, ++n;
  }
  if (n > 0) {
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    e->meanDuration = static_cast<int32_t>(mean);
    e->durationDeviation = static_cast<int32_t>(variance > 0 ? std::sqrt(variance) : 0);
    e->meanSteps = static_cast<float>(steps / n);
  }
}

}  // namespace

void CVandrelInst::ApplyMedianRules(LeafEntry* e) {
  if (!(synthesisMode & 0x600) || e->occurrenceCount <= 0) return;
  const uint32_t* table = OccTable(*e);
  std::vector<float> steps;
  std::vector<int32_t> durations;
  for (int j = 0; table && j < e->occurrenceCount; ++j) {
    const Occurrence* o = OccurrenceAt(table[j]);
    if (!o) continue;
    steps.push_back(+o->steps);
    durations.push_back(o->end - o->start);
  }
  auto median = [](auto& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  if ((synthesisMode & 0x200) && !steps.empty()) e->meanSteps = median(steps);
  if ((synthesisMode & 0x400) && !durations.empty()) e->meanDuration = e->durationDeviation = median(durations);
}

std::string CVandrelInst::ExtensionFile(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  return extensionDir_ + "/" + (name.compare(0, 2, "./") == 0 ? name.substr(2) : name);
}

bool CVandrelInst::KeepsExtension(size_t index) const {
  return index >= static_cast<size_t>(extensionFirst_ - 1) &&
         index < static_cast<size_t>(extensionFirst_ - 1 + extensionStems_);
}

bool CVandrelInst::RemakeSpliceDict() {
  // What to put back when the extension's list cannot be read.
  const SpliceTable perm = splicePerm_, inst = spliceInst_;
  const SpliceDictSettings settings = spliceDict_;
  const std::vector<double> filter = pitchFilter_;
  const uint32_t mask = spliceMask_;
  const bool ready = spliceDictReady_;
  if (splice_dict_init() == 0) return true;
  VLOG_ERROR(kCoreCommandLog, "Problem initialising splicing hash tables");
  extensionDir_.clear();
  splicePerm_ = perm, spliceInst_ = inst, spliceDict_ = settings, pitchFilter_ = filter;
  spliceMask_ = mask, spliceDictReady_ = ready;
  return false;
}

int CVandrelInst::CreateCustomVoice(const std::string& dir) {
  if (!baseInitialised || !occs2speechReady) {
    VLOG_ERROR(kCoreCommandLog, "The voice is not ready for an extension");
    return 1;
  }
  if (extensionStems_ > 0) {
    VLOG_ERROR(kCoreCommandLog, "A voice extension is already attached");
    return 1;
  }
  if (spliceReady_ && static_cast<int>(stems.size()) > spliceBaseStems_) {
    VLOG_ERROR(kCoreCommandLog, "Splice files are loaded: an extension is attached only before them");
    return 1;
  }
  // The extension's configuration.
  if (SynthInfoExt(dir + "/synthInfo.ext") != 0) return 1;
  Param* config = DatasetReader();
  auto item = [config](const char* key) { return config->getItem(key); };
  // A file named by the extension's items lies in its folder (or is named with its full path).
  auto inFolder = [&dir](const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    return dir + "/" + (name.compare(0, 2, "./") == 0 ? name.substr(2) : name);
  };
  auto allowed = [this](const std::string& path) {
    if (ConsoleFileAllowed(path, win::PathUse::kRead)) return true;
    VLOG_ERROR(kCoreCommandLog, "The extension file %s lies outside the voice's and the console folders", path.c_str());
    return false;
  };
  // Its stem list (and every item the later steps need, so that giving up changes nothing).
  const std::optional<std::string> list = item("splice_list");
  if (!list) {
    VLOG_ERROR(kCoreCommandLog, "no extension stems file specified. createcustomevoice *command failed.");
    return 0;
  }
  const std::optional<std::string> vectorList = item("ext_vector_list_fn");
  if (!vectorList) {
    VLOG_ERROR(kCoreCommandLog, "no extension vectorlist file specified. createcustomevoice *command failed.");
    return 0;
  }
  const std::optional<std::string> occDir = item("ext_occ_file_dir"), markDir = item("ext_mark_file_dir");
  const std::optional<std::string> wavDir = item("ext_wav_file_dir");
  const std::pair<const std::optional<std::string>*, const char*> needed[] = {
      {&occDir, "ext_occ_file_dir"}, {&markDir, "ext_mark_file_dir"}, {&wavDir, "ext_wav_file_dir"}};
  for (const auto& [value, name] : needed) {
    if (!*value) {
      VLOG_ERROR(kCoreCommandLog, "%s not specified in the extension's synthInfo.ext", name);
      return 1;
    }
  }
  const std::string wavExt = item("ext_wav_file_ext").value_or(wave.wavExt);
  const std::string listPath = inFolder(*list);
  VLOG_TRACE(kCoreCommandLog, "Loading ext_waveform_stems_fn file %s", listPath.c_str());
  VoiceTextReader in(kVoiceLineMax);
  if (!allowed(listPath) || !in.Open(listPath)) {
    VLOG_ERROR(kCoreCommandLog, "Problem opening stem file %s", listPath.c_str());
    return 1;
  }
  std::vector<std::string> names;
  if (ReadExtensionStems(in, stems.size(), &names) != 0) return 1;
  if (names.empty()) return 0;

  // The extension's stems after the voice's; what to go back to if it fails.
  if (leafs.MakeWritable() != 0) {
    VLOG_ERROR(kCoreCommandLog, "Problem allocating accums structure.");
    return 1;
  }
  leafEntries = leafs.getEntries();
  const uint64_t mark = voiceArena.Mark();
  const std::vector<LeafState> leavesBefore = SaveLeaves();
  const int32_t vectorsBefore = vectors.count;
  const long largestBefore = largestVector;
  const int first = static_cast<int>(stems.size()) + 1;
  buildingExtension = true;
  auto undo = [&] {
    extensionSpliceDict_ = 0;
    DropStemsFrom(first, mark, vectorsBefore, leavesBefore);
    largestVector = largestBefore;
    buildingExtension = false;
    return 1;
  };
  stems.insert(stems.end(), names.begin(), names.end());
  recordings_.resize(stems.size());
  if (!cwavs_.empty()) cwavs_.resize(stems.size());
  if (occInfo.resizeOccInfoArray(static_cast<int>(stems.size())) != 0) return undo();
  // Their occurrences, leaf tables and marks.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = dir + "/" + *occDir + "/" + names[i] + ".occ";
    if (!allowed(path) || load_occ_file(first + static_cast<int>(i), path, 0) != 0) {
      VLOG_ERROR(kCoreCommandLog, "Problem reading in occurrence file %s", path.c_str());
      return undo();
    }
  }
  std::vector<char> all(static_cast<size_t>(numLeaves), 1);
  if (RebuildLeafTables(&all) != 0) {
    VLOG_ERROR(kCoreCommandLog, "Problem setting up base leaf occurrence arrays");
    return undo();
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = dir + "/" + *markDir + "/" + names[i] + ".marks";
    if (!allowed(path) || load_marks_file(first + static_cast<int>(i), path) != 0) {
      VLOG_ERROR(kCoreCommandLog, "Problem reading in marks file %s", path.c_str());
      return undo();
    }
  }
  // The extension's recordings, kept for as long as it is attached.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string path = dir + "/" + *wavDir + "/" + names[i] + "." + wavExt;
    std::unique_ptr<wav_info>& slot = recordings_[static_cast<size_t>(first - 1) + i];
    if (allowed(path)) slot = read_speech_file(path, 1);
    if (!slot) {
      VLOG_ERROR(kCoreCommandLog, "Problem reading in speechfile %s", path.c_str());
      return undo();
    }
  }
  // The extension's vectors follow the voice's; its occurrence files number them so.
  const std::string vecPath = inFolder(*vectorList);
  if (!allowed(vecPath) || load_vector_list(vecPath, /*extension=*/true) != 0) {
    VLOG_ERROR(kCoreCommandLog, "Problem reading in vector list file %s", vecPath.c_str());
    return undo();
  }
  // Each leaf's statistics over all its occurrences, the voice's and the extension's.
  for (int k = 0; k < numLeaves; ++k) {
    LeafEntry* e = leafs.Entry(k);
    LeafStatsOverOccurrences(*this, e);
    ApplyMedianRules(e);
  }
  for (int k = -1; k < numLeaves; ++k) leafs.Entry(k)->usableCount = leafs.Entry(k)->occurrenceCount;
  // The splice dictionary is made again from the extension's splice list (its recorded phrases), when the
  // voice splices or has made its dictionary already.
  extensionDir_ = dir;
  if ((phraseSplicing || SpliceDictReady()) && !RemakeSpliceDict()) return undo();
  // Attached. Splice files loaded later come after the extension.
  extensionFirst_ = first;
  extensionStems_ = static_cast<int>(names.size());
  if (spliceReady_) {
    spliceBaseStems_ = static_cast<int>(stems.size());
    spliceBaseVectors_ = vectors.count;
  }
  buildingExtension = false;
  extensionFiles_ = ExtensionFiles{dir + "/" + *markDir, dir + "/" + *wavDir, wavExt, vecPath};
  // The voice read from its image is written again with the extension, in the console folder.
  if (attachExtVoice2Base() != 0) {
    VLOG_ERROR(kCoreCommandLog, "The extension of %zu stems is attached to this instance; the voice image is not rewritten",
               names.size());
    return 1;
  }
  return 0;
}

}  // namespace zelora::engine
