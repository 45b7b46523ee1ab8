// CVoiceParams: one voice as seven parameters (-1: unchanged or unknown) with the scaling into the runtime's
// inline command values.
#pragma once
#include "zelora/export.h"

ZELORA_API_BEGIN

class CVoiceParams {
 public:
  CVoiceParams() = default;
  CVoiceParams(const CVoiceParams&) = default;
  virtual ~CVoiceParams() = default;

  virtual CVoiceParams& operator=(const CVoiceParams& other);
  virtual bool operator==(const CVoiceParams& other) const;
  virtual bool operator!=(const CVoiceParams& other) const { return !(*this == other); }
  // The voice of an element by type and kind; anything not in the table gives the voice parameter.
  virtual int VoiceForElement(int type, int kind) const;
  // (rate - minimum) * 250 / maximum, within 0..250.
  virtual int GetScaledRate() const;
  // ceil((log2(volume + 1) - 7) * 10 + 10), within 0..100.
  virtual int GetScaledVolume() const;
  // Style 1: 0 when its flag is 1, else 40. Style 2: 100 when its flag is 1, else 0.
  virtual int GetBreathValue() const { return style1 == 1 ? 0 : 40; }
  virtual int GetFlagValue() const { return style2 == 1 ? 100 : 0; }
  // Sets every argument that is not -1.
  void Merge(int voice, int volume, int rate, int language, int style1, int style2, int flag);

  int volume = -1;
  int rate = -1;
  int language = -1;
  int voice = -1;
  int flag = -1;
  int style2 = -1;
  int style1 = -1;
  int rateMin = 70;
  int rateMax = 500;
};

// A new set, every parameter -1, rates 70 to 500 (the engine name is not used).
CVoiceParams* CreateVoiceParams(const char* engineName);

ZELORA_API_END
