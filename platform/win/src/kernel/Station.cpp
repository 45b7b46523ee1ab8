#include "win/station.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <mutex>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "FileSupport.h"
#include "ProcessSupport.h"
#include "win/userfolders.h"
#include "zelora/log.h"

namespace zelora::station {
namespace {

struct Folders {
  static Folders& The();

  std::string station, volatileDir, data, program, digest;
  bool ready = false;
};

std::mutex gMutex;
Folders gFolders;

std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string ExecutableDir() {
  std::string p = win::filekit::ExecutablePath();
  if (p.empty()) return ".";
  auto slash = p.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : p.substr(0, slash);
}

// The installation's top folder seen from a program's own folder: the folder itself, or its parent for the
// programs laid out in a sub-folder of their own (the desktop reader in tov/, the speech runtime's programs
// in tts/) when that parent holds the browser's resources (zelres/).
std::string InstallationDir(const std::string& exeDir) {
  const auto slash = exeDir.rfind('/');
  if (slash == std::string::npos || slash == 0) return exeDir;
  const std::string name = exeDir.substr(slash + 1);
  if (name != "tov" && name != "tts") return exeDir;
  const std::string parent = exeDir.substr(0, slash);
  struct stat st;
  return stat((parent + "/zelres").c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? parent : exeDir;
}

// FNV-1a, 64-bit: stable across processes and builds.
uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The volatile folder's name can be predicted, so another user could create it first: use it only when it is
// a real folder (not a link) that we own and nobody else may enter.
bool IsPrivateDir(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string Absolute(std::string p) {
  if (!p.empty() && p[0] == '/') return p;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return p;
  return StripSlash(std::string(cwd) + "/" + p);
}

// The station's own folders must be ours and closed to others; refuses the station otherwise.
void RequirePrivateDir(const std::string& path) {
  if (std::string why = UntrustedReason(path, Trust::kFolder); !why.empty()) Refuse(path, why);
}

Folders& Folders::The() {
  std::lock_guard<std::mutex> lock(gMutex);
  Folders& f = gFolders;
  if (f.ready) return f;
  const char* named = getenv("ZELORA_STATION");
  if (named && *named) {
    f.station = Absolute(StripSlash(named));
    f.data = f.station + "/data";
  } else {
    f.station = Absolute(userfolders::Config() + "/zelora");
    f.data = Absolute(userfolders::Data() + "/zelora");
  }
  // Nothing is created until the folders above the station are known to be safe: another user who may
  // write one of them could swap the station for a folder of theirs.
  if (std::string why = UntrustedReason(f.station, Trust::kFolder, true); !why.empty()) Refuse(f.station, why);
  EnsureDir(f.station);
  if (char* real = realpath(f.station.c_str(), nullptr)) {
    f.station = real;
    free(real);
  }
  RequirePrivateDir(f.station);
  for (const std::string& sub : {f.data, f.station + "/run"}) {
    if (std::string why = UntrustedReason(sub, Trust::kFolder, true); !why.empty()) Refuse(sub, why);
  }
  for (const char* file : {"/registry.db", "/registry.db-wal", "/registry.db-shm"}) {
    if (std::string why = UntrustedReason(f.station + file, Trust::kFile, true); !why.empty()) {
      Refuse(f.station + file, why);
    }
  }
  char digest[32];
  snprintf(digest, sizeof digest, "%016llx",
           static_cast<unsigned long long>(Fnv1a(f.station + "\n" + std::to_string(getuid()))));
  f.digest = digest;
  // The volatile folder is chosen here and made at its first use (VolatileDir), so that a process that makes
  // no named object (a build step, a tool that only reads the station's folders) leaves none in /dev/shm.
  std::string shm = "/dev/shm/zelora-" + std::to_string(getuid()) + "-" + f.digest;
  struct stat st;
  const bool unmade = lstat(shm.c_str(), &st) != 0 && errno == ENOENT;
  f.volatileDir = UntrustedReason("/dev/shm", Trust::kFolder, true, true).empty() &&
                          ((unmade && access("/dev/shm", W_OK | X_OK) == 0) || IsPrivateDir(shm))
                      ? shm
                      : f.station + "/run";
  const char* prog = getenv("ZELORA_PROGRAM_DIR");
  f.program = prog && *prog ? StripSlash(prog) : InstallationDir(ExecutableDir());
  f.ready = true;
  return f;
}

// Why one folder or file in the chain can't be trusted; empty when it can. `last` marks the path itself.
std::string EntryProblem(const std::string& path, const struct stat& st, Trust kind, bool last, bool shared) {
  const uid_t me = getuid();
  if (S_ISLNK(st.st_mode)) {
    // A file of the station is opened without following links; a folder or library may be reached through a
    // link of ours or root's, and where it leads is checked in turn.
    if (last && kind == Trust::kFile) return "it is a symbolic link";
    return st.st_uid == me || st.st_uid == 0 ? "" : "the link " + path + " belongs to another user";
  }
  const bool ownerOk = last && kind != Trust::kLibrary && !shared ? st.st_uid == me : st.st_uid == me || st.st_uid == 0;
  if (!ownerOk) return last ? "it belongs to another user" : "the folder " + path + " above it belongs to another user";
  const bool openToOthers = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!last) {
    if (openToOthers && !(st.st_mode & S_ISVTX)) return "the folder " + path + " above it is writable by other users";
    return "";
  }
  if (kind == Trust::kFolder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
    return kind == Trust::kFolder ? "it is not a folder" : "it is not a regular file";
  }
  if (openToOthers && !(shared && (st.st_mode & S_ISVTX))) return "it is writable by other users";
  return "";
}

std::string ChainProblem(const std::string& path, Trust kind, bool shared) {
  if (path.empty() || path[0] != '/') return "it is not an absolute path";
  // Every folder from the root down, then the path itself.
  for (size_t pos = 0;;) {
    size_t next = path.find('/', pos + 1);
    const bool last = next == std::string::npos;
    const std::string prefix = last ? path : path.substr(0, next);
    struct stat st;
    if (prefix.size() > 1 || last) {
      if (lstat(prefix.c_str(), &st) != 0) return errno == ENOENT ? "" : "it cannot be examined";
      std::string why = EntryProblem(prefix, st, kind, last, shared);
      if (!why.empty()) return why;
      // The folder a hook library lies in must not take files from others, sticky or not.
      if (kind == Trust::kLibrary && !last && path.find('/', next + 1) == std::string::npos &&
          (st.st_mode & (S_IWGRP | S_IWOTH))) {
        return "it lies in the folder " + prefix + ", which other users may write";
      }
    }
    if (last) return "";
    pos = next;
  }
}

}  // namespace

std::string UntrustedReason(const std::string& path, Trust kind, bool mayBeMissing, bool shared) {
  struct stat st;
  if (!mayBeMissing && lstat(path.c_str(), &st) != 0) return "it does not exist";
  if (std::string why = ChainProblem(path, kind, shared); !why.empty()) return why;
  // Links on the way were owned by us or root; where they lead must hold as well.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return "";
  std::string canonical = real;
  free(real);
  return canonical == path ? "" : ChainProblem(canonical, kind, shared);
}

void Refuse(const std::string& path, const std::string& reason) {
  zelora::log::Write("zelora: refusing the station: " + path + ": " + reason);
  _exit(kRefusedExitCode);
}

const std::string& StationDir() { return Folders::The().station; }
const std::string& VolatileDir() {
  Folders& f = Folders::The();
  // Checked at every use: a folder that vanished (a cleaned /dev/shm) may have been made again by someone else.
  EnsureDir(f.volatileDir);
  RequirePrivateDir(f.volatileDir);
  return f.volatileDir;
}
const std::string& DataDir() { return Folders::The().data; }
const std::string& ProgramDir() { return Folders::The().program; }
const std::string& Digest() { return Folders::The().digest; }

bool EnsureDir(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) EnsureDir(path.substr(0, slash));
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return false;
}

std::string VolatileName(std::string_view kind, std::string_view name) {
  static const char hex[] = "0123456789abcdef";
  std::string out(kind);
  out += '-';
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '_';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.size() > 200) {  // keep within the file-name limit; the digest keeps long names apart
    char h[24];
    snprintf(h, sizeof h, "%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    out = out.substr(0, 160) + "~" + h;
  }
  return out;
}

void ResetForTesting() {
  std::lock_guard<std::mutex> lock(gMutex);
  gFolders = Folders{};
}

int RunInstalledProgram(const std::vector<std::string>& words, unsigned limitMs) {
  if (words.empty()) return -1;
  zelora::win::LaunchRequest request;
  request.program = words[0];
  request.argv = words;
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  request.stdio[STDOUT_FILENO] = nowhere;
  pid_t pid = 0;
  const bool started = zelora::win::Launch(request, pid);
  if (nowhere >= 0) close(nowhere);
  if (!started) return -1;
  // Looked at every 10 ms: the programs run here take from a tenth of a second to the length of a sentence.
  const timespec pause{0, 10 * 1000 * 1000};
  int status = 0;
  for (unsigned waited = 0;; waited += 10) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (waited >= limitMs) {
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    nanosleep(&pause, nullptr);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zelora::station
