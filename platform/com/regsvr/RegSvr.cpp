// regsvr: loads a server library and calls its DllRegisterServer (or, with /u, DllUnregisterServer).
//
//   regsvr [/u] [/s] <library>
//
// /u unregisters, /s prints nothing but what concerns the settings store (also written -u, -s). The library is a
// path (a relative one is taken against the working folder) or a module name looked up as LoadLibrary does.
// Exit codes: 0 done, 1 bad arguments, 2 the library cannot be loaded, 3 it has no such entry point, 4 the entry
// point answered a failure, 5 the settings store cannot be used (a damaged one is set aside first).
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "com/runtime.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

void Usage() { std::fprintf(stderr, "usage: regsvr [/u] [/s] <library>\n"); }

bool IsOption(const char* arg, char letter) {
  return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == letter - 'a' + 'A') && arg[2] == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false, silent = false;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (IsOption(argv[i], 'u'))
      unregister = true;
    else if (IsOption(argv[i], 's'))
      silent = true;
    else if (!library && argv[i][0] != '-' && !(argv[i][0] == '/' && argv[i][1] && !argv[i][2]))
      library = argv[i];  // an option is "/x" or "-x"; a longer word beginning with '/' is a path
    else {
      Usage();
      return 1;
    }
  }
  if (!library || !*library) {
    Usage();
    return 1;
  }
  // A path with a folder is the user's: take it against the working folder, not the program folder.
  std::string name = library;
  if (name.find('/') != std::string::npos && name[0] != '/') {
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved)) name = resolved;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  if (!zelora::win::MakeRegistryReadyForSetUp("regsvr")) return 5;
  CoInitialize(nullptr);
  HMODULE module = LoadLibraryA(name.c_str());
  if (!module) {
    if (!silent) std::fprintf(stderr, "regsvr: cannot load %s: %s\n", name.c_str(), zelora::win::LastModuleError().c_str());
    CoUninitialize();
    return 2;
  }
  using EntryFn = HRESULT (*)();
  auto fn = reinterpret_cast<EntryFn>(GetProcAddress(module, entry));
  if (!fn) {
    if (!silent) std::fprintf(stderr, "regsvr: %s has no %s\n", name.c_str(), entry);
    FreeLibrary(module);
    CoUninitialize();
    return 3;
  }
  HRESULT hr = fn();
  FreeLibrary(module);
  CoUninitialize();
  if (FAILED(hr)) {
    if (!silent) std::fprintf(stderr, "regsvr: %s in %s failed: 0x%08X\n", entry, name.c_str(), static_cast<unsigned>(hr));
    return 4;
  }
  if (!silent) std::printf("%s in %s succeeded.\n", entry, name.c_str());
  return 0;
}
