#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "win/station.h"
#include "win/userfolders.h"

namespace zelora::userfolders {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder an XDG variable names, else `below` in the home folder.
std::string BaseFolder(const char* variable, const char* below) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return WithoutTrailingSlash(value);
  const std::string home = Home();
  return (home == "/" ? std::string() : home) + "/" + below;
}

}  // namespace

std::string Home() {
  if (const char* h = std::getenv("HOME"); h && *h) return WithoutTrailingSlash(h);
  char buf[4096];
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return WithoutTrailingSlash(found->pw_dir);
  return "/";
}

std::string Config() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string Data() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

std::string Cache() { return BaseFolder("XDG_CACHE_HOME", ".cache"); }

std::string PrepareRuntime() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value && value[0] == '/') {
    return WithoutTrailingSlash(value);
  }
  const std::string folder = Cache() + "/zelora/runtime";
  if (!zelora::station::EnsureDir(folder)) return std::string();
  // Only a real folder of ours, closed to everyone else, serves as the session's runtime folder.
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return std::string();
  if ((st.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) return std::string();
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

}  // namespace zelora::userfolders
