// For the file, INI, module and process tests: a fresh program folder inside the test's station, and small
// file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/Support.h"
#include "win/files.h"
#include "win/station.h"

namespace zelora::test {

// Points ZELORA_PROGRAM_DIR at a new empty folder for the lifetime of the object.
class TempProgramFolder {
 public:
  TempProgramFolder() : old_(getenv("ZELORA_PROGRAM_DIR") ? getenv("ZELORA_PROGRAM_DIR") : "") {
    dir_ = TempDir("prog");
    Switch(dir_);
  }
  ~TempProgramFolder() { Switch(old_); }
  TempProgramFolder(const TempProgramFolder&) = delete;
  TempProgramFolder& operator=(const TempProgramFolder&) = delete;

  const std::string& dir() const { return dir_; }
  std::string operator/(const std::string& rel) const { return dir_ + "/" + rel; }

 private:
  static void Switch(const std::string& dir) {
    if (dir.empty()) unsetenv("ZELORA_PROGRAM_DIR");
    else setenv("ZELORA_PROGRAM_DIR", dir.c_str(), 1);
    station::ResetForTesting();
    win::ResetCurrentDirectoryForTesting();
  }

  std::string old_, dir_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace zelora::test
