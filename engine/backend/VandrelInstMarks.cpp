// Pitch marks: each recording's mark file gives every occurrence of the recording its synthesis information
// (the marks inside its span, the counts of unvoiced and voiced marks and its unvoiced share). An occurrence
// without synthesis information cannot be synthesised; unit selection makes it cost a million.
//
// Mark files are outside input: a span holds at most 65533 marks, U and V marks need a period above 0, and
// every offset lies inside the span. A span that breaks these rules (or whose marks are out of order) is left
// without marks, with a warning, instead of stalling or misreading the synthesis.
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "win/files.h"

namespace zelora::engine {

namespace {
constexpr const char* kMarksLoad = "CVandrelInst::load_marks_file";
constexpr const char* kMarksTaken = "CVandrelInst::occs2speech_init";
constexpr uint32_t kMarkStoreMark = 0x534B524D;  // "MRKS"

// The image's records: a head naming the store, and per occurrence its marks' head and its marks.
struct MarkStoreHead {
  uint32_t mark;
  uint32_t occurrences;
};
struct StoredMarksHead {
  uint32_t count;
  int16_t numU, numV;
  float uFraction;
};
struct StoredMark {
  float offset;
  uint32_t type;
  float period;
};
static_assert(sizeof(StoredMarksHead) == 12 && sizeof(StoredMark) == 12);
// A stored mark is read as a pitch mark in place: the same places, its type the low byte of a zeroed word.
static_assert(sizeof(PitchMark) == 12 && offsetof(PitchMark, type) == 4 && offsetof(PitchMark, period) == 8);

struct FileMark {
  double time = 0;  // seconds
  uint8_t type = PitchMark::kU;
  double value = 0;  // seconds
};
}  // namespace

std::optional<OccMarks> CVandrelInst::MarksOf(uint32_t occOffset) const {
  auto it = marks_.find(occOffset);
  if (it != marks_.end()) return it->second.own.empty() ? std::nullopt : std::optional<OccMarks>(it->second.info);
  return imageMarks_ ? ImageMarksOf(occOffset) : std::nullopt;
}

std::optional<OccMarks> CVandrelInst::ImageMarksOf(uint32_t occOffset) const {
  const Occurrence* o = OccurrenceAt(occOffset);
  if (!o || o->markInfo == 0) return std::nullopt;
  // The image is outside input: the record lies inside it, and its marks lie inside their span in time
  // order, U and V marks with a period. A damaged record leaves the occurrence without marks.
  auto damaged = [&](const char* what) {
    if (!imageMarksDamaged_) VLOG_ERROR(kMarksTaken, "The pitch marks of the voice image are damaged (%s)", what);
    imageMarksDamaged_ = true;
    return std::nullopt;
  };
  const StoredMarksHead* mh = o->markInfo % 4 == 0 ? voiceArena.At<StoredMarksHead>(o->markInfo) : nullptr;
  const StoredMark* stored =
      mh && mh->count > 0 && mh->count <= static_cast<uint32_t>(kMaxMarksPerSpan)
          ? voiceArena.At<StoredMark>(o->markInfo + static_cast<uint32_t>(sizeof(StoredMarksHead)), mh->count)
          : nullptr;
  if (!stored) return damaged("a record");
  const float span = static_cast<float>(o->end - o->start);
  for (uint32_t k = 0; k < mh->count; ++k) {
    const StoredMark& m = stored[k];
    if (m.type > PitchMark::kT || !(m.offset >= 0 && m.offset < span) || (k > 0 && m.offset < stored[k - 1].offset) ||
        (m.type != PitchMark::kT && !(m.period > 0))) {
      return damaged("a mark");
    }
  }
  return OccMarks{std::span<const PitchMark>(reinterpret_cast<const PitchMark*>(stored), mh->count), mh->numU, mh->numV,
                  mh->uFraction};
}

void CVandrelInst::DropMarks(uint32_t occOffset) {
  // Marks the image keeps for the occurrence are hidden by an entry without marks.
  if (imageMarks_ && ImageMarksOf(occOffset)) {
    marks_[occOffset] = ReadMarks{};
  } else {
    marks_.erase(occOffset);
  }
}

int CVandrelInst::UsableOccs(const LeafEntry& e) const {
  const uint32_t* table = OccTable(e);
  int n = 0;
  for (int k = 0; table && k < e.occurrenceCount; ++k) n += MarksOf(table[k]) ? 1 : 0;
  return n;
}

int CVandrelInst::load_marks_file(int stem, const std::string& path) {
  VoiceTextReader in(1024);
  if (!in.Open(path)) {
    VLOG_ERROR(kMarksLoad, "Problem opening mark file %s", path.c_str());
    return 1;
  }
  std::string line;
  bool header = true;
  std::vector<FileMark> marks;
  while (in.Next(line)) {
    if (header) {
      header = line.empty() || line[0] != '#';
      continue;
    }
    float t = 0, v = 0;
    char label[1025];
    if (sscanf(line.c_str(), "%f 121 %1024s ; %f", &t, label, &v) != 3) continue;
    FileMark m;
    m.time = t;
    m.value = v;
    switch (label[0]) {
      case 'T': m.type = PitchMark::kT; break;
      case 'U': m.type = PitchMark::kU; break;
      case 'V': m.type = PitchMark::kV; break;
      default: continue;
    }
    marks.push_back(m);
  }
  if (in.Failed()) {
    VLOG_ERROR(kMarksLoad, "Problem reading file %s", path.c_str());
    return 1;
  }
  for (size_t i = 1; i < marks.size(); ++i) {
    if (!(marks[i].time >= marks[i - 1].time)) {
      VLOG_ERROR(kMarksLoad, "Problem reading file %s: the marks are not in time order", path.c_str());
      return 1;
    }
  }
  std::vector<long> samples(marks.size());
  for (size_t i = 0; i < marks.size(); ++i) samples[i] = time2samp(static_cast<float>(marks[i].time));

  // The occurrences of this recording, in file order.
  if (stemOccs_.size() != stems.size()) {
    stemOccs_.assign(stems.size(), {});
    ForEachOccurrence([&](int, uint32_t off) {
      const Occurrence* o = OccurrenceAt(off);
      if (o && o->stem >= 1 && o->stem <= stems.size()) stemOccs_[o->stem - 1u].push_back(off);
      return false;
    });
    for (std::vector<uint32_t>& v : stemOccs_) {
      std::sort(v.begin(), v.end(), [this](uint32_t a, uint32_t b) { return OccurrenceAt(a)->occIndex < OccurrenceAt(b)->occIndex; });
    }
  }
  if (stem < 1 || static_cast<size_t>(stem) > stemOccs_.size()) return 0;
  const std::vector<uint32_t>& occs = stemOccs_[static_cast<size_t>(stem - 1)];

  const std::string* name = StemName(stem);
  for (uint32_t off : occs) {
    DropMarks(off);
    Occurrence* o = OccurrenceAt(off);
    const long start = o->start, end = o->end;
    auto warn = [&](const char* why) {
      VLOG_WARN(kMarksLoad, "no pitch marks in file %s for leaf %s at time %f to time %f (%s)", name ? name->c_str() : "?",
                LeafName(LeafAt(o->leaf) ? LeafAt(o->leaf)->index : -2).c_str(), samp2time(start), samp2time(end), why);
    };
    // The first mark at or after the start; leading T marks are skipped.
    size_t i = static_cast<size_t>(std::lower_bound(samples.begin(), samples.end(), start) - samples.begin());
    while (i < marks.size() && marks[i].type == PitchMark::kT && samples[i] < end) ++i;
    if (i >= marks.size() || samples[i] >= end) {
      warn("none inside the span");
      continue;
    }
    size_t j = i;
    while (j < marks.size() && samples[j] < end) ++j;
    if (marks[j - 1].type == PitchMark::kT) --j;  // a T mark ending the run is dropped
    if (j - i > static_cast<size_t>(kMaxMarksPerSpan)) {
      VLOG_ERROR(kMarksLoad, "num_pitch_marks has got too large");
      return 1;
    }
    ReadMarks om;
    om.own.reserve(j - i);
    double unvoiced = 0, voiced = 0, regionStart = 0;
    const char* bad = nullptr;
    for (size_t k = i; k < j && !bad; ++k) {
      PitchMark pm;
      pm.type = marks[k].type;
      pm.offset = static_cast<float>(sampleRate * marks[k].time - start);
      if (pm.offset < 0) pm.offset = 0;
      if (pm.offset >= static_cast<float>(end - start)) {
        bad = "a mark lies beyond the span";
        break;
      }
      if (pm.type == PitchMark::kT) {
        if (om.own.empty() || om.own.back().type == PitchMark::kT) {
          bad = "seem to have two T marks in a row here.  oh dear.";
          break;
        }
        (om.own.back().type == PitchMark::kU ? unvoiced : voiced) += pm.offset - regionStart;
        regionStart = pm.offset;
      } else {
        pm.period = static_cast<float>(sampleRate * marks[k].value);
        if (!(pm.period > 0)) {
          bad = "a U or V mark without a period above 0";
          break;
        }
        ++(pm.type == PitchMark::kU ? om.info.numU : om.info.numV);
      }
      om.own.push_back(pm);
    }
    if (!bad && om.own.back().type == PitchMark::kT) bad = "the mip array seems to end in a T mark.  oh dear.";
    if (bad) {
      warn(bad);
      continue;
    }
    (om.own.back().type == PitchMark::kU ? unvoiced : voiced) += static_cast<double>(end - start) - regionStart;
    om.info.uFraction = unvoiced + voiced > 0 ? static_cast<float>(unvoiced / (unvoiced + voiced)) : 0.0f;
    if (!voiceArena.ReadOnly()) {
      o->numUMarks = om.info.numU;
      o->numVMarks = om.info.numV;
      o->uFraction = om.info.uFraction;
    }
    om.info.marks = om.own;
    marks_[off] = std::move(om);
  }
  return 0;
}

int CVandrelInst::MarksToArena() {
  if (voiceArena.CurrentMode() != CVoiceArena::Mode::kBuild) return 1;
  uint32_t head = 0;
  if (voiceArena.Block(1, sizeof(MarkStoreHead), (datasetDir_ + "/mark_store").c_str(), &head) != 0) return 2;
  uint32_t kept = 0;
  for (const auto& [off, read] : marks_) {
    if (read.own.empty()) continue;
    const OccMarks& m = read.info;
    Occurrence* o = OccurrenceAt(off);
    uint32_t block = 0;
    if (!o || voiceArena.Block(1, sizeof(StoredMarksHead) + m.marks.size() * sizeof(StoredMark), nullptr, &block) != 0) {
      VLOG_ERROR("CVandrelInst::occs2speech_init", "Problem keeping the pitch marks in the voice image");
      return 2;
    }
    StoredMarksHead* h = voiceArena.At<StoredMarksHead>(block);
    *h = StoredMarksHead{static_cast<uint32_t>(m.marks.size()), m.numU, m.numV, m.uFraction};
    StoredMark* stored = voiceArena.At<StoredMark>(block + sizeof(StoredMarksHead), m.marks.size());
    for (size_t k = 0; k < m.marks.size(); ++k) stored[k] = StoredMark{m.marks[k].offset, m.marks[k].type, m.marks[k].period};
    o->markInfo = block;
    ++kept;
  }
  *voiceArena.At<MarkStoreHead>(head) = MarkStoreHead{kMarkStoreMark, kept};
  return 0;
}

int CVandrelInst::MarksFromArena() {
  const std::string name = datasetDir_ + "/mark_store";
  if (voiceArena.CurrentMode() != CVoiceArena::Mode::kImage || !GlobalMem().hasBlockOffset(name.c_str())) return 1;
  uint32_t head = 0;
  const MarkStoreHead* h = voiceArena.Block(1, sizeof(MarkStoreHead), name.c_str(), &head) == 1 && head % 4 == 0
                               ? voiceArena.At<MarkStoreHead>(head)
                               : nullptr;
  if (!h || h->mark != kMarkStoreMark) {
    VLOG_ERROR(kMarksTaken, "The pitch marks of the voice image are damaged (%s)", "its head");
    return 2;
  }
  // Each occurrence's marks are read where they lie, and checked when they are looked up.
  marks_.clear();
  imageMarks_ = true;
  imageMarksDamaged_ = false;
  return 0;
}

void CVandrelInst::remove_bad_occ(int occIndex) {
  bool found = false;
  ForEachOccurrence([&](int leaf, uint32_t off) {
    const Occurrence* o = OccurrenceAt(off);
    if (!o || o->occIndex != occIndex) return false;
    found = true;
    if (UsableOccs(*LeafEntryOf(leaf)) >= 2) {
      DropMarks(off);
      VLOG_TRACE("CVandrelInst::remove_bad_occ", "Occ index %d removed from leaf %s", occIndex, LeafName(leaf).c_str());
    } else {
      VLOG_WARN("CVandrelInst::remove_bad_occ", "Cannot remove Occ_id %d. Leaf %s has 0 or 1 usable occs", occIndex,
                LeafName(leaf).c_str());
    }
    return true;
  });
  if (!found) cout_ << "Occ index " << occIndex << " not found. Something wrong ...\n" << coutEnd;
}

int CVandrelInst::WriteLastOccIndex(const std::string& path) {
  int last = -1;
  ForEachOccurrence([&](int, uint32_t off) {
    if (const Occurrence* o = OccurrenceAt(off)) last = std::max(last, static_cast<int>(o->occIndex));
    return false;
  });
  if (!ConsoleOutputAllowed(path)) return 1;
  FILE* f = win::OpenRegularStream(path, "w");
  if (!f) return 1;
  fprintf(f, "last occ index = %d\n", last);
  fclose(f);
  return 0;
}

}  // namespace zelora::engine
