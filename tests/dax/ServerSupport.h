// Helpers for tests that use the component's library as a host does: running regsvr on it, and asking
// whether it is loaded.
#pragma once

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace zelora::test::dax {

// Runs the registration program with the arguments; its exit status (128 + signal when it was killed).
inline int Regsvr(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(ZELORA_REGSVR)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, ZELORA_REGSVR, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline bool IsLoaded(const std::string& library) {
  void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

}  // namespace zelora::test::dax
