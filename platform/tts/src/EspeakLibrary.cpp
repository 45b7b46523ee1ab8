#include "EspeakLibrary.h"

#include "zelora/SharedLibrary.h"

namespace zelora::tts {

namespace {

// The soname of the espeak-ng series the runtime is written against.
constexpr const char* kEspeakSoname = "libespeak-ng.so.1";

const EspeakLibrary* LoadEspeak() {
  SharedLibrary library(kEspeakSoname);
  auto* lib = new EspeakLibrary;
#define ZELORA_ESPEAK_RESOLVE(name) library.Resolve(lib->name, #name);
  ZELORA_ESPEAK_CALLS(ZELORA_ESPEAK_RESOLVE)
#undef ZELORA_ESPEAK_RESOLVE
  if (!library.Complete()) {
    delete lib;
    return nullptr;
  }
  return lib;
}

}  // namespace

const EspeakLibrary* EspeakLibrary::The() {
  static const EspeakLibrary* lib = LoadEspeak();
  return lib;
}

}  // namespace zelora::tts
