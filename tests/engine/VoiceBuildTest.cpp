// The voice builder on a synthetic source (pulse trains of known period, noise, exact epochs): the written
// voice loads from its files and from its image alike, its trees pick the recorded context; the collection
// reader resynthesises and refuses damaged collections; base initialisation's limits; the builder's check, run
// as the build runs it, leaves nothing behind in /dev/shm.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "DiphoneGroup.h"
#include "EngineTestSupport.h"
#include "SyntheticVoice.h"
#include "VandrelInst.h"
#include "VoiceCheck.h"
#include "VoiceWriter.h"
#include "testsupport/FreshHome.h"
#include "testsupport/StandIn.h"
#include "win/station.h"

using namespace zelora::engine;
using namespace zelora::engine::voicebuild;
using zelora::engine::test::LogCapture;

using zelora::engine::test::kRate;
using zelora::engine::test::WriteVoice;

TEST(VoiceBuild, WrittenVoiceLoadsFromFilesAndImageAlike) {
  const std::vector<std::string> voiced = {"aa"};
  const std::string dir = WriteVoice({"aa", "pau", "s"}, voiced, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}});
  std::string error, report;
  ASSERT_TRUE(BuildVoiceImage(dir, &error)) << error;
  ASSERT_TRUE(CheckVoice(dir, &report, false)) << report;
  EXPECT_NE(report.find("stems 4, leaves"), std::string::npos) << report;

  CVandrelInst inst;
  inst.tts_init(dir.c_str(), nullptr);
  ASSERT_TRUE(inst.baseInitialised);
  EXPECT_EQ(inst.voiceArena.CurrentMode(), CVoiceArena::Mode::kImage);
  // aa's state 1 asks the phone before it, also past a word boundary; an unrecorded one takes the default.
  const int aa = inst.reverse_spelling_of(1, "aa"), s = inst.reverse_spelling_of(1, "s");
  const int bar = inst.reverse_spelling_of(1, "|"), aa1 = inst.reverse_spelling_of(2, "aa1");
  PhoneContext window;
  window.Reset(2);
  window.At(0) = static_cast<int16_t>(aa);
  window.At(-1) = static_cast<int16_t>(s);
  const int afterS = inst.synthTree->traverseRTD(aa1, window, &inst);
  window.At(-1) = static_cast<int16_t>(bar);
  window.At(-2) = static_cast<int16_t>(s);
  EXPECT_EQ(inst.synthTree->traverseRTD(aa1, window, &inst), afterS);
  window.At(-2) = static_cast<int16_t>(aa);
  const int fallback = inst.synthTree->traverseRTD(aa1, window, &inst);
  EXPECT_NE(fallback, afterS);
  const LeafEntry* ctx = inst.leafs.Entry(afterS);
  const LeafEntry* def = inst.leafs.Entry(fallback);
  ASSERT_EQ(+ctx->occurrenceCount, 1);
  EXPECT_EQ(+def->occurrenceCount, 2);  // both recordings of aa's first half
  EXPECT_EQ(+ctx->phone, aa);
  EXPECT_EQ(+ctx->state, 1);
  // The span is the second half of recording "s-aa", with the pulse train's pitch and energy.
  const Occurrence* o = inst.OccurrenceAt(inst.OccTable(*ctx)[0]);
  EXPECT_EQ(*inst.StemName(o->stem), "s-aa");
  EXPECT_EQ(+o->start, 2200);
  EXPECT_EQ(+o->end, 4400);
  EXPECT_NEAR(o->startPitch, kRate / 220.0, 0.5);
  EXPECT_NEAR(o->steps, 8000.0 * 8000 / 220, 8000.0 * 8000 / 220 * 0.05);
  EXPECT_NEAR(+ctx->meanDuration, 2200, 1);  // from the times of the occurrence file
  // The first half of the same recording comes just before it and joins it without cost.
  const Occurrence* first = inst.OccurrenceAt(inst.occInfo.Item(o->stem));
  ASSERT_TRUE(first);
  EXPECT_TRUE(inst.Contiguous(*first, *o));
  // The runtime's phones map to the voice's.
  EXPECT_EQ(inst.map_dru2orv("A:", 1), aa);

  // The instance that built an image does not speak: it only delivers the marks of what it is given.
  static std::vector<std::string> heard;
  heard.clear();
  CVandrelInst builder;
  builder.PreferDataFiles(true);
  builder.RequestImageBuild(zelora::test::TempDir("rebuilt"));
  ASSERT_EQ(builder.tts_init(dir.c_str(), nullptr), 0);
  builder.audioCallback.fn = [](int, const int32_t*, uint32_t) { return heard.push_back("audio"), 0; };
  builder.wordIndexCallback.fn = [](int v, uint32_t) { heard.push_back("word " + std::to_string(v)); };
  const std::string spr = "{. 1$ <w 1 [.1 s(p80 b0 t0) A:(p120 b0 t0) w1> <w 1 [.1 A:(p120 b0 t0) w2> } (100,110) %w w%";
  std::string buffer(1, '\0');
  buffer += spr;
  buffer.append(2, '\0');
  EXPECT_FALSE(builder.synthesise(buffer.data(), buffer.size()));
  EXPECT_EQ(heard, (std::vector<std::string>{"word 1", "word 2"}));
}

