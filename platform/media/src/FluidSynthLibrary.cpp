#include "FluidSynthLibrary.h"

#include "zelora/SharedLibrary.h"

namespace zelora::media {

namespace {

// The soname of the FluidSynth 2 series that the media layer is written against.
constexpr const char* kFluidSynthSoname = "libfluidsynth.so.3";

void QuietFluidLog(int, const char*, void*) {}

const FluidSynthLibrary* LoadFluidSynth() {
  auto* lib = SharedLibrary::LoadTable<FluidSynthLibrary>(kFluidSynthSoname, [](SharedLibrary& library, auto& table) {
#define ZELORA_FLUID_RESOLVE(name) library.Resolve(table.name, #name);
    ZELORA_FLUID_CALLS(ZELORA_FLUID_RESOLVE)
#undef ZELORA_FLUID_RESOLVE
  });
  if (!lib) return nullptr;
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
