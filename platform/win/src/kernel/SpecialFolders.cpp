// The user's special folders and the Windows folder (see files.h for where each one lives).
#include <cstdlib>
#include <optional>

#include "FileSupport.h"
#include "win/files.h"
#include "win/station.h"
#include "win/userfolders.h"

using namespace zelora::win;
namespace station = zelora::station;

namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);

// An XDG user folder ("DOCUMENTS", "DESKTOP"): the environment, else user-dirs.dirs, else ~/<fallback>.
std::string UserFolder(const char* key, const char* fallback) {
  const std::string home = zelora::userfolders::Home();
  const std::string var = std::string("XDG_") + key + "_DIR";
  if (const char* v = getenv(var.c_str()); v && *v == '/') return v;
  const std::string config = zelora::userfolders::Config();
  std::string text;
  if (filekit::ReadWholeFile(config + "/user-dirs.dirs", text)) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (line.compare(0, var.size() + 1, var + "=") != 0) continue;
      std::string value = line.substr(var.size() + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
      if (!value.empty() && value[0] == '/') {
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value;
      }
    }
  }
  return (home == "/" ? std::string() : home) + "/" + fallback;
}

std::optional<std::string> FolderFor(int csidl) {
  switch (csidl & 0xFF) {
    case CSIDL_PROFILE: return zelora::userfolders::Home();
    case CSIDL_PERSONAL: return UserFolder("DOCUMENTS", "Documents");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return UserFolder("DESKTOP", "Desktop");
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_WINDOWS: return station::DataDir();
    case CSIDL_FAVORITES: return station::DataDir() + "/Favorites";
    case CSIDL_PROGRAM_FILES: return station::ProgramDir();
    default: return std::nullopt;
  }
}

// Fills `path` (MAX_PATH characters) with the folder; kOk, kFalse when it does not exist, or a failure.
template <class C>
HRESULT Folder(int csidl, bool create, C* path) {
  if (!path) return kInvalidArg;
  auto folder = FolderFor(csidl);
  if (!folder) {
    path[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return kInvalidArg;
  }
  std::basic_string<C> text = filekit::FromUtf8<C>(*folder);
  if (text.size() >= MAX_PATH) {
    path[0] = 0;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return kFail;
  }
  if (create) station::EnsureDir(*folder);
  filekit::CopyTruncated<C>(text, path, MAX_PATH);
  if (!filekit::IsDirectory(*folder)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return kFalse;
  }
  return kOk;
}

template <class C>
UINT WindowsFolder(C* buffer, UINT size) {
  station::EnsureDir(station::DataDir());
  return filekit::CopyOrNeeded<C>(filekit::FromUtf8<C>(station::DataDir()), buffer, size);
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
  return Folder<char>(csidl, create, path) == kOk ? TRUE : FALSE;
}
BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
  return Folder<char16_t>(csidl, create, path) == kOk ? TRUE : FALSE;
}

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR path) {
  return Folder<char>(csidl, csidl & CSIDL_FLAG_CREATE, path);
}
HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  HRESULT hr = Folder<char16_t>(csidl, csidl & CSIDL_FLAG_CREATE, path);
  return hr == kFalse ? kFail : hr;  // the W form reports a missing folder as a failure
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return WindowsFolder<char>(buffer, size); }
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return WindowsFolder<char16_t>(buffer, size); }
