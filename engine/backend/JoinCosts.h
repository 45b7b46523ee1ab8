// The data behind the costs of unit selection: the weights and caps, the vector list (one spectral vector
// per vector number) and the join statistics (per phone and word-start flag a class per context, and per
// class the means and reciprocal standard deviations of a join's vector difference).
#pragma once

#include <cstdint>
#include <vector>

namespace zelora::engine {

struct CostSettings {
  double spectTransWt = 0.25;
  double pitchTransWt = 0.0;
  double pitchCostWt = 1.0;
  double durationCostWt = 1.0;
  double stepsCostWt = 1.0;
  double contiguousReward = 0.1;
  double durationCap = 0.75;
  double stepsCap = 0.75;
  double stepsA = 0.9, stepsB = -4.4, stepsC = 5.2;
  double capStepsFactor = -1.0;  // the larger root of the steps polynomial at the cap, set at set-up
  long unvoicedMarkSpacing = 0;  // ms
};

struct VectorList {
  int32_t count = 0;
  int32_t dimension = 0;
  std::vector<int8_t> coef;  // count x dimension

  const int8_t* Vector(long n) const {
    return n >= 0 && n < count ? coef.data() + static_cast<size_t>(n) * static_cast<size_t>(dimension) : nullptr;
  }
};

struct JoinStats {
  int32_t numPhones = 0;
  int32_t numInternals = 0;
  // [phone][word start][num_internals + context], context -num_internals..num_phones-1.
  std::vector<int32_t> classes;
  int32_t numClasses = 0;
  int32_t dimension = 0;
  std::vector<float> means;       // numClasses x dimension
  std::vector<float> invStdevs;   // reciprocals

  // The class of a join, or -1 when the context lies outside the matrix.
  int32_t ClassOf(int phone, int wordStart, int context) const {
    if (phone < 0 || phone >= numPhones || wordStart < 0 || wordStart > 1 || context < -numInternals ||
        context >= numPhones) {
      return -1;
    }
    const size_t row = static_cast<size_t>(phone * 2 + wordStart) * static_cast<size_t>(numInternals + numPhones);
    return classes[row + static_cast<size_t>(numInternals + context)];
  }
};

}  // namespace zelora::engine
