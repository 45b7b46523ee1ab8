// tsisetup: the runtime's set-up step, run by the install step. Records the runtime's folder (this
// program's folder) under HKEY_LOCAL_MACHINE "Software\Orv\Marlune TTS" value "Path" in the station's
// registry; "tsisetup /u" removes it again. Exit code 0 on success, 1 on failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "tts/utility.h"

int main(int argc, char** argv) {
  if (argc > 1 && (strcmp(argv[1], "/u") == 0 || strcmp(argv[1], "-u") == 0)) {
    if (tsuUnregisterRuntime()) return 0;
    fprintf(stderr, "tsisetup: could not remove the runtime's registry value\n");
    return 1;
  }
  if (tsuRegisterRuntime(nullptr)) return 0;
  fprintf(stderr, "tsisetup: could not record the runtime's folder %s\n", zelora::tts::RuntimeFolder().c_str());
  return 1;
}
