#include "FluidSynthLibrary.h"

#include <dlfcn.h>

namespace zelora::media {

namespace {

// The soname of the FluidSynth 2 series that the media layer is written against.
constexpr const char* kFluidSynthSoname = "libfluidsynth.so.3";

void QuietFluidLog(int, const char*, void*) {}

const FluidSynthLibrary* LoadFluidSynth() {
  void* handle = dlopen(kFluidSynthSoname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return nullptr;
  auto* lib = new FluidSynthLibrary;
  bool complete = true;
#define ZELORA_FLUID_RESOLVE(name)                                               \
  lib->name = reinterpret_cast<decltype(lib->name)>(dlsym(handle, #name)); \
  complete = complete && lib->name != nullptr;
  ZELORA_FLUID_CALLS(ZELORA_FLUID_RESOLVE)
#undef ZELORA_FLUID_RESOLVE
  if (!complete) {
    delete lib;
    return nullptr;
  }
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    lib->fluid_set_log_function(level, QuietFluidLog, nullptr);
  }
  return lib;
}

}  // namespace

const FluidSynthLibrary* FluidSynthLibrary::The() {
  static const FluidSynthLibrary* lib = LoadFluidSynth();
  return lib;
}

}  // namespace zelora::media
