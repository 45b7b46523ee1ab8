// The prosody front end over a small voice built in memory: phrases into phones (with the Chinese and Korean
// rewritings and the runtime durations), phones to leaves, durations, energies and pitch.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FrontEndVoice.h"

using namespace zelora::engine;
using zelora::engine::test::FrontEndVoice;
using zelora::engine::test::kHelloWorld;
using zelora::engine::test::LogCapture;

namespace {

druSprPhone P(const char* name, int p, int b = 0, int t = 0) { return druSprPhone{p, b, t, name}; }

std::string Listing(const druSprPhrase& ph) {
  std::string s;
  for (const druSprWord& w : ph.words) {
    for (const druSprSyllable& y : w.syllables) {
      s += "[";
      for (const druSprPhone& p : y.phones) {
        s += " " + p.name + ":" + std::to_string(p.p) + "/" + std::to_string(p.b) + "/" + std::to_string(p.t);
      }
      s += " ]";
    }
  }
  return s;
}

}  // namespace

TEST_F(FrontEndVoice, LanguageRewritings) {
  struct Case {
    const char* language;
    std::vector<std::vector<druSprPhone>> syllables;  // one word
    const char* expect;
  } cases[] = {
      // r-colouring after "_r", after "_n" "_r", a final "_n", a cluster.
      {"0x60000", {{P("_a3", 10, 1, 2), P("_r", 5, 3, 4)}}, "[ ar3:20/1/4 ]"},
      {"0x60000", {{P("_A1", 10, 1, 2), P("_n", 5, 3, 4), P("_r", 6, 7, 8)}}, "[ ar1:37/1/8 ]"},
      {"0x60000", {{P("_k", 1), P("_a4", 2), P("_m", 3)}}, "[ _k:1/0/0 _a4:2/0/0 __n:3/0/0 ]"},
      {"0xB0000", {{P("_t", 10, 1, 2), P("_s", 5, 3, 4), P("_i1", 1)}}, "[ _ts:20/1/4 _i1:1/0/0 ]"},
      {"0x60000", {{P("_Q3", 1), P("_r", 2)}}, "[ _Q3:1/0/0 _r:2/0/0 ]"},
      // Korean: final k, a word-initial g, "_a" before "ng", aspirates between vowels, y-glides.
      {"0xA0000", {{P("g", 1), P("_a", 10, 1, 2), P("ng", 5, 3, 4)}, {P("k", 1)}}, "[ k:1/0/0 _aN:24/0/4 ][ k0:1/0/0 ]"},
      {"0xA0000", {{P("_a", 1)}, {P("kh", 1), P("_o", 1)}, {P("b", 1), P("y", 1), P("_u", 1)}},
       "[ _a:1/0/0 ][ kh2:1/0/0 _o:1/0/0 ][ by:1/0/0 y:1/0/0 _u:1/0/0 ]"},
      {"0xA0000", {{P("n", 1), P("_a", 1)}, {P("d", 1), P("_a", 1)}}, "[ n:1/0/0 _a:1/0/0 ][ d:1/0/0 _a:1/0/0 ]"},
      {"0xA0000", {{P("m", 1)}, {P("d", 1), P("_a", 1)}}, "[ m:1/0/0 ][ t:1/0/0 _a:1/0/0 ]"},
  };
  for (const Case& c : cases) {
    CVandrelInst fresh;
    fresh.SetDatasetText(std::string("SYNTH\n  language = ") + c.language + "\n");
    druSprPhrase ph;
    druSprWord w;
    for (const auto& y : c.syllables) w.syllables.push_back({0, y});
    ph.words.push_back(w);
    ASSERT_EQ(fresh.RewriteDruPhones(&ph), 0);
    EXPECT_EQ(Listing(ph), c.expect) << c.language;
  }
  // Without any "_" phone a new instance keeps the Chinese phones as they are.
  CVandrelInst plain;
  plain.SetDatasetText("SYNTH\n  language = 0x60000\n");
  druSprPhrase ph;
  ph.words.push_back({});
  ph.words[0].syllables.push_back({0, {P("a3", 1), P("r", 2)}});
  plain.RewriteDruPhones(&ph);
  EXPECT_EQ(plain.UnderscoreFlag(), 1);
  EXPECT_EQ(Listing(ph), "[ a3:1/0/0 r:2/0/0 ]");
}

