// Unit selection: a Viterbi search over one column of candidate occurrences per leaf, pruned by a beam and a
// transition cap. As soon as every path agrees on the choices up to some leaf, the leaves before the hold-back
// are finalised and handed to waveform generation, so a long sentence starts to sound before it is searched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "zelora/log.h"

namespace zelora::engine {

namespace {
constexpr const char* kSearch = "CVandrelInst::leaves2occs";
constexpr const char* kSelectionInit = "CVandrelInst::leaves2occs_init";
constexpr double kNoMarks = 1000000.0;
}  // namespace

int CVandrelInst::leaves2occs_init() {
  std::optional<std::string> vectorList = GetSynthInfoFile("vector_list_fn");
  if (!vectorList) VLOG_WARN(kSelectionInit, "No vector_list_fn specified, setting to NULL.");
  beamwidth = getSynthInfoDouble("beamwidth", 2.0);
  maxTransitions = getSynthInfoInt("max_transitions", 1000000);
  costs.pitchTransWt = getSynthInfoDouble("pitch_trans_wt", 0.0);
  costs.pitchCostWt = getSynthInfoDouble("pitch_cost_wt", 1.0);
  costs.durationCostWt = getSynthInfoDouble("duration_cost_wt", 1.0);
  costs.stepsCostWt = getSynthInfoDouble("steps_cost_wt", 1.0);
  durSpeedFactor = getSynthInfoDouble("dur_speed_factor", 1.0);
  setBasePitch = getSynthInfoDouble("set_base_pitch", 0.0);
  if (getSynthInfoInt("integer_f0_value", -10) == -10) {
    VLOG_ERROR(kSelectionInit, "integer_f0_value not specified in DDINF");
    return 1;
  }
  if (vectorList) {
    VLOG_WARN(kSelectionInit, "Beware, this compilation will read vectors as %d byte values\n", 1);
    if (load_vector_list(*vectorList, /*extension=*/false) != 0) {
      VLOG_ERROR(kSelectionInit, "Problem reading in vector list file %s", vectorList->c_str());
      return 1;
    }
    // The vectors of a voice extension kept in the image follow the voice's.
    if (extensionStems_ > 0 && (!VoiceFileAllowed(extensionFiles_.vectorList, win::PathUse::kRead) ||
                                load_vector_list(extensionFiles_.vectorList, /*extension=*/true) != 0)) {
      VLOG_ERROR(kSelectionInit, "Problem reading in vector list file %s", extensionFiles_.vectorList.c_str());
      return 1;
    }
    joinStats = load_join_stats();
    if (!joinStats) {
      VLOG_ERROR(kSelectionInit, "Problem loading join stats");
      return 1;
    }
    if (verbosity & 0x20) {
      for (int v = 0; v < std::min(100, static_cast<int>(vectors.count)); ++v) {
        cout_ << "Vector " << v;
        for (int k = 0; k < vectors.dimension; ++k) cout_ << "  " << static_cast<int>(vectors.Vector(v)[k]);
        cout_ << coutEnd;
      }
    }
  }
  costs.capStepsFactor = find_largest_root(static_cast<float>(costs.stepsA), static_cast<float>(costs.stepsB),
                                           static_cast<float>(costs.stepsC - costs.stepsCap), "stp cap scale factor");
  if (costs.capStepsFactor < 0) return 1;
  if (verbosity & 0x1) cout_ << "cap_steps_factor = " << costs.capStepsFactor << coutEnd;
  leaves2occsReady = true;
  return 0;
}

void CVandrelInst::PrintCostBreakdown(const syn_sentence& sentence, int i) {
  const syn_leaf& leaf = sentence.leaves[static_cast<size_t>(i)];
  const Occurrence* o = OccurrenceAt(leaf.occ);
  if (!o) return;
  if (i == 0) {
    cout_ << coutEnd << "verb  & 0x200 set : Displaying cost breakdown for the selected occs:" << coutEnd << coutEnd;
    cout_ << "    req_leaf      act_leaf    occ   sp_tr_cost_in   pt_tr_cost_in     pitch      steps  duration"
          << coutEnd << coutEnd;
  }
  // The occurrence's position in its leaf's table.
  const LeafEntry* actual = LeafAt(o->leaf);
  const uint32_t* table = actual ? OccTable(*actual) : nullptr;
  int position = 0;
  for (int k = 0; table && k < actual->occurrenceCount; ++k) {
    if (table[k] == leaf.occ) position = k;
  }
  const bool pause = leaf.leafId == -1;
  char text[256];
  snprintf(text, sizeof text, "%12s   %11s    %3d        ", LeafName(leaf.leafId).c_str(),
           actual ? std::string(actual->name, strnlen(actual->name, sizeof actual->name)).c_str() : "?", position);
  cout_ << text;
  const Occurrence* prev = i > 0 ? OccurrenceAt(sentence.leaves[static_cast<size_t>(i - 1)].occ) : nullptr;
  if (!prev) {
    cout_ << "0.00           0.00        ";
  } else {
    snprintf(text, sizeof text, "%.2f           %.2f        ", SpectralJoinCost(*prev, *o, leaf.wordStart),
             PitchTransitionCost(*prev, *o, pause));
    cout_ << text;
  }
  if (!pause) {
    double steps = leaf.energy, duration = leaf.duration;
    const std::string name = LeafName(leaf.leafId);
    snprintf(text, sizeof text, "%.6f     %.2f   %.4f       ", PitchTargetCost(*o, targetPitch_, i, /*print=*/false),
             StepsTargetCost(*o, steps, name.c_str(), /*print=*/false, /*adjust=*/false),
             duration_target_cost(*o, duration, leaf.pitch, name.c_str(), /*print=*/false, /*adjust=*/false));
    cout_ << text;
  }
  cout_ << coutEnd;
}

int CVandrelInst::do_stuff(syn_sentence* sentence, int i) {
  syn_leaf& leaf = sentence->leaves[static_cast<size_t>(i)];
  const Occurrence* o = OccurrenceAt(leaf.occ);
  if (!o) return 1;
  const bool pause = leaf.leafId == -1;
  const std::string name = LeafName(leaf.leafId);
  if (verbosity & 0x200) PrintCostBreakdown(*sentence, i);
  if (!pause && (synthesisMode & 0x80000)) {
    double steps = leaf.energy, duration = leaf.duration;
    StepsTargetCost(*o, steps, name.c_str(), /*print=*/false, /*adjust=*/true);
    duration_target_cost(*o, duration, leaf.pitch, name.c_str(), /*print=*/false, /*adjust=*/true);
    leaf.energy = static_cast<float>(steps);
    leaf.duration = static_cast<int32_t>(duration);
  }
  if (synthesisMode & 0x4000) {
    const LeafEntry* e = LeafAt(o->leaf);
    if (e && e->index != -1) leaf.duration = o->end - o->start;
  }
  leaf.duration = static_cast<int32_t>(leaf.duration * (durSpeedFactor > 0 ? 1.0 / durSpeedFactor : 1.0));
  if (!pause && (synthesisMode & 0x400000)) leaf.pitch = o->endPitch;
  sentence->decidedSamples += leaf.duration;
  std::vector<pitch_elem>& elems = sentence->pitch->elems;
  if (elems.size() < static_cast<size_t>(i) + 1) elems.resize(static_cast<size_t>(i) + 1);
  pitch_elem& pe = elems[static_cast<size_t>(i)];
  pe.samples = sentence->decidedSamples;
  pe.time = samp2time(sentence->decidedSamples);
  pe.pitch = leaf.pitch;
  return 0;
}

int CVandrelInst::Finalise(syn_sentence* sentence, int from, int to, o2s_process& p) {
  for (int k = from; k <= to; ++k) {
    if (do_stuff(sentence, k) != 0) {
      VLOG_ERROR(kSearch, "Problem in do_stuff() for leave %d\n", k);
      return 1;
    }
  }
  for (int k = from; k <= to; ++k) {
    if (do_more_stuff(sentence, k) != 0) {
      VLOG_ERROR(kSearch, " Problem in do_more_stuff() for leave %d\n", k);
      return 1;
    }
  }
  // A block on a path without synthesis information is not synthesised: the sentence fails at the end.
  for (int k = from; k <= to; ++k) {
    if (sentence->leaves[static_cast<size_t>(k)].cost > kNoMarks) return 0;
  }
  if (occs2speech_process(sentence, from, to, p) != 0) {
    VLOG_ERROR(kSearch, "Problem calling occs2speech_process");
    return 1;
  }
  return 0;
}

int CVandrelInst::leaves2occs(syn_sentence* sentence) {
  auto fail = [](const char* message) {
    VLOG_ERROR(kSearch, "%s", message);
    return 1;
  };
  if (!sentence || sentence->leaves.empty()) return fail("No leaves specified in sentence structure");
  if (!baseInitialised) return fail("base_synth initialisation has not been successfully completed");
  if (!leaves2occsReady) return fail("leaves2occs initialisation has not been successfully completed");
  if ((synthesisMode & 0x1) && vectors.count == 0) {
    return fail("synthesis_mode says use continuity costs, but vectors are not loaded");
  }
  std::vector<syn_leaf>& leaves = sentence->leaves;
  const int n = static_cast<int>(leaves.size());
  long total = 0;
  for (const syn_leaf& l : leaves) {
    if (l.duration == -1) return fail("There are unspecified durations in the leaf level of the sentence structure");
    total += l.duration;
  }
  // A phrase record cannot ask for more than ten minutes of speech at once.
  if (total > 600L * std::max(sampleRate, 1)) return fail("The sentence asks for more than ten minutes of speech");
  if ((synthesisMode & 0x800) && !occs2speechReady) {
    return fail("synthesis_mode says do pitch mark based duration costing but the pitch mark files were never processed");
  }
  sentence->pitch = std::make_unique<syn_pitch>();
  sentence->pitch->elems.reserve(static_cast<size_t>(n));
  sentence->decidedSamples = static_cast<int32_t>(std::min<long>(total, INT32_MAX));
  std::unique_ptr<o2s_process> proc = occs2speech_reset(*sentence);
  if (!proc) return fail("Problem calling occs2speech_reset()");
  sentence->decidedSamples = 0;
  // The runtime's pitch at every leaf, which the decided blocks mix in.
  AssignRuntimePitch(sentence);

  std::vector<double>& targetPitch = targetPitch_;
  targetPitch.assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) targetPitch[static_cast<size_t>(i)] = leaves[static_cast<size_t>(i)].pitch;
  std::vector<vit_info> columns(static_cast<size_t>(n));
  long cap = maxTransitions;
  int lastDecided = -1;
  const LeafEntry* silence = LeafEntryOf(-1);
  const uint32_t* silenceTable = silence ? OccTable(*silence) : nullptr;
  const long hold = std::max(base.f0Delay, base.sandwichThickness);

