// Phrase splicing on a voice written from a synthetic source, with a splice file recorded for the phrase
// "sa as" between two silences: a sentence that says it is rebuilt from the recording (its states' durations,
// energies and pitches), spoken from the splice file, which is loaded for the sentence and freed after it; a
// sentence the dictionary cannot cover is spoken ordinarily with the bail-out modes, which are put back after;
// broken splice files, dictionaries and filters are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "EngineTestSupport.h"
#include "SpeechFiles.h"
#include "SyntheticVoice.h"
#include "VandrelInst.h"
#include "VoiceCheck.h"
#include "win/station.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::ReadAll;
namespace fs = std::filesystem;

namespace {

constexpr float kState = 0.06f;  // seconds a recorded state lasts
constexpr float kSilence = 0.1f;
const float kPitch[8] = {100, 104, 108, 112, 116, 120, 124, 128};

// The phrase buffer of "sa as" (a pause between the words when `pause`), or of "as sa".
std::string Phrase(bool reversed) {
  const char* spr = reversed
                        ? "{. 1$ <as 1 [.1 A:(p150 b0 t0) s(p80 b0 t0) w1> <sa 2 [.1 s(p80 b0 t0) A:(p150 b0 t0) w2> } "
                          "(0,120) %as sa%"
                        : "{. 1$ <sa 1 [.1 s(p80 b0 t0) A:(p150 b0 t0) w1> <as 2 [.1 A:(p150 b0 t0) s(p80 b0 t0) w2> } "
                          "(0,120) %sa as%";
  std::string b(1, '\0');
  b += spr;
  b.append(2, '\0');
  return b;
}

struct SpliceVoice {
  std::string dir;
  std::vector<int> leaves;  // the tree's leaves of "D$ | s aa | aa s | D$"
};

// The voice, and the splice file "spl/ph1" that records the phrase with the leaves the trees give it.
const SpliceVoice& Voice() {
  static const SpliceVoice v = [] {
    SpliceVoice out;
    std::vector<voicebuild::SourceDiphone> source;
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}, {"aa", "aa"}, {"pau", "s"}, {"s", "pau"}}) {
      source.push_back(zelora::engine::test::Synthetic(a, b, {"aa"}));
    }
    voicebuild::VoiceDescription d = zelora::engine::test::Description({"aa", "pau", "s"}, {"aa"});
    d.runtimeMap["$"] = "D$";
    out.dir = zelora::test::TempDir("splicevoice") + "/voice";
    voicebuild::CVoiceWriter w;
    EXPECT_TRUE(w.Write(out.dir, d, source)) << w.Error();
    CVandrelInst plain;
    EXPECT_EQ(plain.tts_init(out.dir.c_str(), nullptr), 0);
    syn_sentence s;
    for (const char* p : {"D$", "|", "s", "aa", "|", "aa", "s", "|", "D$"}) {
      syn_phone ph;
      ph.phone = static_cast<int16_t>(plain.reverse_spelling_of(1, p));
      s.phones.push_back(ph);
    }
    EXPECT_EQ(plain.phones2leaves(&s, 1), 0);
    for (const syn_leaf& l : s.leaves) out.leaves.push_back(l.leafId);
    EXPECT_EQ(out.leaves.size(), 10u);

    // The recording: silences, then the states; "aa" a pulse train of period 220, "s" noise.
    const std::string spl = out.dir + "/spl";
    fs::create_directories(spl);
    const int rate = zelora::engine::test::kRate;
    const size_t silence = static_cast<size_t>(std::lround(kSilence * rate));
    const size_t state = static_cast<size_t>(std::lround(kState * rate));
    wav_info wav;
    wav.sampleRate = rate;
    std::string occ = "splice file\n#\n";
    uint32_t noise = 7;
    size_t at = 0;
    int k = 0;
    for (size_t i = 0; i < out.leaves.size(); ++i) {
      const int leaf = out.leaves[i];
      const size_t n = leaf == -1 ? silence : state;
      const bool voiced = leaf != -1 && plain.LeafEntryOf(leaf)->phone == plain.reverse_spelling_of(1, "aa");
      for (size_t j = 0; j < n; ++j) {
        noise = noise * 1103515245 + 12345;
        const int16_t x = leaf == -1 ? 0 : voiced ? ((at + j) % 220 == 0 ? 8000 : 0)
                                                   : static_cast<int16_t>(static_cast<int>((noise >> 16) % 2001) - 1000);
        wav.samples.push_back(x);
      }
      const char* lexeme = leaf == -1 ? "SIL" : i < 5 ? "sa(1)" : "as(2)";
      const float pitch = leaf == -1 ? 0 : kPitch[k++];
      char line[256];
      snprintf(line, sizeof line, "%.6f 121 %.6f ; x(%d) ; %d ; x ; 0 ; 1 ; 290000 ; %.1f ; %.1f ; x ; x ; %s\n",
               static_cast<double>(at + n) / rate, static_cast<double>(at) / rate, leaf, static_cast<int>(i),
               static_cast<double>(pitch), static_cast<double>(pitch), lexeme);
      occ += line;
      at += n;
    }
    std::string marks = "marks\n#\n";
    for (size_t n = 0; n < wav.samples.size(); n += 220) {
      char line[64];
      snprintf(line, sizeof line, "%.6f 121 %c ; %.6f\n", static_cast<double>(n) / rate, wav.samples[n] ? 'V' : 'U',
               220.0 / rate);
      marks += line;
    }
    EXPECT_TRUE(WriteNistFile(spl + "/ph1.nist", wav));
    std::ofstream(spl + "/ph1.occ") << occ;
    std::ofstream(spl + "/ph1.marks") << marks;
    fs::copy_file(out.dir + "/vectors", spl + "/ph1.vecs");
    std::ofstream(spl + "/list") << "t./spl/ph1\n";
    std::ofstream(spl + "/dummy") << "zz | s aa\n";
    std::ofstream(spl + "/filter") << "0.25\n0.5\n0.25\n";
    std::string info = ReadAll(out.dir + "/synthInfo");
    const size_t mode = info.find("synthesis_mode = 0x6000005");
    EXPECT_NE(mode, std::string::npos);
    info.replace(mode, 26, "synthesis_mode = 0x20000001");
    info +=
        "  silence_lexeme = SIL\n  trm_lexeme = TRM\n  bail_synthesis_mode = 0x6000005\n  bail_synthesis_mode2 = 0\n"
        "  splice_list = ./spl/list\n  splice_dict = ./spl/dummy\n  pitch_filter = ./spl/filter\n"
        "  bail_percent = 0.5\n  splice_hash_power = 12\n";
    std::ofstream(out.dir + "/synthInfo") << info;
    return out;
  }();
  return v;
}

