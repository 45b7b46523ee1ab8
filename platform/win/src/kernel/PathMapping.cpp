// The one place where the system's path strings become Linux paths: separators, the current directory,
// case-insensitive names, the module and program name mapping, and the virtual program folder (see files.h).
#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

#include "FileSupport.h"
#include "win/files.h"
#include "win/station.h"
#include "zelora/verify.h"

namespace zelora::win {
namespace {

std::mutex gCurrentMutex;
std::string gCurrent;  // empty: the program folder

// When `full` lies inside the program folder (and not inside the data folder), its part after the program
// folder ("" or "/a/b").
bool InProgramFolder(const std::string& full, std::string& rel) {
  const std::string& prog = station::ProgramDir();
  const std::string& data = station::DataDir();
  auto inside = [&](const std::string& base) {
    return full == base || (full.size() > base.size() && full.compare(0, base.size(), base) == 0 &&
                            full[base.size()] == '/');
  };
  if (prog.empty() || prog == "/" || inside(data) || !inside(prog)) return false;
  rel = full.substr(prog.size());
  return true;
}

bool LinkExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Makes sure the data folder holds the folder of `dataPath` when that folder exists in the virtual view.
void PrepareDataFolder(const std::string& fullPath, const std::string& dataPath) {
  std::string parent = filekit::ParentOf(dataPath);
  if (filekit::IsDirectory(parent)) return;
  if (!filekit::ExistsInView(filekit::ParentOf(fullPath))) return;
  // Mirror the program folder's spelling of the folders.
  std::string rel;
  std::string progParent = filekit::MatchCase(filekit::ParentOf(fullPath));
  if (InProgramFolder(progParent, rel)) station::EnsureDir(station::DataDir() + rel);
  else station::EnsureDir(parent);
}

}  // namespace

std::string CurrentDirectory() {
  std::lock_guard<std::mutex> lock(gCurrentMutex);
  return gCurrent.empty() ? station::ProgramDir() : gCurrent;
}

void filekit::SetCurrentDirectoryPath(const std::string& full) {
  std::lock_guard<std::mutex> lock(gCurrentMutex);
  gCurrent = full;
}

void ResetCurrentDirectoryForTesting() {
  std::lock_guard<std::mutex> lock(gCurrentMutex);
  gCurrent.clear();
}

std::string FullPath(std::string_view systemPath) {
  std::string p(systemPath);
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || p[0] != '/') p = CurrentDirectory() + "/" + p;
  std::vector<std::string_view> parts;
  std::string_view rest(p);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? std::string("/") : out;
}

namespace filekit {

std::string MatchCase(const std::string& path) {
  if (path.empty() || path[0] != '/' || LinkExists(path)) return path;
  std::string cur;
  size_t pos = 1;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string exact = cur + "/" + part;
    if (LinkExists(exact)) {
      cur = exact;
      continue;
    }
    std::string found;
    if (DIR* d = opendir(cur.empty() ? "/" : cur.c_str())) {
      std::u16string want = FoldName(part);
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (FoldName(name) == want && (found.empty() || name < found)) found = name;
      }
      closedir(d);
    }
    if (found.empty()) return pos <= path.size() ? exact + path.substr(pos - 1) : exact;
    cur += "/" + found;
  }
  return cur.empty() ? std::string("/") : cur;
}

std::vector<std::string> ViewFolders(const std::string& fullPath) {
  std::string rel;
  if (!InProgramFolder(fullPath, rel)) return {MatchCase(fullPath)};
  return {MatchCase(station::DataDir() + rel), MatchCase(station::ProgramDir() + rel)};
}

bool ExistsInView(const std::string& fullPath) {
  for (const auto& p : ViewFolders(fullPath))
    if (Exists(p)) return true;
  return false;
}

}  // namespace filekit

std::string MapFullPath(const std::string& full, PathUse use) {
  std::string rel;
  if (!InProgramFolder(full, rel)) return filekit::MatchCase(full);
  std::string data = filekit::MatchCase(station::DataDir() + rel);
  std::string prog = filekit::MatchCase(station::ProgramDir() + rel);
  switch (use) {
    case PathUse::kRead:
      if (LinkExists(data)) return data;
      if (LinkExists(prog)) return prog;
      return filekit::IsDirectory(filekit::ParentOf(data)) ? data : prog;
    case PathUse::kCreate:
      if (!LinkExists(data)) {
        PrepareDataFolder(full, data);
        data = filekit::MatchCase(station::DataDir() + rel);
      }
      return data;
    case PathUse::kModify: {
      if (LinkExists(data)) return data;
      PrepareDataFolder(full, data);
      data = filekit::MatchCase(station::DataDir() + rel);
      struct stat st;
      if (stat(prog.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Copy on write; another process making the same copy at the same time is as good.
        if (!filekit::CopyRegularFile(prog, data, true) && GetLastError() != ERROR_FILE_EXISTS) return {};
      } else if (stat(prog.c_str(), &st) == 0) {
        return prog;  // a folder of the program folder: nothing to copy
      }
      return data;
    }
    case PathUse::kRemove:
      if (LinkExists(data)) return data;
      if (LinkExists(prog)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return {};
      }
      return data;
  }
  ZELORA_UNREACHABLE();
}

std::string MapPath(std::string_view systemPath, PathUse use) { return MapFullPath(FullPath(systemPath), use); }

namespace {

// Splits "dir/name.ext": the position of the extension's dot in the last component, or npos.
size_t ExtensionDot(const std::string& p) {
  size_t slash = p.rfind('/');
  size_t dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

std::string Slashes(std::string_view name) {
  std::string p(name);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace

std::string MapModuleName(std::string_view name) {
  std::string p = Slashes(name);
  size_t dot = ExtensionDot(p);
  if (dot == std::string::npos) return p + ".so";
  std::string ext = p.substr(dot + 1);
  if (ext.empty()) return p.substr(0, dot);  // "X." names a module without an extension
  if (filekit::EqualsNoCaseAscii(ext, "dll")) return p.substr(0, dot) + ".so";
  if (filekit::EqualsNoCaseAscii(ext, "exe")) return p.substr(0, dot);
  return p;
}

std::string MapProgramName(std::string_view name) {
  std::string p = Slashes(name);
  size_t dot = ExtensionDot(p);
  if (dot == std::string::npos) return p;
  std::string ext = p.substr(dot + 1);
  if (ext.empty() || filekit::EqualsNoCaseAscii(ext, "exe")) return p.substr(0, dot);
  return p;
}

}  // namespace zelora::win
