#include "win/station.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSupport.h"

namespace zelora::station {
namespace {

struct Folders {
  std::string station, volatileDir, data, program, digest;
  bool ready = false;
};

std::mutex gMutex;
Folders gFolders;

std::string HomeDir() {
  if (const char* h = getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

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

Folders& Get() {
  std::lock_guard<std::mutex> lock(gMutex);
  Folders& f = gFolders;
  if (f.ready) return f;
  const char* named = getenv("ZELORA_STATION");
  if (named && *named) {
    f.station = StripSlash(named);
    f.data = f.station + "/data";
  } else {
    const char* cfg = getenv("XDG_CONFIG_HOME");
    f.station = (cfg && *cfg ? StripSlash(cfg) : HomeDir() + "/.config") + "/zelora";
    const char* data = getenv("XDG_DATA_HOME");
    f.data = (data && *data ? StripSlash(data) : HomeDir() + "/.local/share") + "/zelora";
  }
  EnsureDir(f.station);
  if (char* real = realpath(f.station.c_str(), nullptr)) {
    f.station = real;
    free(real);
  }
  char digest[32];
  snprintf(digest, sizeof digest, "%016llx",
           static_cast<unsigned long long>(Fnv1a(f.station + "\n" + std::to_string(getuid()))));
  f.digest = digest;
  std::string shm = "/dev/shm/zelora-" + std::to_string(getuid()) + "-" + f.digest;
  f.volatileDir = EnsureDir(shm) && IsPrivateDir(shm) ? shm : f.station + "/run";
  const char* prog = getenv("ZELORA_PROGRAM_DIR");
  f.program = prog && *prog ? StripSlash(prog) : ExecutableDir();
  f.ready = true;
  return f;
}

}  // namespace

const std::string& StationDir() { return Get().station; }
const std::string& VolatileDir() {
  Folders& f = Get();
  EnsureDir(f.volatileDir);
  return f.volatileDir;
}
const std::string& DataDir() { return Get().data; }
const std::string& ProgramDir() { return Get().program; }
const std::string& Digest() { return Get().digest; }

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

}  // namespace zelora::station