class SpliceDict : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(inst.tts_init(Voice().dir.c_str(), nullptr), 0); }
  std::unique_ptr<syn_sentence> Load(bool reversed) {
    const std::string b = Phrase(reversed);
    auto s = inst.syn_sentence_alloc();
    EXPECT_EQ(inst.load_phones_from_Dru(s.get(), b.data(), b.size()), 0);
    return s;
  }
  CVandrelInst inst;
};

TEST_F(SpliceDict, SentenceRebuiltFromTheRecordingAndSpokenFromIt) {
  ASSERT_TRUE(inst.SpliceDictReady());
  const SpliceEntry* e = inst.findSpliceEntry("SIL sa as SIL ");
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->words.size(), 4u);
  EXPECT_EQ(e->words[1].states.size(), 4u);
  EXPECT_EQ(e->words[0].silence, kSilence);
  ASSERT_NE(inst.findSpliceEntry("zz "), nullptr);
  EXPECT_EQ(inst.findSpliceEntry("SIL sa "), nullptr);

  const size_t stems = inst.stems.size();
  auto s = Load(false);
  std::vector<const SpliceEntry*> used;
  std::unique_ptr<wav_info> bail;
  ASSERT_EQ(inst.splice_dict(s.get(), &used, &bail), 0);
  ASSERT_EQ(s->leaves.size(), 10u);
  // The set is loaded for the sentence.
  EXPECT_EQ(inst.TemporarySplices(), 1);
  EXPECT_EQ(inst.stems.size(), stems + 1);
  const int stateSamples = inst.time2samp(kState);
  int k = 0;
  for (size_t i = 0; i < s->leaves.size(); ++i) {
    const syn_leaf& l = s->leaves[i];
    EXPECT_EQ(l.leafId, Voice().leaves[i]) << i;
    EXPECT_TRUE(inst.SpliceMarks()[i] & 0x1) << i;
    if (l.leafId == -1) {
      EXPECT_EQ(l.duration, inst.time2samp(kSilence)) << i;
      continue;
    }
    // Inside one recorded phrase the filter leaves the recorded pitch as it is.
    EXPECT_EQ(l.duration, stateSamples) << i;
    EXPECT_EQ(l.energy, 290000.0f) << i;
    EXPECT_DOUBLE_EQ(l.pitch, kPitch[k++]) << i;
  }
  EXPECT_DOUBLE_EQ(s->leaves.front().pitch, kPitch[0]);
  EXPECT_DOUBLE_EQ(s->leaves.back().pitch, kPitch[7]);
  ASSERT_EQ(s->words.size(), 2u);
  EXPECT_EQ(s->words[0].text, "sa");
  EXPECT_EQ(s->words[1].text, "as");

  // Unit selection takes the recording's own occurrences, so the sentence is the recording.
  ASSERT_EQ(inst.leaves2occs(s.get()), 0);
  for (const syn_leaf& l : s->leaves) {
    if (l.leafId != -1) {
      EXPECT_EQ(+inst.OccurrenceAt(l.occ)->stem, static_cast<int>(stems + 1));
    }
  }
  ASSERT_TRUE(s->result);
  EXPECT_NEAR(static_cast<double>(s->result->samples.size()), 2 * inst.time2samp(kSilence) + 8 * stateSamples, 2);
  ASSERT_EQ(inst.release_splices(&used), 0);
  EXPECT_TRUE(used.empty());
  EXPECT_EQ(inst.TemporarySplices(), 0);
  EXPECT_EQ(inst.stems.size(), stems);

  // Through the driver: spoken, with the set loaded and freed again.
  const std::string b = Phrase(false);
  auto spoken = inst.synthesise(b.data(), b.size());
  ASSERT_TRUE(spoken);
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_EQ(spoken->samples.size(), s->result->samples.size());
  EXPECT_EQ(inst.TemporarySplices(), 0);
  EXPECT_EQ(inst.stems.size(), stems);
}

