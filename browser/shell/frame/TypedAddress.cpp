#include "browser/shell/frame/TypedAddress.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace {

std::mutex gStartMutex;
std::string gStartFolder;

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return "/";
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

void CTypedAddress::RememberStartFolder() {
  char buffer[4096];
  const char* folder = getcwd(buffer, sizeof buffer);
  std::lock_guard<std::mutex> lock(gStartMutex);
  if (gStartFolder.empty() && folder) gStartFolder = folder;
}

std::string CTypedAddress::StartFolder() {
  {
    std::lock_guard<std::mutex> lock(gStartMutex);
    if (!gStartFolder.empty()) return gStartFolder;
  }
  return HomeFolder();
}

bool CTypedAddress::HasScheme(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 2) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(text[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string CTypedAddress::LocalPath(const std::string& typed) {
  return LocalPath(typed, StartFolder(), HomeFolder());
}

std::string CTypedAddress::LocalPath(const std::string& typed, const std::string& startFolder,
                                     const std::string& home) {
  std::string text = typed;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  if (text.empty()) return {};
  if (text == "~") return home;
  if (text.compare(0, 2, "~/") == 0) return Joined(home, text.substr(2));
  if (text[0] == '/') {
    if (IsFile(text)) return text;
    const size_t second = text.find('/', 1);
    if (second != std::string::npos && second > 1 && IsFolder(text.substr(0, second))) return text;
    return {};  // a search of the page
  }
  const bool drive = text.size() >= 2 && text[1] == ':';  // "C:\..." names no folder here: left as typed
  if (text[0] == '?' || drive || HasScheme(text)) return {};
  return Joined(startFolder, text);
}
