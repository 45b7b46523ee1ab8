#include "VoiceWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

#include "DcsTree.h"
#include "PRTreeQuestions.h"
#include "SpeechFiles.h"
#include "Vocabulary.h"

namespace zelora::engine::voicebuild {

const char* const kSpecialPhones[4] = {"-1", "|", "D$", "X"};

namespace {

constexpr int kBands = 12;
constexpr size_t kWindow = 256;

// One half of a diphone: a state of one phone over a span of its recording.
struct Half {
  int stem = 0;       // from 1
  int phone = 0;      // vocabulary number
  int state = 0;      // 1 or 2
  int context = 0;    // the neighbour phone it was recorded with
  size_t start = 0, end = 0;
  int firstVector = 0, lastVector = 0;
  double steps = 0, startPitch = 0, endPitch = 0;
};

bool Put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  return out.write(text.data(), static_cast<std::streamsize>(text.size())) && out.flush();
}

void Append32(std::string& b, int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void AppendFloat(std::string& b, float v) { b.append(reinterpret_cast<const char*>(&v), 4); }

// Log band energies of the window that starts at `from`, as 8-bit values.
std::vector<int8_t> BandVector(const std::vector<int16_t>& s, size_t from, int rate) {
  std::vector<double> power(kWindow / 2, 0.0);
  for (size_t k = 1; k < kWindow / 2; ++k) {
    double re = 0, im = 0;
    for (size_t n = 0; n < kWindow; ++n) {
      const double x = from + n < s.size() ? s[from + n] : 0.0;
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / (kWindow - 1));
      const double a = 2 * M_PI * k * n / kWindow;
      re += x * w * std::cos(a);
      im -= x * w * std::sin(a);
    }
    power[k] = re * re + im * im;
  }
  std::vector<int8_t> v(kBands);
  const double top = rate / 2.0, bottom = 100.0;
  for (int b = 0; b < kBands; ++b) {
    const double lo = bottom * std::pow(top / bottom, static_cast<double>(b) / kBands);
    const double hi = bottom * std::pow(top / bottom, static_cast<double>(b + 1) / kBands);
    double sum = 0;
    int bins = 0;
    for (size_t k = 1; k < kWindow / 2; ++k) {
      const double f = static_cast<double>(k) * rate / kWindow;
      if (f >= lo && f < hi) sum += power[k], ++bins;
    }
    const double db = 10 * std::log10(sum / std::max(bins, 1) / kWindow + 1.0);
    v[static_cast<size_t>(b)] = static_cast<int8_t>(std::clamp(std::lround(db), 0L, 127L));
  }
  return v;
}

std::string Format(const char* fmt, double a, double b) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}


// What the steps of writing a voice share: its phones and fenemes, and what the recordings give.
struct VoicePlan {
  explicit VoicePlan(const VoiceDescription& v)
      : voice(v), phones(std::begin(kSpecialPhones), std::end(kSpecialPhones)) {
    phones.insert(phones.end(), voice.phones.begin(), voice.phones.end());
    for (const std::string& p : voice.phones) fenemes.push_back(p + "1"), fenemes.push_back(p + "2");
  }
  // A phone of the voice by name: its vocabulary number, -1 for none (or a special symbol).
  int PhoneOf(const std::string& name) const {
    auto it = std::find(phones.begin(), phones.end(), name);
    return it == phones.end() || it - phones.begin() < 4 ? -1 : static_cast<int>(it - phones.begin());
  }
  int NumPhones() const { return static_cast<int>(phones.size()); }
  static int Feneme(int phone, int state) { return 2 * (phone - 4) + state - 1; }
  bool Voiced(const std::string& p) const {
    return std::find(voice.voicedPhones.begin(), voice.voicedPhones.end(), p) != voice.voicedPhones.end();
  }

  const VoiceDescription& voice;
  std::vector<std::string> phones;   // the special symbols, then the voice's phones
  std::vector<std::string> fenemes;  // states 1 and 2 of each of the voice's phones
  // From the recordings.
  size_t stems = 0;
  std::string stemList;
  std::vector<Half> halves;
  std::vector<std::vector<int8_t>> vectors;
  double pitchSum = 0;
  long pitchCount = 0;
  // The leaves: per feneme one per recorded context, then its default leaf.
  std::vector<std::set<int>> contexts;
  std::vector<std::map<int, int>> contextLeaf;
  std::vector<int> defaultLeaf;
  int leaves = 0;
};