TEST_F(SpliceDict, UncoveredSentenceBailsOutWithItsModesPutBack) {
  // "as sa" is no recorded phrase: each word is the sentence's own, nothing is spliced.
  const std::string b = Phrase(true);
  auto spoken = inst.synthesise(b.data(), b.size());
  ASSERT_TRUE(spoken);
  EXPECT_FALSE(inst.LastFailed());
  EXPECT_GT(spoken->samples.size(), 1000u);
  EXPECT_EQ(inst.synthesisMode, 0x20000001);
  EXPECT_TRUE(inst.phraseSplicing);
  EXPECT_EQ(inst.TemporarySplices(), 0);
  // The same with the dictionary called alone: the ordinary result comes back.
  auto s = Load(true);
  std::vector<const SpliceEntry*> used;
  std::unique_ptr<wav_info> bail;
  EXPECT_EQ(inst.splice_dict(s.get(), &used, &bail), 1);
  EXPECT_TRUE(bail);
  EXPECT_TRUE(used.empty());
}

TEST_F(SpliceDict, WithoutPhonesTheRuntimePausesGiveTheSilences) {
  // "sa as" without a phone table: silences at both ends, and one before "as" only when the runtime paused there.
  const struct {
    const char* spr;
    std::vector<std::string> lexemes;
  } cases[] = {
      {"{. 1$ <sa 1 [.1 s(p80 b0 t0) w1> <as 2 [.1 s(p80 b0 t0) w2> } (0,120) %sa as%", {"SIL", "sa", "as", "SIL"}},
      {"{. 1$ #(p90) w0 <sa 1 [.1 s(p80 b0 t0) w1> #(p150) w0 #(p20,t5) w0 <as 2 [.1 s(p80 b0 t0) w2> #(p90) w0 } "
       "(0,120) %sa, as%",
       {"SIL", "sa", "SIL", "as", "SIL"}},
      {"{. 1$ <sa 1 [.1 s(p80 b0 t0) w1> #(p0) w0 <as 2 [.1 s(p80 b0 t0) w2> } (0,120) %sa as%", {"SIL", "sa", "as", "SIL"}},
  };
  for (const auto& c : cases) {
    std::string b(1, '\0');
    b += c.spr;
    b.append(2, '\0');
    auto s = inst.syn_sentence_alloc();
    ASSERT_EQ(inst.load_phones_from_Dru(s.get(), b.data(), b.size()), 0) << c.spr;
    s->phones.clear();
    std::vector<SpliceWord> words;
    ASSERT_EQ(inst.add_syn_words(*s, &words), 0);
    std::vector<std::string> lexemes;
    for (const auto& w : words) lexemes.push_back(w.lexeme);
    EXPECT_EQ(lexemes, c.lexemes) << c.spr;
    inst.free_syn_words();
  }
}

