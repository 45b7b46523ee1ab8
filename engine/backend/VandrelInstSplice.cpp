// Splice files: recorded phrase sets whose occurrence, marks, waveform and vector files are added to the voice's
// unit inventory at run time, each as one more stem. A temporary set ("lphr") stays for one sentence and is
// freed with "free"; a permanent one ("pphr", "iphr" without its waveform until switched on) stays and is
// switched on and off ("swon", "swof"). New occurrences go to the head of their leaf's list, in run-time memory
// (the overlay of a voice read from its image), and the leaves they join get new tables there; freeing the
// temporary sets returns that memory to where it stood before the first of them and puts back each leaf's head,
// count and table as they were then (the earlier tables are never written, so they are still whole).
//
// The files named by a command are outside input: they are read only from the voice's folder or the console
// folder, through the same checked readers as the voice's own files.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kSpliceInit = "CVandrelInst::splice_init";
constexpr const char* kSpliceLoad = "CVandrelInst::splice_load";
constexpr const char* kFree = "CVandrelInst::splice_free";
constexpr const char* kSwitch = "CVandrelInst::switch_perm_file";
constexpr const char* kSpliceCommand = "CVandrelInst::splice_command";
constexpr int8_t kTemporary = 1, kOn = 2, kOff = -1;
// Per splice stem: its plain waveform is its own (kept across sentences), or a switch-on loaded it.
constexpr char kKeepsPlain = 0x1, kBySwitch = 0x2;
}  // namespace

int CVandrelInst::splice_command(const char* text) {
  std::vector<std::string> w;
  const int split = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (split == 1) return 1;
  const std::string& cmd = w[0];
  if (cmd == "free") {
    if (splice_free() == 0) return 0;
    VLOG_ERROR(kSpliceCommand, "Problem calling splice_free().");
    return 1;
  }
  if (split == 2) return 2;
  const bool load = cmd == "pphr" || cmd == "iphr" || cmd == "lphr";
  const bool swap = cmd == "swon" || cmd == "swof";
  if (!load && !swap) return 2;
  const std::string& stem = w[1];
  if (stem.empty() || stem.size() > 1000) {
    VLOG_ERROR(kSpliceCommand, "Problem interpreting splice dir/stem filename.");
    return 1;
  }
  if (swap) {
    if (switch_perm_file(stem, cmd == "swon") == 0) return 0;
    VLOG_ERROR(kSpliceCommand, "Problem calling switch_perm_file().");
    return 1;
  }
  if (cmd != "lphr" && spliceTemp_ > 0) {
    VLOG_ERROR(kSpliceCommand, "You cannot load files into permanent residence when");
    VLOG_ERROR(kSpliceCommand, "temporary files are already loaded.  Do *free first.");
    return 1;
  }
  const SpliceMode mode = cmd == "lphr"   ? SpliceMode::kTemporary
                          : cmd == "pphr" ? SpliceMode::kPermanent
                                          : SpliceMode::kPermanentNoWave;
  if (splice_load(stem, mode) == 0) return 0;
  VLOG_ERROR(kSpliceCommand, "Problem calling splice_load().");
  return 1;
}

bool CVandrelInst::SpliceFileAllowed(const std::string& path) {
  // The console's commands name files in console mode; the splice dictionary the files its voice lists.
  return spliceFromDictionary_ ? VoiceFileAllowed(path, win::PathUse::kRead) : ConsoleFileAllowed(path, win::PathUse::kRead);
}

int CVandrelInst::splice_init() {
  // The waveform items are those waveform generation read at set-up; they must be there.
  if (!getSynthInfoString("wav_file_ext", nullptr)) {
    VLOG_ERROR(kSpliceInit, "wav_file_ext not specified in DDINF");
    return 1;
  }
  const long preload = getSynthInfoInt("preload", -10);
  if (preload == -10) {
    VLOG_ERROR(kSpliceInit, "preload not specified in DDINF");
    return 1;
  }
  if ((preload == 2 || preload == 3) && !getSynthInfoString("Cwav_file_ext", nullptr)) {
    VLOG_ERROR(kSpliceInit, "Cwav_file_ext not specified in DDINF");
    return 1;
  }
  if (!baseInitialised || !occs2speechReady) {
    VLOG_ERROR(kSpliceInit, "The voice is not ready for splice files");
    return 1;
  }
  spliceBaseStems_ = static_cast<int>(stems.size());
  spliceBaseVectors_ = vectors.count;
  spliceTemp_ = 0;
  spliceWaveBySwitch_.clear();
  spliceReady_ = true;
  return 0;
}

