// espeak-ng, loaded by the built-in synthesiser when it starts rather than when the runtime loads, on a thread of
// its own while the plug-in voices open, so that loading it is off the path to the first words. Its audio-device
// library is our own one without a device (SilentAudioDevice): the real one pulls in the sound-server client, its
// codecs and X, about twenty-five libraries, and reaches for a sound server that the runtime never uses.
#pragma once

#include <espeak-ng/speak_lib.h>

namespace zelora::tts {

struct EspeakLibrary {
#define ZELORA_ESPEAK_CALLS(X)                                                                    \
  X(espeak_Initialize) X(espeak_Info) X(espeak_SetSynthCallback) X(espeak_Synth)                 \
  X(espeak_SetVoiceByName) X(espeak_SetVoiceByFile) X(espeak_SetParameter)                       \
  X(espeak_TextToPhonemes) X(espeak_ListVoices)
#define ZELORA_ESPEAK_MEMBER(name) decltype(&::name) name = nullptr;
  ZELORA_ESPEAK_CALLS(ZELORA_ESPEAK_MEMBER)
#undef ZELORA_ESPEAK_MEMBER

  // The library with every call resolved; null when it cannot be loaded (not installed, or a version without
  // one of the calls). Loaded once, on the first call, and kept for the process's life.
  static const EspeakLibrary* The();
};

}  // namespace zelora::tts