TEST_F(FrontEndVoice, PhrasesBecomePhonesWithRuntimeDurations) {
  std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
  EXPECT_EQ(Names(*s), "D$ | h @ l oU | D$ | w 3: l d | D$ ");
  const std::vector<int>& d = s->druphrase->phone_durs;
  ASSERT_EQ(d.size(), s->phones.size());
  // The default rule: p + b, then half of this phone's and half of the previous phone's third value.
  EXPECT_EQ(d[2], 800);                 // h: 50 ms
  EXPECT_EQ(d[7], 200 * 16 + 40);       // the pause: 200 ms and half of its 5 ms

  // Fractions of a sample do not add up: the sum is time2samp of the summed seconds.
  // Each 10 ms phone is 220.5 samples at 22050 Hz; rounded one by one they would make 884.
  const char odd[] = "{. 1$ <a 1 [.1 h(p10 b0 t0) @(p10) l(p10) oU(p10) w1> } (0,100) %a%";
  inst_.sampleRate = 22050;
  std::unique_ptr<syn_sentence> o = Load(odd);
  long sum = 0;
  for (int v : o->druphrase->phone_durs) sum += v;
  EXPECT_EQ(sum, inst_.time2samp(0.04f));
  EXPECT_EQ(sum, 882);

  // The runtime-duration rule: "s" before "t" in one syllable carries t's third value into the next phone.
  inst_.sampleRate = 1000;
  inst_.synthesisMode2 = 0x2;
  const char st[] = "{. 1$ <a 1 [.1 s(p10 b0 t0) t(p10 b2 t4) @(p10) w1> <b 1 [.1 s(p10) .0 t(p10 b2 t4) @(p10) w2> } (0,100) %a b%";
  std::unique_ptr<syn_sentence> c = Load(st);
  const std::vector<int>& cd = c->druphrase->phone_durs;
  EXPECT_EQ(std::vector<int>(cd.begin() + 2, cd.begin() + 5), (std::vector<int>{10, 12, 14}));
  EXPECT_EQ(std::vector<int>(cd.begin() + 6, cd.begin() + 9), (std::vector<int>{10, 16, 10}));
}

TEST_F(FrontEndVoice, PhraseTypeChoosesTheProsodySet) {
  // Set 1 for phrases ending in ",", "." or ";", set 2 for the others.
  inst_.synthesisMode1 = 0x4000000, inst_.synthesisMode2Prosody = 0x4000004;
  inst_.f0Dru1 = 0.25, inst_.f0Dru2 = 0.75;
  inst_.base.f0Cents1 = -100, inst_.base.f0Cents2 = 200;
  const std::string tail = std::string(kHelloWorld).substr(2);  // after "{."
  struct Case {
    const char* type;
    int set;
  } cases[] = {{".", 1}, {",", 1}, {";", 1}, {"?", 2}, {"!", 2}, {"??", 2}, {"wh?", 2}, {"ACC", 2}};
  for (const Case& c : cases) {
    inst_.synthesisMode = 0;
    const std::string spr = std::string("{") + c.type + tail;
    ASSERT_TRUE(Load(spr.c_str())) << c.type;
    EXPECT_EQ(inst_.synthesisMode, c.set == 1 ? 0x4000000 : 0x4000004) << c.type;
    EXPECT_EQ(inst_.base.f0Dru, c.set == 1 ? 0.25 : 0.75) << c.type;
    EXPECT_EQ(inst_.base.f0Cents, c.set == 1 ? -100 : 200) << c.type;
  }
}