TEST(SpliceDictImage, KeptInTheVoiceImageAndTakenFromIt) {
  // A copy of the voice with its image: the dictionary goes into the splice image; loaded again without its
  // splice list and dummy dictionary, the voice takes the dictionary from the image and speaks as before.
  const std::string dir = zelora::test::TempDir("spliceimage") + "/voice";
  fs::copy(Voice().dir, dir, fs::copy_options::recursive);
  std::string error;
  ASSERT_TRUE(voicebuild::BuildVoiceImage(dir, &error)) << error;
  ASSERT_TRUE(fs::exists(dir + "/PSReadOnlyMemoryImage"));
  const std::string b = Phrase(false);
  std::unique_ptr<wav_info> before;
  {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(Voice().dir.c_str(), nullptr), 0);
    before = inst.synthesise(b.data(), b.size());
    ASSERT_TRUE(before);
  }
  fs::remove(dir + "/spl/list");
  fs::remove(dir + "/spl/dummy");
  fs::remove(dir + "/spl/filter");
  CVandrelInst inst;
  {
    LogCapture log(1);
    ASSERT_EQ(inst.tts_init(dir.c_str(), nullptr), 0);
    EXPECT_EQ(log.Text(), "");
  }
  const SpliceEntry* e = inst.findSpliceEntry("SIL sa as SIL ");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->words[1].stem, dir + "/spl/ph1");  // the splice file of the voice's own folder
  EXPECT_EQ(e->words[1].states.size(), 4u);
  EXPECT_NE(inst.findSpliceEntry("zz "), nullptr);
  auto after = inst.synthesise(b.data(), b.size());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->samples, before->samples);

  // A damaged body is refused whole (cut short, bytes left over, a phone the voice does not have), leaving
  // the table empty.
  std::vector<uint8_t> body;
  {
    const std::string image = ReadAll(dir + "/PSReadOnlyMemoryImage");
    uint32_t length = 0;
    memcpy(&length, image.data() + 8 + 12, 4);
    body.assign(image.begin() + 8 + 16, image.begin() + 8 + 16 + length);
  }
  // A body of one silence entry with the phone given.
  auto silenceOnly = [&](uint32_t phone) {
    std::vector<uint8_t> out;
    auto put = [&out](const void* p, size_t n) { out.insert(out.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    auto str = [&](const std::string& t) { u32(static_cast<uint32_t>(t.size())), put(t.data(), t.size()); };
    const double one = 1.0;
    const float none = -1;
    u32(1), put(&one, 8), u32(1);
    str("SIL "), out.push_back('d'), u32(1);
    str("SIL"), out.push_back('d'), str("dummy_dict"), u32(1), u32(phone), u32(0), put(&none, 4);
    return out;
  };
  const uint32_t pause = static_cast<uint32_t>(inst.reverse_spelling_of(1, "D$"));
  std::vector<uint8_t> shortBody(body.begin(), body.end() - 1), longBody(body), small = silenceOnly(pause);
  longBody.push_back(0);
  for (const std::vector<uint8_t>& bad : {shortBody, longBody, silenceOnly(40000)}) {
    LogCapture damaged(1);
    EXPECT_EQ(inst.ReadSpliceTable(bad.data(), bad.size()), 1);
    EXPECT_NE(damaged.Text().find("splice dictionary of the image is damaged"), std::string::npos);
    EXPECT_EQ(inst.findSpliceEntry("SIL "), nullptr);
  }
  ASSERT_EQ(inst.ReadSpliceTable(small.data(), small.size()), 0);
  EXPECT_NE(inst.findSpliceEntry("SIL "), nullptr);
  EXPECT_EQ(inst.findSpliceEntry("zz "), nullptr);
  ASSERT_EQ(inst.ReadSpliceTable(body.data(), body.size()), 0);
  EXPECT_NE(inst.findSpliceEntry("SIL sa as SIL "), nullptr);
}

TEST_F(SpliceDict, BrokenFilesAreRefused) {
  const std::string spl = Voice().dir + "/spl";
  const int s1 = Voice().leaves[1], a1 = Voice().leaves[3];
  auto line = [](int leaf, const char* lexeme) {
    return "0.1 121 0.0 ; x(" + std::to_string(leaf) + ") ; 0 ; x ; 0 ; 1 ; 1 ; 100 ; 100 ; x ; x ; " + lexeme + "\n";
  };
  struct Row {
    const char* what;
    std::string body;
  };
  const Row rows[] = {
      {"a state missing", line(-1, "SIL") + line(s1, "sa") + line(a1, "sa") + line(-1, "SIL")},
      {"a leaf outside the tree", line(-1, "SIL") + line(99999, "sa")},
      {"no leaf number", "0.1 121 0.0 ; x ; 0 ; x ; 0 ; 1 ; 1 ; 100 ; 100 ; x ; x ; sa\n"},
      {"a short line", "0.1 121 0.0 ; x(1) ; 0\n"},
      {"time running back", "0.0 121 0.1 ; x(-1) ; 0 ; x ; 0 ; 1 ; 1 ; 100 ; 100 ; x ; x ; SIL\n"},
  };
  LogCapture log(1);
  for (const Row& r : rows) {
    std::ofstream(spl + "/bad.occ") << "header\n#\n" << r.body;
    EXPECT_EQ(inst.add_occ_file('t', spl + "/bad"), 1) << r.what;
  }
  EXPECT_EQ(inst.add_occ_file('t', "/etc/passwd"), 1);
  EXPECT_EQ(inst.add_dummy_word("qq | s nosuchphone"), nullptr);
  // Initialisation refuses an even filter, an oversized table and a missing required item.
  const std::string info = ReadAll(Voice().dir + "/synthInfo");
  std::ofstream(spl + "/even") << "0.5\n0.5\n";
  for (const std::string extra : {"  pitch_filter = ./spl/even\n", "  splice_hash_power = 25\n",
                                  "  splice_dict = ./spl/missing\n"}) {
    ASSERT_TRUE(inst.SetDatasetText("SYNTH\n" + extra + info.substr(info.find('\n') + 1)));
    EXPECT_EQ(inst.splice_dict_init(), 1) << extra;
  }
  std::string noSilence = info;
  noSilence.erase(noSilence.find("  silence_lexeme"), 23);
  ASSERT_TRUE(inst.SetDatasetText(noSilence));
  EXPECT_EQ(inst.splice_dict_init(), 1);
  EXPECT_NE(log.Text().find("silence_lexeme not specified in DDINF"), std::string::npos);
}

// An extension folder under the console folder whose one recorded phrase "e1" is the voice's splice file, with
// the voice's configuration and a splice list that the caller writes ("list").
std::string PhraseExtension(const std::string& voice, const char* name) {
  const std::string ext = zelora::station::DataDir() + "/console/" + name;
  for (const char* sub : {"occ", "marks", "wav"}) fs::create_directories(ext + "/" + sub);
  const std::string spl = voice + "/spl/ph1";
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {".occ", "/occ/e1.occ"}, {".marks", "/marks/e1.marks"}, {".nist", "/wav/e1.nist"}, {".vecs", "/vectors"}}) {
    fs::copy_file(spl + from, ext + to, fs::copy_options::overwrite_existing);
  }
  std::string info = ReadAll(voice + "/synthInfo");
  info.replace(info.find("splice_list = ./spl/list"), 24, "splice_list = list");
  info += "  ext_vector_list_fn = vectors\n  ext_occ_file_dir = occ\n  ext_mark_file_dir = marks\n"
          "  ext_wav_file_dir = wav\n";
  std::ofstream(ext + "/synthInfo.ext") << info;
  return ext;
}

