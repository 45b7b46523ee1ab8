// The program folder as it is installed: every program and library in it looks for the libraries it links only
// in the program folder, by paths relative to its own file, and nowhere else but where the system keeps its own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

bool IsElf(const fs::path& file) {
  char magic[4] = {};
  std::ifstream in(file, std::ios::binary);
  return in.read(magic, 4) && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

// The folders of the file's RUNPATH and RPATH, as readelf shows them.
std::vector<std::string> SearchFolders(const fs::path& file) {
  std::vector<std::string> folders;
  FILE* out = popen(("readelf -d '" + file.string() + "'").c_str(), "r");
  if (!out) return {"<readelf did not run>"};
  char line[4096];
  while (fgets(line, sizeof line, out)) {
    const std::string text = line;
    if (text.find("(RUNPATH)") == std::string::npos && text.find("(RPATH)") == std::string::npos) continue;
    const size_t open = text.find('['), close = text.rfind(']');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string list = text.substr(open + 1, close - open - 1);
    for (size_t pos = 0; pos <= list.size();) {
      size_t colon = list.find(':', pos);
      if (colon == std::string::npos) colon = list.size();
      folders.push_back(list.substr(pos, colon - pos));
      pos = colon + 1;
    }
  }
  pclose(out);
  return folders;
}

TEST(ProgramFolder, LibrariesAreLookedForOnlyBesideTheProgramsAndTheSystemsOwn) {
  const fs::path top = fs::weakly_canonical(ZELORA_BUILD_PROGRAM_DIR);
  int binaries = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    if (!entry.is_regular_file() || !IsElf(entry.path())) continue;
    ++binaries;
    for (const std::string& folder : SearchFolders(entry.path())) {
      SCOPED_TRACE(entry.path().string() + ": " + folder);
      ASSERT_EQ(folder.rfind("$ORIGIN", 0), 0u) << "an absolute or working-folder path";
      std::string below = folder.substr(7);  // after "$ORIGIN"
      if (!below.empty() && below[0] == '/') below.erase(0, 1);
      const fs::path where = (entry.path().parent_path() / below).lexically_normal();
      const std::string inside = where.lexically_relative(top).string();
      EXPECT_TRUE(!inside.empty() && inside.rfind("..", 0) != 0) << "outside the program folder: " << where;
    }
  }
  EXPECT_GT(binaries, 10);  // the programs, modules and libraries were all looked at
}

}  // namespace