// Recordings, marks and halves: each diphone of the voice's phones becomes a stem with its recording and
// its pitch marks, and gives its two halves. An error's text, empty when all was written.
std::string WriteRecordings(const std::string& folder, const std::vector<SourceDiphone>& source, VoicePlan& plan) {
  const VoiceDescription& voice = plan.voice;
  for (const SourceDiphone& d : source) {
    const int left = plan.PhoneOf(d.left), right = plan.PhoneOf(d.right);
    if (left < 0 || right < 0 || d.boundary == 0 || d.boundary >= d.samples.size()) continue;
    const int stem = static_cast<int>(++plan.stems);
    plan.stemList += d.name + "\n";
    wav_info w;
    w.sampleRate = voice.rate;
    w.samples = d.samples;
    if (!WriteNistFile(folder + "/wav/" + d.name + ".nist", w)) return "cannot write the recording " + d.name;
    // Marks: the epochs, voiced within a voiced phone; the period is the distance to the next epoch.
    const double boundaryTime = static_cast<double>(d.boundary) / voice.rate;
    std::string marks = "pitch marks of " + d.name + "\n#\n";
    std::vector<std::pair<double, double>> voicedMarks;  // time, period
    for (size_t i = 0; i < d.epochs.size(); ++i) {
      const double t = d.epochs[i];
      const double period = i + 1 < d.epochs.size() ? d.epochs[i + 1] - t : i > 0 ? t - d.epochs[i - 1] : 0.01;
      const bool v = plan.Voiced(t < boundaryTime ? d.left : d.right);
      marks += Format(v ? "%.6f 121 V ; %.6f\n" : "%.6f 121 U ; %.6f\n", t, period);
      if (v && period > 0) voicedMarks.emplace_back(t, period);
    }
    if (!Put(folder + "/marks/" + d.name + ".marks", marks)) return "cannot write the marks of " + d.name;
    const size_t spans[2][2] = {{0, d.boundary}, {d.boundary, d.samples.size()}};
    for (int k = 0; k < 2; ++k) {
      Half h;
      h.stem = stem;
      h.phone = k == 0 ? left : right;
      h.state = k == 0 ? 2 : 1;
      h.context = k == 0 ? right : left;
      h.start = spans[k][0];
      h.end = spans[k][1];
      double sum = 0;
      for (size_t n = h.start; n < h.end; ++n) sum += static_cast<double>(d.samples[n]) * d.samples[n];
      h.steps = sum / static_cast<double>(h.end - h.start);
      const double t0 = static_cast<double>(h.start) / voice.rate, t1 = static_cast<double>(h.end) / voice.rate;
      for (const auto& [t, period] : voicedMarks) {
        if (t < t0 || t >= t1) continue;
        if (h.startPitch == 0) h.startPitch = 1.0 / period;
        h.endPitch = 1.0 / period;
        plan.pitchSum += 1.0 / period;
        ++plan.pitchCount;
      }
      h.firstVector = static_cast<int>(plan.vectors.size());
      plan.vectors.push_back(BandVector(d.samples, h.start, voice.rate));
      h.lastVector = static_cast<int>(plan.vectors.size());
      plan.vectors.push_back(BandVector(d.samples, h.end > kWindow ? h.end - kWindow : 0, voice.rate));
      plan.halves.push_back(h);
    }
  }
  return "";
}

// Leaves: per feneme one leaf per recorded context, then its default leaf.
void NumberLeaves(VoicePlan& plan) {
  plan.contexts.assign(plan.fenemes.size(), {});
  for (const Half& h : plan.halves)
    plan.contexts[static_cast<size_t>(VoicePlan::Feneme(h.phone, h.state))].insert(h.context);
  plan.contextLeaf.assign(plan.fenemes.size(), {});
  plan.defaultLeaf.assign(plan.fenemes.size(), 0);
  int leaf = 0;
  for (size_t f = 0; f < plan.fenemes.size(); ++f) {
    for (int c : plan.contexts[f]) plan.contextLeaf[f][c] = leaf++;
    plan.defaultLeaf[f] = leaf++;
  }
  plan.leaves = leaf;
}

