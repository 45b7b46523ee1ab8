// Occurrence files: every labelled stretch of a recording becomes an occurrence record, linked into its
// leaf's list and its file's list; the optional usage statistics reorder each leaf's list, and each leaf gets
// the table in which unit selection offers its occurrences.
//
// Occurrence and usage files are outside input: a leaf number outside the tree fails the file, a span that
// does not run forward from a non-negative start is dropped, and the usage file's counts are checked against
// the file's size before anything is allocated.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "win/files.h"

namespace zelora::engine {

namespace {


// Positions the reader after the "#" line; false when the file ends before one.
bool SkipHeader(VoiceTextReader& in) {
  std::string line;
  while (in.Next(line)) {
    if (!line.empty() && line[0] == '#') return true;
  }
  return false;
}

}  // namespace

int CVandrelInst::InitLeafArray(int n) {
  const char* method = "CVandrelInst::base_synth_init";
  numLeaves = n;
  const std::string block = datasetDir_ + ".leaf_info";
  const int r = leafs.Init(voiceArena, n + 1, block.c_str());
  if (r == 2) {
    VLOG_ERROR(method, "Problem allocating vandrel_leafs array");
    return 2;
  }
  if (r == 1) return 1;
  LeafEntry* silence = leafs.Entry(-1);
  leafs.SetName(-1, "silence");
  silence->phone = -1;
  silence->state = 1;
  silence->index = -1;
  silence->occurrenceCount = 1;
  uint32_t occOffset = 0, tableOffset = 0;
  if (voiceArena.Block(1, sizeof(Occurrence), nullptr, &occOffset) != 0 ||
      voiceArena.Block(1, sizeof(uint32_t), nullptr, &tableOffset) != 0) {
    VLOG_ERROR(method, "Problem allocating the silence occurrence");
    return 2;
  }
  Occurrence* o = OccurrenceAt(occOffset);
  o->leaf = leafs.RefOf(-1);
  o->occId = 0;
  o->stem = kSilenceStem;
  o->occIndex = o->start = o->end = o->firstVector = o->lastVector = -1;
  o->startPitch = o->endPitch = -1.0f;
  o->numUMarks = o->numVMarks = -1;
  o->uFraction = -1.0f;
  silence->firstOccurrence = occOffset;
  *voiceArena.At<uint32_t>(tableOffset) = occOffset;
  silence->occurrenceTable = tableOffset;
  for (int k = 0; k < n; ++k) leafs.Entry(k)->index = k;
  try {
    leafAccums_.assign(static_cast<size_t>(n), std::array<double, 3>{});
  } catch (const std::bad_alloc&) {
    VLOG_ERROR(method, "Problem allocating accums structure.");
    return 2;
  }
  return 0;
}

const uint32_t* CVandrelInst::OccTable(const LeafEntry& e) const {
  return e.occurrenceCount > 0 ? voiceArena.At<uint32_t>(e.occurrenceTable, static_cast<uint64_t>(e.occurrenceCount))
                               : nullptr;
}

int CVandrelInst::load_occ_file(int stem, const std::string& path, int kind) {
  const char* method = "CVandrelInst::load_occ_file";
  const char* p = path.c_str();
  VoiceTextReader in(kVoiceLineMax);
  if (!in.Open(path)) {
    VLOG_ERROR(method, "Problem opening occurrence file %s", p);
    return 1;
  }
  if (!SkipHeader(in)) {
    VLOG_ERROR(method, "Problem reading file %s", p);
    return 1;
  }
  std::string line;
  size_t count = 0;
  while (in.Next(line)) ++count;
  in.Rewind();
  if (in.Failed() || !SkipHeader(in)) {
    VLOG_ERROR(method, "Problem reading file %s", p);
    return 1;
  }
  uint32_t* slot = occInfo.Slot(stem);
  if (!slot) {
    VLOG_ERROR(method, "Stem %d of occurrence file %s lies outside the stem list", stem, p);
    return 1;
  }
  *slot = 0;
  if (count == 0) return 0;
  uint32_t block = 0;
  // Occurrences of the voice's own files belong to the voice; those added at run time (an extension, splice
  // files) to run-time memory.
  const int got = kind == 0 && !buildingExtension ? voiceArena.Block(count, sizeof(Occurrence), nullptr, &block)
                                                  : voiceArena.RuntimeBlock(count, sizeof(Occurrence), &block);
  if (got != 0) {
    VLOG_ERROR(method, "synth: Problem accessing pOccInfoLinkArray from CMM.");
    return 1;
  }
  Occurrence* records = voiceArena.At<Occurrence>(block, count);
  Occurrence* last = nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (!in.Next(line)) break;
    float endTime = 0, startTime = 0, steps = 0, startPitch = 0, endPitch = 0;
    char name[kVoiceLineMax + 1], word[kVoiceLineMax + 1], w1[kVoiceLineMax + 1], w2[kVoiceLineMax + 1], w3[kVoiceLineMax + 1];
    int index = 0, firstVec = 0, lastVec = 0;
    const int got = sscanf(line.c_str(), "%f 121 %f ; %1023s ; %d ; %1023s ; %d ; %d ; %f ; %f ; %f ; %1023s ; %1023s ; %1023s",
                           &endTime, &startTime, name, &index, word, &firstVec, &lastVec, &steps, &startPitch,
                           &endPitch, w1, w2, w3);
    if (got < 10) {
      VLOG_ERROR(method, "Problem interpreting name %s", line.c_str());
      return 1;
    }
    if (firstVec == -1 || lastVec == -1) continue;
    const char* open = strchr(name, '(');
    if (!open) {
      VLOG_ERROR(method, "alloarc name has no ( in it!?");
      return 1;
    }
    const char* close = strchr(open, ')');
    if (!close) {
      VLOG_ERROR(method, "alloarc name has no ) in it!?");
      return 1;
    }
    char* end = nullptr;
    const long leafNo = strtol(open + 1, &end, 10);
    if (end != close) {
      VLOG_ERROR(method, "Problem interpreting name %s", name);
      return 1;
    }
    if (leafNo < -1 || leafNo >= numLeaves) {
      VLOG_ERROR(method, "Leaf %ld of occurrence file %s lies outside the %d leaves of the tree", leafNo, p, numLeaves);
      return 1;
    }
    if (leafNo == -1) continue;
    const int start = time2samp(startTime), stop = time2samp(endTime);
    if (start < 0 || stop <= start) {
      VLOG_ERROR(method, "Occurrence %d of %s does not run forward from its start; dropped", index, p);
      continue;
    }
    const int k = static_cast<int>(leafNo);
    LeafEntry* leaf = leafs.Entry(k);
    leafs.SetName(k, name);
    if (leaf->occurrenceCount >= kMaxLeafOccs) {
      VLOG_ERROR(method, "Leaf %s has reached the maximum number of occs allowed in one leaf", leaf->name);
      continue;
    }
    // Only occurrences that are kept count in the leaf's statistics.
    if (kind == 0 && static_cast<size_t>(k) < leafAccums_.size()) {
      const double d = (static_cast<double>(endTime) - startTime) * sampleRate;
      std::array<double, 3>& a = leafAccums_[static_cast<size_t>(k)];
      a[0] += d, a[1] += d * d, a[2] += steps;
    }
    ++leaf->occurrenceCount;
    Occurrence& o = records[i];
    const uint32_t self = voiceArena.OffsetOf(&o);
    o.leaf = leafs.RefOf(k);
    o.occId = -1;
    o.nextInLeaf = leaf->firstOccurrence;
    o.stem = static_cast<uint16_t>(stem);
    o.occIndex = index;
    o.start = start;
    o.end = stop;
    const long vbase = buildingExtension ? 0 : vectorNumberBase;
    o.firstVector = static_cast<int32_t>(firstVec + vbase);
    o.lastVector = static_cast<int32_t>(lastVec + vbase);
    o.steps = steps;
    o.startPitch = startPitch;
    o.endPitch = endPitch;
    o.numUMarks = o.numVMarks = -1;
    o.uFraction = -1.0f;
    o.origin = static_cast<int8_t>(kind);
    leaf->firstOccurrence = self;
    if (last) {
      last->nextInFile = self;
    } else {
      *slot = self;
    }
    last = &o;
    if (kind == 0) largestVector = std::max({largestVector, static_cast<long>(o.firstVector), static_cast<long>(o.lastVector)});
  }
  return 0;
}

