// Energy prediction: every acoustic leaf's requested energy (steps), from the leaf's mean steps or from the
// energy tree walked per state with the phone's context.
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"

namespace zelora::engine {

namespace {
constexpr const char* kEns = "CVandrelInst::comp_leaf_ens";
}  // namespace

int CVandrelInst::comp_leaf_ens_init() {
  ensReady_ = false;
  if (!GetSynthInfoFile("en.TreeName")) {
    ensReady_ = true;
    return 0;
  }
  if (verbosity & 0x1) cout_ << "Loading energy decision trees..." << coutEnd;
  if (LoadTreeMedians("en", "energy", "en_phn_context_size", enTree_, enLeaves_, enMedians_, enContext_)) return 1;
  if (verbosity & 0x40) {
    cout_ << "verbosity & 0x40 set : dumping energy tree information" << coutEnd;
    cout_ << "leaf  steps" << coutEnd;
    for (int i = 0; i < enLeaves_; ++i) cout_ << i << "  " << enMedians_[static_cast<size_t>(i)] << coutEnd;
  }
  ensReady_ = true;
  return 0;
}

int CVandrelInst::descend_energy_trees(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::descend_energy_trees";
  std::vector<syn_phone>& ph = sentence->phones;
  if (ph.empty()) {
    VLOG_ERROR(kMethod, "descend_energy_trees : No phones specified in sentence structure");
    return 1;
  }
  bool outOfRange = false;
  PhoneContext window;
  for (size_t i = 0; i < ph.size(); ++i) {
    const syn_phone& p = ph[i];
    if (p.firstLeaf < 0 || sentence->leaves[static_cast<size_t>(p.firstLeaf)].leafId == -1) continue;
    build_phone_context(*sentence, window, static_cast<int>(enContext_), static_cast<int>(i));
    const std::vector<int>& arcs = phonegraph.arcs[static_cast<size_t>(p.phone)];
    const char* name = spelling_of(1, p.phone);
    for (int s = 0; p.firstLeaf + s <= p.lastLeaf; ++s) {
      const int k = p.firstLeaf + s;
      const int feneme = static_cast<size_t>(s) < arcs.size() ? arcs[static_cast<size_t>(s)] : -1;
      const int e = enTree_->traverseRTD(feneme, window, this);
      outOfRange = outOfRange || e < 0 || e >= enLeaves_;
      sentence->leaves[static_cast<size_t>(k)].enLeafName =
          format("%s_%ld(%ld)E", name ? name : "?", static_cast<long>(s + 1), static_cast<long>(e));
      if (verbosity & 0x2) {
        cout_ << "phone : *" << (name ? name : "?") << "* en leaf : " << k << "  En leaf id: " << e << coutEnd;
      }
    }
  }
  if (outOfRange) {
    VLOG_ERROR(kMethod, "An out of range en_leaf_id occurred in this function");
    return 1;
  }
  return 0;
}

int CVandrelInst::en_comp_tree(syn_sentence* sentence, float factor, int leaf) {
  constexpr const char* kMethod = "CVandrelInst::en_comp_tree";
  syn_leaf& l = sentence->leaves[static_cast<size_t>(leaf)];
  const size_t open = l.enLeafName.find('(');
  if (open == std::string::npos) {
    VLOG_ERROR(kMethod, "energy leaf name has no ( in it!?");
    return 1;
  }
  const size_t close = l.enLeafName.find(')', open);
  if (close == std::string::npos) {
    VLOG_ERROR(kMethod, "energy leaf name has no ) in it!?");
    return 1;
  }
  const std::string number = l.enLeafName.substr(open + 1, close - open - 1);
  char* end = nullptr;
  const long e = strtol(number.c_str(), &end, 10);
  if (number.empty() || *end != '\0') {
    VLOG_ERROR(kMethod, "Problem interpreting energy leaf name %s", l.enLeafName.c_str());
    return 1;
  }
  if (e < 0 || e >= enLeaves_) {
    VLOG_ERROR(kMethod, "en_leaf_id %d is out of the acceptable range", static_cast<int>(e));
    return 1;
  }
  l.energy = (factor + 1) * enMedians_[static_cast<size_t>(e)];
  return 0;
}

int CVandrelInst::en_comp_basic(syn_sentence* sentence, float factor, int leaf) {
  syn_leaf& l = sentence->leaves[static_cast<size_t>(leaf)];
  const LeafEntry* e = CheckedLeaf(l, "CVandrelInst::en_comp_basic");
  if (!e) return 1;
  l.energy = (factor + 1) * e->meanSteps;
  return 0;
}

int CVandrelInst::comp_leaf_ens(syn_sentence* sentence) {
  std::vector<syn_leaf>& leaves = sentence->leaves;
  if (leaves.empty()) {
    VLOG_ERROR(kEns, "No leaves specified in sentence structure");
    return 1;
  }
  if (!baseInitialised) {
    VLOG_ERROR(kEns, "base_synth initialisation has not been successfully completed");
    return 1;
  }
  if (!ensReady_) {
    VLOG_ERROR(kEns, "comp_leaf_ens initialisation has not been successfully completed");
    return 1;
  }
  if (!(synthesisMode2 & 0x80)) {
    const bool tree = (synthesisMode & 0x2000) != 0;
    if (tree && !enTree_) {
      VLOG_ERROR(kEns, "Energy trees are asked for but the voice has no energy tree");
      return 1;
    }
    if (tree && descend_energy_trees(sentence) != 0) {
      VLOG_ERROR(kEns, "Problem descending energy trees");
      return 1;
    }
    for (size_t i = 0; i < leaves.size(); ++i) {
      if (leaves[i].leafId == -1) continue;
      const int k = static_cast<int>(i);
      if ((tree ? en_comp_tree(sentence, 0, k) : en_comp_basic(sentence, 0, k)) != 0) {
        VLOG_ERROR(kEns, "Problem computing energy of leaf %d", k);
        VLOG_ERROR(kEns, "Problem computing the energy of leaf %d", k);
        return 1;
      }
    }
  }
  if (verbosity & 0x8000) {
    for (const syn_leaf& l : leaves) {
      cout_ << " ac leaf : " << LeafName(l.leafId).c_str() << "  energy : "
            << l.energy << coutEnd;
    }
  }
  return 0;
}

}  // namespace zelora::engine