// Occurrence files: per half its context leaf and its default leaf; the two halves of a recording follow
// each other under one leaf kind, so that they join without cost. An error's text, empty when all was written.
std::string WriteOccurrences(const std::string& folder, VoicePlan& plan, size_t* occurrences) {
  *occurrences = 0;
  // Per stem its lines: the context lines of both halves (numbers 0, 1), then the default lines (3, 4).
  std::vector<std::vector<std::string>> occLines(plan.stems + 1, std::vector<std::string>(4));
  for (const Half& h : plan.halves) {
    const int second = h.state == 1 ? 1 : 0;
    const size_t f = static_cast<size_t>(VoicePlan::Feneme(h.phone, h.state));
    const int ids[2] = {plan.contextLeaf[f][h.context], plan.defaultLeaf[f]};
    for (int kind = 0; kind < 2; ++kind) {
      char line[256];
      snprintf(line, sizeof line, "%.6f 121 %.6f ; %s(%d) ; %d ; x ; %d ; %d ; %.3f ; %.3f ; %.3f ; x ; x ; x\n",
               static_cast<double>(h.end) / plan.voice.rate, static_cast<double>(h.start) / plan.voice.rate,
               plan.fenemes[f].c_str(), ids[kind], kind * 3 + second, h.firstVector, h.lastVector, h.steps,
               h.startPitch, h.endPitch);
      occLines[static_cast<size_t>(h.stem)][static_cast<size_t>(kind * 2 + second)] = line;
      ++*occurrences;
    }
  }
  size_t stem = 0;
  const std::string& stemList = plan.stemList;
  for (size_t p = 0, q; (q = stemList.find('\n', p)) != std::string::npos; p = q + 1) {
    const std::string name = stemList.substr(p, q - p);
    const std::vector<std::string>& l = occLines[++stem];
    const std::string text = "occurrences of " + name + "\n#\n" + l[0] + l[1] + l[2] + l[3];
    if (!Put(folder + "/occ/" + name + ".occ", text)) return "cannot write the occurrences of " + name;
  }
  return "";
}

// The symbol files, the phonegraphs and the questions.
struct SymbolTexts {
  std::string pnsp, fnsp, questions, graphs;
};
SymbolTexts SymbolTextsOf(const VoicePlan& plan) {
  SymbolTexts s;
  const int numPhones = plan.NumPhones();
  s.graphs = std::to_string(numPhones) + ":\n";
  for (const std::string& p : plan.phones) s.pnsp += p + "\n", s.questions += p + (p == "pau" ? " D$" : "") + " ;\n";
  for (const std::string& f : plan.fenemes) s.fnsp += f + "\n";
  for (int p = 0; p < numPhones; ++p) {
    const int states = p < 4 ? 0 : 2;
    s.graphs += std::to_string(p) + " = " + std::to_string(states + 1) + ":\n";
    for (int st = 0; st < states; ++st) {
      const int arc = VoicePlan::Feneme(p, st + 1);
      s.graphs += std::to_string(st) + " = " + std::to_string(st + 1) + ", 0:; 2: (" + std::to_string(st + 1) + ",  " +
                  std::to_string(arc) + ") (" + std::to_string(st + 1) + ",  " + std::to_string(arc) + ");\n";
    }
    s.graphs += "end\nend\n";
  }
  return s;
}