int CVandrelInst::splice_load(const std::string& stem, SpliceMode mode) {
  spliceInUse_ = true;
  if (!spliceReady_ && splice_init() != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem with splice_init");
    return 1;
  }
  const bool temporary = mode == SpliceMode::kTemporary;
  if (!temporary && spliceTemp_ > 0) {
    VLOG_ERROR(kSpliceLoad, "Trying to permanently load files with temp loaded files in memory");
    VLOG_ERROR(kSpliceLoad, "This should never happen.");
    return 1;
  }
  if (stems.size() >= static_cast<size_t>(kMaxStems)) {
    VLOG_ERROR(kSpliceLoad, "Sorry, not allowed more than 65534 waveform cells");
    return 1;
  }
  // Every file of the set is checked before anything changes.
  for (const char* ext : {".occ", ".marks", ".vecs"}) {
    if (!SpliceFileAllowed(stem + ext)) {
      VLOG_ERROR(kSpliceLoad, "The splice file %s%s lies outside the voice's and the console folders", stem.c_str(), ext);
      return 1;
    }
  }
  for (const std::string* ext : {&wave.wavExt, &wave.cwavExt}) {
    if (!ext->empty() && !SpliceFileAllowed(stem + "." + *ext)) {
      VLOG_ERROR(kSpliceLoad, "The splice file %s.%s lies outside the voice's and the console folders", stem.c_str(),
                 ext->c_str());
      return 1;
    }
  }
  // The leaf entries must be writable (a voice read from its image gets its copy now, before any temporary set,
  // so that freeing the temporary sets keeps it).
  if (leafs.MakeWritable() != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem setting up base leaf occurrence arrays");
    return 1;
  }
  leafEntries = leafs.getEntries();
  const uint64_t mark = voiceArena.Mark();
  const int32_t vectorsBefore = vectors.count;
  std::vector<LeafState> leavesBefore;
  try {
    leavesBefore = SaveLeaves();
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(kSpliceLoad, "Problem setting up base leaf occurrence arrays");
    return 1;
  }
  if (temporary && spliceTemp_ == 0) {
    spliceMark_ = mark;
    spliceLeaves_ = leavesBefore;
  }
  const int s = static_cast<int>(stems.size()) + 1;
  if (temporary) ++spliceTemp_;
  if (verbosity & 0x1) {
    if (temporary) {
      cout_ << "Loading temporary files set number " << spliceTemp_ << coutEnd;
    } else {
      cout_ << "Loading permanent file set number " << s << coutEnd;
    }
  }
  try {
    stems.push_back(stem);
    recordings_.resize(stems.size());
    if (!cwavs_.empty() || wave.preload == 2) cwavs_.resize(stems.size());
    spliceWaveBySwitch_.resize(static_cast<size_t>(s - spliceBaseStems_), 0);
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(kSpliceLoad, "Problem reallocating stem pointer array");
    DropStemsFrom(s, mark, vectorsBefore, leavesBefore);
    if (temporary) --spliceTemp_;
    return 1;
  }
  if (occInfo.resizeOccInfoArray(s) != 0 || SpliceLoadFiles(s, stem, mode) != 0) {
    VLOG_ERROR(kSpliceLoad, "The synthesiser is now in a funny state.");
    VLOG_ERROR(kSpliceLoad, "Calling *free to sort things out");
    if (temporary) {
      if (splice_free() != 0) VLOG_ERROR(kSpliceLoad, "Problem calling * free.  Now you're really in trouble!");
    } else {
      // A permanent set that failed half way is taken out again, so that no occurrence without its files stays.
      DropStemsFrom(s, mark, vectorsBefore, leavesBefore);
    }
    return 1;
  }
  // A permanent set stays: the vectors up to it are no longer undone by a free.
  if (!temporary) spliceBaseVectors_ = vectors.count;
  return 0;
}

