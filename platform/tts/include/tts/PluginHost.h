// Plug-in synthesis engines: once per process the runtime loads the modules its INI file lists (section
// "LanguageIndependent", keys "Path_Cat<n>"; the INI file and the voices live in the runtime's folder, which
// the registry's "Path" value names) and offers each folder of "voices/" holding "synthInfo" or "OFFLImage"
// to them. A voice becomes the synthesiser of its language when a module accepts it (setActiveInstance); a
// voice that no module accepts is logged and its language stays with espeak-ng, as do all other languages.
// Voices must be 22050 Hz, the rate of the runtime's audio. A plug-in voice is one recorded speaker: the preset
// voices differ on it by pitch alone, their gender and head size becoming a pitch of their own (a female voice
// five semitones higher, a small head up to three semitones higher and a large one lower).
#pragma once

#include <cstdint>
#include <string>

#include "tts/Synthesizer.h"
#include "zelora/export.h"

ZELORA_API_BEGIN

namespace zelora::tts {

// espeak-ng with the plug-in voices in front of it; null when espeak-ng cannot start.
Synthesizer* DefaultSynthesizer();
// Who speaks a language: "plug-in <module> <voice>" or "espeak-ng <version>".
std::string SynthesizerName(uint32_t language);

}  // namespace zelora::tts

ZELORA_API_END