TEST_F(FrontEndVoice, PhonesToLeaves) {
  std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(s.get(), 1), 0);
  std::string leaves, starts;
  for (const syn_leaf& l : s->leaves) {
    leaves += std::to_string(l.leafId) + " ";
    starts += std::to_string(l.wordStart);
  }
  // "@1" after "h" takes its tree's yes leaf (5); pauses take one leaf -1 with energy 0.
  EXPECT_EQ(leaves, "-1 2 3 5 6 7 8 9 10 -1 11 12 13 14 7 8 15 16 -1 ");
  EXPECT_EQ(starts, "0100000001100000001");
  EXPECT_EQ(s->leaves[0].energy, 0.0f);
  EXPECT_EQ(s->leaves[1].energy, -1.0f);
  EXPECT_EQ(s->phones[1].firstLeaf, -1);
  EXPECT_EQ(s->phones[3].firstLeaf, 3);
  EXPECT_EQ(s->phones[3].lastLeaf, 4);

  // Any other mode sends the pauses through their trees.
  std::unique_ptr<syn_sentence> t = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(t.get(), 0), 0);
  EXPECT_EQ(t->leaves[0].leafId, 0);

  // A leaf beyond the voice's leaves fails the phrase; so does a context wider than the window's room.
  inst_.numLeaves = 16;
  LogCapture log(1);
  EXPECT_EQ(inst_.phones2leaves(Load(kHelloWorld).get(), 1), 1);
  inst_.numLeaves = inst_.synthTree->leafCount();
  inst_.SetDatasetText("SYNTH\n  language = 0x10000\n  phn_context_size = 500\n");
  EXPECT_EQ(inst_.phones2leaves(Load(kHelloWorld).get(), 1), 1);
  const std::string text = log.Text();
  EXPECT_NE(text.find("An out of range leaf_id occurred in this function"), std::string::npos);
  EXPECT_NE(text.find("phn_context_size 500 is outside 0..499"), std::string::npos);
}

TEST_F(FrontEndVoice, SyllablePositionsAndContext) {
  // Vowels: @ oU 3:.
  Write("vowels", "0 0 0 0 0 1 0 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  Configure("  vowel_list_fn = ./vowels\n");
  struct Case {
    std::vector<const char*> phones;
    std::vector<int> codes;
  } cases[] = {
      {{"s", "t", "@", "l"}, {-1, -2, -3, 1}},
      {{"s", "t", "@"}, {-1, -2, 1}},
      {{"@"}, {126}},
      {{"l"}, {127}},
      {{"s", "t"}, {127, 127}},
      {{"h", "@", "l", "d"}, {-1, -2, 2, 1}},
  };
  for (const Case& c : cases) {
    syn_sentence s;
    s.phones.push_back({2, -1, 0});
    s.phones.push_back({1, 0, 0});
    for (size_t i = 0; i < c.phones.size(); ++i) {
      syn_phone p;
      p.phone = static_cast<int16_t>(inst_.reverse_spelling_of(1, c.phones[i]));
      p.syllableStart = i == 0 ? -1 : 0;
      s.phones.push_back(p);
    }
    s.phones.push_back({1, 0, 0});
    ASSERT_EQ(inst_.expand_syllable_labels(&s), 0);
    std::vector<int> got;
    for (size_t i = 2; i + 1 < s.phones.size(); ++i) got.push_back(s.phones[i].syllableStart);
    EXPECT_EQ(got, c.codes) << c.phones.size();
  }
  // The window of phone 0 with half width 2 and no extras: "|" once, then "-1".
  syn_sentence s;
  s.phones = {{4, -1, 0}, {5, -1, 1}};
  PhoneContext w;
  inst_.build_phone_context(s, w, 2, 0);
  EXPECT_EQ(std::vector<int>({w.At(-2), w.At(-1), w.At(0), w.At(1), w.At(2)}), (std::vector<int>{0, 1, 4, 5, 0}));
  // Lexical stress and syllable positions: +1 holds the stress, -1 the syllable position.
  inst_.synthesisMode2 = 0x30;
  inst_.build_phone_context(s, w, 2, 1);
  EXPECT_STREQ(inst_.spelling_of(1, w.At(1)), "STR1");
  EXPECT_STREQ(inst_.spelling_of(1, w.At(-1)), "SYI1");  // the syllable byte -1 (255)
  EXPECT_EQ(w.At(-2), 4);
}

TEST_F(FrontEndVoice, Durations) {
  ASSERT_EQ(inst_.comp_leaf_durs_init(), 0);
  std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(s.get(), 1), 0);
  // Basic rule with dfac 0.5: mean + 0.5 x deviation; pauses take their runtime durations.
  ASSERT_EQ(inst_.duration_command("dfac 0.5"), 0);
  EXPECT_EQ(inst_.duration_command("dfac"), 2);
  EXPECT_EQ(inst_.duration_command("dfac x"), 1);
  ASSERT_EQ(inst_.comp_leaf_durs(s.get()), 0);
  EXPECT_EQ(s->leaves[1].duration, 305);  // leaf 2
  EXPECT_EQ(s->leaves[3].duration, 605);  // leaf 5
  EXPECT_EQ(s->leaves[9].duration, s->druphrase->phone_durs[7]);
  long total = 0;
  for (const syn_leaf& l : s->leaves) total += l.duration;
  EXPECT_EQ(s->total_leaf_duration_samples, total);

  // Scaled to the phone durations: h's leaves (300 + 400 with factor 0) become 1.5 x 700 with the
  // remainder on the last leaf; the runtime durations of every phone (smod 0x1000000).
  inst_.duration_command("dfac 0");
  SetMode(0x4 | 0x1000000);
  std::unique_ptr<syn_sentence> r = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(r.get(), 1), 0);
  r->druphrase->phone_durs[2] = 1050;
  ASSERT_EQ(inst_.comp_leaf_durs(r.get()), 0);
  EXPECT_EQ(r->leaves[1].duration, 450);
  EXPECT_EQ(r->leaves[2].duration, 600);
  r->druphrase->phone_durs[2] = 1000;
  for (syn_leaf& l : r->leaves) l.duration = -1;
  r->leaves[1].leafId = 0;  // 100 and 400: 1000 x 0.2 = 200, the last leaf 800
  ASSERT_EQ(inst_.comp_leaf_durs(r.get()), 0);
  EXPECT_EQ(r->leaves[1].duration, 200);
  EXPECT_EQ(r->leaves[2].duration, 800);

  // Tree modes without their trees fail the utterance.
  LogCapture log(1);
  SetMode(0x8000000);
  EXPECT_EQ(inst_.comp_leaf_durs(r.get()), 1);
  EXPECT_NE(log.Text().find("duration or aux trees are not loaded"), std::string::npos);
}

