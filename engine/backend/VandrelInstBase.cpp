// The base synthesiser's data: its settings, the phonegraphs, the stem list, and the voice-image forms of
// both. The phonegraph and stem files are outside input: phones, states and arcs are checked against the
// vocabularies, and a stem is a plain name (no "/" and no "..") of at most 255 characters.
#include <algorithm>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "tts/utility.h"

namespace zelora::engine {

namespace {

constexpr unsigned short kScheme = 31;
constexpr int kLine = 1024;
constexpr size_t kMaxStemName = 255;

class TextLines {
 public:
  explicit TextLines(const std::string& path) : file_(kScheme), f_(file_.Open(path.c_str(), "r")) {}
  ~TextLines() {
    if (f_) file_.Close(f_);
  }
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  bool open() const { return f_ != nullptr; }
  const char* next() { return file_.ReadLine(line_, kLine, f_); }
  // The next line holding ':', or null at the end.
  const char* nextWithColon() {
    while (const char* l = next()) {
      if (strchr(l, ':')) return l;
    }
    return nullptr;
  }

 private:
  tts::CipherFile file_;
  FILE* f_;
  char line_[kLine];
};

}  // namespace

bool IsPlainStem(const std::string& name) {
  return !name.empty() && name.size() <= kMaxStemName && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name != "." && name != "..";
}

int CVandrelInst::read_base_settings() {
  const char* method = "CVandrelInst::base_synth_init";
  auto required = [&](const char* key, long* out) {
    const long v = getSynthInfoInt(key, -10);
    if (v == -10 && !datasetReader()->getItem(key)) {
      VLOG_ERROR(method, "%s not specified in DDINF", key);
      return false;
    }
    *out = v;
    return true;
  };
  auto requiredText = [&](const char* key, std::string* out) {
    std::optional<std::string> v = getSynthInfoString(key, nullptr);
    if (!v) {
      VLOG_ERROR(method, "%s not specified in DDINF", key);
      return false;
    }
    *out = *v;
    return true;
  };
  BaseSettings& b = base;
  long rate = 0, smod = 0;
  if (!required("verbosity", &verbosity) || !required("sample_rate", &rate) ||
      !required("unvoiced_mark_spacing", &b.unvoicedMarkSpacing) || !requiredText("waveform_stems_fn", &b.waveformStemsFn) ||
      !requiredText("phonegraphs_fn", &b.phonegraphsFn) || !requiredText("occ_file_dir", &b.occFileDir)) {
    return 1;
  }
  if (rate <= 0 || rate > 200000) {
    VLOG_ERROR(method, "sample_rate %ld is not a usable rate", rate);
    return 1;
  }
  sampleRate = static_cast<int>(rate);
  if (std::optional<std::string> v = getSynthInfoString("output_stem", nullptr)) {
    outputStem = *v;
  } else {
    VLOG_WARN(method, "No output_stem specified, setting to temp");
    outputStem = "temp";
  }
  if (std::optional<std::string> v = getSynthInfoString("output_dir", nullptr)) {
    outputDir = *v;
  } else {
    VLOG_WARN(method, "No output_dir specified, setting to .");
    outputDir = ".";
  }
  if (!required("output_mode", &b.outputMode) || !required("synthesis_mode", &smod)) return 1;
  synthesisMode = b.synthesisModeAtInit = smod;
  b.synthesisMode1AtInit = getSynthInfoInt("synthesis_mode_1", smod);
  b.synthesisMode2AtInit = getSynthInfoInt("synthesis_mode_2", smod);
  if (!datasetReader()->getItem("synthesis_mode2")) VLOG_WARN(method, "synthesis_mode2 not specified in DDINF");
  synthesisMode2 = getSynthInfoInt("synthesis_mode2", 0);
  b.integerF0Value = getSynthInfoInt("integer_f0_value", -10);
  b.f0Smooth = getSynthInfoInt("f0_smooth", 0);
  b.f0Dru = getSynthInfoDouble("f0_dru", 0);
  b.f0Range = getSynthInfoDouble("f0_range", 2.0);
  b.xfadMsec = getSynthInfoDouble("xfad_msec", 10.0);
  b.synMethodButt = getSynthInfoInt("syn_method_butt", 0);
  b.f0Ref = getSynthInfoDouble("f0_ref", b.integerF0Value == -10 ? 150.0 : static_cast<double>(b.integerF0Value));
  b.f0Tc = getSynthInfoDouble("f0_tc", 0.063);
  b.f0Delay = getSynthInfoInt("f0_delay", 50);
  b.f0Cents = getSynthInfoDouble("f0_cents", 0);
  b.f0Start = getSynthInfoInt("f0_start", 1);
  b.f0End = getSynthInfoInt("f0_end", 1);
  b.f0Lo = getSynthInfoDouble("f0_lo", b.f0Ref * 0.5);
  b.f0Hi = getSynthInfoDouble("f0_hi", b.f0Ref * 2);
  b.f0Lim = getSynthInfoInt("f0_lim", 1);
  b.f0Default = getSynthInfoDouble("f0_default", 0);
  b.f0Cents1 = getSynthInfoDouble("f0_cents_1", b.f0Cents);
  b.f0Cents2 = getSynthInfoDouble("f0_cents_2", b.f0Cents);
  costs.spectTransWt = getSynthInfoDouble("spect_trans_wt", 0.25);
  b.sandwichThickness = getSynthInfoInt("sandwich_thickness", b.sandwichThickness);
  costs.unvoicedMarkSpacing = b.unvoicedMarkSpacing;
  if (!requiredText("FNSP", &b.fnsp) || !requiredText("PNSP", &b.pnsp)) return 1;
  if (std::optional<std::string> v = getSynthInfoString("occ_stats_fn", nullptr)) {
    b.occStatsFn = *v;
  } else {
    b.occStatsFn.clear();
    VLOG_WARN(method, "No usage stats file specified; using unsorted occurrences.");
  }
  b.useFastLoad = getSynthInfoInt("UseFastLoad", 1);
  return 0;
}

int CVandrelInst::load_phonegraphs(const std::string& path, int fenemes, const std::vector<std::string>& names) {
  const char* method = "CVandrelInst::load_phonegraphs";
  TextLines in(path);
  if (!in.open()) {
    VLOG_ERROR(method, "Problem opening phonegraphs file %s", path.c_str());
    return 1;
  }
  PhoneGraph g;
  const char* line = in.nextWithColon();
  if (!line || sscanf(line, "%d", &g.numPhones) != 1 || g.numPhones < 0 || g.numPhones > 32767) {
    VLOG_ERROR(method, "Problem reading in (sscanf) phonegraphs file");
    return 1;
  }
  g.arcs.assign(static_cast<size_t>(g.numPhones), {});
  g.numStates.assign(static_cast<size_t>(g.numPhones), 0);
  for (int i = 0; i < g.numPhones; ++i) {
    int phone = 0, value = 0;
    line = in.nextWithColon();
    if (!line) {
      VLOG_ERROR(method, " Problem reading in (fgets) phonegraphs file");
      return 1;
    }
    if (sscanf(line, "%d = %d", &phone, &value) != 2) {
      VLOG_ERROR(method, " Problem reading in (sscanf) phonegraphs file");
      return 1;
    }
    if (phone < 0 || phone >= g.numPhones) {
      VLOG_ERROR(method, " Problem reading in phonegraphs file - phone out of acceptable range");
      return 1;
    }
    const int states = value - 1;
    std::vector<int>& arcs = g.arcs[static_cast<size_t>(phone)];
    arcs.clear();
    for (int s = 0; s < states; ++s) {
      line = in.next();
      int n[6];
      if (!line) {
        VLOG_ERROR(method, "Problem reading in (stdioWrapper.cfgets) phonegraphs file");
        return 1;
      }
      if (sscanf(line, "%d = %d, 0:; 2: (%d,  %d) (%d,  %d);", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) {
        VLOG_ERROR(method, " Problem reading in (sscanf) phonegraphs file");
        return 1;
      }
      if (n[3] != n[5]) {
        VLOG_ERROR(method, "Different arcs used (%d & %d) on the same line in the phonegraphs file : bad news", n[3], n[5]);
        return 1;
      }
      if (n[3] < 0 || n[3] >= fenemes) {
        VLOG_ERROR(method, "Arc %d of phone %d lies outside the %d fenemes", n[3], phone, fenemes);
        return 1;
      }
      arcs.push_back(n[3]);
    }
    g.numStates[static_cast<size_t>(phone)] = states > 0 ? states : 0;
    in.next();
    in.next();
  }
  int last = -1;
  for (const std::vector<int>& a : g.arcs) {
    if (!a.empty()) last = a.back();
  }
  if (last + 1 != fenemes) {
    VLOG_ERROR(method, "(num_pgip_arcs+1) != number_of(FENEME).  Oh dear");
    return 1;
  }
  auto named = [&names](int p, const char* n) { return p < static_cast<int>(names.size()) && names[static_cast<size_t>(p)] == n; };
  g.fen2phn.assign(static_cast<size_t>(fenemes), -1);
  size_t most = 0;
  for (int p = 0; p < g.numPhones; ++p) {
    const std::vector<int>& arcs = g.arcs[static_cast<size_t>(p)];
    if (!named(p, "D$") && !named(p, "X")) most = std::max(most, arcs.size());
    if (named(p, "X")) continue;
    for (int arc : arcs) g.fen2phn[static_cast<size_t>(arc)] = p;
  }
  joinInternals = static_cast<int>(most) - 1;
  phonegraph = std::move(g);
  return 0;
}

int CVandrelInst::load_stems(const std::string& path) {
  const char* method = "CVandrelInst::load_stems";
  TextLines in(path);
  if (!in.open()) {
    VLOG_ERROR(method, "Problem opening stem file %s", path.c_str());
    return 1;
  }
  std::vector<std::string> names;
  while (const char* l = in.next()) {
    if (names.size() >= static_cast<size_t>(kMaxStems)) {
      VLOG_ERROR(method, "Sorry, not allowed more than 65534 waveform cells");
      return 1;
    }
    std::string name(l);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!IsPlainStem(name)) {
      VLOG_ERROR(method, " Problem reading in waveform_stems_fn");
      return 1;
    }
    names.push_back(std::move(name));
  }
  stems = std::move(names);
  return 0;
}

const std::string* CVandrelInst::stem_name(int stem) const {
  return stem >= 1 && static_cast<size_t>(stem) <= stems.size() ? &stems[static_cast<size_t>(stem - 1)] : nullptr;
}

}  // namespace zelora::engine
