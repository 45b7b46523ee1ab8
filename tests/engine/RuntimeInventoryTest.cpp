// What is added to a voice's unit inventory at run time, on a voice written from a synthetic source, used from
// its files and from its image. Splice files: a recorded set added for one sentence and freed, permanent sets
// switched on and off, the refusals of the commands, and sets whose files are broken or lie outside the allowed
// folders, which change nothing. A custom voice extension: attached once, its occurrences offered with the
// voice's, and one that fails half way leaves the voice as it was. The image read back is never written: what
// is added lives in run-time memory, which a free gives back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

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
  const std::string& stem = *inst.StemName(from);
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
    const LeafEntry* e = inst.LeafEntryOf(k);
    v.counts.push_back(e->occurrenceCount);
    v.heads.push_back(e->firstOccurrence);
    const uint32_t* t = inst.OccTable(*e);
    v.tables.emplace_back(t, t ? t + e->occurrenceCount : t);
  }
  v.stems = inst.stems.size();
  v.vectors = inst.vectors.count;
  return v;
}

// The occurrences of stem s, and whether all have `origin`.
std::vector<const Occurrence*> OccsOf(CVandrelInst& inst, int s) {
  std::vector<const Occurrence*> out;
  for (const Occurrence* o = inst.OccurrenceAt(inst.occInfo.Item(s)); o; o = inst.OccurrenceAt(o->nextInFile)) out.push_back(o);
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

// The samples of a pause, every leaf of "aa" with occurrences, a pause (and the stems it took them from).
std::vector<int16_t> Speak(CVandrelInst& inst, std::set<int>* chosen = nullptr, int expected = 0) {
  auto s = std::make_unique<syn_sentence>();
  const int aa = inst.reverse_spelling_of(1, "aa");
  s->leaves.push_back(Leaf(-1, 1000));
  for (int k = 0; k < inst.numLeaves; ++k) {
    if (inst.LeafEntryOf(k)->phone == aa && inst.LeafEntryOf(k)->occurrenceCount > 0) s->leaves.push_back(Leaf(k, 2200));
  }
  s->leaves.push_back(Leaf(-1, 1000));
  EXPECT_EQ(inst.leaves2occs(s.get()), expected);
  for (const syn_leaf& l : s->leaves) {
    if (chosen && l.leafId >= 0 && inst.OccurrenceAt(l.occ)) chosen->insert(inst.OccurrenceAt(l.occ)->stem);
  }
  return s->result ? s->result->samples : std::vector<int16_t>{};
}

uint64_t Checksum(const CVoiceArena& arena) {
  uint64_t h = 1469598103934665603ull;
  const uint8_t* p = arena.At<uint8_t>(8, arena.Used() - 8);
  for (uint64_t i = 0; p && i < arena.Used() - 8; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void ExerciseSplicing(CVandrelInst& inst) {
  inst.SetConsoleMode(true);
  const bool image = inst.voiceArena.CurrentMode() == CVoiceArena::Mode::kImage;
  const uint64_t imageSum = image ? Checksum(inst.voiceArena) : 0;
  const std::string a = MakeSet(inst, 1, "a"), b = MakeSet(inst, 2, "b"), c = MakeSet(inst, 1, "c");
  const Inventory before = Take(inst);
  const std::vector<int16_t> spoken = Speak(inst);
  const int base = static_cast<int>(inst.stems.size());
  auto cmd = [&](const std::string& text) { return inst.splice_command(text.c_str()); };

  // A temporary set: its occurrences head their leaves' lists, the others keep their table positions.
  ASSERT_EQ(cmd("lphr " + a), 0);
  EXPECT_EQ(inst.TemporarySplices(), 1);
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
    EXPECT_EQ(+inst.OccurrenceAt(loaded.heads[i])->stem, base + 1);
    EXPECT_EQ(loaded.tables[i].back(), loaded.heads[i]);
    EXPECT_TRUE(std::equal(before.tables[i].begin(), before.tables[i].end(), loaded.tables[i].begin())) << k;
  }
  EXPECT_GT(grown, 0);
  for (const Occurrence* o : OccsOf(inst, base + 1)) {
    EXPECT_GE(+o->firstVector, before.vectors);  // the set's own vectors, after the voice's
    EXPECT_TRUE(inst.MarksOf(inst.voiceArena.OffsetOf(o)).has_value());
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
  EXPECT_EQ(inst.TemporarySplices(), 2);
  ASSERT_EQ(cmd("free"), 0);
  EXPECT_EQ(inst.TemporarySplices(), 0);
  EXPECT_TRUE(Take(inst) == before);
  EXPECT_EQ(Speak(inst), spoken);
  // Loading and freeing again takes no more memory than the first time.
  const uint64_t mark = inst.voiceArena.Mark();
  ASSERT_EQ(cmd("lphr " + a), 0);
  ASSERT_EQ(cmd("free"), 0);
  EXPECT_EQ(inst.voiceArena.Mark(), mark);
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
  EXPECT_TRUE(inst.Recording(sb).has_value());
  EXPECT_FALSE(inst.Recording(sc).has_value());
  ASSERT_EQ(cmd("swon " + c), 0);
  EXPECT_TRUE(AllOrigin(inst, sc, 2));
  EXPECT_TRUE(inst.Recording(sc).has_value());
  EXPECT_EQ(Speak(inst).size(), spoken.size());
  ASSERT_EQ(cmd("swof " + c), 0);
  EXPECT_TRUE(AllOrigin(inst, sc, -1));
  EXPECT_FALSE(inst.Recording(sc).has_value());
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
  EXPECT_EQ(inst.TemporarySplices(), 0);
  EXPECT_TRUE(Take(inst) == permanent);
  inst.SetConsoleMode(false);
  EXPECT_EQ(cmd("lphr " + a), 1);  // the files of a console command only in console mode
  EXPECT_TRUE(Take(inst) == permanent);
  if (image) {
    EXPECT_EQ(Checksum(inst.voiceArena), imageSum);  // the image read back is never written
  }
}

// An extension folder under the console folder: stems "e1" and "e2" recorded as base stems 1 and 2, their
// vectors numbered after the voice's.
std::string MakeExtension(CVandrelInst& inst) {
  const std::string dir = zelora::station::DataDir() + "/console/ext";
  for (const char* sub : {"occ", "marks", "wav"}) fs::create_directories(dir + "/" + sub);
  std::ofstream(dir + "/synthInfo.ext") << "SYNTH\n  splice_list = stems\n  ext_vector_list_fn = vectors\n"
                                            "  ext_occ_file_dir = occ\n  ext_mark_file_dir = marks\n"
                                            "  ext_wav_file_dir = wav\n  ext_wav_file_ext = " << inst.wave.wavExt << "\n"
                                            "  wav_file_ext = " << inst.wave.wavExt << "\n  preload = 1\n";
  std::ofstream(dir + "/stems") << "./x/e1\ne2\n";
  fs::copy_file(VoiceDir() + "/vectors", dir + "/vectors", fs::copy_options::overwrite_existing);
  for (int s = 1; s <= 2; ++s) {
    const std::string& stem = *inst.StemName(s);
    const std::string to = "e" + std::to_string(s);
    fs::copy_file(inst.wave.markDir + "/" + stem + ".marks", dir + "/marks/" + to + ".marks",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(inst.wave.wavDir + "/" + stem + "." + inst.wave.wavExt, dir + "/wav/" + to + "." + inst.wave.wavExt,
                  fs::copy_options::overwrite_existing);
    // Vector numbers (the fifth and sixth fields) move past the voice's vectors.
    std::ifstream in(inst.base.occFileDir + "/" + stem + ".occ");
    std::ofstream out(dir + "/occ/" + to + ".occ");
    bool header = true;
    for (std::string line; std::getline(in, line);) {
      if (!header) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string part; std::getline(ss, part, ';');) f.push_back(part);
        for (size_t i : {4u, 5u}) {
          if (i < f.size() && std::stol(f[i]) >= 0) f[i] = " " + std::to_string(std::stol(f[i]) + inst.vectors.count) + " ";
        }
        line.clear();
        for (size_t i = 0; i < f.size(); ++i) line += (i ? ";" : "") + f[i];
      }
      header = header && (line.empty() || line[0] != '#');
      out << line << "\n";
    }
  }
  return dir;
}

void ExerciseExtension(CVandrelInst& inst) {
  inst.SetConsoleMode(true);
  const bool image = inst.voiceArena.CurrentMode() == CVoiceArena::Mode::kImage;
  const uint64_t imageSum = image ? Checksum(inst.voiceArena) : 0;
  const std::string dir = MakeExtension(inst);
  const Inventory before = Take(inst);
  const size_t spoken = Speak(inst).size();
  const std::string cmd = "createcustomvoice " + dir;
  const int base = static_cast<int>(inst.stems.size());
  {
    // One that fails half way (a recording missing) leaves the voice as it was.
    LogCapture log(1);
    fs::rename(dir + "/wav/e2." + inst.wave.wavExt, dir + "/e2.moved");
    EXPECT_EQ(inst.core_command(cmd.c_str()), 1);
    fs::rename(dir + "/e2.moved", dir + "/wav/e2." + inst.wave.wavExt);
    EXPECT_NE(log.Text().find("Problem reading in speechfile"), std::string::npos);
  }
  EXPECT_EQ(inst.ExtensionStems(), 0);
  EXPECT_TRUE(Take(inst) == before);

  ASSERT_EQ(inst.core_command(cmd.c_str()), 0);
  EXPECT_EQ(inst.ExtensionStems(), 2);
  EXPECT_EQ(inst.stems.size(), before.stems + 2);
  EXPECT_EQ(*inst.StemName(base + 1), "e1");
  EXPECT_EQ(inst.vectors.count, before.vectors * 2);
  int added = 0;
  for (int k = 0; k < inst.numLeaves; ++k) {
    const LeafEntry* e = inst.LeafEntryOf(k);
    added += e->occurrenceCount - before.counts[static_cast<size_t>(k)];
    EXPECT_EQ(e->usableCount, e->occurrenceCount);
    // The statistics cover all the leaf's occurrences: with copies of its own, its mean stays inside them.
    if (e->occurrenceCount == 0) continue;
    int32_t lo = INT32_MAX, hi = 0;
    for (int j = 0; j < e->occurrenceCount; ++j) {
      const Occurrence* o = inst.OccurrenceAt(inst.OccTable(*e)[j]);
      lo = std::min(lo, o->end - o->start), hi = std::max(hi, o->end - o->start);
    }
    EXPECT_GE(e->meanDuration, lo - 1);
    EXPECT_LE(e->meanDuration, hi);
  }
  EXPECT_EQ(static_cast<size_t>(added), OccsOf(inst, base + 1).size() + OccsOf(inst, base + 2).size());
  EXPECT_TRUE(AllOrigin(inst, base + 1, 0));
  for (const Occurrence* o : OccsOf(inst, base + 2)) {
    EXPECT_GE(+o->firstVector, before.vectors);
    EXPECT_TRUE(inst.MarksOf(inst.voiceArena.OffsetOf(o)).has_value());
  }
  EXPECT_TRUE(inst.Recording(base + 2).has_value());
  EXPECT_EQ(Speak(inst).size(), spoken);
  EXPECT_TRUE(inst.Recording(base + 2).has_value());  // kept across sentences
  {
    LogCapture log(1);
    EXPECT_EQ(inst.core_command(cmd.c_str()), 1);
    EXPECT_NE(log.Text().find("already attached"), std::string::npos);
  }
  // Splice files come after the extension, and a free goes back to it.
  const Inventory extended = Take(inst);
  const std::string a = MakeSet(inst, 1, "a");
  ASSERT_EQ(inst.splice_command(("lphr " + a).c_str()), 0);
  ASSERT_EQ(inst.splice_command("free"), 0);
  EXPECT_TRUE(Take(inst) == extended);
  if (image) {
    EXPECT_EQ(Checksum(inst.voiceArena), imageSum);
  }
}

}  // namespace

TEST(Splice, LoadSwitchAndFreeFromFilesAndFromTheImage) {
  {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    ASSERT_EQ(inst.voiceArena.CurrentMode(), CVoiceArena::Mode::kOwn);
    ExerciseSplicing(inst);
  }
  {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    ExerciseExtension(inst);
  }
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  for (int round = 0; round < 2; ++round) {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
    ASSERT_EQ(inst.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
    if (round == 0) {
      ExerciseSplicing(inst);
    } else {
      ExerciseExtension(inst);
    }
  }
}

TEST(Extension, ItemsMissingChangeNothing) {
  CVandrelInst inst;
  ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
  inst.SetConsoleMode(true);
  const Inventory before = Take(inst);
  const std::string dir = zelora::station::DataDir() + "/console/bare";
  fs::create_directories(dir);
  LogCapture log(1);
  // No stem list: the command gives up and answers 0; outside the allowed folders: 1.
  std::ofstream(dir + "/synthInfo.ext") << "SYNTH\n  ext_vector_list_fn = v\n";
  EXPECT_EQ(inst.core_command(("createcustomvoice " + dir).c_str()), 0);
  std::ofstream(dir + "/synthInfo.ext") << "SYNTH\n  splice_list = stems\n";
  EXPECT_EQ(inst.core_command(("createcustomvoice " + dir).c_str()), 0);
  std::ofstream(dir + "/synthInfo.ext") << "SYNTH\n  splice_list = /etc/passwd\n  ext_vector_list_fn = v\n"
                                           "  ext_occ_file_dir = o\n  ext_mark_file_dir = m\n  ext_wav_file_dir = w\n";
  EXPECT_EQ(inst.core_command(("createcustomvoice " + dir).c_str()), 1);
  EXPECT_EQ(inst.core_command("createcustomvoice /etc"), 1);
  const std::string text = log.Text();
  EXPECT_NE(text.find("no extension stems file specified. createcustomevoice *command failed."), std::string::npos);
  EXPECT_NE(text.find("no extension vectorlist file specified. createcustomevoice *command failed."), std::string::npos);
  EXPECT_NE(text.find("lies outside the voice's and the console folders"), std::string::npos) << text;
  EXPECT_EQ(inst.ExtensionStems(), 0);
  EXPECT_TRUE(Take(inst) == before);
}

TEST(Extension, WrittenIntoTheImageAndLoadedFromIt) {
  std::string error;
  ASSERT_TRUE(zelora::engine::voicebuild::BuildVoiceImage(VoiceDir(), &error)) << error;
  CVandrelInst inst;
  ASSERT_EQ(inst.tts_init(VoiceDir().c_str(), nullptr), 0);
  ASSERT_EQ(inst.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
  inst.SetConsoleMode(true);
  const std::string ext = MakeExtension(inst);
  const std::string offl = zelora::station::DataDir() + "/console/OFFLImage";
  fs::remove(offl);
  const int base = static_cast<int>(inst.stems.size());
  const std::string cmd = "createcustomvoice " + ext;
  const std::vector<int16_t> plain = Speak(inst);
  ASSERT_EQ(inst.core_command(cmd.c_str()), 0);
  ASSERT_TRUE(fs::exists(offl));
  const Inventory extended = Take(inst);
  std::set<int> chosen;
  const std::vector<int16_t> spoken = Speak(inst, &chosen);
  fs::remove(offl);
  ASSERT_EQ(inst.core_command("rewriteOFFLImage"), 0);  // the same image again
  ASSERT_TRUE(fs::exists(offl));

  // The voice installed with the rewritten image is the extended voice: its stems, leaves and vectors, and the
  // same samples, with the extension's recordings taken from the image.
  const std::string copy = zelora::test::TempDir("extimage") + "/voice";
  fs::copy(VoiceDir(), copy, fs::copy_options::recursive);
  fs::copy_file(offl, copy + "/OFFLImage", fs::copy_options::overwrite_existing);
  fs::rename(ext + "/wav", ext + "/wav.moved");
  {
    CVandrelInst again;
    const int loaded = again.tts_init(copy.c_str(), nullptr);
    fs::rename(ext + "/wav.moved", ext + "/wav");
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(again.ExtensionStems(), 2);
    EXPECT_EQ(*again.StemName(base + 2), "e2");
    EXPECT_TRUE(Take(again) == extended);
    // Voice-extension mode: the extension's occurrences are candidates only while their stem is switched on
    // (by its file name); switching one off switches all off, and a free changes nothing.
    ASSERT_TRUE(again.ExtensionMode());
    again.SetConsoleMode(true);
    auto said = [&](std::set<int>* from) { return Speak(again, from); };
    std::set<int> off, on;
    EXPECT_EQ(said(&off), plain);
    EXPECT_LE(*off.rbegin(), base);
    EXPECT_EQ(again.splice_command("swon ./x/e1"), 0);
    EXPECT_EQ(again.splice_command("swon e2"), 0);
    EXPECT_EQ(again.splice_command("swon e2"), 0);  // already covered
    EXPECT_EQ(said(&on), spoken);
    EXPECT_EQ(on, chosen);
    const Occurrence* e2 = again.OccurrenceAt(again.occInfo.Item(base + 2));
    ASSERT_NE(e2, nullptr);
    EXPECT_TRUE(again.isSwitchedOn(again.voiceArena.OffsetOf(e2)));
    EXPECT_FALSE(again.isSwitchedOn(again.occInfo.Item(1)));
    EXPECT_EQ(again.splice_command("swof e1"), 0);
    EXPECT_FALSE(again.isSwitchedOn(again.voiceArena.OffsetOf(e2)));
    EXPECT_EQ(said(nullptr), plain);
    EXPECT_EQ(again.splice_command("free"), 0);
    // Where the extension recorded a leaf, the voice's own occurrences dropped (their synthesis information):
    // only a switched-on extension can say it.
    for (int k = 0; k < again.numLeaves; ++k) {
      const LeafEntry* e = again.LeafEntryOf(k);
      const uint32_t* table = again.OccTable(*e);
      if (!std::any_of(table, table + e->occurrenceCount, [&](uint32_t o) { return again.OccurrenceAt(o)->stem > base; })) continue;
      for (int j = 0; j < e->occurrenceCount; ++j) {
        if (again.OccurrenceAt(table[j])->stem <= base) again.DropMarks(table[j]);
      }
    }
    LogCapture log(1);
    Speak(again, nullptr, 1);
    EXPECT_EQ(again.splice_command("swon e1"), 0);
    EXPECT_EQ(again.splice_command("swon e2"), 0);
    std::set<int> fromExtension;
    Speak(again, &fromExtension);
    EXPECT_TRUE(fromExtension.count(base + 1) && fromExtension.count(base + 2));
    EXPECT_EQ(again.splice_command("swon s-aa"), 1);  // a stem of the voice, not of its extension
    EXPECT_EQ(again.core_command(cmd.c_str()), 1);  // the extension kept in the image is attached
    EXPECT_NE(log.Text().find("Sorry, that splice file has not been loaded"), std::string::npos) << log.Text();
  }

  // Damaged extension tables fail loading with a clear message (the leaves already count its occurrences).
  const std::string original = zelora::engine::test::ReadAll(copy + "/OFFLImage");
  OfflHeader h;
  ASSERT_TRUE(ParseOfflImage(reinterpret_cast<const uint8_t*>(original.data()), original.size(), &h));
  auto at = [&](const char* block) {
    const std::string key = std::string(" /") + block + " = ";
    const size_t p = h.offsets.find(key);
    EXPECT_NE(p, std::string::npos) << block;
    return static_cast<size_t>(h.image - reinterpret_cast<const uint8_t*>(original.data())) +
           std::stoul(h.offsets.substr(p + key.size()));
  };
  const struct {
    size_t where;
    uint32_t value;
    const char* message;
  } cases[] = {{at("ext_num_stems"), 70000, "stem count"},
               {at("ext_num_stems") + 4, 0x7FFFFFFF, "stem count"},
               {at("ext_stems"), 0x2F2E2E2F, "stem names"},  // "/../"
               {at("occurrence_info_ext"), 8, "occurrences"}};
  for (const auto& c : cases) {
    std::string damaged = original;
    memcpy(damaged.data() + c.where, &c.value, 4);
    std::ofstream(copy + "/OFFLImage", std::ios::binary | std::ios::trunc) << damaged;
    LogCapture log(1);
    CVandrelInst broken;
    EXPECT_EQ(broken.tts_init(copy.c_str(), nullptr), 1) << c.message;
    EXPECT_NE(log.Text().find(std::string("The voice extension of the image is damaged (") + c.message), std::string::npos)
        << log.Text();
  }
}