TEST_F(FrontEndVoice, DurationFilesAreChecked) {
  // A duration tree with 2 leaves (tree of feneme h1) and its medians.
  DcsTree dur;
  dur.SetQuestions(std::make_unique<PRTreeQuestions>(CopyPhones()));
  DcsTree::Node leaf;
  ASSERT_TRUE(dur.AddTree(4, {leaf}));
  ASSERT_TRUE(dur.AddTree(5, {leaf}));
  ASSERT_EQ(dur.writeTree2File(Path("dur.tree").c_str()), 0);
  Write("q2", "h ;\n");
  auto medians = [this](std::vector<int32_t> v, int32_t count) {
    std::string b(reinterpret_cast<const char*>(&count), 4);
    b.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
    Write("dur.medians", b);
  };
  const std::string items =
      "  dur.TreeType = Rank\n  dur.TreeName = ./dur.tree\n  dur.questions = ./q2\n  dur.phones = ./synth.phones\n"
      "  dur.medians = ./dur.medians\n";
  struct Case {
    std::vector<int32_t> values;
    int32_t count;
    std::string extra;
    const char* message;
  } cases[] = {
      {{1, 2, 3}, 3, "  dur_phn_context_size = 2\n", "match number of medians in dur_medians file"},
      {{1}, 2, "  dur_phn_context_size = 2\n", "Problem reading number of duration medians from disk."},
      {{1, 2}, 2, "", "dur_phn_context_size not specified in DDINF"},
      {{1, 2}, 2, "  dur_phn_context_size = 600\n", "outside 0..499"},
      {{1, 2}, 2, "  dur_phn_context_size = 2\n  pos_list_file = ./pos\n", nullptr},
  };
  Write("pos", "noun 3\n" + std::string(40, 'x') + " 4\nverb 300\nadj -1\n");
  for (const Case& c : cases) {
    medians(c.values, c.count);
    Configure(items + c.extra);
    LogCapture log(1);
    EXPECT_EQ(inst_.comp_leaf_durs_init(), c.message ? 1 : 0);
    const std::string text = log.Text();
    if (c.message) {
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
    } else {
      EXPECT_EQ(inst_.pos_index("noun"), 3);
      EXPECT_EQ(inst_.pos_index("verb"), 257);  // slot 300 is refused
      EXPECT_EQ(inst_.pos_index(std::string(40, 'x').c_str()), 257);
      EXPECT_NE(text.find("is refused"), std::string::npos);
    }
  }
}