int CVandrelInst::SpliceLoadFiles(int s, const std::string& stem, SpliceMode mode) {
  // Occurrences at the heads of their leaves' lists, the tables of those leaves, the marks.
  std::vector<uint32_t> heads(static_cast<size_t>(numLeaves));
  for (int k = 0; k < numLeaves; ++k) heads[static_cast<size_t>(k)] = leafs.Entry(k)->firstOccurrence;
  vectorNumberBase = vectors.count;
  const std::string occPath = stem + ".occ";
  if (load_occ_file(s, occPath, mode == SpliceMode::kTemporary ? kTemporary : kOff) != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem reading in occurrence file %s", occPath.c_str());
    return 1;
  }
  std::vector<char> changed(static_cast<size_t>(numLeaves), 0);
  for (int k = 0; k < numLeaves; ++k) {
    changed[static_cast<size_t>(k)] = leafs.Entry(k)->firstOccurrence != heads[static_cast<size_t>(k)];
  }
  if (RebuildLeafTables(&changed) != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem setting up base leaf occurrence arrays");
    return 1;
  }
  const std::string marks = stem + ".marks";
  if (load_marks_file(s, marks) != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem loading marks file %s", marks.c_str());
    return 1;
  }
  // The waveform.
  if (mode != SpliceMode::kPermanentNoWave && LoadSpliceWave(s, stem) != 0) return 1;
  // The vectors.
  const std::string vecs = stem + ".vecs";
  if (load_vector_list(vecs, /*extension=*/true) != 0) {
    VLOG_ERROR(kSpliceLoad, "Problem reading in vector list file %s", vecs.c_str());
    return 1;
  }
  return 0;
}

int CVandrelInst::LoadSpliceWave(int s, const std::string& stem) {
  const size_t i = static_cast<size_t>(s - 1);
  const size_t local = static_cast<size_t>(s - spliceBaseStems_ - 1);
  const std::string plain = stem + "." + wave.wavExt;
  std::string path = plain;
  if (access(plain.c_str(), F_OK) == 0) {
    if (verbosity & 0x2) cout_ << "loading waveform file " << plain.c_str() << " ..." << coutEnd;
    recordings_[i] = read_speech_file(plain, 1);
    if (recordings_[i]) spliceWaveBySwitch_[local] |= kKeepsPlain;
  } else if ((wave.preload == 2 || wave.preload == 3) && decoder_) {
    path = stem + "." + wave.cwavExt;
    if (verbosity & 0x2) cout_ << "loading Compressed waveform file " << path.c_str() << " ..." << coutEnd;
    if (wave.preload == 2) {
      if (cwavs_.size() < stems.size()) cwavs_.resize(stems.size());
      cwavs_[i] = read_Cwaveform(path, 1);
    } else {
      const HuffTree* trees[3] = {trees_[0].get(), trees_[1].get(), trees_[2].get()};
      long total = 0;
      recordings_[i] = preload_Cwaveform(path, 1, *decoder_, trees, &total);
    }
  }
  const bool compressed = i < cwavs_.size() && cwavs_[i];
  if (!recordings_[i] && !compressed) {
    VLOG_ERROR(kSpliceLoad, "Problem reading in speechfile %s", path.c_str());
    return 1;
  }
  return 0;
}

bool CVandrelInst::KeepsRecording(size_t index) const {
  if (extensionStems_ > 0 && KeepsExtension(index)) return true;
  if (!spliceReady_ || index < static_cast<size_t>(spliceBaseStems_)) return false;
  const size_t local = index - static_cast<size_t>(spliceBaseStems_);
  return local < spliceWaveBySwitch_.size() && (spliceWaveBySwitch_[local] & kKeepsPlain);
}

std::string CVandrelInst::StemWavePath(int stem) const {
  const std::string* name = StemName(stem);
  if (!name) return std::string();
  // A splice stem is its own path; the voice's stems are names in its waveform folder.
  if (spliceReady_ && stem > spliceBaseStems_) return *name + "." + wave.wavExt;
  return wave.wavDir + "/" + *name + "." + wave.wavExt;
}

void CVandrelInst::SetStemOrigin(int s, int8_t origin) {
  for (Occurrence* o = OccurrenceAt(occInfo.Item(s)); o; o = OccurrenceAt(o->nextInFile)) o->origin = origin;
}

std::vector<CVandrelInst::LeafState> CVandrelInst::SaveLeaves() {
  std::vector<LeafState> out(static_cast<size_t>(numLeaves));
  for (int k = 0; k < numLeaves; ++k) {
    const LeafEntry* e = leafs.Entry(k);
    out[static_cast<size_t>(k)] = LeafState{e->firstOccurrence, e->occurrenceCount, e->occurrenceTable};
  }
  return out;
}

