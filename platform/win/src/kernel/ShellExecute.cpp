// ShellExecute: programs are started directly, documents and addresses are opened with xdg-open.
#include <sys/stat.h>

#include "FileSupport.h"
#include "ProcessSupport.h"
#include "win/process.h"

using namespace zelora::win;

namespace {

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// "https://...", "mailto:...": a scheme of two or more letters, digits, '+', '-', '.', then ':'.
bool IsAddress(const std::string& s) {
  size_t colon = s.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(s[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    char c = s[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool IsProgram(const std::string& file) {
  const std::string base = filekit::BaseName(MapProgramName(file));
  const std::string mapped = filekit::BaseName(std::string(file));
  auto dot = mapped.rfind('.');
  if (dot != std::string::npos && filekit::EqualsNoCaseAscii(mapped.substr(dot + 1), "exe")) return true;
  if (base.find('.') != std::string::npos) return false;
  struct stat st;
  std::string path = MapPath(file, PathUse::kRead);
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

INT_PTR Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                const std::string* directory, int show) {
  std::u16string v = filekit::FoldName(verb);
  if (!v.empty() && v != u"open" && v != u"explore") return SE_ERR_NOASSOC;
  if (file.empty()) return SE_ERR_FNF;

  LaunchRequest request;
  if (directory && !directory->empty()) {
    request.directory = MapPath(*directory, PathUse::kRead);
    if (!filekit::IsDirectory(request.directory)) return SE_ERR_PNF;
  }
  if (!IsAddress(file) && IsProgram(file)) {
    request.program = FindProgram(file);
    if (request.program.empty()) {
      DWORD e = GetLastError();
      return e == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    }
    request.argv.push_back(file);
    for (auto& a : SplitCommandLine("x " + parameters)) request.argv.push_back(a);
    request.argv.erase(request.argv.begin() + 1);  // the placeholder program name of the split
    request.showWindow = show;
  } else {
    std::string target = file;
    if (!IsAddress(file)) {
      target = MapPath(file, PathUse::kRead);
      struct stat st;
      if (stat(target.c_str(), &st) != 0) return filekit::IsDirectory(filekit::ParentOf(target)) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    request.program = FindInPath("xdg-open");
    if (request.program.empty()) return SE_ERR_NOASSOC;
    request.argv = {"xdg-open", target};
  }
  pid_t pid = -1;
  if (!Launch(request, pid)) {
    DWORD e = GetLastError();
    return e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : e == ERROR_NOT_ENOUGH_MEMORY ? SE_ERR_OOM : SE_ERR_FNF;
  }
  AdoptChild(pid);  // reaped when it ends
  return 42;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand) {
  std::string dir = filekit::ToUtf8(directory);
  return Result(Execute(filekit::ToUtf8(operation), filekit::ToUtf8(file), filekit::ToUtf8(parameters),
                        directory ? &dir : nullptr, showCommand));
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                        INT showCommand) {
  std::string dir = filekit::ToUtf8(directory);
  return Result(Execute(filekit::ToUtf8(operation), filekit::ToUtf8(file), filekit::ToUtf8(parameters),
                        directory ? &dir : nullptr, showCommand));
}
