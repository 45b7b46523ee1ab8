// Finding a program the system names, and starting it with posix_spawn (never through a shell).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"
#include "ProcessSupport.h"
#include "win/files.h"
#include "win/station.h"

namespace zelora::win {
namespace {

bool LauncherExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

std::string ExecutableFolder() {
  std::string exe = filekit::ExecutablePath();
  return exe.empty() ? std::string() : filekit::ParentOf(exe);
}

}  // namespace

std::string FindInPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;  // never the working directory
    std::string candidate = dir + "/" + name;
    if (LauncherExecutable(candidate)) return candidate;
  }
  return {};
}

std::string FindProgram(std::string_view systemName) {
  const std::string mapped = MapProgramName(systemName);
  if (mapped.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  std::vector<std::string> candidates;
  if (mapped.find('/') != std::string::npos) {
    candidates.push_back(mapped[0] == '/' ? FullPath(mapped) : FullPath(station::ProgramDir() + "/" + mapped));
  } else {
    candidates.push_back(station::ProgramDir() + "/" + mapped);
    std::string exeDir = ExecutableFolder();
    if (!exeDir.empty() && exeDir != station::ProgramDir()) candidates.push_back(exeDir + "/" + mapped);
  }
  for (const auto& c : candidates) {
    std::string p = filekit::MatchCase(c);
    struct stat st;
    if (stat(p.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & 0111)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return {};
    }
    return p;
  }
  if (mapped.find('/') == std::string::npos) {
    std::string found = FindInPath(mapped);
    if (!found.empty()) return found;
  }
  filekit::SetErrorFromErrno(ENOENT, candidates.front());
  return {};
}

bool Launch(const LaunchRequest& request, pid_t& pid) {
  std::vector<std::string> env = request.environment ? *request.environment : filekit::EnvironmentSnapshot();
  const std::string showName = "ZELORA_SHOW_WINDOW=";
  env.erase(std::remove_if(env.begin(), env.end(),
                           [&](const std::string& e) { return e.compare(0, showName.size(), showName) == 0; }),
            env.end());
  if (request.showWindow >= 0) env.push_back(showName + std::to_string(request.showWindow));

  std::vector<char*> argv, envp;
  std::vector<std::string> args = request.argv;
  if (args.empty()) args.push_back(request.program);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string directory = request.directory.empty() ? MapPath(CurrentDirectory(), PathUse::kRead) : request.directory;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (filekit::IsDirectory(directory)) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  for (int i = 0; i < 3; ++i)
    if (request.stdio[i] >= 0) posix_spawn_file_actions_adddup2(&actions, request.stdio[i], i);

  // The child starts with every signal at its default and none blocked, whatever this process changed.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  int r = posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) {
    filekit::SetErrorFromErrno(r, request.program);
    return false;
  }
  return true;
}

}  // namespace zelora::win
