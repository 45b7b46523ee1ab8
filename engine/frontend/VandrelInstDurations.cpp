// Duration prediction: the duration factor, the duration trees (state or phone trees refined by the aux
// tree's 25 context features), the runtime's own phone durations and the acoustic leaves' statistics.
#include <cmath>
#include <cstring>

#include "EngineLog.h"
#include "MedianFile.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"
#include "zelora/log.h"

namespace zelora::engine {

namespace {
constexpr const char* kDurationsInit = "CVandrelInst::comp_leaf_durs_init";
constexpr const char* kDurs = "CVandrelInst::comp_leaf_durs";
constexpr int kPosSlots = 256;
constexpr size_t kMaxTag = 31;
const char* const kDefaultTags[] = {"",    "det",  "noun",      "dem",      "prep",  "adj",  "adv",  "interj",
                                    "undef", "aux", "pro",       "verb",     "conj",  "noun_verb", "verb_adj",
                                    "not", "quant", "postpos",   "wh",       "noun_adj", "there", "other"};
}  // namespace

int CVandrelInst::pos_index(const char* tag) const {
  for (size_t i = 0; tag && i < posMap_.size(); ++i) {
    if (posMap_[i] == tag) return static_cast<int>(i);
  }
  return 257;
}

int CVandrelInst::voicing(int phone) {
  if (phone < 0 || phone >= numTags_ || static_cast<size_t>(phone) >= voicingMap_.size()) {
    VLOG_ERROR("CVandrelInst::voicing", "Phone number %d exceeds voicing table size", phone);
    return 1;
  }
  return voicingMap_[static_cast<size_t>(phone)];
}

int CVandrelInst::broadclass(int phone) {
  if (phone < 0 || phone >= numTags_ || static_cast<size_t>(phone) >= broadclassMap_.size()) {
    VLOG_ERROR("CVandrelInst::broadclass", "Phone number %d exceeds broadclass table size", phone);
    return 1;
  }
  return broadclassMap_[static_cast<size_t>(phone)];
}

template <class T>
int CVandrelInst::LoadTreeMedians(const char* name, const char* kind, const char* contextItem,
                                  std::unique_ptr<DcsTree>& tree, int& leaves, std::vector<T>& medians, long& context) {
  const char* method = format("CVandrelInst::comp_leaf_%ss_init", name);
  tree = std::make_unique<DcsTree>(name, this, 0);
  if (tree->Status() == 0) {
    VLOG_ERROR(method, "DCSTree init failed for '%s'", name);
    tree.reset();
    return 1;
  }
  leaves = tree->leafCount(this);
  const std::string item = std::string(name) + ".medians";
  const std::optional<std::string> file = GetSynthInfoFile(item.c_str());
  if (!file) {
    VLOG_ERROR(method, "%c%s medians not specified in the DDINF", toupper(kind[0]), kind + 1);
    return 1;
  }
  switch (ReadMedianFile(voiceFiles_, *file, leaves, &medians)) {
    case MedianResult::kOk:
      break;
    case MedianResult::kCannotOpen:
      VLOG_ERROR(method, "Problem opening input file %s", file->c_str());
      return 1;
    case MedianResult::kCannotRead:
      VLOG_ERROR(method, "Problem reading number of %s medians from disk.", kind);
      return 1;
    case MedianResult::kMismatch:
      VLOG_ERROR(method, "Number of leaves in %s tree doesn't", kind);
      VLOG_ERROR(method, "match number of medians in %s_medians file", name);
      return 1;
  }
  context = getSynthInfoInt(contextItem, -10);
  if (context == -10) {
    VLOG_ERROR(method, "%s not specified in DDINF", contextItem);
    return 1;
  }
  if (context < 0 || context > PhoneContext::kMaxHalfWidth) {
    VLOG_ERROR(method, "%s %ld is outside 0..499", contextItem, context);
    return 1;
  }
  return 0;
}
template int CVandrelInst::LoadTreeMedians<int32_t>(const char*, const char*, const char*, std::unique_ptr<DcsTree>&,
                                                    int&, std::vector<int32_t>&, long&);
template int CVandrelInst::LoadTreeMedians<float>(const char*, const char*, const char*, std::unique_ptr<DcsTree>&,
                                                  int&, std::vector<float>&, long&);

int CVandrelInst::comp_leaf_durs_init() {
  dursReady_ = false;
  const double factor = getSynthInfoDouble("dur_factor", -11.0);
  if (factor < -10) {
    VLOG_ERROR(kDurationsInit, "dur_factor not specified in DDINF");
    return 1;
  }
  durFactor_ = static_cast<float>(factor);
  if (GetSynthInfoFile("dur.TreeName")) {
    if (LoadTreeMedians("dur", "duration", "dur_phn_context_size", durTree_, durLeaves_, durMedians_, durContext_)) {
      return 1;
    }
    if (verbosity & 0x40) {
      cout_ << "verbosity & 0x40 set : dumping duration tree information (times in samples and ms)" << coutEnd;
      cout_ << "leaf  median_samples  median_ms" << coutEnd;
      for (int i = 0; i < durLeaves_; ++i) {
        const int m = durMedians_[static_cast<size_t>(i)];
        cout_ << i << "  " << m << "  " << samp2time(m) * 1000.0 << coutEnd;
      }
    }
  }
  // The part-of-speech map.
  posMap_.assign(kPosSlots, std::string());
  if (const std::optional<std::string> posFile = GetSynthInfoFile("pos_list_file")) {
    VoiceTextReader reader(1023);
    if (!reader.Open(*posFile, &voiceFiles_)) {
      VLOG_ERROR(kDurationsInit, "Cannot open Part-Of-Speech file %s", posFile->c_str());
    } else {
      std::string line;
      int lines = 0;
      while (reader.Next(line)) {
        std::vector<std::string> f;
        SplitTokens(line, f);
        if (f.empty()) continue;
        if (++lines > kPosSlots) {
          cout_ << "Number of Part-Of-Speech tags exceed pre-defined limit of " << kPosSlots << ". Rest ignored."
                << coutEnd;
          break;
        }
        char* end = nullptr;
        const long slot = f.size() >= 2 ? strtol(f[1].c_str(), &end, 10) : -1;
        if (f.size() < 2 || end == f[1].c_str() || slot < 0 || slot >= kPosSlots || f[0].size() > kMaxTag) {
          VLOG_ERROR(kDurationsInit, "The part-of-speech line \"%s\" is refused: a tag of at most 31 characters and a slot "
                            "0..255 are needed", line.c_str());
          continue;
        }
        posMap_[static_cast<size_t>(slot)] = f[0];
      }
      if (reader.Failed()) VLOG_ERROR(kDurationsInit, "%s", reader.Error().c_str());
    }
  } else {
    cout_ << "WARNING: Part-Of-Speech file parameter \"pos_list_file\" not specified in synthInfo. Using US-English "
             "defaults."
          << coutEnd;
    for (size_t i = 0; i < std::size(kDefaultTags); ++i) posMap_[i] = kDefaultTags[i];
  }
  if (synthesisMode & 0x8000000) {
    // Voicing and broad-class maps; failures are logged and initialisation goes on.
    voicingMap_.assign(kPosSlots, 0);
    broadclassMap_.assign(kPosSlots, 0);
    numTags_ = 0;
    const std::optional<std::string> mapFile = GetSynthInfoFile("aux_dur_map_file");
    VoiceTextReader reader(1023);
    if (!mapFile) {
      VLOG_ERROR(kDurationsInit, "Pnsp, voice, and broadclass list file (\"aux_dur_list_file\") not specified");
    } else if (!reader.Open(*mapFile, &voiceFiles_)) {
      VLOG_ERROR(kDurationsInit, "Cannot open Voicing map file %s", mapFile->c_str());
    } else {
      std::string line;
      while (reader.Next(line)) {
        char name[1024];
        int v = 0, c = 0;
        if (sscanf(line.c_str(), "%1023s %d %d", name, &v, &c) != 3) continue;
        if (numTags_ >= kPosSlots) {
          zelora::log::Writef("Number of items in %s exceeds pre-defined limit of %d. Rest ignored.\n", mapFile->c_str(),
                  kPosSlots);
          break;
        }
        const char* expected = spelling_of(1, numTags_);
        if (!expected || strcmp(expected, name) != 0) {
          VLOG_ERROR(kDurationsInit, "Phone order in %s does NOT match phone order in PNSP file. Please re-order.",
                     mapFile->c_str());
          break;
        }
        voicingMap_[static_cast<size_t>(numTags_)] = v;
        broadclassMap_[static_cast<size_t>(numTags_)] = c;
        ++numTags_;
      }
      if (reader.Failed()) VLOG_ERROR(kDurationsInit, "%s", reader.Error().c_str());
    }
    // The aux duration tree with its leaf durations and spreads.
    auxReady_ = false;
    auxDurTree_ = std::make_unique<DcsTree>("aux_dur_tree", this, 0);
    if (auxDurTree_->Status() == 0) {
      VLOG_ERROR(kDurationsInit, "DCSTree init failed for 'aux_dur_tree'");
      auxDurTree_.reset();
    } else {
      auxLeaves_ = auxDurTree_->leafCount(this);
      auxScale_ = getSynthInfoDouble("duration_linear_scale_factor", 1.0);
      const std::optional<std::string> leafFile = GetSynthInfoFile("aux_leaf_durations");
      VoiceTextReader leaves(1023);
      if (!leafFile || !leaves.Open(*leafFile, &voiceFiles_)) {
        VLOG_ERROR(kDurationsInit, "cannot open aux leaf durs file %s", leafFile ? leafFile->c_str() : "(none)");
      } else {
        auxDur_.clear();
        auxSpread_.clear();
        auxNormaliser_ = 0;
        std::string line;
        while (static_cast<int>(auxDur_.size()) < auxLeaves_ && leaves.Next(line)) {
          float d = 0, s = 0;
          if (sscanf(line.c_str(), "%f %f", &d, &s) != 2) continue;
          if (s < 0.0001f) {
            s = 0.0001f;
          } else if (1.0 / s > auxNormaliser_) {
            auxNormaliser_ = 1.0 / s;
          }
          auxDur_.push_back(d);
          auxSpread_.push_back(s);
        }
        if (static_cast<int>(auxDur_.size()) < auxLeaves_) {
          VLOG_ERROR(kDurationsInit, "The aux leaf durations file %s holds fewer than %d leaves", leafFile->c_str(), auxLeaves_);
        } else {
          auxReady_ = numTags_ > 0;
        }
      }
    }
  }
  dursReady_ = true;
  return 0;
}

std::vector<std::array<int, 25>> CVandrelInst::AuxFeatures(const syn_sentence& sentence) {
  std::vector<std::array<int, 25>> rows;
  const druSprPhrase* phrase = sentence.druphrase.get();
  if (!phrase) return rows;
  const std::vector<syn_phone>& ph = sentence.phones;
  const int n = static_cast<int>(ph.size());
  const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$");
  auto at = [&](int i) { return i >= 0 && i < n ? static_cast<int>(ph[static_cast<size_t>(i)].phone) : 0; };
  int a = 2;
  const std::vector<druSprWord>& words = phrase->words;
  for (size_t w = 0; w < words.size(); ++w) {
    const druSprWord& word = words[w];
    if (word.label == "SIL") continue;
    int before = 0, after = 0;
    for (size_t k = w; k-- > 0;) before += words[k].phraseNumber == word.phraseNumber;
    for (size_t k = w + 1; k < words.size(); ++k) {
      after += words[k].label != "SIL" && words[k].phraseNumber == word.phraseNumber;
    }
    const std::string& info = word.phraseInfo;
    const int punct = info.find(',') != std::string::npos   ? 1
                      : info.find('.') != std::string::npos ? 2
                      : info.find('!') != std::string::npos ? 3
                      : info.find('?') != std::string::npos ? 4
                                                           : 5;
    const int syllables = static_cast<int>(word.syllables.size());
    for (int s = 0; s < syllables; ++s) {
      const druSprSyllable& syl = word.syllables[static_cast<size_t>(s)];
      for (size_t p = 0; p < syl.phones.size(); ++p) {
        int l1 = at(a - 1), l2 = a > 2 ? at(a - 2) : 0;
        if (l1 == bar) {
          l1 = at(a - 2);
          if (a > 2) {
            l2 = at(a - 3);
            if (l2 == bar && a > 3) l2 = at(a - 4);
          }
        }
        if (l2 == bar && a > 2) l2 = at(a - 3);
        int r1 = at(a + 1), r2 = a < n - 3 ? at(a + 2) : 0;
        if (r1 == bar) {
          r1 = at(a + 2);
          if (a < n - 3) {
            r2 = at(a + 3);
            if (r2 == bar && a < n - 4) r2 = at(a + 4);
          }
        }
        if (r2 == bar && a < n - 3) r2 = at(a + 3);
        const int cur = at(a);
        std::array<int, 25> r = {syllables - s - 1, s, syllables, syl.stress,
                                 l2, voicing(l2), broadclass(l2), l1, voicing(l1), broadclass(l1),
                                 cur, voicing(cur), broadclass(cur), r1, voicing(r1), broadclass(r1),
                                 r2, voicing(r2), broadclass(r2), word.stress + 3, before, after,
                                 pos_index(word.label.c_str()), punct, punct};
        for (int& v : r) ++v;
        rows.push_back(r);
        ++a;
        while (a < n - 1 && (at(a) == bar || at(a) == pause)) ++a;
        if (a > n - 1) a = n - 1;
      }
    }
  }
  return rows;
}

int CVandrelInst::AuxStep(syn_sentence* sentence, syn_phone& phone, const std::array<int, 25>& row) {
  PhoneContext window;
  window.Reset(12);
  for (int i = 0; i < 25; ++i) window.At(i - 12) = static_cast<int16_t>(std::min(row[static_cast<size_t>(i)], 32767));
  const int tree = auxDurTree_->Order().empty() ? -1 : auxDurTree_->Order().front();
  const int a = auxDurTree_->traverseRTD(tree, window, this);
  if (a < 0 || a >= auxLeaves_ || static_cast<size_t>(a) >= auxDur_.size()) {
    VLOG_ERROR(kDurs, "aux_dur_leaf_id %d is out of the acceptable range", a);
    return 1;
  }
  const int before = phone.duration;
  phone.duration = time2samp(static_cast<float>(auxScale_ * auxDur_[static_cast<size_t>(a)]));
  phone.weight = static_cast<float>(1.0 / (auxSpread_[static_cast<size_t>(a)] + 0.00001) /
                                    (auxNormaliser_ > 0 ? auxNormaliser_ : 1.0));
  for (int k = phone.firstLeaf; k >= 0 && k <= phone.lastLeaf; ++k) {
    sentence->leaves[static_cast<size_t>(k)].weight = phone.weight;
  }
  if (verbosity & 0x2) {
    cout_ << " aux leaf : " << a << "  duration before : " << before << "  after : " << phone.duration
          << "  weight : " << phone.weight << "  features :";
    for (int v : row) cout_ << " " << v;
    cout_ << coutEnd;
  }
  return 0;
}

int CVandrelInst::descend_phone_duration_trees(syn_sentence* sentence) {
  return DescendDurationTrees(sentence, /*states=*/false);
}

int CVandrelInst::descend_state_duration_trees(syn_sentence* sentence) {
  return DescendDurationTrees(sentence, /*states=*/true);
}

// The phone trees walk the duration tree from the phone's root; the state trees walk it from every state's
// feneme and keep the tree leaf in the leaf's duration until comp_this_state_dur. Both then take the aux step.
int CVandrelInst::DescendDurationTrees(syn_sentence* sentence, bool states) {
  const char* method =
      states ? "CVandrelInst::descend_state_duration_trees" : "CVandrelInst::descend_phone_duration_trees";
  std::vector<syn_phone>& ph = sentence->phones;
  if (ph.empty()) {
    VLOG_ERROR(method, "%s : No phones specified in sentence structure", method + strlen("CVandrelInst::"));
    return 1;
  }
  const std::vector<std::array<int, 25>> rows = AuxFeatures(*sentence);
  size_t row = 0;
  PhoneContext window;
  for (size_t i = 0; i < ph.size(); ++i) {
    syn_phone& p = ph[i];
    if (p.firstLeaf < 0 || sentence->leaves[static_cast<size_t>(p.firstLeaf)].leafId == -1) continue;
    build_phone_context(*sentence, window, static_cast<int>(durContext_), static_cast<int>(i));
    const std::vector<int>& arcs = phonegraph.arcs[static_cast<size_t>(p.phone)];
    const char* name = spelling_of(1, p.phone);
    const int walks = states ? p.lastLeaf - p.firstLeaf + 1 : 1;
    for (int s = 0; s < walks; ++s) {
      const int root = !states ? p.phone : static_cast<size_t>(s) < arcs.size() ? arcs[static_cast<size_t>(s)] : -1;
      const int d = durTree_->traverseRTD(root, window, this);
      if (d < 0 || d >= durLeaves_) {
        VLOG_ERROR(method, "dur_leaf_id %d is out of the acceptable range", d);
        VLOG_ERROR(method, "Problem computing duration of phone %d", static_cast<int>(i));
        return 1;
      }
      if (states) {
        syn_leaf& l = sentence->leaves[static_cast<size_t>(p.firstLeaf + s)];
        l.duration = d;
        l.durLeafName = format("%s_%ld(%ld)D", name ? name : "?", static_cast<long>(s + 1), static_cast<long>(d));
      }
      p.duration = durMedians_[static_cast<size_t>(d)];
      if (verbosity & 0x2) cout_ << "phone : *" << (name ? name : "?") << "*  dur leaf : " << d << coutEnd;
    }
    if (row >= rows.size()) {
      VLOG_ERROR(method, "The phrase record has fewer phones than the sentence (phone %d)", static_cast<int>(i));
      return 1;
    }
    if (AuxStep(sentence, p, rows[row++]) != 0) return 1;
  }
  return 0;
}

const LeafEntry* CVandrelInst::CheckedLeaf(const syn_leaf& leaf, const char* method) const {
  const LeafEntry* e = leaf.leafId >= 0 ? LeafEntryOf(leaf.leafId) : nullptr;
  if (!e) VLOG_ERROR(method, "leaf_id %d is out of the acceptable range", leaf.leafId);
  return e;
}

int CVandrelInst::dur_comp_basic(syn_sentence* sentence, float factor, int leaf) {
  syn_leaf& l = sentence->leaves[static_cast<size_t>(leaf)];
  const LeafEntry* e = CheckedLeaf(l, "CVandrelInst::dur_comp_basic");
  if (!e) return 1;
  l.duration = static_cast<int32_t>(e->meanDuration + factor * e->durationDeviation);
  return 0;
}

int CVandrelInst::comp_this_state_dur(syn_sentence* sentence, float factor, int leaf) {
  syn_leaf& l = sentence->leaves[static_cast<size_t>(leaf)];
  if (l.leafId == -1) return 0;
  if (synthesisMode & 0x20) {
    const int d = l.duration;
    if (d < 0 || d >= durLeaves_) {
      VLOG_ERROR("CVandrelInst::comp_this_state_dur", "dur_leaf_id %d is out of the acceptable range", d);
      return 1;
    }
    l.duration = static_cast<int32_t>(durMedians_[static_cast<size_t>(d)] * (factor + 1));
    return 0;
  }
  return dur_comp_basic(sentence, factor, leaf);
}

int CVandrelInst::comp_leaf_durs(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  std::vector<syn_phone>& ph = sentence->phones;
  if (leaves.empty()) {
    VLOG_ERROR(kDurs, "No leaves specified in sentence structure");
    return 1;
  }
  if (!baseInitialised) {
    VLOG_ERROR(kDurs, "base_synth initialisation has not been successfully completed");
    return 1;
  }
  if (!dursReady_) {
    VLOG_ERROR(kDurs, "comp_leaf_durs initialisation has not been successfully completed");
    return 1;
  }
  const int bar = reverse_spelling_of(1, "|"), pause = reverse_spelling_of(1, "D$"), x = reverse_spelling_of(1, "X");
  auto finish = [&]() {
    long total = 0;
    for (const syn_leaf& l : leaves) total += l.duration > 0 ? l.duration : 0;
    sentence->total_leaf_duration_samples = static_cast<int32_t>(total);
    if (verbosity & 0x2000) {
      for (const syn_phone& p : ph) {
        const char* name = spelling_of(1, p.phone);
        cout_ << " phone : " << (name ? name : "?") << "  duration : " << p.duration << coutEnd;
      }
      cout_ << "sentence total_leaf_duration_samples = " << total << "  time = " << samp2time(total) << coutEnd;
    }
    if (verbosity & 0x2) {
      for (const syn_leaf& l : leaves) {
        cout_ << " ac leaf : " << LeafName(l.leafId).c_str() << "  duration : " << l.duration << coutEnd;
      }
      cout_ << "sentence total_leaf_duration_samples = " << total << "  time = " << samp2time(total) << coutEnd;
    }
    return 0;
  };
  if (synthesisMode2 & 0x40) return finish();
  const bool runtimeAll = (synthesisMode & 0x1000000) || (synthesisMode & 0x2000000) || (synthesisMode2 & 0x2);
  if (sentence->druphrase && !(synthesisMode & 0x20000000)) {
    const std::vector<int>& durs = sentence->druphrase->phone_durs;
    for (size_t i = 0; i < ph.size() && i < durs.size(); ++i) {
      if (runtimeAll || ph[i].phone == pause || ph[i].phone == x || ph[i].phone == bar) ph[i].duration = durs[i];
    }
  }
  if (runtimeAll && !sentence->druphrase) {
    VLOG_ERROR(kDurs, "Problem - trying to use dru durations with non-dru phones");
    return 1;
  }
  if (synthesisMode & 0x20) {
    if (!durTree_ || !auxDurTree_ || !auxReady_) {
      VLOG_ERROR(kDurs, "State duration trees are asked for but the duration or aux trees are not loaded");
      return 1;
    }
    if (descend_state_duration_trees(sentence) != 0) {
      VLOG_ERROR(kDurs, "Problem descending state duration trees");
      return 1;
    }
  }
  if (synthesisMode & 0x8000000) {
    if (!durTree_ || !auxDurTree_ || !auxReady_) {
      VLOG_ERROR(kDurs, "Phone duration trees are asked for but the duration or aux trees are not loaded");
      return 1;
    }
    if (descend_phone_duration_trees(sentence) != 0) {
      VLOG_ERROR(kDurs, "Problem descending phone duration trees");
      return 1;
    }
  }
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (comp_this_state_dur(sentence, durFactor_, static_cast<int>(i)) != 0) {
      VLOG_ERROR(kDurs, "Problem computing duration of leaf %d", static_cast<int>(i));
      VLOG_ERROR(kDurs, "Problem computing the duration of leaf %d", static_cast<int>(i));
      return 1;
    }
  }
  for (const syn_phone& p : ph) {
    if (p.firstLeaf >= 0 && leaves[static_cast<size_t>(p.firstLeaf)].leafId == -1) {
      leaves[static_cast<size_t>(p.firstLeaf)].duration = p.duration;
    }
  }
  if (synthesisMode & 0x4) {
    if (ph.empty()) {
      VLOG_ERROR(kDurs, "synthesis_mode & 4 set but no phones specified in sentence structure");
      return 1;
    }
    for (const syn_phone& p : ph) {
      if (p.phone == bar || p.firstLeaf < 0) continue;
      long sum = 0;
      for (int k = p.firstLeaf; k <= p.lastLeaf; ++k) sum += leaves[static_cast<size_t>(k)].duration;
      long scaled = 0;
      for (int k = p.firstLeaf; k <= p.lastLeaf; ++k) {
        int32_t& d = leaves[static_cast<size_t>(k)].duration;
        d = sum != 0 && p.duration != 0 ? static_cast<int32_t>(static_cast<double>(d) * p.duration / sum) : 0;
        scaled += d;
      }
      leaves[static_cast<size_t>(p.lastLeaf)].duration += static_cast<int32_t>(p.duration - scaled);
    }
  }
  return finish();
}

int CVandrelInst::duration_command(const char* text) {
  std::vector<std::string> w;
  const int r = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (r != 0) return r;
  if (w[0] != "dfac") return 2;
  char* end = nullptr;
  const float f = strtof(w[1].c_str(), &end);
  if (end == w[1].c_str()) {
    VLOG_ERROR("CVandrelInst::duration_command", "Problem interpreting duration factor.");
    return 1;
  }
  durFactor_ = f;
  if (verbosity & 0x1) cout_ << "Setting duration factor to " << f << coutEnd;
  return 0;
}

}  // namespace zelora::engine
