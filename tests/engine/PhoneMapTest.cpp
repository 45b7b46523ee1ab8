// The phone map: the map file, look-ups by stress and language, and the sentence's engine phone table.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EngineTestSupport.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;

namespace {

class PhoneMap : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zelora::test::TempDir("map");
    inst_.phoneVocabulary = std::make_unique<Vocabulary>();
    for (const char* p : {"-1", "|", "D$", "h", "@0", "@1", "@2", "l", "oU1", "oU2", "X"}) {
      inst_.phoneVocabulary->Add(p);
    }
  }
  void Configure(const std::string& map, const char* language = "0x10000") {
    std::ofstream(dir_ + "/map", std::ios::binary) << map;
    inst_.SetDatasetText(std::string("SYNTH\n  language = ") + language + "\n  map_fn = ./map\n", dir_);
  }
  int Id(const char* name) { return inst_.reverse_spelling_of(1, name); }

  std::string dir_;
  CVandrelInst inst_;
};

const char kMap[] =
    "header line\n# end of header\n"
    "h h h h\n"
    "@ @0 @1 @2\n"
    "oU oU1 oU1 oU2\n"
    "l l l l\n"
    "$ D$ D$ D$\n"
    "short\n"
    "abcdefghi l l l\n"
    "l X X X\n"
    "\xC3\xA9 h h h\n";

}  // namespace

TEST_F(PhoneMap, LooksUpByNameAndStress) {
  Configure(kMap);
  ASSERT_EQ(inst_.map_dru2orv_init(), 0);
  EXPECT_EQ(inst_.map_dru2orv("@", 0), Id("@0"));
  EXPECT_EQ(inst_.map_dru2orv("@", 2), Id("@2"));
  EXPECT_EQ(inst_.map_dru2orv("abcdefghi", 1), Id("l"));  // 9 characters load
  EXPECT_EQ(inst_.map_dru2orv("l", 0), Id("X"));          // the later line wins
  LogCapture log(1);
  EXPECT_EQ(inst_.map_dru2orv("short", 0), -1);           // fewer than four fields: skipped
  EXPECT_EQ(inst_.map_dru2orv("\xC3\xA9", 0), -1);         // a byte above 0x7F: skipped
  EXPECT_EQ(inst_.map_dru2orv("@", 3), -1);
  const std::string text = log.Text();
  EXPECT_NE(text.find("Sorry, dru phone short not found in hash table"), std::string::npos);
  EXPECT_NE(text.find("Stress is expected to be 0, 1 or 2.  It is 3"), std::string::npos);
}

TEST_F(PhoneMap, StresslessLanguagesTakeTheFirstPhone) {
  Configure(kMap, "0x60000");
  EXPECT_EQ(inst_.map_dru2orv("@", 2), Id("@0"));  // loaded on first use
  EXPECT_TRUE(inst_.PhoneMapLoaded());
}

TEST_F(PhoneMap, FailuresOfTheMapFile) {
  struct Case {
    std::string map;
    const char* message;
  } cases[] = {
      {"# h\nabcdefghij l l l\n", "Maximum DRU phone length is 9 characters"},
      {"no header\n", "Problem reading file"},
      {"#\n" + std::string(1100, 'x') + "\n", "longer than 1023"},
  };
  for (const Case& c : cases) {
    Configure(c.map);
    LogCapture log(1);
    EXPECT_EQ(inst_.map_dru2orv_init(), 1) << c.message;
    EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.message;
  }
  inst_.SetDatasetText("SYNTH\n  language = 0x10000\n");
  LogCapture log(1);
  EXPECT_EQ(inst_.map_dru2orv("h", 0), -1);
  const std::string text = log.Text();
  EXPECT_NE(text.find("map_fn not specified in DDINF"), std::string::npos);
  EXPECT_NE(text.find("Problem calling map_dru2orv_init()"), std::string::npos);
}

TEST_F(PhoneMap, SentenceTableFramesWordsWithBoundariesAndPauses) {
  Configure(kMap);
  auto phrase = [](bool closingPause) {
    auto ph = std::make_unique<druSprPhrase>();
    druSprWord w;
    w.syllables.push_back({1, {{0, 0, 0, "h"}, {0, 0, 0, "@"}}});
    w.syllables.push_back({2, {{0, 0, 0, "l"}, {0, 0, 0, "oU"}}});
    ph->words.push_back(w);
    if (closingPause) {
      druSprWord sil;
      sil.syllables.push_back({0, {{0, 0, 0, "$"}}});
      ph->words.push_back(sil);
    }
    return ph;
  };
  auto names = [this](const syn_sentence& s) {
    std::string out;
    for (const syn_phone& p : s.phones) {
      out += std::string(inst_.spelling_of(1, p.phone)) + "/" + std::to_string(p.syllableStart) + "/" +
             std::to_string(p.accentMark) + " ";
    }
    return out;
  };
  syn_sentence s;
  s.druphrase = phrase(false);
  ASSERT_EQ(inst_.mapDruOrv(&s), 0);
  EXPECT_EQ(names(s), "D$/-1/0 |/0/0 h/-1/1 @1/0/1 X/-1/2 oU2/0/2 |/0/0 D$/-1/0 ");
  s.druphrase = phrase(true);
  ASSERT_EQ(inst_.mapDruOrv(&s), 0);
  EXPECT_EQ(names(s), "D$/-1/0 |/0/0 h/-1/1 @1/0/1 X/-1/2 oU2/0/2 |/0/0 D$/-1/0 ");

  // An empty phrase frames nothing; a word without phones is too short; an unknown phone fails.
  s.druphrase = std::make_unique<druSprPhrase>();
  ASSERT_EQ(inst_.mapDruOrv(&s), 0);
  EXPECT_EQ(names(s), "D$/-1/0 |/0/0 D$/-1/0 ");
  s.druphrase->words.emplace_back();
  LogCapture log(1);
  EXPECT_EQ(inst_.mapDruOrv(&s), 1);
  s.druphrase = phrase(false);
  s.druphrase->words[0].syllables[0].phones[0].name = "zz";
  EXPECT_EQ(inst_.mapDruOrv(&s), 1);
  const std::string text = log.Text();
  EXPECT_NE(text.find("No phones specified in DRU SPR"), std::string::npos);
  EXPECT_NE(text.find("Problem in map_dru2orv()"), std::string::npos);
}
