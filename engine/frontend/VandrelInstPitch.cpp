// The pitch contour of an utterance (a pitch track file, the runtime's pitch points re-timed to the engine's
// durations, the accent model, the pitches kept with the input, or flat) and each leaf's pitch from it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "VoiceTextReader.h"

namespace zelora::engine {

namespace {
constexpr const char* kContour = "CVandrelInst::comp_f0_contour";

pitch_elem Point(CVandrelInst& inst, double seconds, double pitch) {
  pitch_elem e;
  e.time = seconds;
  e.samples = inst.time2samp(static_cast<float>(seconds));
  e.pitch = pitch;
  return e;
}
}  // namespace

int CVandrelInst::comp_f0_contour_init() {
  f0Ready_ = false;
  const long f0 = getSynthInfoInt("integer_f0_value", -10);
  if (f0 == -10) {
    VLOG_ERROR("CVandrelInst::comp_f0_contour_init", "integer_f0_value not specified in DDINF");
    return 1;
  }
  synthesisPitch_ = static_cast<float>(f0);
  if ((synthesisMode & 0x40) && comp_f0_contour_nb_init() != 0) {
    VLOG_ERROR("CVandrelInst::comp_f0_contour_init", "Error calling comp_f0_contour_nb_init");
    return 1;
  }
  f0Ready_ = true;
  return 0;
}

int CVandrelInst::comp_f0_contour_dru(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::comp_f0_contour_dru";
  const druSprPhrase* phrase = sentence->druphrase.get();
  if (!phrase) {
    VLOG_ERROR(kMethod, "Problem - trying to use dru pitch with non-dru phones");
    return 1;
  }
  if (phrase->pitchPoints.empty()) {
    VLOG_ERROR(kMethod, "Problem - DRU SPR did not contain a pitch contour");
    return 1;
  }
  const std::vector<int>& durs = phrase->phone_durs;
  const std::vector<syn_phone>& ph = sentence->phones;
  if (durs.empty() || durs.size() < ph.size() || ph.empty()) {
    VLOG_ERROR(kMethod, "Problem - ps->druphrase->phone_durs is still NULL");
    return 1;
  }
  const int bar = reverse_spelling_of(1, "|");
  auto leafMs = [&](size_t j) {
    double sum = 0;
    for (int k = ph[j].firstLeaf; k >= 0 && k <= ph[j].lastLeaf; ++k) {
      sum += sentence->leaves[static_cast<size_t>(k)].duration;
    }
    return samp2time(static_cast<long>(sum)) * 1000.0;
  };
  double r = samp2time(durs[0]) * 1000.0, e = leafMs(0), r0 = 0, e0 = 0, t = 0;
  size_t j = 0;
  std::vector<pitch_elem>& out = sentence->pitch->elems;
  out.clear();
  for (const druSprPitchPoint& point : phrase->pitchPoints) {
    t += point.time;
    while (r < t && j + 1 < ph.size()) {
      ++j;
      r0 = r, e0 = e;
      r += samp2time(durs[j]) * 1000.0;
      if (ph[j].phone != bar) e += leafMs(j);
    }
    const double ms = r == r0 ? e0 + (t - r0) : e0 + (e - e0) * (t - r0) / (r - r0);
    out.push_back(Point(*this, ms / 1000.0, point.value));
  }
  return 0;
}

int CVandrelInst::comp_f0_contour(syn_sentence* sentence) {
  const std::vector<syn_leaf>& leaves = sentence->leaves;
  if (leaves.empty()) {
    VLOG_ERROR(kContour, "No leaves specified in sentence structure");
    return 1;
  }
  for (const syn_leaf& l : leaves) {
    if (l.duration == -1) {
      VLOG_ERROR(kContour, "There are unspecified durations in the leaf level of the sentence structure");
      return 1;
    }
  }
  if (sentence->total_leaf_duration_samples == 0) {
    VLOG_ERROR(kContour, "The sentence total_leaf_duration_samples has not been computed");
    return 1;
  }
  if (!f0Ready_) {
    VLOG_ERROR(kContour, "comp_f0_contour initialisation has not been successfully completed");
    return 1;
  }
  if (!sentence->pitch) sentence->pitch = std::make_unique<syn_pitch>();
  std::vector<pitch_elem>& out = sentence->pitch->elems;
  out.clear();
  if (synthesisMode & 0x2) {
    if (pitchTrackFile_.empty()) {
      VLOG_ERROR(kContour, "synthesis_mode & 2 set but no pitch_track_fn specified");
      return 1;
    }
    if (verbosity & 0x1) cout_ << "smod  &   2 set : Loading pit_trk " << pitchTrackFile_.c_str() << coutEnd;
    VoiceTextReader reader(1024);
    if (!ConsoleFileAllowed(pitchTrackFile_, win::PathUse::kRead) || !reader.Open(pitchTrackFile_)) {
      VLOG_ERROR(kContour, "Problem opening pitch_track_fn %s", pitchTrackFile_.c_str());
      return 1;
    }
    std::string line;
    while (reader.Next(line)) {
      float time = 0, pitch = 0;
      if (sscanf(line.c_str(), "%f %f", &time, &pitch) == 2) out.push_back(Point(*this, time, pitch));
    }
    if (reader.Failed()) {
      VLOG_ERROR(kContour, "%s", reader.Error().c_str());
      return 1;
    }
  } else if (synthesisMode & 0x10) {
    VLOG_ERROR(kContour, "synthesis_mode & 0x10 asks for a pitch generator that this engine does not have");
    VLOG_ERROR(kContour, "No pitch contour for this utterance");
    return 1;
  } else if (synthesisMode & 0x40) {
    const druSprPhrase* phrase = sentence->druphrase.get();
    const bool nothing = phrase && phrase->words.size() == 1 && !phrase->words[0].syllables.empty() &&
                         !phrase->words[0].syllables[0].phones.empty() &&
                         phrase->words[0].syllables[0].phones[0].name == "$";
    if (nothing) {
      if (comp_f0_contour_dru(sentence) != 0) {
        VLOG_ERROR(kContour, "Problem generating pitch track using dru's pitch.");
        return 1;
      }
    } else if (comp_f0_contour_nb(sentence) != 0) {
      VLOG_ERROR(kContour, "The vowel and accent pitch model failed");
      return 1;
    }
  } else if (synthesisMode & 0x4000000) {
    if (comp_f0_contour_dru(sentence) != 0) {
      VLOG_ERROR(kContour, "Problem generating pitch track using dru's pitch.");
      return 1;
    }
  } else if (synthesisMode2 & 0x100) {
    if (verbosity & 0x1) cout_ << "smod2 & 0x100 set : Using the pitches kept with the input" << coutEnd;
    long start = 0;
    for (const syn_leaf& l : leaves) {
      if (l.pitch > 0) {
        const long at = start + l.duration / 2;
        pitch_elem e;
        e.samples = static_cast<int32_t>(at);
        e.time = samp2time(at);
        e.pitch = l.pitch;
        out.push_back(e);
      }
      start += l.duration;
    }
  } else {
    pitch_elem a, b;
    a.time = 0, a.samples = 0, a.pitch = synthesisPitch_;
    b.samples = sentence->total_leaf_duration_samples;
    b.time = samp2time(b.samples);
    b.pitch = synthesisPitch_;
    out = {a, b};
  }
  if (verbosity & 0x2) {
    cout_ << "Pitch Track:" << coutEnd;
    for (const pitch_elem& e : out) {
      cout_ << "time (secs) : " << e.time << "  time (samps) : " << e.samples << "  f0 : " << e.pitch << coutEnd;
    }
  }
  return 0;
}

int CVandrelInst::load_pitch_deltas() {
  constexpr const char* kMethod = "CVandrelInst::load_pitch_deltas";
  const std::optional<std::string> file = GetSynthInfoFile("fen_pit_del_fn");
  if (!file) {
    VLOG_ERROR(kMethod, "fen_pit_del_fn not specified in DDINF");
    return 1;
  }
  VoiceTextReader reader(1023);
  if (!reader.Open(*file, &voiceFiles_)) {
    VLOG_ERROR(kMethod, "Problem opening input file %s", file->c_str());
    return 1;
  }
  const int count = std::max(0, number_of(2));
  std::vector<float> deltas;
  std::string line;
  while (static_cast<int>(deltas.size()) < count && reader.Next(line)) {
    char name[1024];
    float ratio = 0;
    if (sscanf(line.c_str(), "%1023s %f", name, &ratio) == 2) deltas.push_back(ratio);
  }
  if (reader.Failed() || static_cast<int>(deltas.size()) < count) {
    VLOG_ERROR(kMethod, "The pitch deltas file %s does not hold a ratio for each of the %d fenemes", file->c_str(),
               count);
    return 1;
  }
  pitchDeltas_ = std::move(deltas);
  pitchDeltasLoaded_ = true;
  return 0;
}

int CVandrelInst::comp_leaf_f0s(syn_sentence* sentence) {
  constexpr const char* kMethod = "CVandrelInst::comp_leaf_f0s";
  const bool deltas = (synthesisMode2 & 0x8000) != 0;
  if (deltas && !pitchDeltasLoaded_ && load_pitch_deltas() != 0) {
    VLOG_ERROR(kMethod, "Problem loading pitch deltas");
    return 1;
  }
  long b = 0;
  int hint = 0;
  double previous = 0;
  bool first = true;
  for (syn_leaf& l : sentence->leaves) {
    if (!deltas) {
      b += l.duration;
      l.pitch = calc_syn_pitch(*sentence, b, &hint);
      if (l.pitch < 0) {
        VLOG_ERROR(kMethod, "Problem determining pitch at time (samples) %d", static_cast<int>(b));
        return 1;
      }
      continue;
    }
    const double s = calc_syn_pitch(*sentence, b, &hint);
    if (s < 0) {
      VLOG_ERROR(kMethod, "Problem determining pitch at time (samples) %d", static_cast<int>(b));
      return 1;
    }
    b += l.duration;
    const double e = calc_syn_pitch(*sentence, b, &hint);
    if (e < 0) {
      VLOG_ERROR(kMethod, "Problem determining pitch at time (samples) %d", static_cast<int>(b));
      return 1;
    }
    double pitch = first ? s : 0.8 * previous + 0.2 * s;
    if (s > 0) pitch *= e / s;
    if (l.leafId != -1 && synthTree) {
      const int feneme = synthTree->findRankLeaf(l.leafId);
      if (feneme >= 0 && static_cast<size_t>(feneme) < pitchDeltas_.size()) {
        pitch *= pitchDeltas_[static_cast<size_t>(feneme)];
      }
    }
    l.pitch = pitch;
    previous = pitch;
    first = false;
  }
  // The runtime's pitch base and fluctuation, as they stand for this utterance.
  for (syn_leaf& l : sentence->leaves) l.pitch = ShapePitch(l.pitch);
  return 0;
}

int CVandrelInst::pitch_command(const char* text) {
  constexpr const char* kMethod = "CVandrelInst::pitch_command";
  std::vector<std::string> w;
  const int r = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (r != 0) return r;
  if (w[0] == "pval") {
    char* end = nullptr;
    const float v = strtof(w[1].c_str(), &end);
    if (end == w[1].c_str()) {
      VLOG_ERROR(kMethod, "Problem interpreting synthesis pitch.");
      return 1;
    }
    if (v < 0 || v > 5000) {
      VLOG_ERROR(kMethod, "Synthesis pitch out of range.  Now set to 100.");
      synthesisPitch_ = 100;
      return 1;
    }
    synthesisPitch_ = v;
    cout_ << "Setting synthesis pitch to " << v << coutEnd;
    return 0;
  }
  if (w[0] == "ptfn") {
    if (!ConsoleFileAllowed(w[1], win::PathUse::kRead)) {
      VLOG_ERROR(kMethod, "Problem interpreting pitch track filename.");
      return 1;
    }
    pitchTrackFile_ = w[1];
    return 0;
  }
  return 2;
}

}  // namespace zelora::engine