  for (int i = 0; i < n; ++i) {
    syn_leaf& leaf = leaves[static_cast<size_t>(i)];
    const bool pause = leaf.leafId == -1;
    vit_info& col = columns[static_cast<size_t>(i)];
    if (i > 0) {
      long prevActive = 0;
      for (const vit_elem& e : columns[static_cast<size_t>(i - 1)].nodes) prevActive += e.active;
      if (prevActive == 0) {
        VLOG_WARN(kSearch, " at leave %d there are is zero (prevactive = 0) active nodes in the beam.", i - 1);
      } else {
        cap = maxTransitions / prevActive;
      }
    }
    // Candidates.
    if (pause) {
      if (!silenceTable || !OccurrenceAt(silenceTable[0])) return fail("The voice has no silence occurrence");
      col.nodes.push_back(vit_elem{silenceTable[0], 0.0, -1, 0});
    } else {
      const LeafEntry* e = LeafEntryOf(leaf.leafId);
      const uint32_t* table = e ? OccTable(*e) : nullptr;
      for (int k = 0; table && k < e->occurrenceCount; ++k) {
        const Occurrence* o = OccurrenceAt(table[k]);
        if (o && o->origin >= 0 && ExtensionAllows(*o, table[k])) col.nodes.push_back(vit_elem{table[k], 0.0, -1, 0});
      }
      if (col.nodes.empty()) {
        VLOG_ERROR(kSearch, "Attempt to synthesise feneme %s which has no occs", LeafName(leaf.leafId).c_str());
        return 1;
      }
    }
    // Join step.
    if (i > 0) {
      const std::vector<vit_elem>& prev = columns[static_cast<size_t>(i - 1)].nodes;
      for (vit_elem& node : col.nodes) {
        const Occurrence& cur = *OccurrenceAt(node.occ);
        double best = 1000000000.0;
        int back = -1;
        for (size_t j = 0; j < prev.size(); ++j) {
          if (!prev[j].active) continue;
          const Occurrence& po = *OccurrenceAt(prev[j].occ);
          const double score = prev[j].cost + SpectralJoinCost(po, cur, leaf.wordStart) +
                               PitchTransitionCost(po, cur, pause);
          if (verbosity & 0x10) {
            cout_ << "leaf " << LeafName(leaves[static_cast<size_t>(i - 1)].leafId).c_str() << " occurrence " << static_cast<int>(j)
                  << " to " << LeafName(leaf.leafId).c_str() << " occurrence " << static_cast<int>(&node - col.nodes.data())
                  << " spectral trans cost : " << SpectralJoinCost(po, cur, leaf.wordStart)
                  << "  pitch trans cost : " << PitchTransitionCost(po, cur, pause)
                  << (Contiguous(po, cur) ? "  CONTIGUOUS" : "") << coutEnd;
          }
          if (score < best) best = score, back = static_cast<int>(j);
        }
        node.cost = best;
        node.back = back;
      }
    }
    // Validity, then the two prunings.
    double best = 1e300;
    for (vit_elem& node : col.nodes) {
      if (!pause && !MarksOf(node.occ)) node.cost += kNoMarks;
      best = std::min(best, node.cost);
    }
    long active = 0;
    const std::string name = LeafName(leaf.leafId);
    for (vit_elem& node : col.nodes) {
      const Occurrence& o = *OccurrenceAt(node.occ);
      if (node.cost > best + 2 * beamwidth || (active > cap && o.origin <= 0)) {
        node.active = 0;
        continue;
      }
      node.active = 1;
      ++active;
      if (!pause) {
        double steps = leaf.energy, duration = leaf.duration;
        node.cost += PitchTargetCost(o, targetPitch, i, /*print=*/false);
        node.cost += StepsTargetCost(o, steps, name.c_str(), /*print=*/false, /*adjust=*/false);
        node.cost += duration_target_cost(o, duration, leaf.pitch, name.c_str(), /*print=*/false, /*adjust=*/false);
      }
    }
    if ((verbosity & 0x100000) && active > cap) {
      cout_ << "transition capping of " << cap << " reached or exceeded on leave: " << i << " " << name.c_str() << coutEnd;
    }
    double best2 = 1e300;
    for (const vit_elem& node : col.nodes) {
      if (node.active) best2 = std::min(best2, node.cost);
    }
    long stillActive = 0;
    for (vit_elem& node : col.nodes) {
      if (node.active && node.cost > best2 + beamwidth) node.active = 0;
      stillActive += node.active;
    }
    if (verbosity & 0x100000) cout_ << "at leave " << i << " there are " << stillActive << " active nodes in the beam" << coutEnd;

    // What is decided at this leaf.
    int conv = -1, convNode = -1;
    if (i == n - 1) {
      float bestFinal = 10000000000.0f;
      for (size_t k = 0; k < col.nodes.size(); ++k) {
        if (col.nodes[k].cost < bestFinal) bestFinal = static_cast<float>(col.nodes[k].cost), convNode = static_cast<int>(k);
      }
      if (convNode < 0) convNode = 0;
      conv = i;
    } else if (i > 0) {
      std::vector<int> tracers(col.nodes.size());
      for (size_t k = 0; k < tracers.size(); ++k) tracers[k] = col.nodes[k].back;
      int c = i - 1;
      const bool single = col.nodes.size() < 2;
      while (true) {
        const bool same = std::all_of(tracers.begin(), tracers.end(), [&](int t) { return t == tracers[0]; });
        if ((single || same) && tracers[0] >= 0) {
          conv = c, convNode = tracers[0];
          break;
        }
        if (c == 0 || tracers[0] < 0) break;
        const std::vector<vit_elem>& nodes = columns[static_cast<size_t>(c)].nodes;
        for (int& t : tracers) t = t >= 0 && static_cast<size_t>(t) < nodes.size() ? nodes[static_cast<size_t>(t)].back : -1;
        --c;
      }
    }
    if (conv > lastDecided) {
      int nd = convNode;
      for (int k = conv; k > lastDecided && nd >= 0; --k) {
        vit_info& ck = columns[static_cast<size_t>(k)];
        const vit_elem& node = ck.nodes[static_cast<size_t>(nd)];
        ck.chosen = nd;
        leaves[static_cast<size_t>(k)].occ = node.occ;
        leaves[static_cast<size_t>(k)].cost = static_cast<float>(node.cost);
        nd = node.back;
      }
      const long h = conv == n - 1 ? 0 : hold;
      if (conv - lastDecided - 1 >= h) {
        const int to = static_cast<int>(conv - h);
        if (Finalise(sentence, lastDecided + 1, to, *proc) != 0) return 1;
        lastDecided = to;
        // Stopped by the runtime: the rest of the sentence is neither searched nor heard.
        if (stopped_) return 1;
      }
    }
  }
  if (verbosity & 0x2) {
    cout_ << "New Pitch Contour:" << coutEnd;
    for (const pitch_elem& e : sentence->pitch->elems) {
      cout_ << "time (secs) : " << e.time << "  time (samps) : " << e.samples << "  f0 : " << e.pitch << coutEnd;
    }
  }
  if (occs2speech_cleanup(sentence, std::move(proc)) != 0) return fail("Problem calling occs2speech_cleanup()");
  const syn_leaf& last = leaves.back();
  if (last.cost > kNoMarks) {
    VLOG_ERROR(kSearch, "The cost for this sentence is %f", static_cast<double>(last.cost));
    VLOG_ERROR(kSearch, "which indicates that there are no valid occurrences (ie. occurrences with");
    VLOG_ERROR(kSearch, "valid synthesis information) for at least one of the leaves in the sentence.");
    return 1;
  }
  if (verbosity & 0x2) {
    const vit_info& col = columns.back();
    long act = 0;
    for (const vit_elem& e : col.nodes) act += e.active;
    cout_ << "percent active nodes: " << 100.0 * static_cast<double>(act) / static_cast<double>(col.nodes.size()) << coutEnd;
    cout_ << "avg num active nodes per leave: " << static_cast<double>(act) / n << coutEnd;
  }
  return 0;
}

