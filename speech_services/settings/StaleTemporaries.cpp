#include "speech_services/settings/StaleTemporaries.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "win/files.h"

namespace zelora::speech {

void SweepStaleTemporaries(const std::string& path) {
  const std::string real = zelora::win::MapPath(path, zelora::win::PathUse::kRead);
  const size_t slash = real.find_last_of('/');
  if (real.empty() || slash == std::string::npos) return;
  const std::string folder = real.substr(0, slash);
  const std::string prefix = real.substr(slash + 1) + ".";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0) {
      continue;
    }
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) unlink((folder + "/" + name).c_str());
  }
  closedir(dir);
}

}  // namespace zelora::speech