int CVandrelInst::sort_base_leaf_occs(const std::string& path) {
  const char* method = "CVandrelInst::sort_base_leaf_occs";
  FILE* raw = win::OpenFile(path.c_str(), "rb");
  if (!raw) {
    VLOG_ERROR(method, "cannot open usage stats file %s", path.c_str());
    return 1;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(raw, fclose);
  struct stat st{};
  const long size = fstat(fileno(raw), &st) == 0 ? static_cast<long>(st.st_size) : 0;
  int32_t n = 0;
  if (fread(&n, 4, 1, raw) != 1) {
    VLOG_ERROR(method, "Error reading usage stats file");
    return 1;
  }
  if (n != numLeaves) {
    VLOG_ERROR(method, "Using wrong usage stats file");
    return 1;
  }
  std::vector<float> values;
  std::vector<std::pair<double, Occurrence*>> keyed;
  for (int k = 0; k < numLeaves; ++k) {
    LeafEntry* leaf = leafs.Entry(k);
    int16_t c = 0;
    if (fread(&c, 2, 1, raw) != 1) {
      VLOG_ERROR(method, "Error reading usage stats file");
      return 1;
    }
    if (c != leaf->occurrenceCount) {
      VLOG_ERROR(method, "Using wrong usage stats file");
      return 1;
    }
    if (c == 0) {
      VLOG_WARN(method, "zero occurrence leaf: %s", leaf->name);
      continue;
    }
    if (static_cast<long>(c) * 4 > size - ftell(raw)) {
      VLOG_ERROR(method, "Error reading usage stats file");
      return 1;
    }
    values.resize(static_cast<size_t>(c));
    if (fread(values.data(), 4, values.size(), raw) != values.size()) {
      VLOG_ERROR(method, "Error reading usage stats file");
      return 1;
    }
    keyed.clear();
    Occurrence* o = OccurrenceAt(leaf->firstOccurrence);
    for (int j = 0; j < c && o; ++j, o = OccurrenceAt(o->nextInLeaf)) {
      keyed.emplace_back(values[static_cast<size_t>(j)] + j * std::sqrt(2.0) * 0.0001, o);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    leaf->firstOccurrence = keyed.empty() ? 0 : voiceArena.OffsetOf(keyed.front().second);
    for (size_t j = 0; j < keyed.size(); ++j) {
      keyed[j].second->nextInLeaf = j + 1 < keyed.size() ? voiceArena.OffsetOf(keyed[j + 1].second) : 0;
    }
  }
  return 0;
}

int CVandrelInst::set_base_leaf_occs() { return RebuildLeafTables(nullptr); }

int CVandrelInst::RebuildLeafTables(const std::vector<char>* which) {
  for (int k = 0; k < numLeaves; ++k) {
    if (which && (static_cast<size_t>(k) >= which->size() || !(*which)[static_cast<size_t>(k)])) continue;
    LeafEntry* leaf = leafs.Entry(k);
    leaf->occurrenceTable = 0;
    const int n = leaf->occurrenceCount;
    if (n <= 0) {
      if (verbosity & 0x2) cout_ << "synth : base leaf " << k << " has " << n << " occurrences" << coutEnd;
      continue;
    }
    uint32_t block = 0;
    const int got = which ? voiceArena.RuntimeBlock(static_cast<size_t>(n), sizeof(uint32_t), &block)
                          : voiceArena.Block(static_cast<size_t>(n), sizeof(uint32_t), nullptr, &block);
    if (got != 0) return 1;
    uint32_t* table = voiceArena.At<uint32_t>(block, static_cast<uint64_t>(n));
    // The list's head goes last: occurrences added at the head leave the positions of the others as they were
    // (so the records of a read-only image need no change).
    int pos = n - 1;
    for (Occurrence* o = OccurrenceAt(leaf->firstOccurrence); o && pos >= 0; o = OccurrenceAt(o->nextInLeaf), --pos) {
      const uint32_t self = voiceArena.OffsetOf(o);
      table[pos] = self;
      if (o->occId != pos && voiceArena.Writable(self)) o->occId = static_cast<int16_t>(pos);
    }
    leaf->occurrenceTable = block;
  }
  return 0;
}

void CVandrelInst::ComputeLeafStats() {
  for (int k = 0; k < numLeaves; ++k) {
    LeafEntry* leaf = leafs.Entry(k);
    const int n = leaf->occurrenceCount;
    const std::array<double, 3> a =
        static_cast<size_t>(k) < leafAccums_.size() ? leafAccums_[static_cast<size_t>(k)] : std::array<double, 3>{};
    // A leaf without occurrences keeps statistics of 0.
    if (n <= 0) {
      leaf->meanDuration = leaf->durationDeviation = 0;
      leaf->meanSteps = 0;
      continue;
    }
    const double mean = a[0] / n;
    double variance = a[1] / n - mean * mean;
    if (!(variance > 0)) variance = 0;
    leaf->meanDuration = static_cast<int32_t>(mean);
    leaf->durationDeviation = static_cast<int32_t>(std::sqrt(variance));
    leaf->meanSteps = static_cast<float>(a[2] / n);
  }
  leafAccums_.clear();
  leafAccums_.shrink_to_fit();
}

}  // namespace zelora::engine