// The rank trees: per feneme a question on its recorded contexts, first beside it, then past a word boundary.
// An error's text, empty when they were written.
std::string WriteTrees(const std::string& folder, const VoicePlan& plan) {
  const int numPhones = plan.NumPhones();
  auto vocab = std::make_unique<Vocabulary>();
  for (const std::string& p : plan.phones) vocab->Add(p);
  auto q = std::make_unique<PRTreeQuestions>(std::move(vocab));
  // A sentence's edge ("D$") counts as a pause when the trees ask about a neighbour.
  const int pauseQuestion = plan.PhoneOf("pau");
  for (int p = 0; p < numPhones; ++p) q->AddQuestion(p == pauseQuestion ? std::vector<int>{p, 2} : std::vector<int>{p});
  DcsTree trees;
  trees.SetQuestions(std::move(q));
  const int boundary = 1;  // "|"
  for (size_t f = 0; f < plan.fenemes.size(); ++f) {
    const int n = static_cast<int>(plan.contexts[f].size());
    const int offset = f % 2 == 0 ? -1 : 1;  // state 1 asks before, state 2 after
    std::vector<DcsTree::Node> nodes;
    if (n > 0) {
      auto question = [](int offset, int q, int yes, int no) {
        DcsTree::Node d;
        d.type = 2, d.offset = static_cast<int8_t>(offset), d.question = static_cast<uint16_t>(q);
        d.yes = static_cast<int16_t>(yes), d.no = static_cast<int16_t>(no);
        return d;
      };
      const int leafBase = 1 + 2 * n, fallback = 1 + 3 * n;
      nodes.push_back(question(offset, boundary, 1 + n, 1));
      for (int pass = 0; pass < 2; ++pass) {
        int i = 0;
        for (int c : plan.contexts[f]) {
          nodes.push_back(question(offset * (pass + 1), c, leafBase + i, i + 1 < n ? 1 + pass * n + i + 1 : fallback));
          ++i;
        }
      }
      for (int i = 0; i <= n; ++i) nodes.push_back(DcsTree::Node{});
    } else {
      nodes.push_back(DcsTree::Node{});
    }
    if (!trees.AddTree(static_cast<int>(f), nodes)) return "the tree of " + plan.fenemes[f] + " is refused";
  }
  if (trees.leafCount() != plan.leaves) return "the trees number their leaves differently";
  if (trees.writeTree2File((folder + "/synth.tree").c_str()) != 0) return "cannot write the trees";
  return "";
}

// The vector list and the join statistics: one class per phone, from the vectors met where its two states
// meet.
struct JoinTexts {
  std::string vectors, matrix, means, stdevs;
};
JoinTexts JoinTextsOf(const VoicePlan& plan) {
  JoinTexts j;
  const int numPhones = plan.NumPhones();
  Append32(j.vectors, static_cast<int32_t>(plan.vectors.size()));
  for (const std::vector<int8_t>& v : plan.vectors) {
    Append32(j.vectors, kBands);
    j.vectors.append(reinterpret_cast<const char*>(v.data()), v.size());
  }
  Append32(j.matrix, numPhones);
  Append32(j.matrix, 1);
  for (int p = 0; p < numPhones; ++p) {
    for (int i = 0; i < 2 * (1 + numPhones); ++i) Append32(j.matrix, p);
  }
  Append32(j.means, numPhones), Append32(j.means, kBands);
  Append32(j.stdevs, numPhones), Append32(j.stdevs, kBands);
  for (int p = 0; p < numPhones; ++p) {
    double sum[2][kBands] = {}, sq[2][kBands] = {};
    int count[2] = {0, 0};
    for (const Half& h : plan.halves) {
      if (h.phone != p) continue;
      const int side = h.state == 1 ? 0 : 1;
      const std::vector<int8_t>& v = plan.vectors[static_cast<size_t>(side == 0 ? h.lastVector : h.firstVector)];
      ++count[side];
      for (int k = 0; k < kBands; ++k) sum[side][k] += v[static_cast<size_t>(k)], sq[side][k] += v[static_cast<size_t>(k)] * v[static_cast<size_t>(k)];
    }
    for (int k = 0; k < kBands; ++k) {
      double mean = 0, var = 0;
      for (int side = 0; side < 2; ++side) {
        if (count[side] == 0) continue;
        const double m = sum[side][k] / count[side];
        mean += side == 0 ? m : -m;
        var += std::max(0.0, sq[side][k] / count[side] - m * m);
      }
      if (count[0] == 0 || count[1] == 0) mean = 0, var = 100;
      AppendFloat(j.means, static_cast<float>(mean));
      AppendFloat(j.stdevs, static_cast<float>(std::max(1.0, std::sqrt(var))));
    }
  }
  return j;
}

