// tsisetup: the runtime's set-up step, run by the install step. Records the runtime's folder (this
// program's folder) under HKEY_LOCAL_MACHINE "Software\Orv\Marlune TTS" value "Path" in the station's
// registry, and registers the synthesis engine plug-in vandesk31 beside it (its DllRegisterServer writes its
// entry in the runtime's INI file); "tsisetup /u" removes both again. Exit code 0 on success, 1 on failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "tts/utility.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

// Calls the plug-in's DllRegisterServer or DllUnregisterServer; true when it answered 0.
bool RegisterPlugin(const char* entry) {
  const std::string path = zelora::tts::RuntimeFolder() + "vandesk31.so";
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return false;
  using Fn = HRESULT (*)();
  auto fn = reinterpret_cast<Fn>(GetProcAddress(module, entry));
  bool ok = fn && fn() == 0;
  FreeLibrary(module);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!zelora::win::MakeRegistryReadyForSetUp("tsisetup")) return 1;
  if (argc > 1 && (strcmp(argv[1], "/u") == 0 || strcmp(argv[1], "-u") == 0)) {
    bool ok = true;
    if (!RegisterPlugin("DllUnregisterServer")) {
      fprintf(stderr, "tsisetup: could not unregister the synthesis engine vandesk31\n");
      ok = false;
    }
    if (!tsuUnregisterRuntime()) {
      fprintf(stderr, "tsisetup: could not remove the runtime's registry value\n");
      ok = false;
    }
    return ok ? 0 : 1;
  }
  if (!tsuRegisterRuntime(nullptr)) {
    fprintf(stderr, "tsisetup: could not record the runtime's folder %s\n", zelora::tts::RuntimeFolder().c_str());
    return 1;
  }
  if (!RegisterPlugin("DllRegisterServer")) {
    fprintf(stderr, "tsisetup: could not register the synthesis engine vandesk31\n");
    return 1;
  }
  return 0;
}
