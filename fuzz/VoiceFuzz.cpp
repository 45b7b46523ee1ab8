// Voice files and phrase records against any bytes: the first byte picks the reader (a configuration text,
// a one-file image header, an SPR text, a whole instance loading a one-file image from memory, one of the
// front end's voice files: trees, questions, vocabularies, the phone map, medians, the vowel list, the
// part-of-speech, aux and pitch files, or one of the back end's: an occurrence file, a stem list, a phonegraph
// file, a speech file, a compressed waveform, a vector list, join statistics, a usage-statistics file, or the
// voice builder's diphone collection, a pitch-mark file over two occurrences, a post-filter file, a Huffman tree, a compressed frame,
// or one file of a splice set loaded, switched and freed, or the splice list, a splice file or the dummy
// dictionary of the splice dictionary, or the dictionary a splice image kept, or the recordings an image keeps:
// its waveform-description or compressed-waveform array); the rest is the input. Nothing may crash, leak or hang.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DcsTree.h"
#include "DiphoneGroup.h"
#include "FuzzFolder.h"
#include "GlobalMem.h"
#include "MedianFile.h"
#include "Param.h"
#include "SpeechFiles.h"
#include "SprScanner.h"
#include "VandrelInst.h"
#include "VandrelWrap.h"
#include "tts/utility.h"
#include "win/station.h"

using namespace zelora::engine;

namespace {

const std::string& Folder() { return zelora::fuzz::Folder("voicefuzz"); }

std::string WriteFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  zelora::fuzz::PutFile(path, data, size);
  return path;
}

