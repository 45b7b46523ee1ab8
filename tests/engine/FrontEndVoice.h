// A small voice built in memory for the front end's tests: phones, fenemes (two states a phone), a synthesis
// tree written and read back by the tree writer, leaf statistics, the phone map and the configuration.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DcsTree.h"
#include "EngineTestSupport.h"
#include "VandrelInst.h"

namespace zelora::engine::test {

inline const char* const kVoicePhones[] = {"-1", "|", "D$", "X", "h", "@", "l", "oU", "w", "3:", "d", "s", "t"};

// The SPR of "hello world" with a pause between the words.
inline const char kHelloWorld[] =
    "{. 1$ <hello 1 [.1 h(p50 b0 t0) @(p40 b0 t0) .0 l(p50 b0 t0) oU(p100 b0 t0) w1> #(p200,t5) w2 "
    "<world 2 [.2 w(p60 b0 t0) 3:(p120 b0 t0) l(p40) d(p50) c3> } (0,120) (100,130) (240,110) %Hello world%";

class FrontEndVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zelora::test::TempDir("fevoice");
    inst_.phoneVocabulary = std::make_unique<Vocabulary>();
    inst_.fenemeVocabulary = std::make_unique<Vocabulary>();
    for (const char* p : kVoicePhones) inst_.phoneVocabulary->Add(p);
    for (const char* extra : {"STR0", "STR1", "STR2", "SYF1", "SYF2", "SYFM", "SYLO", "SYLL", "SYI1", "SYI2", "SYIM"}) {
      inst_.phoneVocabulary->Add(extra);
    }
    const int phones = static_cast<int>(std::size(kVoicePhones));
    PhoneGraph& g = inst_.phonegraph;
    g.numPhones = inst_.phoneVocabulary->Count();
    g.numStates.assign(static_cast<size_t>(g.numPhones), 0);
    g.arcs.assign(static_cast<size_t>(g.numPhones), {});
    for (int p = 2; p < phones; ++p) {
      const int states = p < 4 ? 1 : 2;
      g.numStates[static_cast<size_t>(p)] = states;
      for (int s = 1; s <= states; ++s) {
        const int f = inst_.fenemeVocabulary->Add(std::string(kVoicePhones[p]) + std::to_string(s));
        g.arcs[static_cast<size_t>(p)].push_back(f);
        g.fen2phn.push_back(p);
      }
    }
    // One tree per feneme: a single leaf, except "@1", which asks whether the phone before is "h".
    DcsTree built;
    auto q = std::make_unique<PRTreeQuestions>(CopyPhones());
    q->AddQuestion({4});
    built.SetQuestions(std::move(q));
    const int fenemes = inst_.fenemeVocabulary->Count();
    for (int f = 0; f < fenemes; ++f) {
      DcsTree::Node leaf;
      if (f == 4) {
        DcsTree::Node ask;
        ask.type = 2, ask.offset = -1, ask.question = 0, ask.no = 1, ask.yes = 2;
        ASSERT_TRUE(built.AddTree(f, {ask, leaf, leaf}));
      } else {
        ASSERT_TRUE(built.AddTree(f, {leaf}));
      }
    }
    ASSERT_EQ(built.writeTree2File(Path("synth.tree").c_str()), 0);
    Write("synth.phones", Join(kVoicePhones));
    Write("synth.questions", "h ;\n");
    Write("map", "phone map\n#\nh h h h\n@ @ @ @\nl l l l\noU oU oU oU\nw w w w\n3: 3: 3: 3:\nd d d d\n"
                 "s s s s\nt t t t\nx X X X\n$ D$ D$ D$\n");
    Configure("");
    inst_.synthTree = std::make_unique<DcsTree>("synth", &inst_, 0);
    ASSERT_EQ(inst_.synthTree->Status(), 1) << inst_.synthTree->Error();
    inst_.numLeaves = inst_.synthTree->leafCount();
    leaves_.assign(static_cast<size_t>(inst_.numLeaves) + 1, LeafEntry{});
    strcpy(leaves_[0].name, "silence");
    leaves_[0].index = -1;
    for (int k = 0; k < inst_.numLeaves; ++k) {
      LeafEntry& e = leaves_[static_cast<size_t>(k) + 1];
      const int f = inst_.synthTree->findRankLeaf(k);
      // Names longer than the field are cut, as the engine's own leaf names are.
      const std::string name = std::string(inst_.spelling_of(2, f)) + "(" + std::to_string(k) + ")";
      const size_t n = std::min(name.size(), sizeof e.name - 1);
      std::memcpy(e.name, name.data(), n);
      e.name[n] = 0;
      e.index = k;
      e.meanDuration = 100 * (k + 1);
      e.durationDeviation = 10;
      e.meanSteps = static_cast<float>(k) + 0.5f;
    }
    inst_.leafEntries = leaves_.data();
    inst_.sampleRate = 16000;
    inst_.baseInitialised = true;
  }

  // The configuration with extra item lines.
  void Configure(const std::string& extra) {
    inst_.SetDatasetText("SYNTH\n  language = 0x10000\n  map_fn = ./map\n  phn_context_size = 2\n  dur_factor = 0\n"
                         "  integer_f0_value = 100\n  synth.TreeType = Rank\n  synth.TreeName = ./synth.tree\n"
                         "  synth.questions = ./synth.questions\n  synth.phones = ./synth.phones\n" + extra,
                         dir_);
  }
  std::unique_ptr<Vocabulary> CopyPhones() {
    auto v = std::make_unique<Vocabulary>();
    for (const char* p : kVoicePhones) v->Add(p);
    return v;
  }
  static std::string Join(const char* const (&items)[13]) {
    std::string s;
    for (const char* i : items) s += std::string(i) + "\n";
    return s;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // A sentence loaded from an SPR text as the runtime hands it.
  std::unique_ptr<syn_sentence> Load(const char* spr) {
    std::string buffer(1, '\0');
    buffer += spr;
    buffer.append(2, '\0');
    auto s = inst_.syn_sentence_alloc();
    EXPECT_EQ(inst_.load_phones_from_Dru(s.get(), buffer.data(), buffer.size()), 0) << spr;
    return s;
  }
  std::string Names(const syn_sentence& s) {
    std::string out;
    for (const syn_phone& p : s.phones) out += std::string(inst_.spelling_of(1, p.phone)) + " ";
    return out;
  }

  std::string dir_;
  // The mode word of every phrase, whatever its type.
  void SetMode(long mode) { inst_.synthesisMode = inst_.synthesisMode1 = inst_.synthesisMode2Prosody = mode; }
  CVandrelInst inst_;
  std::vector<LeafEntry> leaves_;
};

}  // namespace zelora::engine::test
