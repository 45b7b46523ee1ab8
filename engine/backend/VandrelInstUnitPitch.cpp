// The pitch imposed on the decided leaves: the runtime's own pitch at each leaf's end, and a smoothed contour
// through the recorded pitches of the selected units, with its range, transposition and soft limit.
#include <algorithm>
#include <cmath>

#include "VandrelInst.h"

namespace zelora::engine {

double CVandrelInst::RuntimePitchAt(const syn_sentence& sentence, long samples, RuntimePitchCursor* cursor) {
  if (!sentence.druphrase || sentence.druphrase->pitchPoints.empty() || sampleRate <= 0) return -1.0;
  const std::vector<druSprPitchPoint>& points = sentence.druphrase->pitchPoints;
  const double t = static_cast<double>(samples) / sampleRate;
  if (t <= 0) return points[0].value;
  // A cursor carries the walk on from where the previous (earlier or equal) time ended it: the targets it
  // passed end before this time too, and the running sum is the one a walk from the start would make.
  RuntimePitchCursor start;
  RuntimePitchCursor& c = cursor ? *cursor : start;
  for (; c.target < points.size(); ++c.target) {
    const double f = c.end + points[c.target].time * 0.001;
    if (t <= f) {
      const size_t k = c.target;
      if (k == 0) return points[0].value;
      if (f <= c.end) return points[k].value;
      return points[k - 1].value + (points[k].value - points[k - 1].value) * (t - c.end) / (f - c.end);
    }
    c.end = f;
  }
  return -1.0;
}

int CVandrelInst::AssignRuntimePitch(syn_sentence* sentence) {
  if (!sentence->druphrase) return 0;
  long S = 0;
  size_t next = 0;
  RuntimePitchCursor cursor;  // S only grows
  std::vector<syn_phone>& phones = sentence->phones;
  for (const druSprWord& word : sentence->druphrase->words) {
    for (const druSprSyllable& syl : word.syllables) {
      for (const druSprPhone& ph : syl.phones) {
        while (next < phones.size() && phones[next].duration <= 0) ++next;
        if (next >= phones.size()) return 0;
        const syn_phone& sp = phones[next++];
        const int first = sp.firstLeaf, last = sp.lastLeaf;
        if (first < 0 || last < first || static_cast<size_t>(last) >= sentence->leaves.size()) continue;
        const float seconds = static_cast<float>(ph.p + ph.b + ph.t) * 0.001f;
        const float share = seconds / static_cast<float>(last - first + 1);
        for (int l = first; l <= last; ++l) {
          S += time2samp(share);
          syn_leaf& leaf = sentence->leaves[static_cast<size_t>(l)];
          leaf.runtimeEndTime = static_cast<int32_t>(S);
          leaf.runtimePitch = ShapePitch(RuntimePitchAt(*sentence, S, &cursor));
        }
      }
    }
  }
  return 0;
}

int CVandrelInst::do_more_stuff(syn_sentence* sentence, int a) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const int n = static_cast<int>(leaves.size());
  syn_leaf& leaf = leaves[static_cast<size_t>(a)];
  BaseSettings& b = base;
  if (b.f0Smooth != 0 && (b.f0Start != 0 || b.f0End != 0)) {
    if (b.f0Hi < b.f0Lo) std::swap(b.f0Hi, b.f0Lo);
    if (b.f0Hi == b.f0Lo) b.f0Hi += 0.000001;
    const double R = b.f0Hi - b.f0Lo, mid = b.f0Lo + R / 2, F = R * 0.31830988148145367;
    double scale = std::pow(2.0, b.f0Cents / 1200);
    if (setBasePitch != 0 && b.integerF0Value > 0) scale *= setBasePitch / static_cast<double>(b.integerF0Value);
    // The runtime's pitch base transposes the units' contour too.
    if (pitchBase_ != defaultPitchBase_ && pitchBase_ > 0 && defaultPitchBase_ > 0) scale *= pitchBase_ / defaultPitchBase_;
    const long D = std::max(0L, b.f0Delay - 1);
    auto occOf = [&](int k) { return k >= 0 && k < n ? OccurrenceAt(leaves[static_cast<size_t>(k)].occ) : nullptr; };
    // The boundary pitch after leaf j (forward rule: pitches must be above 0).
    auto boundary = [&](int j, double none) {
      double sum = 0;
      int count = 0;
      const Occurrence* next = occOf(j + 1);
      if (b.f0Start && next && next->startPitch > 0) sum += next->startPitch, ++count;
      const Occurrence* cur = occOf(j);
      if (b.f0End && cur && cur->endPitch > 0) sum += cur->endPitch, ++count;
      return count ? sum / count : none;
    };
    const bool copyThrough = (synthesisMode & 0x4000) && leaf.leafId != -1;
    auto dt = [&](int j) {
      const Occurrence* o = occOf(j);
      const double samples = copyThrough && o ? static_cast<double>(o->end - o->start) : leaves[static_cast<size_t>(j)].duration;
      return samples / sampleRate / b.f0Tc;
    };
    const double p0 = boundary(a, b.f0Default);
    double N = 2 * p0, prev = p0, T = 0, M = 1;
    for (int j = a + 1; j < n && j < a + D && occOf(j); ++j) {
      const double e = boundary(j, 0.0);
      const double step = dt(j);
      T += step;
      const double w = std::exp(-T);
      if (prev > 0 && e > 0 && step > 0) N += (M - w) * (e - prev) / step;
      prev = e, M = w;
    }
    prev = p0, T = 0, M = 1;
    for (int k = a; k >= std::max(0L, a - D); --k) {
      double sum = 0;
      int count = 0;
      const Occurrence* cur = occOf(k);
      const Occurrence* before = occOf(k - 1);
      if (b.f0Start && cur) sum += cur->startPitch, ++count;
      if (b.f0End && before) sum += before->endPitch, ++count;
      const double e = count ? sum / count : 0.0;
      const double step = dt(k);
      T += step;
      const double w = std::exp(-T);
      if (prev > 0 && e > 0 && step > 0) N += (M - w) * (e - prev) / step;
      prev = e, M = w;
    }
    double pitch = N / 2;
    if (pitch > 0) pitch = b.f0Ref * std::pow(pitch / b.f0Ref, b.f0Range);
    pitch *= scale;
    if (b.f0Lim) pitch = F * std::atan((pitch - mid) / F) + mid;
    leaf.pitch = pitch;
  }
  std::vector<pitch_elem>& elems = sentence->pitch->elems;
  if (elems.size() < static_cast<size_t>(a) + 1) elems.resize(static_cast<size_t>(a) + 1);
  pitch_elem& pe = elems[static_cast<size_t>(a)];
  pe.pitch = leaf.pitch;
  if (leaf.runtimePitch > 50) {
    pe.pitch = (1 - b.f0Dru) * leaf.pitch + b.f0Dru * leaf.runtimePitch;
    leaf.pitch = pe.pitch;
  }
  return 0;
}

}  // namespace zelora::engine
