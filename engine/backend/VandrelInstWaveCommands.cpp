// The console commands of waveform generation: output volume, pre-emphasis, the pitch settings of the
// selected units and of the front end, vibrato, the synthesis method, three mode switches, the band of
// unmodified periods, and removing bad occurrences at run time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "win/files.h"
#include "zelora/log.h"

namespace zelora::engine {

namespace {
constexpr const char* kWaveCommand = "CVandrelInst::occs2speech_command";

bool Number(const std::string& w, double* v) {
  char* end = nullptr;
  *v = strtod(w.c_str(), &end);
  return end && end != w.c_str() && *end == '\0';
}
}  // namespace

int CVandrelInst::occs2speech_command(const char* text) {
  std::vector<std::string> w;
  const int split = SplitCommand(text, &w, "Command longer than 1023 characters.  aborting.");
  if (split != 0) return split;
  const std::string& cmd = w[0];
  const std::string& arg = w[1];
  const bool ask = arg == "?";
  double v = 0;

  if (cmd == "ovol" || cmd == "prem") {
    if (!ask && Number(arg, &v)) (cmd == "ovol" ? wave.volume : wave.preEmph) = v;
    return 0;
  }
  if (cmd == "bad_occ_id") {
    remove_bad_occ(atoi(arg.c_str()));
    return 0;
  }
  if (cmd == "bad_occ_file") {
    FILE* f = ConsoleFileAllowed(arg, win::PathUse::kRead) ? win::OpenRegularStream(arg, "r") : nullptr;
    if (!f) {
      VLOG_ERROR(kWaveCommand, "Problem opening specified list_of_bad_occ_indices file, %s", arg.c_str());
      return 1;
    }
    int index = 0;
    while (fscanf(f, "%d", &index) == 1) remove_bad_occ(index);
    fclose(f);
    return 0;
  }
  if (cmd == "factors") {
    if (w.size() < 3) return 2;
    wave.pitchModLow = atof(arg.c_str());
    wave.pitchModHigh = atof(w[2].c_str());
    return 0;
  }
  struct Bit {
    const char* name;
    long set, clear;
  };
  const Bit bits[] = {{"f0_copy", 0x400000, 0x400000}, {"f0_dur_copy", 0x4000, 0x4000}, {"f0_dru_dur", 0x2000000, 0x3000000}};
  for (const Bit& b : bits) {
    if (cmd != b.name) continue;
    if (ask) {
      cout_ << format("smod = 0x%lx", static_cast<unsigned long>(synthesisMode)) << coutEnd;
      return 0;
    }
    const long old = synthesisMode;
    synthesisMode = atol(arg.c_str()) != 0 ? (synthesisMode | b.set) : (synthesisMode & ~b.clear);
    cout_ << format("smod was 0x%lx, is now 0x%lx", static_cast<unsigned long>(old), static_cast<unsigned long>(synthesisMode))
          << coutEnd;
    return 0;
  }
  struct Setting {
    const char* name;
    double* d;
    long* l;
  };
  const Setting settings[] = {
      {"f0_range", &base.f0Range, nullptr},   {"f0_range_1", &range1_, nullptr},
      {"f0_range_2", &range2_, nullptr},      {"vibrato_amplitude", &wave.vibratoAmplitude, nullptr},
      {"vibrato_frequency", &wave.vibratoFrequency, nullptr},
      {"xfad_msec", &base.xfadMsec, nullptr}, {"syn_method_butt", nullptr, &base.synMethodButt},
      {"opt_sil_sec", &wave.optionalSilence, nullptr},
      {"f0_smooth", nullptr, &base.f0Smooth}, {"f0_delay", nullptr, &base.f0Delay},
      {"f0_start", nullptr, &base.f0Start},   {"f0_end", nullptr, &base.f0End},
      {"f0_lim", nullptr, &base.f0Lim},       {"f0_ref", &base.f0Ref, nullptr},
      {"f0_tc", &base.f0Tc, nullptr},         {"f0_cents", &base.f0Cents, nullptr},
      {"f0_lo", &base.f0Lo, nullptr},         {"f0_hi", &base.f0Hi, nullptr},
      {"f0_default", &base.f0Default, nullptr},
      {"f0_cents_1", &base.f0Cents1, nullptr}, {"f0_cents_2", &base.f0Cents2, nullptr},
      {"f0_dru", &base.f0Dru, nullptr},       {"f0_dru_1", &f0Dru1, nullptr},
      {"f0_dru_2", &f0Dru2, nullptr},
  };
  for (const Setting& s : settings) {
    if (cmd != s.name) continue;
    // f0_default's messages go to the standard output, the others to the debug stream.
    const bool toStdout = cmd == "f0_default";
    auto say = [&](const std::string& line) {
      if (toStdout) {
        printf("%s\n", line.c_str());
      } else {
        cout_ << line.c_str() << coutEnd;
      }
    };
    const std::string old = s.d ? format("%g", *s.d) : format("%ld", *s.l);
    if (ask) {
      say(cmd + " = " + old);
      return 0;
    }
    if (s.d) *s.d = atof(arg.c_str());
    if (s.l) *s.l = atol(arg.c_str());
    say(cmd + " was " + old + ", is now " + (s.d ? format("%g", *s.d) : format("%ld", *s.l)));
    return 0;
  }
  if (cmd == "f0") {
    if (!ask) {
      cout_ << "\tUsage: *f0 ? -> to get all the current values that can be changed.\n" << coutEnd;
      return 0;
    }
    const bool smoothing = base.f0Smooth != 0 && (base.f0Start != 0 || base.f0End != 0);
    auto line = [](const char* label, const std::string& value, bool active) {
      printf("%21s%s%s\n", label, value.c_str(), active ? "" : " (not active)");
    };
    line("f0_smooth = ", format("%ld", base.f0Smooth), /*active=*/true);
    line("f0_dru = ", format("%g", base.f0Dru), /*active=*/true);
    line("f0_dru_1 = ", format("%g", f0Dru1), /*active=*/true);
    line("f0_dru_2 = ", format("%g", f0Dru2), /*active=*/true);
    line("f0_ref = ", format("%g", base.f0Ref), smoothing);
    line("f0_range = ", format("%g", base.f0Range), smoothing);
    line("f0_range_1 = ", format("%g", range1_), smoothing);
    line("f0_range_2 = ", format("%g", range2_), smoothing);
    line("f0_tc = ", format("%g", base.f0Tc), smoothing && base.f0Delay != 0);
    line("f0_delay = ", format("%ld", base.f0Delay), smoothing);
    line("f0_cents = ", format("%g", base.f0Cents), smoothing);
    printf("\n");
    line("f0_start = ", format("%ld", base.f0Start), smoothing);
    line("f0_end = ", format("%ld", base.f0End), smoothing);
    line("f0_lim = ", format("%ld", base.f0Lim), smoothing);
    line("f0_lo = ", format("%g", base.f0Lo), smoothing && base.f0Lim != 0);
    line("f0_hi = ", format("%g", base.f0Hi), smoothing && base.f0Lim != 0);
    line("f0_default = ", format("%g", base.f0Default), smoothing && base.f0Lim != 0);
    const long avg = getSynthInfoInt("integer_f0_value", 100);
    line("set_base_pitch = ", setBasePitch != 0 ? format("%g", setBasePitch) : format("%ld (speaker's avg pitch)", avg), /*active=*/true);
    if (base.f0Smooth && base.f0Cents != 0) {
      const double basePitch = setBasePitch != 0 ? setBasePitch : static_cast<double>(avg);
      printf("%21s%g (f0_cents = %g)\n", "Base Pitch = ", basePitch * std::pow(2.0, base.f0Cents / 1200), base.f0Cents);
    }
    fflush(stdout);
    zelora::log::Writef("              SMOD = 0x%lx\n            SMOD_1 = 0x%lx\n            SMOD_2 = 0x%lx\n             SMOD2 = 0x%lx\n\n",
            static_cast<unsigned long>(synthesisMode), static_cast<unsigned long>(synthesisMode1),
            static_cast<unsigned long>(synthesisMode2Prosody), static_cast<unsigned long>(synthesisMode2));
    return 0;
  }
  return 2;
}

}  // namespace zelora::engine