int CVandrelInst::leaves2occs_command(const char* text) {
  const char* method = "CVandrelInst::leaves2occs_command";
  std::vector<std::string> w;
  const int split = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (split == 1) return 1;
  if (w[0] != "l2op") return 2;
  if (split == 2) {
    VLOG_ERROR(method, "Usage: *l2op <param_name> <param_value> <CR> or  *l2op ? <CR>");
    return 1;
  }
  const long avgPitch = getSynthInfoInt("integer_f0_value", 100);
  if (w[1] == "?" || w[1] == "print_l2op") {
    auto line = [](const char* label, const std::string& value) { printf("%20s%s\n", label, value.c_str()); };
    char b[64];
    auto num = [&](double v) { return snprintf(b, sizeof b, "%g", v), std::string(b); };
    line("max_transitions = ", std::to_string(maxTransitions));
    line("beamwidth = ", num(beamwidth));
    line("spect_trans_wt = ", num(costs.spectTransWt));
    line("pitch_trans_wt = ", num(costs.pitchTransWt));
    line("pitch_cost_wt = ", num(costs.pitchCostWt));
    line("duration_cost_wt = ", num(costs.durationCostWt));
    line("steps_cost_wt = ", num(costs.stepsCostWt));
    line("dur_speed_factor = ", num(durSpeedFactor));
    line("CONTIGUOUS_REWARD = ", num(costs.contiguousReward));
    const double basePitch = setBasePitch != 0 ? setBasePitch : static_cast<double>(avgPitch);
    line("set_base_pitch = ", setBasePitch != 0 ? num(setBasePitch) : num(basePitch) + " (speaker's avg pitch)");
    if (base.f0Smooth && base.f0Cents != 0) {
      line("Base Pitch = ", num(basePitch * std::pow(2.0, base.f0Cents / 1200)) + " (f0_cents = " + num(base.f0Cents) + ")");
    }
    fflush(stdout);
    zelora::log::Writef("              SMOD = 0x%lx\n            SMOD_1 = 0x%lx\n            SMOD_2 = 0x%lx\n             SMOD2 = 0x%lx\n\n",
            static_cast<unsigned long>(synthesisMode), static_cast<unsigned long>(synthesisMode1),
            static_cast<unsigned long>(synthesisMode2Prosody), static_cast<unsigned long>(synthesisMode2));
    return 0;
  }
  struct Setting {
    const char* name;
    double* value;
  };
  double transitions = static_cast<double>(maxTransitions);
  const Setting table[] = {{"beamwidth", &beamwidth},
                           {"max_transitions", &transitions},
                           {"pitch_trans_wt", &costs.pitchTransWt},
                           {"spect_trans_wt", &costs.spectTransWt},
                           {"pitch_cost_wt", &costs.pitchCostWt},
                           {"duration_cost_wt", &costs.durationCostWt},
                           {"steps_cost_wt", &costs.stepsCostWt},
                           {"dur_speed_factor", &durSpeedFactor},
                           {"set_base_pitch", &setBasePitch},
                           {"CONTIGUOUS_REWARD", &costs.contiguousReward}};
  for (const Setting& s : table) {
    if (w[1] != s.name) continue;
    if (w.size() < 3) {
      VLOG_ERROR(method, "Usage: l2op <param_name> <param_value>");
      return 2;
    }
    const bool basePitch = s.value == &setBasePitch;
    if (basePitch && !base.f0Smooth) return 0;
    char* end = nullptr;
    const double v = strtod(w[2].c_str(), &end);
    if (!end || *end != '\0') {
      VLOG_ERROR(method, "Usage: l2op <param_name> <param_value>");
      return 1;
    }
    const double old = basePitch && *s.value == 0 ? static_cast<double>(avgPitch) : *s.value;
    cout_ << s.name << " was " << old << ", " << s.name << " is now " << v << coutEnd;
    *s.value = v;
    if (s.value == &transitions) maxTransitions = static_cast<long>(v);
    return 0;
  }
  cout_ << "\tUsage: *l2op ?   -> to view all the current values that can be changed.\n\n" << coutEnd;
  return 1;
}

}  // namespace zelora::engine
