// FluidSynth, loaded when the first MIDI device opens rather than when the media layer loads: the library and
// what it pulls in (sound servers, window systems, codecs) are about fifty shared libraries that a program which
// never plays MIDI (the synthesis runtime, a plug-in engine) should not pay for at start-up.
#pragma once

#include <fluidsynth.h>

namespace zelora::media {

struct FluidSynthLibrary {
#define ZELORA_FLUID_CALLS(X)                                                                              \
  X(fluid_set_log_function) X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum)        \
  X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)                  \
  X(fluid_synth_write_s16) X(fluid_synth_system_reset) X(fluid_synth_all_sounds_off) X(fluid_synth_noteon) \
  X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc) X(fluid_synth_program_change)      \
  X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend) X(fluid_synth_get_active_voice_count)
#define ZELORA_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
  ZELORA_FLUID_CALLS(ZELORA_FLUID_MEMBER)
#undef ZELORA_FLUID_MEMBER

  // The library with every call resolved, its log silenced; null when it cannot be loaded (not installed, or
  // a version without one of the calls). Loaded once, on the first call, and kept for the process's life.
  static const FluidSynthLibrary* The();
};

}  // namespace zelora::media