std::string WriteText(const char* name, const std::string& text) {
  return WriteFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// An instance with a small phone vocabulary, a one-leaf tree per phone and a configuration with `items`.
void Voice(CVandrelInst& inst, const std::string& items) {
  const char* const phones[] = {"-1", "|", "D$", "X", "a", "b"};
  inst.phoneVocabulary = std::make_unique<Vocabulary>();
  inst.fenemeVocabulary = std::make_unique<Vocabulary>();
  for (const char* p : phones) inst.phoneVocabulary->Add(p);
  for (const char* p : phones) inst.fenemeVocabulary->Add(std::string(p) + "1");
  inst.SetDatasetText("SYNTH\n  language = 0x10000\n  dur_factor = 0\n  integer_f0_value = 100\n  phn_context_size = 2\n" +
                      items);
}

// Tree items of the set `name` with the tree file given and fixed question and phone files.
std::string TreeItems(const char* name, const std::string& tree, const std::string& questions = "",
                      const std::string& phones = "") {
  const std::string q = questions.empty() ? WriteText("fixed.questions", "a ;\nb X ;\n") : questions;
  const std::string p = phones.empty() ? WriteText("fixed.phones", "-1 | D$ X a b\n") : phones;
  return std::string("  ") + name + ".TreeType = Rank\n  " + name + ".TreeName = " + tree + "\n  " + name +
         ".questions = " + q + "\n  " + name + ".phones = " + p + "\n";
}

void WalkAll(const DcsTree& t, CVandrelInst& inst) {
  PhoneContext w;
  w.Reset(3);
  for (int i = -3; i <= 3; ++i) w.At(i) = static_cast<int16_t>(i + 3);
  for (int tree : t.Order()) t.traverseRTD(tree, w, &inst);
  t.leafCount();
  t.findRankLeaf(2);
  t.writeTree2File((Folder() + "/out.tree").c_str());
}

// An instance with a voice database of 5 leaves and 2 stems at 22050 Hz.
void Prepare(CVandrelInst& inst) {
  inst.sampleRate = 22050;
  inst.voiceArena.Open(inst);
  inst.occInfo.Init(inst.voiceArena, 2, "fuzz/occurrence_info");
  inst.InitLeafArray(5);
}

// A splice set "fz" in the console folder whose occurrence, marks or vector file (`which` 0, 1, 2) is the
// input, loaded for a sentence and freed, then loaded for good and switched on and off, on the voice of
// Prepare with its occurrences, marks and vectors.
void SpliceSet(int which, const uint8_t* data, size_t size) {
  CVandrelInst inst;
  Prepare(inst);
  inst.stems = {"s", "t"};
  const char* occs = "header\n#\n0.2 121 0.1 ; x(1) ; 1 ; w ; 0 ; 1 ; 9 ; 100 ; 100\n"
                     "0.3 121 0.2 ; x(2) ; 2 ; w ; 2 ; 3 ; 9 ; 100 ; 100\n";
  const char* marks = "#\n0.1 121 V ; 0.01\n0.15 121 V ; 0.01\n0.2 121 U ; 0.01\n0.25 121 V ; 0.01\n";
  if (inst.load_occ_file(1, WriteText("base.occ", occs), 0) != 0 || inst.set_base_leaf_occs() != 0) return;
  inst.leafEntries = inst.leafs.getEntries();
  inst.SetDatasetText("SYNTH\n  wav_file_ext = nist\n  preload = 1\n");
  inst.wave.wavExt = "nist";
  inst.wave.preload = 1;
  inst.vectors.count = 4;
  inst.vectors.dimension = 2;
  inst.vectors.coef.assign(8, 1);
  inst.baseInitialised = inst.occs2speechReady = true;
  inst.SetConsoleMode(true);
  const std::string dir = zelora::station::DataDir() + "/console";
  mkdir(zelora::station::DataDir().c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  const std::string stem = dir + "/fz";
  auto put = [&](const std::string& ext, const std::string& text, int index) {
    FILE* f = fopen((stem + ext).c_str(), "wb");
    if (!f) return;
    if (which == index) {
      if (size) fwrite(data, 1, size, f);
    } else {
      fwrite(text.data(), 1, text.size(), f);
    }
    fclose(f);
  };
  put(".occ", occs, 0);
  put(".marks", marks, 1);
  // Four vectors of two coefficients: the count, then each vector's dimension and bytes.
  std::string v;
  auto word = [&v](int32_t n) { v.append(reinterpret_cast<const char*>(&n), 4); };
  word(4);
  for (char c = 1; c <= 4; ++c) word(2), v.append(2, c);
  put(".vecs", v, 2);
  wav_info w;
  w.sampleRate = 22050;
  w.samples.assign(22050, 100);
  WriteNistFile(stem + ".nist", w);
  inst.splice_command(("lphr " + stem).c_str());
  inst.splice_command(("lphr " + stem).c_str());
  inst.splice_command("free");
  inst.splice_command(("iphr " + stem).c_str());
  inst.splice_command(("swon " + stem).c_str());
  inst.splice_command(("swof " + stem).c_str());
}

// The splice dictionary of a voice of Prepare whose leaves say phones "a" and "b" in one state: its splice
// list, a splice file's occurrences or its dummy dictionary (`which` 0, 1, 2) is the input.
void SpliceDictionary(int which, const uint8_t* data, size_t size) {
  CVandrelInst inst;
  Prepare(inst);
  inst.phoneVocabulary = std::make_unique<Vocabulary>();
  for (const char* p : {"-1", "|", "D$", "X", "a", "b"}) inst.phoneVocabulary->Add(p);
  inst.phonegraph.numPhones = 6;
  inst.phonegraph.numStates = {0, 0, 0, 0, 1, 1};
  inst.leafEntries = inst.leafs.getEntries();
  for (int k = 0; k < 5; ++k) {
    inst.leafs.Entry(k)->phone = static_cast<int16_t>(4 + k % 2);
    inst.leafs.Entry(k)->state = 1;
  }
  const std::string dir = zelora::station::DataDir() + "/console";
  mkdir(zelora::station::DataDir().c_str(), 0700);
  mkdir(dir.c_str(), 0700);
  auto put = [&](const std::string& path, const std::string& text, int index) {
    if (FILE* f = fopen(path.c_str(), "wb")) {
      if (which == index) {
        if (size) fwrite(data, 1, size, f);
      } else {
        fwrite(text.data(), 1, text.size(), f);
      }
      fclose(f);
    }
  };
  put(dir + "/dl", "t" + dir + "/dp\np" + dir + "/dp\n", 0);
  put(dir + "/dp.occ",
      "h\n#\n0.1 121 0 ; x(-1) ; 0 ; w ; 0 ; 1 ; 1 ; 1 ; 1 ; x ; x ; SIL\n"
      "0.2 121 0.1 ; x(0) ; 1 ; w ; 0 ; 1 ; 9 ; 100 ; 110 ; x ; x ; ab(1)\n"
      "0.3 121 0.2 ; x(1) ; 2 ; w ; 0 ; 1 ; 9 ; 100 ; 120 ; x ; x ; ab(1)\n"
      "0.4 121 0.3 ; x(-1) ; 3 ; w ; 0 ; 1 ; 1 ; 1 ; 1 ; x ; x ; SIL\n",
      1);
  put(dir + "/dd", "ba | b a\nx|a\n", 2);
  inst.SetDatasetText("SYNTH\n  silence_lexeme = SIL\n  trm_lexeme = TRM\n  bail_synthesis_mode = 0\n"
                      "  integer_f0_value = 100\n  splice_hash_power = 4\n  splice_list = " + dir + "/dl\n"
                      "  splice_dict = " + dir + "/dd\n");
  if (inst.splice_dict_init() != 0) return;
  // Kind 32: the dictionary a splice image kept.
  if (which == 3) inst.ReadSpliceTable(data, size);
  inst.findSpliceEntry("SIL ab SIL ");
  inst.findSpliceEntry("ba ");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The splice sets are read from the console folder of a station of this process.
  zelora::fuzz::UseStationIn(Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zelora::tts::Log::SetLevel(0);
  const uint8_t kind = data[0] % 35;
  ++data, --size;
  switch (kind) {
    case 0: {
      Param p;
      p.init(reinterpret_cast<const char*>(data), size);
      for (const char* stanza : {"SYNTH", "OFFSET", static_cast<const char*>(nullptr)}) {
        if (!p.selectStanza(stanza)) continue;
        for (const char* key : {"language", "sample_rate", "f0_range", "x", ""}) p.getItem(key);
      }
      p.appendText("  added = 1");
      break;
    }
    case 1: {
      OfflHeader h;
      ParseOfflImage(data, size, &h);
      break;
    }
    case 2: {
      std::string text(reinterpret_cast<const char*>(data), size);
      druSprPhrase phrase;
      SprScanner::Scan(text.c_str(), text.size() + 1, &phrase);
      break;
    }
    case 4: {  // a tree file
      CVandrelInst inst;
      Voice(inst, TreeItems("synth", WriteFile("t.tree", data, size)));
      DcsTree t("synth", &inst, 0);
      WalkAll(t, inst);
      break;
    }
    case 5: {  // a question file (and a tree over it)
      CVandrelInst inst;
      const uint8_t tree[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      Voice(inst, TreeItems("synth", WriteFile("q.tree", tree, sizeof tree), WriteFile("q.questions", data, size)));
      PRTreeQuestions q("synth", &inst);
      for (int i = 0; i < q.QuestionCount() && i < 8; ++i) q.ask(i, i);
      DcsTree t("synth", &inst, 0);
      WalkAll(t, inst);
      break;
    }
    case 6: {  // a vocabulary
      Vocabulary v(WriteFile("v.txt", data, size).c_str(), nullptr, 0);
      v.reverse_spelling_of("a");
      v.spelling_of(v.Count() - 1);
      break;
    }
    case 7: {  // the phone map, and a phrase through it
      CVandrelInst inst;
      Voice(inst, "  map_fn = " + WriteFile("map", data, size) + "\n");
      inst.map_dru2orv_init();
      auto s = inst.syn_sentence_alloc();
      s->druphrase = std::make_unique<druSprPhrase>();
      s->druphrase->words.push_back({});
      s->druphrase->words[0].syllables.push_back({1, {{1, 0, 0, "a"}, {1, 0, 0, "b"}}});
      inst.mapDruOrv(s.get());
      break;
    }
    case 8: {  // medians
      std::vector<int32_t> d;
      std::vector<float> e;
      const std::string path = WriteFile("medians", data, size);
      CVoiceFiles files;
      ReadMedianFile(files, path, 5, &d);
      ReadMedianFile(files, path, 0, &e);
      break;
    }
    case 9: {  // the vowel list of phones to leaves and of the accent model
      CVandrelInst inst;
      const std::string path = WriteFile("vowels", data, size);
      Voice(inst, "  vowel_list_fn = " + path + "\n  vowel_list_file = " + path + "\n" +
                      TreeItems("pitch_tree", WriteText("pt.tree", "")) + "  leaf_pitches_deltas = " +
                      WriteText("pdfs", "") + "\n");
      inst.load_vowel_list();
      inst.comp_f0_contour_nb_init();
      break;
    }
    case 10: {  // the part-of-speech list
      CVandrelInst inst;
      Voice(inst, "  pos_list_file = " + WriteFile("pos", data, size) + "\n");
      inst.comp_leaf_durs_init();
      inst.pos_index("noun");
      break;
    }
    case 11: {  // the aux map and the aux leaf durations
      CVandrelInst inst;
      const std::string path = WriteFile("aux", data, size);
      const uint8_t tree[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      Voice(inst, "  aux_dur_map_file = " + path + "\n  aux_leaf_durations = " + path + "\n" +
                      TreeItems("aux_dur_tree", WriteFile("aux.tree", tree, sizeof tree)));
      inst.synthesisMode = 0x8000000;
      inst.comp_leaf_durs_init();
      inst.voicing(3);
      inst.broadclass(200);
      break;
    }
    case 12: {  // the pitch files: per-feneme deltas and per-leaf best and delta pitches
      CVandrelInst inst;
      const std::string path = WriteFile("pitch", data, size);
      const uint8_t tree[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      Voice(inst, "  fen_pit_del_fn = " + path + "\n  leaf_pitches_deltas = " + path + "\n  vowel_list_file = " +
                      WriteText("v2", "1\na\n") + "\n" + TreeItems("pitch_tree", WriteFile("p.tree", tree, sizeof tree)));
      inst.load_pitch_deltas();
      inst.comp_f0_contour_nb_init();
      break;
    }
    case 13: {  // an occurrence file
      CVandrelInst inst;
      Prepare(inst);
      if (inst.load_occ_file(1, WriteFile("s.occ", data, size), 0) == 0 && inst.set_base_leaf_occs() == 0) {
        inst.ComputeLeafStats();
      }
      break;
    }
    case 14: {  // a stem list
      CVandrelInst inst;
      inst.LoadStems(WriteFile("stems", data, size));
      break;
    }
    case 15: {  // a phonegraph file
      CVandrelInst inst;
      inst.LoadPhonegraphs(WriteFile("phonegraphs", data, size), 6, {"-1", "|", "D$", "X", "a"});
      break;
    }
    case 16:
    case 17: {  // a speech file, a compressed waveform
      CVandrelInst inst;
      const std::string file = WriteFile("speech", data, size);
      if (kind == 16) {
        inst.read_speech_file(file, 1);
      } else {
        inst.read_Cwaveform(file, 1);
      }
      break;
    }
    case 18:
    case 19: {  // a vector list (as the voice's, or appended), then the same bytes as join statistics
      CVandrelInst inst;
      const std::string file = WriteFile("vectors", data, size);
      inst.largestVector = 3;
      inst.load_vector_list(file, kind == 19);
      inst.SetDatasetText("SYNTH\n  join_matrix = " + file + "\n  join_means = " + file + "\n  join_stdevs = " + file + "\n");
      inst.phonegraph.numPhones = 2;
      inst.joinInternals = 1;
      inst.vectors.dimension = 2;
      inst.load_join_stats();
      break;
    }
    case 20: {  // a usage-statistics file
      CVandrelInst inst;
      Prepare(inst);
      inst.sort_base_leaf_occs(WriteFile("usage", data, size));
      break;
    }
    case 21: {  // the voice builder's diphone collection
      zelora::engine::voicebuild::CDiphoneGroup group;
      if (!group.OpenBytes(std::string(reinterpret_cast<const char*>(data), size))) break;
      for (size_t i = 0; i < group.Index().size() && i < 4; ++i) {
        zelora::engine::voicebuild::Diphone d;
        if (group.Read(group.Index()[i], &d) && d.residual.size() < 100000) zelora::engine::voicebuild::Resynthesise(d);
      }
      break;
    }
    case 22: {  // a pitch-mark file over two occurrences of stem 1
      CVandrelInst inst;
      Prepare(inst);
      inst.stems = {"s", "t"};
      const std::string occs = WriteText("m.occ", "header\n#\n0.2 121 0.1 ; x(1) ; 1 ; w ; 0 ; 1 ; 9 ; 100 ; 100\n"
                                                  "0.3 121 0.2 ; x(2) ; 2 ; w ; 2 ; 3 ; 9 ; 100 ; 100\n");
      if (inst.load_occ_file(1, occs, 0) != 0 || inst.set_base_leaf_occs() != 0) break;
      inst.load_marks_file(1, WriteFile("s.marks", data, size));
      break;
    }
    case 23: {  // a post-filter file, run over a stretch of samples
      CVandrelInst inst;
      inst.SetDatasetText("SYNTH\n  post_filter = " + WriteFile("filter", data, size) + "\n");
      std::vector<int16_t> y = {0, 32767, -32768, 100, -100, 5, 0, 1};
      inst.post_filter(static_cast<long>(y.size()), 0, y.data());
      break;
    }
    case 24:
    case 25: {  // a Huffman tree file; a compressed frame decoded with a fixed tree
      CVandrelInst inst;
      const std::string fixed = WriteText("fixed.tree", "7\n32768\n-1 0 0 -1 -1\n0 0 0 -1 -1\n1 0 0 -1 -1\n"
                                                        "-32768 0 0 -1 -1\n0 0 0 0 1\n0 0 0 2 3\n0 0 0 4 5\n");
      std::unique_ptr<HuffTree> tree = inst.load_huf_tree(kind == 24 ? WriteFile("huff.tree", data, size) : fixed);
      std::unique_ptr<decom> d = inst.decompress_init(80, 16, 10.0, 4);
      if (!tree || !d) break;
      const HuffTree* trees[3] = {tree.get(), tree.get(), tree.get()};
      C_wav::Frame frame;
      frame.data.assign(data, data + std::min<size_t>(size, 4096));
      frame.bits = static_cast<uint16_t>(std::min<size_t>(frame.data.size() * 8, 32767));
      int16_t out[80];
      inst.decompress_frame(frame, *d, trees, out);
      break;
    }
    case 26:
    case 27:
    case 28:
      SpliceSet(kind - 26, data, size);
      break;
    case 29:
    case 30:
    case 31:
    case 32:
      SpliceDictionary(kind - 29, data, size);
      break;
    case 33:
    case 34: {  // the waveform-description or compressed-waveform array of an image, over two stems
      CVandrelInst inst;
      Prepare(inst);
      inst.stems = {"s", "t"};
      inst.wave.preload = kind == 33 ? 1 : 2;
      uint32_t at = 0;
      if (size < 16 || inst.voiceArena.Block(size, 1, nullptr, &at) != 0) break;
      memcpy(inst.voiceArena.At<uint8_t>(at, size), data, size);
      inst.RecordingsFromArena(1, 2, at, at + 16, false);
      break;
    }
    default: {
      // An image as the runtime hands it over: its total is its size.
      if (size < 4) break;
      std::vector<uint8_t> image(data, data + size);
      const uint32_t total = static_cast<uint32_t>(size);
      memcpy(image.data(), &total, 4);
      VandrelWrap wrap;
      int language = 0, rate = 0;
      wrap.setDatasetLanguage(image.data(), &language, &rate);
      CVandrelInst inst;
      inst.tts_init(nullptr, image.data());
      break;
    }
  }
  return 0;
}