TEST_F(FrontEndVoice, Energies) {
  ASSERT_EQ(inst_.comp_leaf_durs_init(), 0);
  ASSERT_EQ(inst_.comp_leaf_ens_init(), 0);
  std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(s.get(), 1), 0);
  ASSERT_EQ(inst_.comp_leaf_ens(s.get()), 0);
  EXPECT_EQ(s->leaves[1].energy, 2.5f);
  EXPECT_EQ(s->leaves[0].energy, 0.0f);

  // An energy tree: feneme h1's tree asks whether the next phone is "@".
  DcsTree en;
  auto q = std::make_unique<PRTreeQuestions>(CopyPhones());
  q->AddQuestion({5});
  en.SetQuestions(std::move(q));
  DcsTree::Node leaf, ask;
  ask.type = 2, ask.offset = 1, ask.no = 1, ask.yes = 2;
  for (int f = 0; f < inst_.fenemeVocabulary->Count(); ++f) {
    ASSERT_TRUE(f == 2 ? en.AddTree(f, {ask, leaf, leaf}) : en.AddTree(f, {leaf}));
  }
  ASSERT_EQ(en.writeTree2File(Path("en.tree").c_str()), 0);
  std::vector<float> med(static_cast<size_t>(en.leafCount()));
  for (size_t i = 0; i < med.size(); ++i) med[i] = 1000.0f + static_cast<float>(i);
  const int32_t n = static_cast<int32_t>(med.size());
  Write("en.medians", std::string(reinterpret_cast<const char*>(&n), 4) +
                          std::string(reinterpret_cast<const char*>(med.data()), med.size() * 4));
  Write("q.en", "@ ;\n");
  Configure("  en.TreeType = Rank\n  en.TreeName = ./en.tree\n  en.questions = ./q.en\n  en.phones = ./synth.phones\n"
            "  en.medians = ./en.medians\n  en_phn_context_size = 2\n");
  ASSERT_EQ(inst_.comp_leaf_ens_init(), 0);
  SetMode(0x2000);
  ASSERT_EQ(inst_.comp_leaf_ens(s.get()), 0);
  EXPECT_EQ(s->leaves[1].enLeafName, "h_1(3)E");
  EXPECT_EQ(s->leaves[1].energy, 1003.0f);
  // Energies kept with the input stay.
  inst_.synthesisMode2 = 0x80;
  s->leaves[1].energy = 7;
  ASSERT_EQ(inst_.comp_leaf_ens(s.get()), 0);
  EXPECT_EQ(s->leaves[1].energy, 7.0f);
  inst_.synthesisMode2 = 0;
  s->leaves[1].enLeafName = "h_1(3E";
  LogCapture log(1);
  EXPECT_EQ(inst_.en_comp_tree(s.get(), 0, 1), 1);
  EXPECT_NE(log.Text().find("energy leaf name has no ) in it!?"), std::string::npos);
}

TEST_F(FrontEndVoice, PitchContours) {
  ASSERT_EQ(inst_.comp_leaf_durs_init(), 0);
  ASSERT_EQ(inst_.comp_f0_contour_init(), 0);
  auto prepared = [this]() {
    std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
    EXPECT_EQ(inst_.phones2leaves(s.get(), 1), 0);
    EXPECT_EQ(inst_.comp_leaf_durs(s.get()), 0);
    return s;
  };
  // Flat: two points at the synthesis pitch; every leaf takes it.
  std::unique_ptr<syn_sentence> s = prepared();
  ASSERT_EQ(inst_.comp_f0_contour(s.get()), 0);
  ASSERT_EQ(s->pitch->elems.size(), 2u);
  EXPECT_EQ(s->pitch->elems[1].samples, s->total_leaf_duration_samples);
  ASSERT_EQ(inst_.comp_leaf_f0s(s.get()), 0);
  for (const syn_leaf& l : s->leaves) EXPECT_EQ(l.pitch, 100.0);

  // "pval": 6000 answers 1 and leaves 100; 5000 is taken.
  EXPECT_EQ(inst_.pitch_command("pval 6000"), 1);
  EXPECT_EQ(inst_.SynthesisPitch(), 100.0f);
  EXPECT_EQ(inst_.pitch_command("pval 5000"), 0);
  EXPECT_EQ(inst_.SynthesisPitch(), 5000.0f);
  EXPECT_EQ(inst_.pitch_command("ptfn /etc/passwd"), 1);  // not a console file

  // The runtime's points re-timed: the first pause is 200 ms in the runtime and 100 samples long here.
  SetMode(0x4000000);
  std::unique_ptr<syn_sentence> r = prepared();
  ASSERT_EQ(inst_.comp_f0_contour(r.get()), 0);
  ASSERT_EQ(r->pitch->elems.size(), 3u);
  EXPECT_EQ(r->pitch->elems[0].pitch, 120.0);
  // Point 2 at 100 ms lies 10 ms into the runtime's 50 ms "l", after h and @ (90 ms); here h and @ take
  // 125 ms and l 106.25 ms, so the point moves to 125 + 106.25 / 5 ms.
  EXPECT_NEAR(r->pitch->elems[1].time * 1000.0, 146.25, 1e-6);
  EXPECT_EQ(r->pitch->elems[1].samples, 2340);
}

