// The files a fuzzer hands the code under test: a folder of the process's own and its files' bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zelora::fuzz {

// A folder of this process for the files under test, in $TMPDIR (else /tmp), named after `stem`: whoever runs the
// fuzzer names a folder of the run's own there and removes it afterwards.
inline const std::string& Folder(const char* stem) {
  static const std::string dir = [stem] {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/" + stem + ".XXXXXX";
    const char* made = mkdtemp(name.data());
    return std::string(made ? made : "/tmp");
  }();
  return dir;
}

// Points the code under test at a settings station of the process's own in `folder`, unless the run names one.
inline void UseStationIn(const std::string& folder) { setenv("ZELORA_STATION", (folder + "/station").c_str(), 0); }

// Writes the bytes to `path`; false when the file could not be written whole.
inline bool PutFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = !size || fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && written;
}

}  // namespace zelora::fuzz
