// Occurrence files into the leaf array: skipped and refused lines, list and table order, statistics, the
// per-leaf limit and the usage statistics.
#include <gtest/gtest.h>

#include <fstream>

#include "EngineTestSupport.h"
#include "VandrelInst.h"

using namespace zelora::engine;
using zelora::engine::test::LogCapture;

namespace {

std::string Line(double start, double end, const char* leaf, int index, int v1, int v2, double steps = 10) {
  char b[200];
  snprintf(b, sizeof b, "%.4f 121 %.4f ; %s ; %d ; w ; %d ; %d ; %.1f ; 100 ; 110 ; x ; y ; z\n", end, start, leaf,
           index, v1, v2, steps);
  return b;
}

struct Voice {
  CVandrelInst inst;
  std::string dir = zelora::test::TempDir("occ");

  explicit Voice(int leaves, int stems = 2) {
    inst.sampleRate = 10000;
    EXPECT_TRUE(inst.voiceArena.Open(inst));
    EXPECT_EQ(inst.occInfo.Init(inst.voiceArena, stems, "v/occurrence_info"), 0);
    EXPECT_EQ(inst.InitLeafArray(leaves), 0);
  }
  std::string File(const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name + ".occ";
    std::ofstream(path) << "header line\n#\n" << body;
    return path;
  }
  std::vector<int> TableIndexes(int leaf) {
    std::vector<int> out;
    const LeafEntry* e = inst.leafs.Entry(leaf);
    const uint32_t* t = inst.OccTable(*e);
    for (int i = 0; t && i < e->occurrenceCount; ++i) {
      const Occurrence* o = inst.OccurrenceAt(t[i]);
      EXPECT_EQ(+o->occId, i);
      out.push_back(+o->occIndex);
    }
    return out;
  }
};

}  // namespace