// The runtime's phones, each with the voice's phone it is said as.
std::string RuntimePhoneMap(const VoicePlan& plan) {
  std::string map = "runtime phone, then the voice's phone for stress 0, 1 and 2\n#\n";
  for (const auto& [from, to] : plan.voice.runtimeMap) {
    if (plan.PhoneOf(to) >= 0 || to == "D$") map += from + " " + to + " " + to + " " + to + "\n";
  }
  return map;
}

// The voice's configuration, its pitch the mean of its voiced marks.
std::string SynthInfo(const VoicePlan& plan) {
  const VoiceDescription& voice = plan.voice;
  const long meanPitch = plan.pitchCount ? std::lround(plan.pitchSum / plan.pitchCount) : 100;
  char config[2048];
  snprintf(config, sizeof config,
           "SYNTH\n"
           "  DataSetName = \"%s\"\n  language = 0x%lx\n  sample_rate = %d\n  verbosity = 0\n"
           "  unvoiced_mark_spacing = 10\n  waveform_stems_fn = ./stems\n  phonegraphs_fn = ./phonegraphs\n"
           "  occ_file_dir = ./occ\n  output_mode = 0\n  synthesis_mode = 0x6000005\n  synthesis_mode2 = 0\n"
           "  FNSP = ./fnsp\n  PNSP = ./pnsp\n  synth.TreeType = Rank\n  synth.TreeName = ./synth.tree\n"
           "  synth.questions = ./questions\n  synth.phones = ./pnsp\n  map_fn = ./phonemap\n"
           "  vector_list_fn = ./vectors\n  join_matrix = ./join_matrix\n  join_means = ./join_means\n"
           "  join_stdevs = ./join_stdevs\n  wav_file_dir = ./wav\n  wav_file_ext = nist\n"
           "  mark_file_dir = ./marks\n  preload = 1\n  psla_time_samples = 512\n  volume = 1.0\n"
           "  integer_f0_value = %ld\n  MaxChunkForFastLoadBuild = 64\n  dur_factor = 0\n  phn_context_size = 2\n"
           "  tsispeed = 50\n  tsipitchbase = 50\n",
           voice.name.c_str(), voice.language, voice.rate, meanPitch);
  return config;
}

}  // namespace

bool CVoiceWriter::Fail(const std::string& why) {
  error_ = why;
  return false;
}

bool CVoiceWriter::Write(const std::string& folder, const VoiceDescription& voice,
                         const std::vector<SourceDiphone>& source) {
  for (const char* sub : {"", "/wav", "/occ", "/marks"}) {
    const std::string dir = folder + sub;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail("cannot create " + dir);
  }
  VoicePlan plan(voice);
  stems_ = leaves_ = occurrences_ = 0;
  std::string why = WriteRecordings(folder, source, plan);
  stems_ = plan.stems;
  if (!why.empty()) return Fail(why);
  if (stems_ == 0) return Fail("the source holds no diphone of the voice's phones");
  NumberLeaves(plan);
  leaves_ = static_cast<size_t>(plan.leaves);
  if (!(why = WriteOccurrences(folder, plan, &occurrences_)).empty()) return Fail(why);
  if (!(why = WriteTrees(folder, plan)).empty()) return Fail(why);
  const SymbolTexts symbols = SymbolTextsOf(plan);
  const JoinTexts join = JoinTextsOf(plan);
  const std::string map = RuntimePhoneMap(plan);
  const std::pair<const char*, const std::string*> files[] = {
      {"stems", &plan.stemList},    {"pnsp", &symbols.pnsp},      {"fnsp", &symbols.fnsp},
      {"phonegraphs", &symbols.graphs}, {"questions", &symbols.questions}, {"vectors", &join.vectors},
      {"join_matrix", &join.matrix}, {"join_means", &join.means}, {"join_stdevs", &join.stdevs},
      {"phonemap", &map},           {"COPYING", &voice.copying},  {"NOTICE", &voice.notice}};
  for (const auto& [name, text] : files) {
    if (!Put(folder + "/" + name, *text)) return Fail(std::string("cannot write ") + name);
  }
  if (!Put(folder + "/synthInfo", SynthInfo(plan))) return Fail("cannot write synthInfo");
  return true;
}

}  // namespace zelora::engine::voicebuild
