// Splice files on a voice written from a synthetic source, used from its files and from its image: a recorded
// set added for one sentence and freed, permanent sets switched on and off, the refusals of the commands, and
// sets whose files are broken or lie outside the allowed folders, which change nothing. The image read back is
// never written: what is added lives in run-time memory, which a free gives back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineTestSupport.h"
#include "SyntheticVoice.h"
#include "VandrelInst.h"
#include "VoiceCheck.h"
#include "win/station.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
namespace fs = std::filesystem;

namespace {

const std::string& VoiceDir() {
  static const std::string dir = zelora::engine::test::WriteVoice(
      {"aa", "pau", "s"}, {"aa"}, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}, {"aa", "aa"}});
  return dir;
}

// A splice set under the console folder made of base stem `from`'s files (its vectors: the voice's list).
std::string MakeSet(CVandrelInst& inst, int from, const std::string& name) {
  const std::string dir = zelora::station::DataDir() + "/console/spl";
  fs::create_directories(dir);
  const std::string& stem = *inst.stem_name(from);
  const std::string to = dir + "/" + name;
  fs::copy_file(inst.base.occFileDir + "/" + stem + ".occ", to + ".occ", fs::copy_options::overwrite_existing);
  fs::copy_file(inst.wave.markDir + "/" + stem + ".marks", to + ".marks", fs::copy_options::overwrite_existing);
  fs::copy_file(inst.wave.wavDir + "/" + stem + "." + inst.wave.wavExt, to + "." + inst.wave.wavExt,
                fs::copy_options::overwrite_existing);
  fs::copy_file(VoiceDir() + "/vectors", to + ".vecs", fs::copy_options::overwrite_existing);
  return to;
}

// What a splice load may change: per leaf its count, head and table, the stems, the vectors.
struct Inventory {
  std::vector<int> counts;
  std::vector<uint32_t> heads;
  std::vector<std::vector<uint32_t>> tables;
  size_t stems = 0;
  int32_t vectors = 0;
  bool operator==(const Inventory&) const = default;
};
Inventory Take(CVandrelInst& inst) {
  Inventory v;
  for (int k = 0; k < inst.numLeaves; ++k) {
    const LeafEntry* e = inst.leafEntry(k);
    v.counts.push_back(e->occurrenceCount);
    v.heads.push_back(e->firstOccurrence);
    const uint32_t* t = inst.occTable(*e);
    v.tables.emplace_back(t, t ? t + e->occurrenceCount : t);
  }
  v.stems = inst.stems.size();
  v.vectors = inst.vectors.count;
  return v;
}

// The occurrences of stem s, and whether all have `origin`.
std::vector<const Occurrence*> OccsOf(CVandrelInst& inst, int s) {
  std::vector<const Occurrence*> out;
  for (const Occurrence* o = inst.occ(inst.occInfo.item(s)); o; o = inst.occ(o->nextInFile)) out.push_back(o);
  return out;
}
bool AllOrigin(CVandrelInst& inst, int s, int origin) {
  const auto occs = OccsOf(inst, s);
  return !occs.empty() && std::all_of(occs.begin(), occs.end(), [&](const Occurrence* o) { return o->origin == origin; });
}

syn_leaf Leaf(int id, int duration) {
  syn_leaf l;
  l.leafId = id;
  l.duration = duration;
  l.pitch = 150;
  l.energy = 290000;
  return l;
}

// The samples of a pause, every leaf of "aa" with occurrences, a pause.
std::vector<int16_t> Speak(CVandrelInst& inst) {
  auto s = std::make_unique<syn_sentence>();
  const int aa = inst.reverse_spelling_of(1, "aa");
  s->leaves.push_back(Leaf(-1, 1000));
  for (int k = 0; k < inst.numLeaves; ++k) {
    if (inst.leafEntry(k)->phone == aa && inst.leafEntry(k)->occurrenceCount > 0) s->leaves.push_back(Leaf(k, 2200));
  }
  s->leaves.push_back(Leaf(-1, 1000));
  EXPECT_EQ(inst.leaves2occs(s.get()), 0);
  return s->result ? s->result->samples : std::vector<int16_t>{};
}