TEST(Occurrences, LoadListsTablesAndStatistics) {
  Voice v(3);
  const std::string path = v.File("s1", Line(0.0, 0.1, "aa1(0)", 0, 0, 1) + Line(0.1, 0.2, "aa2(1)", 1, -1, 2) +
                                            Line(0.2, 0.4, "aa1(0)", 2, 2, 3, 30) + Line(0.4, 0.4, "aa1(0)", 3, 3, 4) +
                                            Line(0.4, 0.5, "pau1(-1)", 4, 4, 5) + Line(0.5, 0.6, "aa2(1)", 5, 5, 9));
  {
    LogCapture log(1);
    ASSERT_EQ(v.inst.load_occ_file(1, path, 0), 0);
    EXPECT_NE(log.Text().find("does not run forward"), std::string::npos);
  }
  ASSERT_EQ(v.inst.set_base_leaf_occs(), 0);
  v.inst.ComputeLeafStats();
  // The skipped (-1 vector), silence and empty-span lines are not occurrences.
  EXPECT_EQ(v.TableIndexes(0), (std::vector<int>{0, 2}));
  EXPECT_EQ(v.TableIndexes(1), (std::vector<int>{5}));
  const LeafEntry* a = v.inst.leafs.Entry(0);
  EXPECT_STREQ(a->name, "aa1(0)");
  EXPECT_EQ(+a->meanDuration, 1500);
  EXPECT_EQ(+a->durationDeviation, 500);
  EXPECT_FLOAT_EQ(a->meanSteps, 20);
  const LeafEntry* empty = v.inst.leafs.Entry(2);
  EXPECT_EQ(+empty->occurrenceCount, 0);
  EXPECT_EQ(+empty->meanDuration, 0);
  EXPECT_EQ(+empty->durationDeviation, 0);
  EXPECT_EQ(v.inst.largestVector, 9);
  // The file's list runs in line order; occurrence 0 then 2 are not neighbours, 2 then 5 are.
  const Occurrence* first = v.inst.OccurrenceAt(v.inst.occInfo.Item(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(+first->occIndex, 0);
  EXPECT_EQ(+first->start, 0);
  EXPECT_EQ(+first->end, 1000);
  EXPECT_EQ(+v.inst.OccurrenceAt(first->nextInFile)->occIndex, 2);
  EXPECT_EQ(+v.inst.OccurrenceAt(v.inst.OccurrenceAt(first->nextInFile)->nextInFile)->occIndex, 5);
  // The silence leaf holds its one occurrence.
  const LeafEntry* silence = v.inst.leafs.Entry(-1);
  EXPECT_STREQ(silence->name, "silence");
  EXPECT_EQ(+v.inst.OccurrenceAt(v.inst.OccTable(*silence)[0])->stem, kSilenceStem);

  // A leaf outside the tree fails the file, as does a name without its number.
  for (const char* bad : {"aa1(3)", "aa1(-2)", "aa1", "aa1(x)"}) {
    LogCapture log(1);
    EXPECT_EQ(v.inst.load_occ_file(2, v.File("bad", Line(0, 0.1, bad, 0, 0, 0)), 0), 1) << bad;
  }
  // A name of 13 characters is kept cut to 12.
  ASSERT_EQ(v.inst.load_occ_file(2, v.File("long", Line(0, 0.1, "abcdefghij(2)", 0, 0, 0)), 0), 0);
  EXPECT_STREQ(v.inst.leafs.Entry(2)->name, "abcdefghij(2");
  EXPECT_EQ(v.inst.load_occ_file(3, v.File("s3", ""), 0), 1);  // no such stem
}

TEST(Occurrences, LeafLimitAndUsageOrder) {
  Voice v(2);
  std::string body;
  for (int i = 0; i < 32768; ++i) body += Line(i * 0.01, i * 0.01 + 0.005, "b1(0)", i, i, i);
  {
    LogCapture log(1);
    ASSERT_EQ(v.inst.load_occ_file(1, v.File("big", body), 0), 0);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Leaf b1(0) has reached the maximum number of occs allowed in one leaf"), std::string::npos);
  }
  EXPECT_EQ(+v.inst.leafs.Entry(0)->occurrenceCount, 32767);
  v.inst.ComputeLeafStats();
  EXPECT_NEAR(+v.inst.leafs.Entry(0)->meanDuration, 50, 1);

  Voice u(2);
  ASSERT_EQ(u.inst.load_occ_file(1, u.File("s", Line(0, 0.1, "c1(1)", 0, 0, 0) + Line(0.1, 0.2, "c1(1)", 1, 1, 1) +
                                                    Line(0.2, 0.3, "c1(1)", 2, 2, 2)), 0),
            0);
  // The file: the leaf count, then per leaf its count and values (the values given, however many).
  auto stats = [&](std::vector<int16_t> counts, std::vector<float> values, int32_t leaves = 2) {
    std::string b(reinterpret_cast<const char*>(&leaves), 4);
    size_t at = 0;
    for (int16_t c : counts) {
      b.append(reinterpret_cast<const char*>(&c), 2);
      for (int j = 0; j < c && at < values.size(); ++j, ++at) b.append(reinterpret_cast<const char*>(&values[at]), 4);
    }
    const std::string path = u.dir + "/usage";
    std::ofstream(path, std::ios::binary) << b;
    return path;
  };
  {
    LogCapture log(1);
    EXPECT_EQ(u.inst.sort_base_leaf_occs(stats({0, 3}, {1, 1, 1}, 3)), 1);
    EXPECT_EQ(u.inst.sort_base_leaf_occs(stats({0, 2}, {1, 1})), 1);
    EXPECT_EQ(u.inst.sort_base_leaf_occs(stats({0, 3}, {1, 1})), 1);  // values cut short
    EXPECT_NE(log.Text().find("Using wrong usage stats file"), std::string::npos);
  }
  // The list runs newest first (2, 1, 0); equal values keep that order, so the table (the list reversed)
  // offers the largest key first.
  ASSERT_EQ(u.inst.sort_base_leaf_occs(stats({0, 3}, {5, 5, 1})), 0);
  ASSERT_EQ(u.inst.set_base_leaf_occs(), 0);
  EXPECT_EQ(u.TableIndexes(1), (std::vector<int>{1, 2, 0}));
}

TEST(Occurrences, LocalPartResized) {
  Voice v(1, 3);
  EXPECT_EQ(v.inst.occInfo.resizeOccInfoArray(5), 0);
  EXPECT_EQ(v.inst.occInfo.Total(), 5);
  *v.inst.occInfo.Slot(5) = 42;
  EXPECT_EQ(v.inst.occInfo.resizeOccInfoArray(3), 0);
  EXPECT_EQ(v.inst.occInfo.Slot(5), nullptr);
  EXPECT_EQ(v.inst.occInfo.resizeOccInfoArray(5), 0);
  EXPECT_EQ(v.inst.occInfo.Item(5), 0u);
}
