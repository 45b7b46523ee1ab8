// ALSA, loaded when the first sound device opens rather than when the media layer loads: a program whose sound
// goes to a file or nowhere (the synthesis runtime writing a WAV, the tests) never pays for the library's
// thousands of relocations at start-up.
#pragma once

#include <alsa/asoundlib.h>

namespace zelora::media {

struct AlsaLibrary {
#define ZELORA_ALSA_CALLS(X)                                                                                       \
  X(snd_lib_error_set_handler) X(snd_pcm_open) X(snd_pcm_close) X(snd_pcm_drop) X(snd_pcm_prepare)                \
  X(snd_pcm_avail_update) X(snd_pcm_writei) X(snd_pcm_state) X(snd_pcm_delay) X(snd_pcm_pause) X(snd_pcm_recover) \
  X(snd_pcm_hw_params_sizeof) X(snd_pcm_sw_params_sizeof) X(snd_pcm_hw_params_any)                                \
  X(snd_pcm_hw_params_set_rate_resample) X(snd_pcm_hw_params_set_access) X(snd_pcm_hw_params_set_format)          \
  X(snd_pcm_hw_params_set_channels) X(snd_pcm_hw_params_set_rate_near) X(snd_pcm_hw_params_set_buffer_time_near)  \
  X(snd_pcm_hw_params_set_period_time_near) X(snd_pcm_hw_params) X(snd_pcm_sw_params_current)                     \
  X(snd_pcm_sw_params_set_start_threshold) X(snd_pcm_sw_params)
#define ZELORA_ALSA_MEMBER(name) decltype(&::name) name = nullptr;
  ZELORA_ALSA_CALLS(ZELORA_ALSA_MEMBER)
#undef ZELORA_ALSA_MEMBER

  // The library with every call resolved and its error messages silenced; null when it cannot be loaded.
  // Loaded once, on the first call, and kept for the process's life.
  static const AlsaLibrary* The();
};

}  // namespace zelora::media
