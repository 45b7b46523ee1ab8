#include "AlsaLibrary.h"

#include "zelora/SharedLibrary.h"

namespace zelora::media {

namespace {

// The soname of the ALSA library the media layer is written against.
constexpr const char* kAlsaSoname = "libasound.so.2";

// ALSA prints its configuration complaints (no card, no such device) to stderr; a missing device is an
// expected case here (the null sink takes over), so they are kept quiet.
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

const AlsaLibrary* LoadAlsa() {
  auto* lib = SharedLibrary::LoadTable<AlsaLibrary>(kAlsaSoname, [](SharedLibrary& library, AlsaLibrary& table) {
#define ZELORA_ALSA_RESOLVE(name) library.Resolve(table.name, #name);
    ZELORA_ALSA_CALLS(ZELORA_ALSA_RESOLVE)
#undef ZELORA_ALSA_RESOLVE
  });
  if (!lib) return nullptr;
  lib->snd_lib_error_set_handler(QuietAlsaErrors);
  return lib;
}

}  // namespace

const AlsaLibrary* AlsaLibrary::The() {
  static const AlsaLibrary* lib = LoadAlsa();
  return lib;
}

}  // namespace zelora::media
