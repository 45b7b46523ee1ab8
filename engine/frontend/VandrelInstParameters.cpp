// The runtime's parameter changes: speed, pitch base, pitch fluctuation, output gain, the prosody reset.
//
// Change strings (ids 17, 21 to 23) arrive as text through setParameterText; setParameter never takes a
// double for an address.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngineLog.h"
#include "VandrelInst.h"
#include "tts/utility.h"

namespace zelora::engine {

namespace {

enum ChangeType { kPercent = 0, kHzAbsolute = 1, kHzRelative = 2, kSemitones = 3, kMedium = 4, kInvalid = 5, kWpm = 6 };

// A "%d" conversion: a signed decimal integer, 0 when none can be read; out-of-range values are clamped.
int ReadInt(const char* p) {
  errno = 0;
  long v = strtol(p, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

double PitchOfValue(double v) { return 35.11023877 + 4.889761232 * std::exp2(0.06306456 * v); }

// The range (octaves) whose width around f Hz is `width` Hz.
double RangeOfWidth(double width, double f) {
  const double h = width / (2 * f);
  return 2 * std::log2(h + std::sqrt(h * h + 1));
}

double RangeSum(double r) { return std::exp2(-r / 2) + std::exp2(r / 2); }

}  // namespace

void CVandrelInst::EnsureRates() {
  if (referenceSpeed_ == -1) {
    long s = getSynthInfoInt("tsispeed", 0);
    // A hostile value must not overflow the rate.
    referenceSpeed_ = s < -1000 ? -1000 : s > 1000 ? 1000 : s;
  }
  if (baseRate_ == -1) {
    baseRate_ = static_cast<int>(tts::SpeedRate(static_cast<double>(referenceSpeed_)));
    if (currentRate_ == -1) currentRate_ = baseRate_;
  }
}

double CVandrelInst::SpeedFromValue(double v) const {
  const double s = static_cast<double>(referenceSpeed_);
  return (1.406 * (v - s) + 0.014 * (v * v - s * s)) / baseRate_ + 1.0;
}

double CVandrelInst::ClampSpeed(double f) {
  const double d = getSynthInfoDouble("dur_speed_factor", 1.0);
  if (f > 4 * d) return 4 * d;
  if (f < d - 0.9 * d) return d - 0.9 * d;
  return f;
}

double CVandrelInst::DefaultPitchBase() { return PitchOfValue(static_cast<double>(getSynthInfoInt("tsipitchbase", 50))); }

double CVandrelInst::ShapePitch(double hz) const {
  const double configured = prosodySet_ == 1 ? range1Default_ : range2Default_;
  const bool ranged = configured > 0 && base.f0Range != configured && base.f0Ref > 0;
  if (hz <= 0 || (!ranged && pitchBase_ == defaultPitchBase_)) return hz;
  double p = hz;
  if (ranged) p = base.f0Ref * std::pow(hz / base.f0Ref, base.f0Range / configured);
  if (pitchBase_ > 0 && defaultPitchBase_ > 0) p *= pitchBase_ / defaultPitchBase_;
  return p;
}

void CVandrelInst::SelectProsody(char phraseType) {
  const bool first = phraseType == ',' || phraseType == '.' || phraseType == ';';
  prosodySet_ = first ? 1 : 2;
  synthesisMode = first ? synthesisMode1 : synthesisMode2Prosody;
  base.f0Dru = first ? f0Dru1 : f0Dru2;
  base.f0Cents = first ? base.f0Cents1 : base.f0Cents2;
  base.f0Range = first ? range1_ : range2_;
}

void CVandrelInst::ApplyReset() {
  f0Dru1 = f0Dru2 = 1.0;
  synthesisMode1 = (synthesisMode1 & ~0x084040C0L) | 0x06000800L;
  synthesisMode2Prosody = (synthesisMode2Prosody & ~0x084040C0L) | 0x06000800L;
  restoreFlag_ = true;
}

void CVandrelInst::RestoreProsody() {
  f0Dru1 = savedF0Dru1;
  f0Dru2 = savedF0Dru2;
  synthesisMode1 = savedSynthesisMode1;
  synthesisMode2Prosody = savedSynthesisMode2Prosody;
  restoreFlag_ = false;
}

int CVandrelInst::setParameter(int id, double value) {
  // Whole numbers are the double truncated toward zero (clamped to the int range).
  const double clamped = std::isnan(value) ? 0.0 : value > 2e9 ? 2e9 : value < -2e9 ? -2e9 : value;
  const int whole = static_cast<int>(clamped);
  switch (id) {
    case 12: outputGain_ = value; break;
    case 13: first_ = whole, second_ = 0; break;
    case 14: stored14_ = whole; break;
    case 15: {
      EnsureRates();
      const double v = clamped;
      currentRate_ = static_cast<int>(std::fmin(tts::SpeedRate(v), 2e9));
      durSpeedFactor = ClampSpeed(SpeedFromValue(v));
      break;
    }
    case 16: pitchBase_ = PitchOfValue(clamped); break;
    case 18: first_ = whole, second_ = 1; break;
    case 19: ApplyReset(); break;
    default: break;  // 17 and 21 to 23 take text (setParameterText); 20 and the rest change nothing
  }
  return 0;
}

int CVandrelInst::SetParameterText(int id, const char* text) {
  if (!text) return 0;
  switch (id) {
    case 17: break;  // no voice cache in this engine
    case 21: {
      EnsureRates();
      const double d = getSynthInfoDouble("dur_speed_factor", 1.0);
      const double before = durSpeedFactor;
      durSpeedFactor = ClampSpeed(applyChange(text, durSpeedFactor, d, 21));
      VLOG_TRACE("CVandrelInst::setParameter", "Speed changed to %f from %f by the speed string value of '%s'",
                 durSpeedFactor, before, text);
      break;
    }
    case 22:
      pitchBase_ = applyChange(text, pitchBase_, DefaultPitchBase(), 22);
      break;
    case 23: {
      const double fr = getSynthInfoDouble("f0_range", 2.0);
      const double def1 = getSynthInfoDouble("f0_range_1", fr);
      const double def2 = getSynthInfoDouble("f0_range_2", fr);
      const double old1 = range1_;
      range1_ = applyChange(text, range1_, def1, 23);
      VLOG_TRACE("CVandrelInst::setParameter",
                 "Pitch Fluctuation: f0_range_1 changed to %f from %f by the flcutuation string value of '%s'",
                 range1_, old1, text);
      VLOG_TRACE("CVandrelInst::setParameter", "Pitch Fluctuation: f0_hi is %f f0_low=%f before %s", base.f0Hi,
                 base.f0Lo, text);
      base.f0Hi *= RangeSum(range1_) / RangeSum(old1);
      if (strcmp(text, "med") == 0) {
        base.f0Lo = getSynthInfoDouble("f0_lo", getSynthInfoDouble("f0_ref", 0.0) / 2);
      } else {
        base.f0Lo = 0.0;
      }
      VLOG_TRACE("CVandrelInst::setParameter", "Pitch Fluctuation: f0_hi is %f, f0_low is %f afterwards", base.f0Hi,
                 base.f0Lo);
      const double old2 = range2_;
      range2_ = applyChange(text, range2_, def2, 23);
      VLOG_TRACE("CVandrelInst::setParameter",
                 "Pitch Fluctuation: f0_range_2 changed to %f from %f by the fluctuation string value of '%s'",
                 range2_, old2, text);
      break;
    }
    default: break;
  }
  return 0;
}

int CVandrelInst::parseChangeType(const char* text, int* n) {
  int value = 0;
  int type = kInvalid;
  if (text && text[0] == '%') {
    type = kPercent, value = ReadInt(text + 1);
  } else if (text && strncmp(text, "hz", 2) == 0) {
    type = text[2] >= '0' && text[2] <= '9' ? kHzAbsolute : kHzRelative;
    value = ReadInt(text + 2);
  } else if (text && strncmp(text, "st", 2) == 0) {
    type = kSemitones, value = ReadInt(text + 2);
  } else if (text && strcmp(text, "med") == 0) {
    type = kMedium;
  } else if (text && (strstr(text, "wpm+") || strstr(text, "wpm-")) && strlen(text) >= 3) {
    type = kWpm, value = ReadInt(text + 3);
  } else {
    VLOG_WARN("CVandrelInst::parseChangeType", "Invalid Parameter Change Value = %s", text ? text : "(null)");
  }
  if (n) *n = value;
  return type;
}

double CVandrelInst::applyChange(const char* text, double c, double d, int id) {
  int n = 0;
  int type = parseChangeType(text, &n);
  if (type == kWpm && id != 21) {
    // Words per minute change the speed only.
    VLOG_WARN("CVandrelInst::parseChangeType", "Invalid Parameter Change Value = %s", text);
    type = kInvalid;
  }
  double f = static_cast<double>(getSynthInfoInt("f0_ref", getSynthInfoInt("integer_f0_value", 100)));
  if (f <= 0) f = 100;
  switch (type) {
    case kPercent:
      if (id == 21 && currentRate_ > 0) {
        currentRate_ = static_cast<int>(currentRate_ + static_cast<long long>(currentRate_) * n / 100);
      }
      return c + c * n * 0.01;
    case kHzAbsolute:
      if (id == 22) return n;
      if (id == 23) return n == 0 ? 0.0 : RangeOfWidth(n, f);
      return c;
    case kHzRelative:
      if (id == 22) return c + n;
      if (id == 23 && n != 0) return RangeOfWidth(f * (std::exp2(c / 2) - std::exp2(-c / 2)) + n, f);
      return c;
    case kSemitones:
      if (id == 22) {
        if (n == 0) return c;
        const int hz = static_cast<int>(std::fmax(std::fmin(c, 1e9), 0));
        double st = tts::HzToSemitones(hz) * 0.01 + n;
        if (st < 0) st = 0;
        if (st > 400) st = 400;
        return tts::SemitonesToHz(static_cast<int>(st)) * 0.01;
      }
      if (id == 23) return n == 0 ? 0.0 : d / 12 * n * 1.25 + c;
      return c;
    case kMedium:
      if (id == 21) currentRate_ = baseRate_;
      return d;
    case kWpm: {
      long long rate = static_cast<long long>(currentRate_) + n;
      const long long hi = 4LL * baseRate_;
      const long long lo = static_cast<long long>(baseRate_ - 0.9 * baseRate_);
      if (rate > hi) rate = hi;
      if (rate < lo) rate = lo;
      currentRate_ = static_cast<int>(rate);
      const double l = tts::RealWorldToEngine(1, 6, currentRate_, 0, 250);
      const double s = static_cast<double>(referenceSpeed_);
      return (0.014 * (l * l - s * s) + 1.406 * (l - s)) / baseRate_ + 1.0;
    }
    default: return c;
  }
}

}  // namespace zelora::engine
