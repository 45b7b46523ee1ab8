#include "EspeakLibrary.h"

#include <dlfcn.h>

#include <string>

#include "zelora/SharedLibrary.h"

namespace zelora::tts {

namespace {

// The soname of the espeak-ng series the runtime is written against.
constexpr const char* kEspeakSoname = "libespeak-ng.so.1";

// The audio-device library without a device, beside this library (in the program folder's lib/).
std::string SilentAudioPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&SilentAudioPath), &info) || !info.dli_fname) return {};
  const std::string self = info.dli_fname;
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string() : self.substr(0, slash + 1) + "libzelsilentaudio.so";
}

const EspeakLibrary* LoadEspeak() {
  // espeak-ng synthesises into the runtime's callback and never plays: its audio-device library is the one
  // without a device when that is found, which spares loading the sound-server client and reaching for a
  // sound server. Without it espeak-ng loads its own, and speaks the same.
  const std::string silent = SilentAudioPath();
  if (!silent.empty()) {
    SharedLibrary audio(silent.c_str());
  }
  auto* lib = SharedLibrary::LoadTable<EspeakLibrary>(kEspeakSoname, [](SharedLibrary& library, auto& table) {
#define ZELORA_ESPEAK_RESOLVE(name) library.Resolve(table.name, #name);
    ZELORA_ESPEAK_CALLS(ZELORA_ESPEAK_RESOLVE)
#undef ZELORA_ESPEAK_RESOLVE
  });
  return lib;
}

}  // namespace

const EspeakLibrary* EspeakLibrary::The() {
  static const EspeakLibrary* lib = LoadEspeak();
  return lib;
}

}  // namespace zelora::tts
