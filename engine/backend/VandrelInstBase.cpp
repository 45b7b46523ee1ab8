// The base synthesiser's data: its settings, the phonegraphs, the stem list, and the voice-image forms of
// both. The phonegraph and stem files are outside input: phones, states and arcs are checked against the
// vocabularies, and a stem is a plain name (no "/" and no "..") of at most 255 characters.
#include <algorithm>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {

constexpr size_t kMaxStemName = 255;

// The next line holding ':', or false at the end.
bool NextWithColon(VoiceTextReader& in, std::string& line) {
  while (in.Next(line)) {
    if (line.find(':') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool IsPlainStem(const std::string& name) {
  return !name.empty() && name.size() <= kMaxStemName && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name != "." && name != "..";
}

int CVandrelInst::ReadBaseSettings() {
  const char* method = "CVandrelInst::base_synth_init";
  auto required = [&](const char* key, long* out) {
    const long v = getSynthInfoInt(key, -10);
    if (v == -10 && !DatasetReader()->getItem(key)) {
      VLOG_ERROR(method, "%s not specified in DDINF", key);
      return false;
    }
    *out = v;
    return true;
  };
  auto requiredText = [&](const char* key, std::string* out) {
    std::optional<std::string> v = GetSynthInfoFile(key);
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
  if (!DatasetReader()->getItem("synthesis_mode2")) VLOG_WARN(method, "synthesis_mode2 not specified in DDINF");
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
  if (std::optional<std::string> v = GetSynthInfoFile("occ_stats_fn")) {
    b.occStatsFn = *v;
  } else {
    b.occStatsFn.clear();
    VLOG_WARN(method, "No usage stats file specified; using unsorted occurrences.");
  }
  b.useFastLoad = getSynthInfoInt("UseFastLoad", 1);
  return 0;
}

int CVandrelInst::LoadPhonegraphs(const std::string& path, int fenemes, const std::vector<std::string>& names) {
  const char* method = "CVandrelInst::LoadPhonegraphs";
  VoiceTextReader in(kVoiceLineMax);
  if (!in.Open(path, &voiceFiles_)) {
    VLOG_ERROR(method, "Problem opening phonegraphs file %s", path.c_str());
    return 1;
  }
  PhoneGraph g;
  std::string line;
  if (!NextWithColon(in, line) || sscanf(line.c_str(), "%d", &g.numPhones) != 1 || g.numPhones < 0 || g.numPhones > 32767) {
    VLOG_ERROR(method, "Problem reading in (sscanf) phonegraphs file");
    return 1;
  }
  g.arcs.assign(static_cast<size_t>(g.numPhones), {});
  g.numStates.assign(static_cast<size_t>(g.numPhones), 0);
  for (int i = 0; i < g.numPhones; ++i) {
    int phone = 0, value = 0;
    if (!NextWithColon(in, line)) {
      VLOG_ERROR(method, " Problem reading in (fgets) phonegraphs file");
      return 1;
    }
    if (sscanf(line.c_str(), "%d = %d", &phone, &value) != 2) {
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
      int n[6];
      if (!in.Next(line)) {
        VLOG_ERROR(method, "Problem reading in (stdioWrapper.cfgets) phonegraphs file");
        return 1;
      }
      if (sscanf(line.c_str(), "%d = %d, 0:; 2: (%d,  %d) (%d,  %d);", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6) {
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
    in.Next(line);
    in.Next(line);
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

int CVandrelInst::LoadStems(const std::string& path) {
  const char* method = "CVandrelInst::LoadStems";
  VoiceTextReader in(kVoiceLineMax);
  if (!in.Open(path, &voiceFiles_)) {
    VLOG_ERROR(method, "Problem opening stem file %s", path.c_str());
    return 1;
  }
  std::vector<std::string> names;
  std::string l;
  while (in.Next(l)) {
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
  if (in.Failed()) {
    VLOG_ERROR(method, " Problem reading in waveform_stems_fn");
    return 1;
  }
  stems = std::move(names);
  return 0;
}

const std::string* CVandrelInst::StemName(int stem) const {
  return stem >= 1 && static_cast<size_t>(stem) <= stems.size() ? &stems[static_cast<size_t>(stem - 1)] : nullptr;
}

}  // namespace zelora::engine

namespace zelora::engine {

int CVandrelInst::base_synth_init() {
  const char* method = "CVandrelInst::base_synth_init";
  auto fail = [method](const char* message, const char* arg = nullptr) {
    if (arg) {
      VLOG_ERROR(method, message, arg);
    } else {
      VLOG_ERROR(method, "%s", message);
    }
    return 1;
  };
  baseInitialised = false;
  leafEntries = nullptr;
  // The settings.
  if (ReadBaseSettings() != 0) return 1;
  // The phone and feneme vocabularies.
  int fromImage = 0;
  phoneVocabulary = Vocabulary::create(this, (datasetDir_ + "/pnsp_Vocabulary").c_str(), &fromImage);
  if (!phoneVocabulary->init(base.pnsp.c_str(), this)) return fail("Problem loading the phone vocabulary %s", base.pnsp.c_str());
  fenemeVocabulary = Vocabulary::create(this, (datasetDir_ + "/fnsp_Vocabulary").c_str(), &fromImage);
  if (!fenemeVocabulary->init(base.fnsp.c_str(), this)) return fail("Problem loading the feneme vocabulary %s", base.fnsp.c_str());
  // The phonegraphs.
  if (verbosity & 0x1) cout_ << "Loading phonegraphs_fn file " << base.phonegraphsFn.c_str() << coutEnd;
  std::vector<std::string> names;
  for (int p = 0; p < number_of(1); ++p) names.emplace_back(spelling_of(1, p));
  if (LoadPhonegraphs(base.phonegraphsFn, number_of(2), names) != 0) return 1;
  // The synthesis tree.
  if (verbosity & 0x1) cout_ << "Loading decision trees..." << coutEnd;
  synthTree = DcsTree::create(this, (datasetDir_ + "/synth_tree").c_str(), &fromImage);
  if (!synthTree) return fail("DCSTree new failed for 'synth'");
  synthTree = std::make_unique<DcsTree>("synth", this, 0);
  if (synthTree->Status() == 0) return fail("DCSTree init failed for 'synth'");
  // The stems, and the voice arena they are counted in.
  if (!voiceArena.Open(*this)) return fail("Problem opening the voice database");
  if (verbosity & 0x1) cout_ << "Loading waveform_stems_fn file " << base.waveformStemsFn.c_str() << coutEnd;
  if (LoadStems(base.waveformStemsFn) != 0) return 1;
  uint32_t countBlock = 0;
  const int cr = voiceArena.Block(1, sizeof(int32_t), (datasetDir_ + "/num_stems").c_str(), &countBlock);
  if (cr == 2) return fail("Problem allocating stem pointer array");
  int32_t* storedCount = voiceArena.At<int32_t>(countBlock);
  if (cr == 0) {
    *storedCount = static_cast<int32_t>(stems.size());
  } else if (*storedCount != static_cast<int32_t>(stems.size())) {
    return fail("The voice image was built for another stem list than %s", base.waveformStemsFn.c_str());
  }
  // The occurrence table.
  if (occInfo.Init(voiceArena, static_cast<int>(stems.size()), (datasetDir_ + "/occurrence_info").c_str()) == 2) {
    return fail("Problem allocating occurrence_info array");
  }
  // The leaf array, one entry per leaf of the synthesis tree.
  const int n = synthTree->leafCount(this);
  if (verbosity & 0x2) cout_ << "number of leafs in tree " << n << coutEnd;
  const int made = InitLeafArray(n);
  if (made == 2) return 1;
  uint32_t largestBlock = 0;
  if (voiceArena.Block(1, sizeof(int32_t), (datasetDir_ + ".largest_core_vec").c_str(), &largestBlock) == 2) {
    return fail("synth: Problem accessing pcorevec global memory from CMM.");
  }
  int32_t* largest = voiceArena.At<int32_t>(largestBlock);
  if (made == 0) {
    // The leaf names.
    for (int k = 0; k < n; ++k) {
      const char* feneme = spelling_of(2, synthTree->findRankLeaf(k, this));
      char name[64];
      snprintf(name, sizeof name, "%s(%d)", feneme ? feneme : "", k);
      if (strlen(name) > 12) return fail("leaf_name %s should not be more than 12 characters long", name);
      leafs.SetName(k, name);
    }
    // The occurrence files.
    if (verbosity & 0x1) cout_ << "Loading occurrence files ..." << coutEnd;
    for (size_t s = 1; s <= stems.size(); ++s) {
      const std::string path = base.occFileDir + "/" + stems[s - 1] + ".occ";
      if (load_occ_file(static_cast<int>(s), path, 0) != 0) return fail("Problem reading in occurrence file %s", path.c_str());
    }
    // Only truly adjacent occurrences of a recording count as contiguous.
    occInfo.CutLinks();
    // The largest vector, the sorted occurrences and the leaf statistics.
    *largest = static_cast<int32_t>(largestVector);
    if (!base.occStatsFn.empty() && sort_base_leaf_occs(base.occStatsFn) != 0) return fail("Error sorting the occurrences");
    if (set_base_leaf_occs() != 0) return fail("Problem setting up base leaf occurrence arrays");
    ComputeLeafStats();
  } else {
    largestVector = *largest;
  }
  // Each leaf's state, phone and median rules.
  if (made == 0) {
    for (int k = 0; k < n; ++k) {
      LeafEntry* e = leafs.Entry(k);
      const int feneme = synthTree->findRankLeaf(k, this);
      const char* fname = spelling_of(2, feneme);
      const size_t len = fname ? strlen(fname) : 0;
      e->state = static_cast<uint8_t>(len && isdigit(static_cast<unsigned char>(fname[len - 1])) ? fname[len - 1] - '0' : 0);
      e->phone = static_cast<int16_t>(feneme >= 0 && static_cast<size_t>(feneme) < phonegraph.fen2phn.size()
                                          ? phonegraph.fen2phn[static_cast<size_t>(feneme)]
                                          : -1);
      ApplyMedianRules(e);
    }
    for (int k = -1; k < n; ++k) leafs.Entry(k)->usableCount = leafs.Entry(k)->occurrenceCount;
  }
  // An image rewritten with a voice extension holds the extension's stems after the voice's.
  if (made == 1 && ExtensionFromImage() != 0) return 1;
  numLeaves = n;
  leafEntries = leafs.getEntries();
  // Pitch deltas wanted by every leaf are loaded with the voice.
  if ((synthesisMode2 & 0x8000) && load_pitch_deltas() != 0) return fail("Problem loading pitch deltas");
  // The leaf array dump.
  if (verbosity & 0x4) DumpLeafArray(/*marks=*/false);
  // Ready.
  baseInitialised = true;
  return 0;
}

}  // namespace zelora::engine