TEST(VoiceBuild, BaseInitialisationLimits) {
  // A leaf name of 13 characters fails: 16 leaves of short phones come before the long phone's.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const char* p : {"p", "q", "r", "s"}) pairs.push_back({p, "abcdefgh"}), pairs.push_back({"abcdefgh", p});
  const std::string dir = WriteVoice({"p", "q", "r", "s", "abcdefgh"}, {"abcdefgh"}, pairs);
  {
    CVandrelInst inst;
    LogCapture log(1);
    EXPECT_EQ(inst.tts_init(dir.c_str(), nullptr), 1);
    EXPECT_FALSE(inst.baseInitialised);
    EXPECT_NE(log.Text().find("leaf_name abcdefgh1(16) should not be more than 12 characters long"), std::string::npos);
  }
  // 65534 stems load, 65535 do not; a stem that names a folder is refused.
  CVandrelInst inst;
  const std::string list = zelora::test::TempDir("stems") + "/stems";
  auto stems = [&](int n, const char* extra) {
    std::ofstream out(list);
    for (int i = 0; i < n; ++i) out << "s" << i << "\n";
    out << extra;
  };
  stems(65534, "");
  EXPECT_EQ(inst.LoadStems(list), 0);
  EXPECT_EQ(inst.stems.size(), 65534u);
  LogCapture log(1);
  stems(65535, "");
  EXPECT_EQ(inst.LoadStems(list), 1);
  stems(1, "../secret\n");
  EXPECT_EQ(inst.LoadStems(list), 1);
  EXPECT_NE(log.Text().find("Sorry, not allowed more than 65534 waveform cells"), std::string::npos);
}

TEST(VoiceBuild, FileItemsNameOnlyFilesOfTheVoicesFolder) {
  const std::string dir = WriteVoice({"aa", "pau", "s"}, {"aa"}, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}});
  // A sound symbol file outside the voice's folder: were it opened, the voice would start.
  const std::string outside = zelora::test::TempDir("outside") + "/fnsp";
  std::filesystem::copy_file(dir + "/fnsp", outside);
  const std::string config = zelora::engine::test::ReadAll(dir + "/synthInfo");
  struct Case {
    std::string value;
    bool starts, refused;
  } cases[] = {
      {"./fnsp", true, false},
      {outside, false, true},
      {"fnsp", false, true},
      {"./../" + std::filesystem::path(outside).parent_path().filename().string() + "/fnsp", false, false},
  };
  for (const Case& c : cases) {
    std::string edited = config;
    edited.replace(edited.find("FNSP = ./fnsp"), 13, "FNSP = " + c.value);
    std::ofstream(dir + "/synthInfo", std::ios::trunc) << edited;
    CVandrelInst inst;
    LogCapture log(1);
    EXPECT_EQ(inst.tts_init(dir.c_str(), nullptr), c.starts ? 0 : 1) << c.value;
    const std::string text = log.Text();
    EXPECT_EQ(text.find("FNSP not specified in DDINF") != std::string::npos, !c.starts) << c.value << text;
    EXPECT_EQ(text.find("The file item FNSP = " + c.value + " is refused") != std::string::npos, c.refused) << text;
  }
}