TEST_F(SpliceDict, ExtensionsSpliceListMakesTheDictionaryAgain) {
  // An extension whose one recorded phrase is the voice's splice file: its splice list names it in the
  // extension's own folder ("./occ/e1"), and the dictionary is made again from that list.
  inst.SetConsoleMode(true);
  const std::string ext = PhraseExtension(Voice().dir, "phrase-ext");
  const std::string cmd = "createcustomvoice " + ext;
  {
    // A line the dictionary cannot read takes the extension out again and keeps the voice's dictionary.
    std::ofstream(ext + "/list") << "x./occ/e1\n";
    LogCapture log(1);
    EXPECT_EQ(inst.core_command(cmd.c_str()), 1);
    EXPECT_NE(log.Text().find("Problem interpreting splice list line"), std::string::npos) << log.Text();
    EXPECT_EQ(inst.ExtensionStems(), 0);
    const SpliceEntry* e = inst.findSpliceEntry("SIL sa as SIL ");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->words[1].stem, Voice().dir + "/spl/ph1");
  }
  std::ofstream(ext + "/list") << "p./occ/e1\n";
  ASSERT_EQ(inst.core_command(cmd.c_str()), 0);
  EXPECT_EQ(inst.ExtensionStems(), 1);
  const SpliceEntry* e = inst.findSpliceEntry("SIL sa as SIL ");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->words[1].stem, ext + "/occ/e1");
  EXPECT_EQ(e->words[1].kind, 'p');
  EXPECT_EQ(e->words[1].states.size(), 4u);
  EXPECT_NE(inst.findSpliceEntry("zz "), nullptr);  // the dummy dictionary stays the voice's
}