void CVandrelInst::DropStemsFrom(int first, uint64_t mark, int32_t vectorCount, const std::vector<LeafState>& leaves) {
  // Their occurrences headed the leaves' lists: the lists, counts and tables are back as they were before.
  for (int k = 0; k < numLeaves && static_cast<size_t>(k) < leaves.size(); ++k) {
    LeafEntry* e = leafs.Entry(k);
    const LeafState& was = leaves[static_cast<size_t>(k)];
    e->firstOccurrence = was.head;
    e->occurrenceCount = was.count;
    e->occurrenceTable = was.table;
  }
  const int total = static_cast<int>(stems.size());
  for (int s = first; s <= total; ++s) {
    for (const Occurrence* o = OccurrenceAt(occInfo.Item(s)); o; o = OccurrenceAt(o->nextInFile)) DropMarks(voiceArena.OffsetOf(o));
  }
  const size_t keep = static_cast<size_t>(std::max(first - 1, 0));
  stems.resize(std::min(stems.size(), keep));
  if (recordings_.size() > keep) recordings_.resize(keep);
  if (cwavs_.size() > keep) cwavs_.resize(keep);
  if (stemOccs_.size() > keep) stemOccs_.clear();  // made again on the next marks file
  const size_t locals = keep > static_cast<size_t>(spliceBaseStems_) ? keep - static_cast<size_t>(spliceBaseStems_) : 0;
  if (spliceWaveBySwitch_.size() > locals) spliceWaveBySwitch_.resize(locals);
  occInfo.resizeOccInfoArray(static_cast<int>(keep));
  if (vectors.count > vectorCount) {
    vectors.count = vectorCount;
    vectors.coef.resize(static_cast<size_t>(vectorCount) * static_cast<size_t>(vectors.dimension));
  }
  voiceArena.Release(mark);
}

int CVandrelInst::splice_free() {
  if (spliceTemp_ == 0) {
    VLOG_ERROR(kFree, "Attempt to free temporary occs before loading any!");
    return 0;
  }
  if (!spliceReady_) {
    VLOG_ERROR(kFree, "Attempt to free temporary occs before running splice_init");
    return 0;
  }
  if (extensionMode_) return 0;
  DropStemsFrom(static_cast<int>(stems.size()) - spliceTemp_ + 1, spliceMark_, spliceBaseVectors_, spliceLeaves_);
  spliceLeaves_.clear();
  spliceTemp_ = 0;
  spliceInUse_ = false;
  return 0;
}

int CVandrelInst::switch_perm_file(const std::string& stem, bool on) {
  if (extensionMode_) return SwitchExtensionStem(stem, on);
  int s = 0;
  for (int k = static_cast<int>(stems.size()); spliceReady_ && k > spliceBaseStems_; --k) {
    if (stems[static_cast<size_t>(k - 1)] == stem) {
      s = k;
      break;
    }
  }
  if (s == 0) {
    VLOG_ERROR(kSwitch, "Sorry, that splice file has not been loaded");
    return 1;
  }
  const Occurrence* first = OccurrenceAt(occInfo.Item(s));
  if (first && first->origin != kOn && first->origin != kOff) {
    VLOG_ERROR(kSwitch, "Sorry, that file was not loaded using * pphr/iphr");
    return 1;
  }
  const size_t i = static_cast<size_t>(s - 1);
  const size_t local = static_cast<size_t>(s - spliceBaseStems_ - 1);
  const int8_t status = on ? kOn : kOff;
  if (on && !recordings_[i] && !(i < cwavs_.size() && cwavs_[i])) {
    if (LoadSpliceWave(s, stem) != 0) {
      VLOG_ERROR(kSwitch, "The synthesiser is now in a funny state.");
      VLOG_ERROR(kSwitch, "Calling *swof %s to sort things out", stem.c_str());
      if (switch_perm_file(stem, /*on=*/false) != 0) VLOG_ERROR(kSwitch, "Problem calling * swof.  Now you're really in trouble!");
      return 1;
    }
    spliceWaveBySwitch_[local] |= kBySwitch;
  }
  if (!on) {
    // The compressed waveform, and a plain one the switch-on read, are read again by the next switch-on.
    if (spliceWaveBySwitch_[local] & kBySwitch) {
      recordings_[i].reset();
      spliceWaveBySwitch_[local] = 0;
    }
    if (i < cwavs_.size()) cwavs_[i].reset();
  }
  SetStemOrigin(s, status);
  if (verbosity & 0x1) cout_ << "Changing splice status of " << stem.c_str() << " to " << static_cast<int>(status) << coutEnd;
  return 0;
}

}  // namespace zelora::engine