TEST_F(FrontEndVoice, AccentModel) {
  // A pitch tree of one question on the syllable stress feature (slot -3), best pitches 200 and 300.
  DcsTree pt;
  auto v = std::make_unique<Vocabulary>();
  for (int i = 0; i < 300; ++i) v->Add(std::to_string(i - 1));
  auto q = std::make_unique<PRTreeQuestions>(std::move(v));
  q->AddQuestion({3});  // stress 2, stored + 1
  pt.SetQuestions(std::move(q));
  DcsTree::Node leaf, ask;
  ask.type = 2, ask.offset = -3, ask.no = 1, ask.yes = 2;
  ASSERT_TRUE(pt.AddTree(0, {ask, leaf, leaf}));
  ASSERT_EQ(pt.writeTree2File(Path("pitch.tree").c_str()), 0);
  std::string names;
  for (int i = 0; i < 300; ++i) names += std::to_string(i - 1) + "\n";
  Write("pitch.phones", names);
  Write("pitch.q", "2 ;\n");
  Write("pdfs", "200 10\n300 0\n");
  Write("vowels.txt", "2\n@\noU\n");
  Configure("  pitch_tree.TreeType = Rank\n  pitch_tree.TreeName = ./pitch.tree\n  pitch_tree.questions = ./pitch.q\n"
            "  pitch_tree.phones = ./pitch.phones\n  leaf_pitches_deltas = ./pdfs\n  vowel_list_file = ./vowels.txt\n");
  SetMode(0x40 | 0x1000000);  // phone times from the runtime durations
  ASSERT_EQ(inst_.comp_leaf_durs_init(), 0);
  ASSERT_EQ(inst_.comp_f0_contour_init(), 0);
  std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
  ASSERT_EQ(inst_.phones2leaves(s.get(), 1), 0);
  ASSERT_EQ(inst_.comp_leaf_durs(s.get()), 0);
  std::vector<int> marks;
  // hello: [h @] [l oU]; world: [w 3: l d] without a listed vowel: its middle phone (3:).
  EXPECT_EQ(inst_.accent_sequence(*s, marks), 3);
  EXPECT_EQ(marks[3], 1);
  EXPECT_EQ(marks[5], 1);
  EXPECT_EQ(marks[10], 1);
  ASSERT_EQ(inst_.comp_f0_contour(s.get()), 0);
  const std::vector<pitch_elem>& e = s->pitch->elems;
  ASSERT_EQ(e.size(), 8u);
  // Only stress 2 (world) answers yes (leaf 1: 300, 0 %); hello's syllables take leaf 0 (200, 10 %): targets
  // 180 and 200. The mean 226.7 lies 126.7 above the reference 100; the shift is clamped to -50.
  EXPECT_NEAR(e[2].pitch, 130.0, 1e-6);
  EXPECT_NEAR(e[3].pitch, 150.0, 1e-6);
  EXPECT_NEAR(e[4].pitch, 130.0, 1e-6);
  EXPECT_NEAR(e[6].pitch, 250.0, 1e-6);
  EXPECT_NEAR(e[7].pitch, 250.0, 1e-6);
  EXPECT_EQ(e[0].pitch, e[2].pitch);
  for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i - 1].samples, e[i].samples);
}