TEST(SpliceDictImage, ExtensionsDictionaryKeptInTheRewrittenImage) {
  // A copy of the voice that does not splice, read from its image, with its dictionary made: the extension's
  // dictionary goes into the rewritten image with it, and the extended voice takes it from there (its splice
  // list is gone by then).
  const std::string dir = zelora::test::TempDir("extdict") + "/voice";
  fs::copy(Voice().dir, dir, fs::copy_options::recursive);
  std::string info = ReadAll(dir + "/synthInfo");
  info.replace(info.find("synthesis_mode = 0x20000001"), 27, "synthesis_mode = 0x6000005");
  std::ofstream(dir + "/synthInfo") << info;
  std::string error;
  ASSERT_TRUE(voicebuild::BuildVoiceImage(dir, &error)) << error;
  const std::string ext = PhraseExtension(dir, "phrase-ext-image");
  std::ofstream(ext + "/list") << "p./occ/e1\n";
  const std::string offl = zelora::station::DataDir() + "/console/OFFLImage";
  fs::remove(offl);
  {
    CVandrelInst inst;
    ASSERT_EQ(inst.tts_init(dir.c_str(), nullptr), 0);
    ASSERT_EQ(inst.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
    ASSERT_EQ(inst.splice_dict_init(), 0);
    inst.SetConsoleMode(true);
    ASSERT_EQ(inst.core_command(("createcustomvoice " + ext).c_str()), 0);
  }
  ASSERT_TRUE(fs::exists(offl));
  fs::copy_file(offl, dir + "/OFFLImage", fs::copy_options::overwrite_existing);
  fs::remove(ext + "/list");
  CVandrelInst extended;
  ASSERT_EQ(extended.tts_init(dir.c_str(), nullptr), 0);
  ASSERT_TRUE(extended.ExtensionMode());
  EXPECT_EQ(extended.selectDataBase(), CVandrelInst::SpliceBase::kDataBase);
  {
    LogCapture log(1);
    ASSERT_EQ(extended.splice_dict_init(), 0);
    EXPECT_EQ(log.Text(), "");
  }
  const SpliceEntry* e = extended.findSpliceEntry("SIL sa as SIL ");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->words[1].stem, ext + "/occ/e1");
  EXPECT_NE(extended.findSpliceEntry("zz "), nullptr);
}

}  // namespace