// The build checks the voice it made with vandvoice, in the account of whoever builds: a run that makes no
// named object leaves that account's station no folder in /dev/shm.
TEST(VoiceBuild, TheBuildersCheckLeavesNothingInDevShm) {
  const std::string dir = WriteVoice({"aa", "pau", "s"}, {"aa"}, {{"pau", "aa"}, {"aa", "s"}, {"s", "aa"}, {"aa", "pau"}});
  std::string error;
  ASSERT_TRUE(BuildVoiceImage(dir, &error)) << error;
  const std::string folder = zelora::test::TempDir("builder");
  const zelora::desktop::FreshHome account(folder, "0");
  // The synthetic voice lacks most phones of the check's English sentences: the check ends refusing it.
  zelora::desktop::StandIn check(account.Command({zelora::test::ProgramDir() + "/../tools/vandvoice", "--verify", dir}),
                                 folder + "/report.txt");
  const int code = check.Wait(120000);
  ASSERT_TRUE(code == 0 || code == 1) << code;
  EXPECT_EXIT(
      {
        setenv("ZELORA_STATION", (folder + "/config/zelora").c_str(), 1);
        zelora::station::ResetForTesting();
        const std::string shm = "/dev/shm/zelora-" + std::to_string(getuid()) + "-" + zelora::station::Digest();
        struct stat st;
        fprintf(stderr, "%s %s\n", shm.c_str(), stat(shm.c_str(), &st) == 0 ? "made" : "none");
        _exit(0);
      },
      testing::ExitedWithCode(0), " none");
}

TEST(VoiceBuild, CollectionReadAndRefused) {
  // One diphone "a-b": 4 frames, the first two with a1 = 0.5, then no filter; a residual of 8 mu-law bytes.
  auto collection = [](int channels, uint32_t residualBytes, const std::string& indexLine) {
    std::string track = "EST_File Track\nDataType binary\nNumFrames 4\nByteOrder 01\nNumChannels " +
                        std::to_string(channels) + "\nEST_Header_End\n";
    for (int f = 0; f < 4; ++f) {
      float v[19] = {};
      v[0] = 0.00025f * static_cast<float>(f + 1);  // frames end at samples 4, 8, 12 and 16
      v[3] = f < 2 ? 0.5f : 0.0f;
      track.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    std::string snd = ".snd";
    for (uint32_t v : {24u, residualBytes, 1u, 16000u, 1u}) {
      for (int i = 3; i >= 0; --i) snd.push_back(static_cast<char>(v >> (8 * i)));
    }
    snd += std::string(8, static_cast<char>(0x80));  // the largest positive code
    std::string line = indexLine.empty() ? "a-b 0 " + std::to_string(track.size()) + " 2" : indexLine;
    return "EST_File index\nDataType ascii\nNumEntries 1\nEST_Header_End\n" + line + "\n" + track + snd;
  };
  CDiphoneGroup g;
  ASSERT_TRUE(g.OpenBytes(collection(17, 8, ""))) << g.Error();
  Diphone d;
  ASSERT_TRUE(g.Read(g.Index()[0], &d)) << g.Error();
  EXPECT_EQ(d.boundaryFrame, 2);
  ASSERT_EQ(d.residual.size(), 8u);
  const std::vector<float> s = Resynthesise(d);
  const float e = d.residual[0];
  EXPECT_FLOAT_EQ(s[0], e);
  EXPECT_FLOAT_EQ(s[1], e + 0.5f * s[0]);
  EXPECT_FLOAT_EQ(s[7], e + 0.5f * s[6]);  // frame 2 (time 0.0005) still covers sample 7
  EXPECT_EQ(BasePhone("_s_"), "s");

  for (const auto& [bytes, why] : std::vector<std::pair<std::string, std::string>>{
           {collection(16, 8, ""), "17"},
           {collection(17, 800, ""), "inside the file"},
           {collection(17, 8, "a-b 0 99999 2"), "bad index line"},
           {collection(17, 8, "a-b 0 0 2"), "no residual"},
           {collection(17, 8, "a-b 0 " + std::to_string(collection(17, 8, "").size() - 120) + " 9"), ""},
           {"EST_File index\n", "no end"}}) {
    CDiphoneGroup bad;
    Diphone out;
    EXPECT_FALSE(bad.OpenBytes(bytes) && bad.Read(bad.Index()[0], &out)) << why;
    EXPECT_NE(bad.Error().find(why), std::string::npos) << bad.Error();
  }
}