TEST_F(FrontEndVoice, GoldenDump) {
  ASSERT_EQ(inst_.comp_leaf_durs_init(), 0);
  ASSERT_EQ(inst_.comp_leaf_ens_init(), 0);
  ASSERT_EQ(inst_.comp_f0_contour_init(), 0);
  SetMode(0x4000000);
  inst_.verbosity = 0x2 | 0x2000 | 0x8000;
  const int trace = TraceSwitch();
  SetTraceSwitch(1);
  std::string text;
  {
    LogCapture log(3);
    std::unique_ptr<syn_sentence> s = Load(kHelloWorld);
    ASSERT_EQ(inst_.phones2leaves(s.get(), 1), 0);
    ASSERT_EQ(inst_.comp_leaf_durs(s.get()), 0);
    ASSERT_EQ(inst_.comp_leaf_ens(s.get()), 0);
    ASSERT_EQ(inst_.comp_f0_contour(s.get()), 0);
    ASSERT_EQ(inst_.comp_leaf_f0s(s.get()), 0);
    text = log.Text();
  }
  SetTraceSwitch(trace);
  std::string listing;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t cut = line.find("): ");
    if (line.find(" COUT (") != std::string::npos && cut != std::string::npos) listing += line.substr(cut + 3) + "\n";
    at = end + 1;
  }
  const std::string golden = std::string(ZELORA_SOURCE_DIR) + "/tests/fixtures/engine/frontend_dump.txt";
  EXPECT_EQ(listing, zelora::engine::test::ReadAll(golden));
}

TEST_F(FrontEndVoice, ConsoleCommandsAndTheLeavesFile) {
  auto command = [this](const std::string& text) {
    const std::string input = "*" + text + std::string(2, '\0');
    inst_.synthesise(input.data(), input.size());
    return !inst_.LastFailed();
  };
  inst_.SetConsoleMode(true);
  EXPECT_TRUE(command("dfac 0.25"));
  EXPECT_EQ(inst_.DurFactor(), 0.25f);
  EXPECT_FALSE(command("pval 6000"));
  {
    // Files outside the dataset and console folders are refused; so is an unknown command.
    LogCapture log(1);
    EXPECT_FALSE(command("peti /etc/passwd"));
    EXPECT_FALSE(command("lffn " + Path("../elsewhere")));
    EXPECT_FALSE(command("frob x"));
    EXPECT_FALSE(command(std::string(1100, 'x') + " y"));
    const std::string text = log.Text();
    EXPECT_NE(text.find("outside the dataset and console folders"), std::string::npos);
    EXPECT_NE(text.find("Unrecognised command (frob x)"), std::string::npos);
    EXPECT_NE(text.find("Command longer than 1023 characters."), std::string::npos);
  }
  // A file beside the voice's folder, not in it, is no console file either.
  const std::string beside = zelora::test::TempDir("beside");
  std::ofstream(beside + "/leaves") << "3 0.01 2.5\n";
  EXPECT_FALSE(command("lffn " + beside + "/leaves"));
}

TEST(FrontEndLeaves, LeavesFileInsideTheDatasetFolder) {
  const std::string dir = zelora::engine::test::MakeDataset("  synthesis_mode = 1\n  language = 0x10000\n");
  std::ofstream(dir + "/leaves") << "3 0.0101 2.5\nnot a leaf\n4 0.0101 3\n-1 0.02 0\n";
  CVandrelInst inst;
  inst.tts_init(dir.c_str(), nullptr);  // stops at the voice database; the dataset folder is known
  inst.SetConsoleMode(true);
  int stage = 0;
  ASSERT_EQ(inst.load_leaves_command(("lffn " + dir + "/leaves").c_str(), &stage), 0);
  EXPECT_EQ(stage, 3);
  inst.sampleRate = 1000;
  syn_sentence s;
  ASSERT_EQ(inst.load_leaves(&s), 0);
  ASSERT_EQ(s.leaves.size(), 3u);
  EXPECT_EQ(s.leaves[0].duration, 10);  // 10.1 ms
  EXPECT_EQ(s.leaves[1].duration, 10);  // 20.2 ms in all
  EXPECT_EQ(s.leaves[2].duration, 20);
  EXPECT_EQ(s.leaves[1].energy, 3.0f);
  EXPECT_EQ(s.total_leaf_duration_samples, 40);
  EXPECT_EQ(inst.load_phones_command_dru(("peti " + dir + "/none").c_str(), &stage), 0);
  EXPECT_EQ(stage, 5);
  EXPECT_EQ(inst.load_phones_command_dru("peti", &stage), 2);
  EXPECT_EQ(inst.load_phones_command_dru("xwal x", &stage), 2);
}
