#include "EspeakLibrary.h"

#include <dlfcn.h>

namespace zelora::tts {

namespace {

// The soname of the espeak-ng series the runtime is written against.
constexpr const char* kEspeakSoname = "libespeak-ng.so.1";

const EspeakLibrary* LoadEspeak() {
  void* handle = dlopen(kEspeakSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return nullptr;
  auto* lib = new EspeakLibrary;
  bool complete = true;
#define ZELORA_ESPEAK_RESOLVE(name)                                        \
  lib->name = reinterpret_cast<decltype(lib->name)>(dlsym(handle, #name)); \
  complete = complete && lib->name != nullptr;
  ZELORA_ESPEAK_CALLS(ZELORA_ESPEAK_RESOLVE)
#undef ZELORA_ESPEAK_RESOLVE
  if (!complete) {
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
