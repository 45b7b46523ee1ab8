// forget_station <station folder>...: removes what each station keeps outside its own folder, its volatile
// folder under /dev/shm, whose name is a digest of the station's path. Tests that make stations of their own
// (fresh homes, stations named for one run) call it before they remove the station's folder: nothing else
// would ever remove the volatile folder. A station whose folder does not exist is left alone.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "win/station.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    setenv("ZELORA_STATION", argv[i], 1);
    zelora::station::ResetForTesting();
    const std::string vol = zelora::station::VolatileDir();
    if (vol.rfind("/dev/shm/", 0) != 0) continue;  // the station's own "run" folder goes with the station
    std::error_code ec;
    std::filesystem::remove_all(vol, ec);
    if (ec) {
      std::fprintf(stderr, "forget_station: %s: %s\n", vol.c_str(), ec.message().c_str());
      status = 1;
    }
  }
  return status;
}
