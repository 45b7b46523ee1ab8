// The configuration reader and the typed getters.
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "Param.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;
using zelora::engine::test::MakeDataset;

namespace {
const char kConfig[] =
    "# comment line\n"
    "SYNTH\n"
    "  sample_rate = 22050\n"
    "\tf0_range=3.5\n"
    "\tf0_range_1 = 1.25\n"
    "   \n"
    "  quoted = \"a \\\" b\" tail\n"
    "  open = \"no end\n"
    "  empty =\n"
    "  hex = 0x10\n"
    "  oct = 010\n"
    "  word = abc\n"
    "  tree = ./voice/tree\n"
    "  escape = ../../etc/passwd\n"
    "NEXT\n"
    "  other = 1\n";
}  // namespace

TEST(Param, ItemsOfTheSelectedStanza) {
  Param p;
  ASSERT_TRUE(p.init(kConfig, sizeof kConfig - 1));
  ASSERT_EQ(p.selectStanza("SYNTH"), 1);
  struct Case {
    const char* key;
    const char* value;  // null: absent
  } cases[] = {
      {"sample_rate", "22050"}, {"f0_range", "3.5"},      {"f0_range_1", "1.25"}, {"quoted", "a \\\" b"},
      {"open", "no end"},       {"empty", ""},            {"word", "abc"},        {"other", nullptr},
      {"f0_rang", nullptr},     {"missing", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> v = p.getItem(c.key);
    if (c.value) {
      ASSERT_TRUE(v.has_value()) << c.key;
      EXPECT_EQ(*v, c.value) << c.key;
    } else {
      EXPECT_FALSE(v.has_value()) << c.key;
    }
  }
  ASSERT_EQ(p.selectStanza(nullptr), 1);  // the next stanza
  EXPECT_EQ(p.getItem("other").value_or(""), "1");
  EXPECT_EQ(p.selectStanza("MISSING"), 0);
  p.appendText("  added = 7");
  EXPECT_EQ(p.getItem("added").value_or(""), "7");
}

TEST(Param, TypedGettersAndFileItems) {
  std::string dir = MakeDataset(std::string(kConfig).substr(strlen("# comment line\nSYNTH\n")));
  CVandrelInst inst;
  ASSERT_EQ(inst.tts_init(dir.c_str(), nullptr), 1);  // no synthesis_mode; the reader is there all the same
  EXPECT_EQ(inst.getSynthInfoInt("sample_rate", -1), 22050);
  EXPECT_EQ(inst.getSynthInfoInt("hex", -1), 16);
  EXPECT_EQ(inst.getSynthInfoInt("oct", -1), 8);
  EXPECT_EQ(inst.getSynthInfoInt("word", -1), 0);
  EXPECT_EQ(inst.getSynthInfoInt("missing", -10), -10);
  EXPECT_DOUBLE_EQ(inst.getSynthInfoDouble("f0_range", 0), 3.5);
  EXPECT_DOUBLE_EQ(inst.getSynthInfoDouble("empty", 9.5), 9.5);
  EXPECT_EQ(inst.getSynthInfoString("tree", nullptr).value_or(""), dir + "/voice/tree");
  EXPECT_EQ(inst.getSynthInfoString("missing", "def").value_or(""), "def");
  EXPECT_FALSE(inst.getSynthInfoString("missing", nullptr).has_value());
  LogCapture log(1);
  EXPECT_FALSE(inst.init_prefix("/etc/passwd").has_value());
  EXPECT_FALSE(inst.init_prefix("./a/../../b").has_value());
  EXPECT_FALSE(inst.init_prefix(nullptr).has_value());
  EXPECT_EQ(inst.init_prefix("./x", "/d").value_or(""), "/d/x");
  EXPECT_NE(log.Text().find("Just called init_prefix() with a NULL"), std::string::npos);
}

TEST(Param, HostileFilesAreRefused) {
  std::string dir = zelora::test::TempDir();
  std::ofstream(dir + "/long") << "SYNTH\n  key = " << std::string(2000, 'v') << "\n";
  std::ofstream(dir + "/fine") << "SYNTH\n  key = " << std::string(1500, 'v').substr(0, 1000) << "\n";
  LogCapture log(1);
  Param p;
  EXPECT_FALSE(p.init((dir + "/long").c_str()));
  EXPECT_EQ(p.selectStanza("SYNTH"), 0);
  EXPECT_FALSE(p.init((dir + "/missing").c_str()));
  EXPECT_TRUE(p.init((dir + "/fine").c_str()));
  ASSERT_EQ(p.selectStanza("SYNTH"), 1);
  EXPECT_EQ(p.getItem("key").value_or("").size(), 1000u);
  std::string text = log.Text();
  EXPECT_NE(text.find("Invalid configuration file name: A line of the resource file"), std::string::npos);
  EXPECT_NE(text.find("Invalid configuration file name: Stat "), std::string::npos);
}
