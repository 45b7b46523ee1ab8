// Sample and time conversions at the voice's rate, and the sentence's pitch at a sample time.
#include <cmath>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

double CVandrelInst::samp2time(long samples) {
  if (sampleRate <= 0) {
    // Without a rate there is no sound answer; the stage that asked fails.
    VLOG_ERROR("CVandrelInst::samp2time", "Attempt to use samp2time before initialising sample_rate.");
    failed_ = true;
    return -1.0;
  }
  return static_cast<double>(samples) / sampleRate;
}

int CVandrelInst::time2samp(float seconds) {
  if (sampleRate <= 0) {
    VLOG_ERROR("CVandrelInst::time2samp", "Attempt to use time2samp before initialising sample_rate.");
    failed_ = true;
    return -1;
  }
  const double v = std::floor(static_cast<double>(sampleRate) * seconds + 0.5);
  return v > 2e9 ? 2000000000 : v < -2e9 ? -2000000000 : static_cast<int>(v);
}

double CVandrelInst::calc_syn_pitch(const syn_sentence& sentence, long t, int* hint) {
  if (!sentence.pitch) {
    VLOG_ERROR("CVandrelInst::calc_syn_pitch", "Trying to look up pitches before specifying a syn_pitch structure.");
    return -10.0;
  }
  const std::vector<pitch_elem>& e = sentence.pitch->elems;
  if (e.empty()) {
    VLOG_ERROR("CVandrelInst::calc_syn_pitch", "Trying to look up pitches before specifying pitch_elems.");
    return -10.0;
  }
  const long n = static_cast<long>(e.size());
  if (t < e[0].samples) {
    if (hint) *hint = -1;
    return e[0].pitch;
  }
  auto matches = [&](long i) { return e[i].samples <= t && t < e[i + 1].samples; };
  long found = -1;
  const long start = hint && *hint >= 0 ? *hint : -1;
  if (start >= 0) {
    for (long i = start; i < n - 1; ++i) {
      if (matches(i)) {
        found = i;
        break;
      }
    }
  }
  if (found < 0 && t >= e[n - 1].samples) found = n - 1;
  if (found < 0) {
    for (long i = 0; i < n - 1; ++i) {
      if (matches(i)) {
        found = i;
        break;
      }
    }
  }
  if (found < 0) {
    VLOG_ERROR("CVandrelInst::calc_syn_pitch", "Can't find pitch for time %ld in the pitch structure.  Very wierd.", t);
    return -10.0;
  }
  if (hint) *hint = static_cast<int>(found);
  if (found == n - 1) return e[found].pitch;
  const double t0 = e[found].samples, t1 = e[found + 1].samples;
  if (t1 == t0) {
    VLOG_ERROR("CVandrelInst::calc_syn_pitch", "There are two pitch_elems with the same time value.");
    return -10.0;
  }
  return ((t - t0) * e[found + 1].pitch + (t1 - t) * e[found].pitch) / (t1 - t0);
}

}  // namespace zelora::engine
