// The pitch of a spliced sentence: the recorded pitch smoothed along each stretch between long pauses with the
// voice's pitch filter, interpolated across the leaves that are not spliced, and moved there by the pitch deltas.
#include <algorithm>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kSplicePitch = "CVandrelInst::pitch_smoothing";
}  // namespace

int CVandrelInst::pitch_smoothing(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const size_t n = leaves.size();
  if (spliceMarks_.size() != n || pitchFilter_.size() < 3) return 0;
  const int h = static_cast<int>(pitchFilter_.size() / 2);
  const int pauseSamples = time2samp(static_cast<float>(spliceDict_.pauseSeconds));
  const bool show = (verbosity & 0x40000) != 0;
  size_t from = 0;
  while (from < n) {
    size_t to = from;
    while (to < n && !(leaves[to].leafId == -1 && leaves[to].duration >= pauseSamples)) ++to;
    std::vector<size_t> idx;
    for (size_t l = from; l < to; ++l) {
      if (spliceMarks_[l] & kSpliceMarkSpliced) idx.push_back(l);
    }
    if (idx.size() > 1) {
      const size_t m = idx.size();
      std::vector<double> seq;
      try {
        seq.assign(m + 2 * static_cast<size_t>(h), 0.0);
      } catch (const std::bad_alloc&) {
        VLOG_ERROR(kSplicePitch, "Problem allocating double array of %d samples", static_cast<int>(m));
        return 1;
      }
      double* s = seq.data() + h;
      s[0] = 0;
      for (size_t k = 1; k < m; ++k) {
        const syn_leaf& a = leaves[idx[k - 1]];
        const syn_leaf& b = leaves[idx[k]];
        s[k] = (spliceMarks_[idx[k]] & kSpliceMarkInterior) ? s[k - 1] : s[k - 1] + (b.pitch - a.pitch);
      }
      for (int k = 1; k <= h; ++k) s[-k] = s[0], s[m - 1 + static_cast<size_t>(k)] = s[m - 1];
      if (show) {
        cout_ << "Req pitch values before smoothing : ";
        for (size_t k : idx) cout_ << leaves[k].pitch << " ";
        cout_ << coutEnd;
      }
      for (size_t k = 0; k < m; ++k) {
        double out = 0;
        for (int j = -h; j <= h; ++j) out += pitchFilter_[static_cast<size_t>(j + h)] * s[static_cast<long>(k) + j];
        leaves[idx[k]].pitch += out - s[k];
      }
      if (show) {
        cout_ << "Req pitch values after smoothing : ";
        for (size_t k : idx) cout_ << leaves[k].pitch << " ";
        cout_ << coutEnd;
      }
    }
    from = to + 1;
  }
  return 0;
}

// Pitch between the spliced leaves, by position; a leaf with spliced leaves on one side only takes the nearest
// one's. False when the sentence has no spliced leaf at all.
bool CVandrelInst::InterpolateSplicePitch(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const size_t n = leaves.size();
  std::vector<long> position(n);
  long at = 0;
  for (size_t l = 0; l < n; ++l) position[l] = at += std::max(0, leaves[l].duration);
  for (size_t l = 0; l < n; ++l) {
    if (spliceMarks_[l] & kSpliceMarkSpliced) continue;
    long before = -1, after = -1;
    for (size_t k = l; k-- > 0;) {
      if (spliceMarks_[k] & kSpliceMarkSpliced) {
        before = static_cast<long>(k);
        break;
      }
    }
    for (size_t k = l + 1; k < n; ++k) {
      if (spliceMarks_[k] & kSpliceMarkSpliced) {
        after = static_cast<long>(k);
        break;
      }
    }
    if (before < 0 && after < 0) return false;
    if (before < 0 || after < 0) {
      leaves[l].pitch = leaves[static_cast<size_t>(before < 0 ? after : before)].pitch;
      continue;
    }
    const double p0 = static_cast<double>(position[static_cast<size_t>(before)]);
    const double p1 = static_cast<double>(position[static_cast<size_t>(after)]);
    const double x = static_cast<double>(position[l]);
    const double y0 = leaves[static_cast<size_t>(before)].pitch, y1 = leaves[static_cast<size_t>(after)].pitch;
    leaves[l].pitch = p1 > p0 ? ((p1 - x) * y0 + (x - p0) * y1) / (p1 - p0) : y0;
  }
  return true;
}

// Pitch deltas on the leaves that are not spliced: each follows the one before it as the predicted pitches
// (`predicted`) move, scaled by its feneme's delta. 0, or 1 when the deltas cannot be loaded.
int CVandrelInst::ApplySplicePitchDeltas(syn_sentence* sentence, const std::vector<double>& predicted) {
  if (!pitchDeltasLoaded_ && load_pitch_deltas() != 0) return 1;
  std::vector<syn_leaf>& leaves = sentence->leaves;
  for (size_t l = 1; l < leaves.size(); ++l) {
    if (spliceMarks_[l] & kSpliceMarkSpliced) continue;
    if (predicted[l - 1] <= 0) continue;
    double v = (0.8 * leaves[l - 1].pitch + 0.2 * predicted[l - 1]) * (predicted[l] / predicted[l - 1]);
    if (leaves[l].leafId != -1 && synthTree) {
      const int feneme = synthTree->findRankLeaf(leaves[l].leafId);
      if (feneme >= 0 && static_cast<size_t>(feneme) < pitchDeltas_.size()) v *= pitchDeltas_[static_cast<size_t>(feneme)];
    }
    leaves[l].pitch = v;
  }
  return 0;
}

// The first and last leaves take their neighbours' pitch; verbosity 0x2 shows the leaves' prosody.
void CVandrelInst::FinishSplicePitch(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const size_t n = leaves.size();
  if (n >= 2) {
    leaves[0].pitch = leaves[1].pitch;
    leaves[n - 1].pitch = leaves[n - 2].pitch;
  }
  if (verbosity & 0x2) {
    for (size_t l = 0; l < n; ++l) {
      cout_ << LeafName(leaves[l].leafId).c_str() << "\t" << leaves[l].duration << "\t" << leaves[l].energy << "\t"
            << leaves[l].pitch;
      if (spliceMarks_[l] & kSpliceMarkSpliced) cout_ << "\t smoothed splice prosody";
      cout_ << coutEnd;
    }
  }
}

}  // namespace zelora::engine
