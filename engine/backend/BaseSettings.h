// The base settings of a voice, read from its configuration when the base synthesiser starts; the pitch and
// waveform items are kept for the stages that use them.
#pragma once

#include <string>

namespace zelora::engine {

struct BaseSettings {
  long unvoicedMarkSpacing = 0;
  std::string waveformStemsFn, phonegraphsFn, occFileDir;
  long outputMode = 0;
  long synthesisModeAtInit = 0, synthesisMode1AtInit = 0, synthesisMode2AtInit = 0;
  long integerF0Value = -10;
  long f0Smooth = 0;
  double f0Dru = 0, f0Range = 2.0, xfadMsec = 10.0;
  long synMethodButt = 0;
  double f0Ref = 150.0, f0Tc = 0.063;
  long f0Delay = 50;
  double f0Cents = 0;
  long f0Start = 1, f0End = 1;
  double f0Lo = 75.0, f0Hi = 300.0;
  long f0Lim = 1;
  double f0Default = 0;
  double f0Cents1 = 0, f0Cents2 = 0;
  long sandwichThickness = 3;
  std::string fnsp, pnsp;
  std::string occStatsFn;  // empty: none
  long useFastLoad = 1;
};

}  // namespace zelora::engine
