// The costs of unit selection: the join mapping, contiguity, the steps and duration caps.
#include <gtest/gtest.h>

#include <cmath>

#include "VandrelInst.h"

using namespace zelora::engine;

namespace {

// Records in the instance's voice arena, where references lead.
template <class T>
T& Record(CVandrelInst& inst) {
  uint32_t at = 0;
  EXPECT_EQ(inst.voiceArena.Block(1, sizeof(T), nullptr, &at), 0);
  return *inst.voiceArena.At<T>(at);
}

struct Fixture {
  CVandrelInst inst;
  bool open = inst.voiceArena.Open(inst);
  LeafEntry& leafA = Record<LeafEntry>(inst);
  LeafEntry& leafB = Record<LeafEntry>(inst);
  Occurrence& prev = Record<Occurrence>(inst);
  Occurrence& cur = Record<Occurrence>(inst);
  Occurrence& next = Record<Occurrence>(inst);

  Fixture() {
    leafA.phone = 0, leafA.state = 2, leafA.index = 0;
    leafB.phone = 1, leafB.state = 1, leafB.index = 1;
    prev.leaf = inst.voiceArena.OffsetOf(&leafA);
    cur.leaf = inst.voiceArena.OffsetOf(&leafB);
    next.leaf = inst.voiceArena.OffsetOf(&leafB);
    prev.nextInFile = inst.voiceArena.OffsetOf(&next);
    prev.lastVector = 0;
    cur.firstVector = 1;
    next.firstVector = 1;
    inst.synthesisMode = 0x1;
    inst.costs.spectTransWt = 1.0;
    inst.costs.contiguousReward = 0.0;
    inst.vectors.count = 2;
    inst.vectors.dimension = 1;
    inst.vectors.coef = {0, 0};
    auto js = std::make_unique<JoinStats>();
    js->numPhones = 2;
    js->numInternals = 1;
    js->classes.assign(2 * 2 * 3, 0);
    js->numClasses = 1;
    js->dimension = 1;
    js->means = {0.0f};
    js->invStdevs = {1.0f};
    inst.joinStats = std::move(js);
  }
  double JoinAt(int difference) {
    inst.vectors.coef = {static_cast<int8_t>(difference), 0};
    return inst.SpectralJoinCost(prev, cur, 0);
  }
};

}  // namespace

TEST(Costs, SpectralJoinMapping) {
  Fixture f;
  EXPECT_NEAR(f.JoinAt(7), 0.05, 1e-6);   // d = 49
  EXPECT_NEAR(f.JoinAt(9), 0.7, 1e-6);    // d = 81
  EXPECT_NEAR(f.JoinAt(11), 5.95, 1e-6);  // d = 121
  EXPECT_NEAR(f.JoinAt(12), 6.0, 1e-6);
  f.inst.costs.contiguousReward = 0.1;
  EXPECT_NEAR(f.JoinAt(0), 0.1, 1e-9);
  // A join to the recording's own next occurrence costs nothing, reward included.
  EXPECT_EQ(f.inst.SpectralJoinCost(f.prev, f.next, 0), 0.0);
  f.inst.synthesisMode2 = 0x4000;
  f.inst.costs.pitchTransWt = 1.0;
  f.prev.endPitch = 100, f.next.endPitch = 150, f.cur.endPitch = 105;
  EXPECT_EQ(f.inst.PitchTransitionCost(f.prev, f.next, false), 0.0);
  EXPECT_NEAR(f.inst.PitchTransitionCost(f.prev, f.cur, false), 0.025, 1e-6);
  // Still inside a phone, from a state beyond the matrix: the most a join costs, never a read outside it.
  f.leafB.phone = 0, f.leafB.state = 2;
  f.leafA.state = 3;
  EXPECT_NEAR(f.JoinAt(0), 6.1, 1e-6);
}

TEST(Costs, StepsAndDurationCaps) {
  CVandrelInst inst;
  inst.sampleRate = 16000;
  inst.costs.capStepsFactor = inst.find_largest_root(0.9f, -4.4f, 5.2f - 0.75f, "stp cap scale factor");
  EXPECT_NEAR(inst.costs.capStepsFactor, 3.46, 0.01);
  Occurrence o{};
  o.steps = 1000;
  double req = 2889;
  EXPECT_EQ(inst.StepsTargetCost(o, req, "a", /*print=*/false, /*adjust=*/true), 0.0);
  req = 5000;
  const double over = inst.StepsTargetCost(o, req, "a", /*print=*/false, /*adjust=*/true);
  EXPECT_NEAR(over, 0.9 * 25 - 4.4 * 5 + 5.2, 1e-6);
  EXPECT_NEAR(req, inst.costs.capStepsFactor * 1000, 0.01);  // lowered to the capped request

  // No pitch marks: a request up to 1.2 times the occurrence is free; twice costs 4, capped at 1.35 D.
  inst.synthesisMode = 0x800;
  o.start = 1000, o.end = 2000;
  o.numUMarks = o.numVMarks = 0;
  double dur = 1200;
  EXPECT_EQ(inst.duration_target_cost(o, dur, 100, "a", false, true), 0.0);
  dur = 2000;
  EXPECT_NEAR(inst.duration_target_cost(o, dur, 100, "a", false, true), 4.0, 1e-9);
  EXPECT_EQ(dur, 1350);
  inst.synthesisMode = 0x800 | 0x80000;
  dur = 2000;
  EXPECT_NEAR(inst.duration_target_cost(o, dur, 100, "a", false, false), 0.75, 1e-9);
  EXPECT_EQ(dur, 2000);  // not adjusted
  // With voiced marks and no target pitch, the occurrence's own period is used rather than a division by 0.
  o.numVMarks = 10, o.uFraction = 0;
  o.startPitch = o.endPitch = 160;  // 100-sample period, 10 marks: the occurrence's own length
  dur = 1000;
  EXPECT_EQ(inst.duration_target_cost(o, dur, 0, "a", false, false), 0.0);
  dur = 2000;  // v = 2: 2*4 - 11 + 3.75 = 0.75, at the cap
  EXPECT_NEAR(inst.duration_target_cost(o, dur, -1, "a", false, false), 0.75, 1e-9);
}
