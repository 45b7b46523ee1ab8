// The costs that unit selection adds up, and the loading of the vector list and the join statistics.
//
// Vector and join files are outside input: every count is checked against the bytes the file holds before
// anything is allocated, join classes must lie below the class count, and a join whose context lies outside
// the matrix costs the most a join can cost.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "StdioFile.h"
#include "VandrelInst.h"
#include "win/files.h"

namespace zelora::engine {

namespace {

constexpr double kImpossible = 1000000.0;

// A plain binary file of the voice and its size.
StdioFile OpenSized(CVoiceFiles& files, const std::string& path, long* size) {
  size_t n = 0;
  StdioFile f(files.Open(path, /*binary=*/true, &n, static_cast<size_t>(LONG_MAX)));
  *size = f ? static_cast<long>(n) : -1;
  return f;
}

bool Read32(FILE* f, int32_t* v) { return fread(v, 4, 1, f) == 1; }

long Remaining(FILE* f, long size) { return size - ftell(f); }

// The spectral distance d mapped to a join cost.
double MapDistance(double d) {
  if (d <= 49) return d * 0.0010204082;
  if (d <= 81) return (d - 49) * 0.0203125 + 0.05;
  if (d <= 121) return (d - 81) * 0.13125 + 0.7;
  return 6.0;
}

double PitchTransition(double x) {
  if (x < 0.1) return 0.5 * x;
  if (x < 0.15) return (x - 0.1) + 0.05;
  if (x < 0.2) return (x - 0.15) * 13 + 0.1;
  if (x < 0.3) return (x - 0.2) * 42.5 + 0.75;
  return (x + 5) - 0.3;
}

double PitchTarget(double x) {
  if (x < 0.1) return 0.25 * x;
  if (x < 0.2) return (x - 0.1) + 0.025;
  if (x < 0.25) return (x - 0.2) * 12.5 + 0.125;
  return (x - 0.25) + 0.75;
}

double Ratio(double q) { return std::max(q, 1.0 / q) - 1.0; }

}  // namespace

bool CVandrelInst::Contiguous(const Occurrence& prev, const Occurrence& cur) const {
  return prev.nextInFile != 0 && OccurrenceAt(prev.nextInFile) == &cur;
}

double CVandrelInst::SpectralJoinCost(const Occurrence& prev, const Occurrence& cur, int wordStart) {
  if (!(synthesisMode & 0x1) || Contiguous(prev, cur)) return 0.0;
  const LeafEntry* p = LeafAt(prev.leaf);
  const LeafEntry* c = LeafAt(cur.leaf);
  if (!p || !c || p->index == -1 || c->index == -1) return 0.0;
  double value = 6.0;
  const int context = c->phone == p->phone && c->state != 1 ? -static_cast<int>(p->state) : c->phone;
  const int32_t cls = joinStats ? joinStats->ClassOf(p->phone, wordStart ? 1 : 0, context) : -1;
  const int8_t* a = vectors.Vector(prev.lastVector);
  const int8_t* b = vectors.Vector(cur.firstVector);
  if (cls >= 0 && a && b && joinStats->dimension == vectors.dimension) {
    const size_t base = static_cast<size_t>(cls) * static_cast<size_t>(vectors.dimension);
    double d = 0;
    for (int k = 0; k < vectors.dimension; ++k) {
      const double v = (a[k] - b[k] - joinStats->means[base + static_cast<size_t>(k)]) *
                       joinStats->invStdevs[base + static_cast<size_t>(k)];
      d += v * v;
    }
    value = MapDistance(d);
  }
  if (synthesisMode & 0x80) value += value > 0.15 ? 2 : value > 0.1 ? 1 : 0;
  return value * costs.spectTransWt + costs.contiguousReward;
}

double CVandrelInst::PitchTransitionCost(const Occurrence& prev, const Occurrence& cur, bool pauseLeaf) {
  if (!(synthesisMode2 & 0x4000) || pauseLeaf || Contiguous(prev, cur)) return 0.0;
  // Record fields are copied out: they are packed, and may not be bound to references.
  const double a = prev.endPitch, b = cur.endPitch;
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (lo <= 0) return 0.0;
  return PitchTransition(hi / lo - 1.0) * costs.pitchTransWt;
}

double CVandrelInst::PitchTargetCost(const Occurrence& o, const std::vector<double>& target, int i, bool print) {
  if (!(o.startPitch > 0 && o.endPitch > 0) || i < 0 || static_cast<size_t>(i) >= target.size()) return 0.0;
  const double here = target[static_cast<size_t>(i)];
  const double before = i >= 1 ? target[static_cast<size_t>(i - 1)] : 0.0;
  double cost = 0;
  if (synthesisMode2 & 0x2000) {
    if (i >= 1 && before > 0) cost += PitchTarget(Ratio(before / o.startPitch));
    if (here > 0) cost += PitchTarget(Ratio(here / o.endPitch));
    cost = std::min(cost, 5.0);
  } else if (synthesisMode & 0x80) {
    if (i >= 1 && before > 0) cost += Ratio(before / o.startPitch);
    if (here > 0) cost += Ratio(here / o.endPitch);
  } else if (synthesisMode & 0x800) {
    const double x = here / o.endPitch;
    if (x > 1.3) cost += 1.513 * x * x - 3.563 * x + 2.076;
    if (x < 0.83) cost += 52.36 * x * x - 84.793 * x + 34.31;
  }
  cost *= costs.pitchCostWt;
  if (print) cout_ << format("%.6f", cost);
  return cost;
}

double CVandrelInst::StepsTargetCost(const Occurrence& o, double& requested, const char* leafName, bool print,
                                       bool adjust) {
  if (o.steps <= 0 || requested <= 0) return 0.0;
  double cost = 0, extra = 0;
  if (synthesisMode & 0x100) {
    const double l = std::log10(requested / o.steps);
    cost = 7.84 * l * l * costs.stepsCostWt;
    if (print) cout_ << format("%.2f", cost);
    return cost;
  }
  const double r = requested / o.steps;
  if (r > 2.889) cost = costs.stepsA * r * r + costs.stepsB * r + costs.stepsC;
  if (cost > costs.stepsCap) {
    const double capped = costs.capStepsFactor * o.steps;
    if ((synthesisMode2 & 0x4) && capped > 0) {
      const double x = std::min(10 * std::log10(requested / capped), 20.0);
      const double y = 1 - 0.05 * x;
      extra = (8.0 / 3) * y * y - 6 * y + 10.0 / 3;
    }
    if (adjust && capped > 0) {
      if (verbosity & 0x2) {
        cout_ << "Adjust pass emergency steps reduction of req leaf " << (leafName ? leafName : "") << " from "
              << requested << " to " << capped << coutEnd;
      }
      requested = capped;
    }
    if (synthesisMode & 0x80000) cost = costs.stepsCap;
  }
  cost = (cost + extra) * costs.stepsCostWt;
  if (print) cout_ << format("%.2f", cost);
  return cost;
}

float CVandrelInst::find_largest_root(float a, float b, float c, const char* name) {
  const double disc = static_cast<double>(b) * b - 4.0 * a * c;
  if (disc < 0 || a == 0) {
    VLOG_ERROR("CVandrelInst::find_largest_root", "No solution for %s", name ? name : "");
    return -1.0f;
  }
  const double r1 = (-b + std::sqrt(disc)) / (2.0 * a), r2 = (-b - std::sqrt(disc)) / (2.0 * a);
  return static_cast<float>(std::max(r1, r2));
}

double CVandrelInst::duration_target_cost(const Occurrence& o, double& requested, double targetPitch,
                                          const char* leafName, bool print, bool adjust) {
  const double W = costs.durationCap;
  const double R = requested, D = static_cast<double>(o.end) - o.start;
  double cost = 0, extra = 0, limit = 0;
  if (D <= 0) return kImpossible;
  if (!(synthesisMode & 0x800)) {
    cost = (synthesisMode & 0x80) ? std::fabs(R / D - 1) : 0.0;
    cost *= costs.durationCostWt;
    if (print) cout_ << format("%.4f", cost);
    return cost;
  }
  const int nU = o.numUMarks, nV = o.numVMarks;
  if (static_cast<uint16_t>(nU) == 65535 || static_cast<uint16_t>(nV) == 65535) {
    VLOG_ERROR("CVandrelInst::duration_target_cost", "One of num_U_marks or num_V_marks is 65535.  This should never happen.");
    return kImpossible;
  }
  if (nU <= 0 && nV <= 0) {
    cost = R / D > 1.2 ? (R / D - 1.2) * 5 : 0.0;
    limit = 1.2 + 0.2 * W;
  } else {
    const double uf = o.uFraction;
    const long spacing = costs.unvoicedMarkSpacing * sampleRate / 1000;
    double u = 0, uCost = 0, sU = 0;
    if (spacing > 0 && R * uf / spacing != 0) {
      if (nU <= 0) {
        VLOG_ERROR("CVandrelInst::duration_target_cost",
                   "U marks required but none in occurrence - this should never happen.  oh dear.");
        return kImpossible;
      }
      u = R * uf / spacing / nU;
    }
    if (u > 1.2) uCost = (u - 1.2) * 5;
    if (nU > 0 && uf > 0) sU = static_cast<double>(spacing) * nU * (0.2 * W + 1.2) / (D * uf);
    // The target period: the leaf's pitch, or the occurrence's own mean voiced period when it has none.
    const double pitch = targetPitch > 0 ? targetPitch : (o.startPitch + o.endPitch) / 2;
    const long P = pitch > 0 ? static_cast<long>(sampleRate / pitch) : 0;
    double v = 0, vCost = 0, sV = 0;
    if (P > 0 && (1 - uf) * R / P != 0) {
      if (nV <= 0) {
        VLOG_ERROR("CVandrelInst::duration_target_cost",
                   "V marks required but none in occurrence - this should never happen.  oh dear.");
        return kImpossible;
      }
      v = (1 - uf) * R / P / nV;
    }
    if (v > 1.5) vCost = 2 * v * v - 5.5 * v + 3.75;
    const float c = find_largest_root(2.0f, -5.5f, static_cast<float>(3.75 - W), "V cost dur cap stretch factor");
    if (c < 0) return kImpossible;
    if (nV > 0 && uf < 1) sV = static_cast<double>(P) * nV * c / ((1 - uf) * D);
    if (verbosity & 0x100) {
      cout_ << (leafName ? leafName : "") << " Uf : " << uf << "  req_U : " << R * uf << "  av_U : "
            << static_cast<double>(spacing) * nU << "  U_cost : " << uCost << "  req_V : " << (1 - uf) * R
            << "  av_V : " << static_cast<double>(P) * nV << "  V_cost : " << vCost << coutEnd;
    }
    if (vCost > uCost) {
      cost = vCost, limit = sV;
    } else {
      cost = uCost, limit = sU;
    }
  }
  if (cost > W) {
    const double capped = std::floor(D * limit);
    if ((synthesisMode2 & 0x4) && R > 0) {
      const double x = capped / R;
      extra = (8.0 / 3) * x * x - 6 * x + 10.0 / 3;
    }
    if (adjust) {
      if (verbosity & 0x2) {
        cout_ << "Adjust pass emergency duration reduction of requested leaf " << (leafName ? leafName : "")
              << " from " << R << " to " << capped << coutEnd;
      }
      requested = capped;
    }
    if (synthesisMode & 0x80000) cost = W;
  }
  cost = (cost + extra) * costs.durationCostWt;
  if (print) cout_ << format("%.4f", cost);
  return cost;
}

int CVandrelInst::load_vector_list(const std::string& path, bool extension) {
  const char* method = "CVandrelInst::load_vector_list";
  long size = 0;
  StdioFile f = OpenSized(voiceFiles_, path, &size);
  if (!f) {
    VLOG_ERROR(method, "Problem opening input file %s", path.c_str());
    return 1;
  }
  if (verbosity & 0x1) cout_ << "Loading vector list " << path.c_str() << "..." << coutEnd;
  int32_t count = 0;
  if (!Read32(f.get(), &count) || count < 0 || count > Remaining(f.get(), size) / 4) {
    VLOG_ERROR(method, "Problem reading input file %s", path.c_str());
    return 1;
  }
  if (verbosity & 0x2) cout_ << "Number of vectors : " << static_cast<long>(count) << coutEnd;
  if (!extension && count != largestVector + 1) {
    VLOG_ERROR(method, "The number of vectors being loaded from %s", path.c_str());
    VLOG_ERROR(method, "is %d which does not match the number expected by the core", count);
    VLOG_ERROR(method, "occurrence files, which is %ld", largestVector + 1);
    return 1;
  }
  VectorList list = extension ? vectors : VectorList{};
  // The coefficients take at most what is left of the file: room for them all is made once.
  list.coef.reserve(list.coef.size() + static_cast<size_t>(std::max(0L, Remaining(f.get(), size))));
  for (int32_t i = 0; i < count; ++i) {
    int32_t dim = 0;
    if (!Read32(f.get(), &dim) || dim < 0 || dim > Remaining(f.get(), size)) {
      VLOG_ERROR(method, "Problem reading input file %s", path.c_str());
      return 1;
    }
    if (list.count == 0 && list.coef.empty()) list.dimension = dim;
    if (dim != list.dimension) {
      VLOG_ERROR(method, "Vector %d has dimension %d which is different from", i, dim);
      VLOG_ERROR(method, "the first vector which has dimension %d", list.dimension);
      return 1;
    }
    const size_t at = list.coef.size();
    list.coef.resize(at + static_cast<size_t>(dim));
    if (dim > 0 && fread(list.coef.data() + at, 1, static_cast<size_t>(dim), f.get()) != static_cast<size_t>(dim)) {
      VLOG_ERROR(method, "Problem reading input file %s", path.c_str());
      return 1;
    }
    ++list.count;
  }
  vectors = std::move(list);
  return 0;
}

int CVandrelInst::read_join_stats(const std::string& path, int* classes, int* dimension, std::vector<float>* values,
                                  bool invert) {
  const char* method = "CVandrelInst::read_join_stats";
  long size = 0;
  StdioFile f = OpenSized(voiceFiles_, path, &size);
  if (!f) {
    VLOG_ERROR(method, "Problem opening input file %s\n", path.c_str());
    return 1;
  }
  int32_t n = 0, dim = 0;
  if (!Read32(f.get(), &n) || n < 0) {
    VLOG_ERROR(method, "Problem reading num join leafs from file %s\n", path.c_str());
    return 1;
  }
  if (!Read32(f.get(), &dim) || dim < 0) {
    VLOG_ERROR(method, "Problem reading join vec_dim from file %s\n", path.c_str());
    return 1;
  }
  if (dim != vectors.dimension) {
    VLOG_ERROR(method, "Dimension in join file %s doesn't agree with that in vectors file\n", path.c_str());
    return 1;
  }
  const uint64_t count = static_cast<uint64_t>(n) * static_cast<uint64_t>(dim);
  if (count > static_cast<uint64_t>(Remaining(f.get(), size)) / 4) {
    VLOG_ERROR(method, "Problem reading join data");
    return 1;
  }
  values->resize(count);
  if (count > 0 && fread(values->data(), 4, count, f.get()) != count) {
    VLOG_ERROR(method, "Problem reading join data");
    return 1;
  }
  if (invert) {
    for (float& v : *values) v = v != 0 ? 1.0f / v : 0.0f;
  }
  *classes = n;
  *dimension = dim;
  return 0;
}

std::unique_ptr<JoinStats> CVandrelInst::load_join_stats() {
  const char* method = "CVandrelInst::load_join_stats";
  std::optional<std::string> names[3];
  const char* keys[3] = {"join_matrix", "join_means", "join_stdevs"};
  for (int i = 0; i < 3; ++i) {
    names[i] = GetSynthInfoFile(keys[i]);
    if (!names[i]) {
      VLOG_ERROR(method, "%s not specified in DDINF", keys[i]);
      return nullptr;
    }
  }
  long size = 0;
  StdioFile f = OpenSized(voiceFiles_, *names[0], &size);
  if (!f) {
    VLOG_ERROR(method, "Problem opening input file %s\n", names[0]->c_str());
    return nullptr;
  }
  auto js = std::make_unique<JoinStats>();
  if (!Read32(f.get(), &js->numPhones)) {
    VLOG_ERROR(method, "Problem reading num_phones");
    return nullptr;
  }
  if (!Read32(f.get(), &js->numInternals)) {
    VLOG_ERROR(method, "Problem reading num_internals");
    return nullptr;
  }
  const int phones = phonegraph.numPhones;
  if (js->numPhones != phones) {
    VLOG_ERROR(method, "num_phones in join matrix %d differs from that in phonegraphs %d.\n", js->numPhones, phones);
    return nullptr;
  }
  const int internals = joinInternals;
  if (js->numInternals != internals) {
    VLOG_ERROR(method, "num_internals in join matrix %d is different from that implied by phonegraphs %d.\n",
               js->numInternals, internals);
    return nullptr;
  }
  const uint64_t count = static_cast<uint64_t>(js->numPhones) * 2u * static_cast<uint64_t>(js->numInternals + js->numPhones);
  if (js->numPhones < 0 || js->numInternals < 0 || count > static_cast<uint64_t>(Remaining(f.get(), size)) / 4) {
    VLOG_ERROR(method, "Problem reading join matrix data");
    return nullptr;
  }
  js->classes.resize(count);
  if (count > 0 && fread(js->classes.data(), 4, count, f.get()) != count) {
    VLOG_ERROR(method, "Problem reading join matrix data");
    return nullptr;
  }
  if (read_join_stats(*names[1], &js->numClasses, &js->dimension, &js->means, /*invert=*/false) != 0) {
    VLOG_ERROR(method, "Problem reading join means");
    return nullptr;
  }
  int classes = 0, dim = 0;
  if (read_join_stats(*names[2], &classes, &dim, &js->invStdevs, /*invert=*/true) != 0 || classes != js->numClasses) {
    VLOG_ERROR(method, "Problem reading join stdevs");
    return nullptr;
  }
  // Every class the matrix names must have its statistics.
  for (int32_t c : js->classes) {
    if (c < 0 || c >= js->numClasses) {
      VLOG_ERROR(method, "Join class %d lies outside the %d classes of the statistics", c, js->numClasses);
      return nullptr;
    }
  }
  return js;
}

}  // namespace zelora::engine