uint64_t Checksum(const CVoiceArena& arena) {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* p = arena.at<uint8_t>(8, arena.used() - 8);
  for (uint64_t i = 0; p && i < arena.used() - 8; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void ExerciseSplicing(CVandrelInst& inst) {
  inst.setConsoleMode(true);
  const bool image = inst.voiceArena.mode() == CVoiceArena::Mode::kImage;
  const uint64_t imageSum = image ? Checksum(inst.voiceArena) : 0;
  const std::string a = MakeSet(inst, 1, "a"), b = MakeSet(inst, 2, "b"), c = MakeSet(inst, 1, "c");
  const Inventory before = Take(inst);
  const std::vector<int16_t> spoken = Speak(inst);
  const int base = static_cast<int>(inst.stems.size());
  auto cmd = [&](const std::string& text) { return inst.splice_command(text.c_str()); };

  // A temporary set: its occurrences head their leaves' lists, the others keep their table positions.
  ASSERT_EQ(cmd("lphr " + a), 0);
  EXPECT_EQ(inst.temporarySplices(), 1);
  EXPECT_EQ(inst.stems.size(), before.stems + 1);
  EXPECT_EQ(inst.vectors.count, before.vectors * 2);
  ASSERT_TRUE(AllOrigin(inst, base + 1, 1));
  const Inventory loaded = Take(inst);
  int grown = 0;
  for (int k = 0; k < inst.numLeaves; ++k) {
    const size_t i = static_cast<size_t>(k);
    const int added = loaded.counts[i] - before.counts[i];
    ASSERT_GE(added, 0);
    if (added == 0) continue;
    ++grown;
    EXPECT_EQ(inst.occ(loaded.heads[i])->stem, base + 1);
    EXPECT_EQ(loaded.tables[i].back(), loaded.heads[i]);
    EXPECT_TRUE(std::equal(before.tables[i].begin(), before.tables[i].end(), loaded.tables[i].begin())) << k;
  }
  EXPECT_GT(grown, 0);
  for (const Occurrence* o : OccsOf(inst, base + 1)) {
    EXPECT_GE(o->firstVector, before.vectors);  // the set's own vectors, after the voice's
    EXPECT_NE(inst.marksOf(inst.voiceArena.offsetOf(o)), nullptr);
  }
  EXPECT_EQ(Speak(inst).size(), spoken.size());

  {
    LogCapture log(1);
    EXPECT_EQ(cmd("pphr " + b), 1);  // not while temporary sets are loaded
    EXPECT_EQ(cmd("swon " + a), 1);  // a temporary set has no switch
    const std::string text = log.Text();
    EXPECT_NE(text.find("temporary files are already loaded.  Do *free first."), std::string::npos) << text;
    EXPECT_NE(text.find("Sorry, that file was not loaded using * pphr/iphr"), std::string::npos) << text;
  }
  // A second temporary set, then both freed at once: the inventory and the speech are as before.
  ASSERT_EQ(cmd("lphr " + c), 0);
  EXPECT_EQ(inst.temporarySplices(), 2);
  ASSERT_EQ(cmd("free"), 0);
  EXPECT_EQ(inst.temporarySplices(), 0);
  EXPECT_TRUE(Take(inst) == before);
  EXPECT_EQ(Speak(inst), spoken);
  // Loading and freeing again takes no more memory than the first time.
  const uint64_t mark = inst.voiceArena.mark();
  ASSERT_EQ(cmd("lphr " + a), 0);
  ASSERT_EQ(cmd("free"), 0);
  EXPECT_EQ(inst.voiceArena.mark(), mark);
  {
    LogCapture log(1);
    EXPECT_EQ(cmd("free"), 0);
    EXPECT_NE(log.Text().find("Attempt to free temporary occs before loading any!"), std::string::npos);
  }

  // Permanent sets: loaded switched off (never offered), switched on and off; "iphr" reads its waveform only
  // when switched on, and lets it go when switched off.
  ASSERT_EQ(cmd("pphr " + b), 0);
  ASSERT_EQ(cmd("iphr " + c), 0);
  const int sb = base + 1, sc = base + 2;
  EXPECT_TRUE(AllOrigin(inst, sb, -1));
  EXPECT_NE(inst.recording(sb), nullptr);
  EXPECT_EQ(inst.recording(sc), nullptr);
  ASSERT_EQ(cmd("swon " + c), 0);
  EXPECT_TRUE(AllOrigin(inst, sc, 2));
  EXPECT_NE(inst.recording(sc), nullptr);
  EXPECT_EQ(Speak(inst).size(), spoken.size());
  ASSERT_EQ(cmd("swof " + c), 0);
  EXPECT_TRUE(AllOrigin(inst, sc, -1));
  EXPECT_EQ(inst.recording(sc), nullptr);
  // A temporary set after the permanent ones is freed alone.
  const Inventory permanent = Take(inst);
  ASSERT_EQ(cmd("lphr " + a), 0);
  ASSERT_EQ(cmd("free"), 0);
  EXPECT_TRUE(Take(inst) == permanent);

  // Refusals and broken sets change nothing.
  EXPECT_EQ(cmd("swof"), 2);
  EXPECT_EQ(cmd("lphr"), 2);
  {
    LogCapture log(1);
    EXPECT_EQ(cmd("swon " + zelora::station::DataDir() + "/console/spl/none"), 1);
    EXPECT_EQ(cmd("lphr /etc/passwd"), 1);
    EXPECT_EQ(cmd("lphr " + VoiceDir() + "/../x"), 1);
    std::ofstream(b + ".occ", std::ios::app) << "1.0 121 0.5 ; aa_1(9999) ; 7 ; w ; 1 ; 2 ; 1 ; 100 ; 100 ; a ; b ; c\n";
    EXPECT_EQ(cmd("lphr " + b), 1);  // a leaf outside the tree
    fs::remove(c + ".vecs");
    EXPECT_EQ(cmd("pphr " + c), 1);  // no vector list
    const std::string text = log.Text();
    EXPECT_NE(text.find("Sorry, that splice file has not been loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("The synthesiser is now in a funny state."), std::string::npos) << text;
  }
  EXPECT_EQ(inst.temporarySplices(), 0);
  EXPECT_TRUE(Take(inst) == permanent);
  inst.setConsoleMode(false);
  EXPECT_EQ(cmd("lphr " + a), 1);  // the files of a console command only in console mode
  EXPECT_TRUE(Take(inst) == permanent);
  if (image) {
    EXPECT_EQ(Checksum(inst.voiceArena), imageSum);  // the image read back is never written
  }
}

}  // namespace

TEST(Splice, LoadSwitchAndFreeFromFilesAndFromTheImage) {
  {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    ASSERT_EQ(inst.voiceArena.mode(), CVoiceArena::Mode::kOwn);
    ExerciseSplicing(inst);
  }
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  CVandrelInst inst;
  ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
  ASSERT_EQ(inst.voiceArena.mode(), CVoiceArena::Mode::kImage);
  ExerciseSplicing(inst);
}
